#include "Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Reads whatever the port holds for the given time; the bytes read.
std::vector<std::uint8_t> readFor(int fd, std::chrono::milliseconds time)
{
    std::vector<std::uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + time;
    std::uint8_t buffer[65536];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// Traffic starts when the PC opens the port, and a PC that stopped reading for
// a while gets the traffic of now, not a flood of everything it missed.
TEST(TrafficGenerator, FlowsFromTheOpeningOfThePortWithoutFloodingAfterAStall)
{
    constexpr double kRate = 20000;
    kivsim::Simulator sim;
    sim.traffic().start({kRate, 8, 1});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sim.traffic().sent() + sim.traffic().unsent(), 0u) << "frames made while no PC had the port";

    const auto opened = std::chrono::steady_clock::now();
    const int fd = ::open(sim.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(readFor(fd, 50ms).empty()) << "no traffic once the port is open";

    // The PC holds the port but reads nothing: the terminal fills and the
    // generator stalls. Then it reads again.
    std::this_thread::sleep_for(600ms);
    readFor(fd, 200ms);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    const std::uint64_t made = sim.traffic().sent() + sim.traffic().unsent();
    sim.traffic().stop();
    ::close(fd);
    // Without the bound the generator makes up the whole stall, about
    // rate x elapsed frames; with it, at most a few milliseconds of it.
    EXPECT_LT(double(made), 0.7 * kRate * elapsed) << made << " frames in " << elapsed << " s";
}

} // namespace
