/*
 * Owns a kivsim Simulator and a thread that feeds it repeating demo bus traffic: every 100 ms the
 * frames of one demoCycle are wrapped as MSG_CAN_RX records stamped with the device clock and sent
 * together. start and stop are guarded by lock_; start creates the simulator and thread only once,
 * and stop ends the thread before the simulator it uses is destroyed.
 */
#include "shell/ui/SimulatorHost.h"

#include "CanRecordWriter.h"
#include "Simulator.h"
#include "kiv/KIVMessages.h"

#include <chrono>
#include <condition_variable>
#include <stdexcept>

namespace kivplus {

namespace {

// One cycle of the demo vehicle's bus after `cycle` cycles of 100 ms.
std::vector<kivsim::CanFrame> demoCycle(unsigned cycle)
{
    std::vector<kivsim::CanFrame> frames;
    auto add = [&frames](std::uint32_t id, bool extended, std::initializer_list<std::uint8_t> data,
                         std::uint8_t channel = 0) {
        kivsim::CanFrame frame;
        frame.channel = channel;
        frame.id = id;
        frame.extended = extended;
        frame.dlc = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), frame.data);
        frames.push_back(frame);
    };
    // The rolling counter wraps every 256 cycles.
    const auto counter = static_cast<std::uint8_t>(cycle);
    add(0x100, false, {2, counter});                                      // IGN_Status: Run
    // The gear steps every 50 cycles through 0 to 3.
    add(0x110, false, {static_cast<std::uint8_t>((cycle / 50) % 4)});    // Gear_Status
    // Speed climbs by 20 each cycle from 3000 to 4980 and restarts every 100 cycles; it is sent
    // low byte first, e.g. cycle 7 gives 3140, bytes 0x44 then 0x0C.
    const std::uint16_t speed = static_cast<std::uint16_t>(3000 + 20 * (cycle % 100));
    add(0x18FF0010, true, {static_cast<std::uint8_t>(speed), static_cast<std::uint8_t>(speed >> 8), 0, counter, 0, 0, 0, 0});
    if (cycle % 2 == 0)
        add(0x120, false, {static_cast<std::uint8_t>((cycle / 40) % 2)});   // Door_Status
    if (cycle % 5 == 0)
        add(0x130, false, {0xC0, 0x80, 0});                                 // Dimming_Status
    if (cycle % 10 == 0)
        add(0x150, false, {static_cast<std::uint8_t>(120 + (cycle / 10) % 20), 130, 0});   // Temperature
    // CAN 2, the radio's bus: the gateway forwards speed and gear, the
    // cluster reports the speed-dependent volume.
    add(0x18FF0010, true, {static_cast<std::uint8_t>(speed), static_cast<std::uint8_t>(speed >> 8), 0, counter, 0, 0, 0, 0},
        1);
    if (cycle % 2 == 1)
        add(0x110, false, {static_cast<std::uint8_t>((cycle / 50) % 4)}, 1);
    // The volume byte is speed / 100, e.g. 3140 gives 31.
    if (cycle % 5 == 0)
        add(0x140, false, {0, static_cast<std::uint8_t>(speed / 100)}, 1);   // Audio_Keys: SpeedVolume
    return frames;
}

} // namespace

SimulatorHost::SimulatorHost() = default;

SimulatorHost::~SimulatorHost()
{
    stop();
}

std::string SimulatorHost::start()
{
    std::lock_guard guard(lock_);
    if (!simulator_) {
        try {
            simulator_ = std::make_unique<kivsim::Simulator>();
        } catch (const std::runtime_error&) {
            // A Simulator that throws runtime_error gives an empty path and no traffic thread.
            return {};
        }
        simulator_->can().setLoopback(true);
        traffic_ = std::jthread([this](std::stop_token stop) { sendTraffic(stop); });
    }
    return simulator_->path();
}

void SimulatorHost::stop()
{
    std::lock_guard guard(lock_);
    // The thread is stopped and joined before the simulator is reset, as sendTraffic holds a
    // reference into it.
    if (traffic_.joinable()) {
        traffic_.request_stop();
        traffic_.join();
    }
    simulator_.reset();
}

void SimulatorHost::sendTraffic(std::stop_token stop)
{
    std::mutex sleepLock;
    std::condition_variable_any sleeper;
    kivsim::VirtualDevice& device = simulator_->device();
    for (unsigned cycle = 0; !stop.stop_requested(); ++cycle) {
        std::vector<kivsim::Frame> out;
        for (const kivsim::CanFrame& can : demoCycle(cycle)) {
            kivsim::Frame frame{KIVCommon::MSG_CAN_RX, {}};
            kivsim::appendCanRecord(frame.payload, can, device.clock().now());
            out.push_back(std::move(frame));
        }
        device.sendFrames(out);
        std::unique_lock sleepGuard(sleepLock);
        // The predicate never holds, so the wait lasts the full 100 ms unless stop is requested,
        // which wakes it at once.
        sleeper.wait_for(sleepGuard, stop, std::chrono::milliseconds(100), [] { return false; });
    }
}

} // namespace kivplus
