// kivtool slcan as a program, python-can's slcan interface as its client and
// the virtual device behind it looping frames back on the other channel;
// the device going away ends the bridge with status 1.
#include "Simulator.h"
#include "ChildOutput.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using e2etest::readLine;
using e2etest::readUntilClosed;

// Passed to posix_spawn so kivtool inherits the test's environment.
extern char** environ;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Uses /usr/bin/python3 when present, otherwise whatever python3 is found on PATH.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

bool havePythonCanAndSerial()
{
    // The shell exits with 0 only if both modules import; all output is discarded.
    return std::system((python() + " -c 'import can, serial' >/dev/null 2>&1").c_str()) == 0;
}

// The exit status of the child, or -1 when it did not end in time.
int waitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Polls without blocking every 20 ms. A death by signal is reported as 128 plus the signal
        // number, which keeps it apart from the -1 timeout.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

std::uint32_t rateOf(const std::array<std::uint8_t, 11>& settings, int channel)
{
    // Each channel's rate is a big-endian 32-bit value at byte 2 + 5 × channel. Channel 1 reads
    // bytes 7 to 10, and 0x00, 0x07, 0xA1, 0x20 gives 500000.
    const std::uint8_t* p = &settings[static_cast<std::size_t>(2 + 5 * channel)];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST(SlcanEndToEnd, PythonCanOnBothLinesUntilTheDeviceGoes)
{
    const fs::path kivtool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    if (!fs::exists(kivtool))
        GTEST_SKIP() << "kivtool is not built: " << kivtool;
    if (!havePythonCanAndSerial())
        GTEST_SKIP() << "python3-can or python3-serial is not installed";

    kivsim::Simulator sim;
    sim.can().setLoopback(true);
    // Both channels two-wire high speed at 500 kbit/s.
    sim.settings().setSettings({1, 1, 0x00, 0x07, 0xA1, 0x20, 1, 0x00, 0x07, 0xA1, 0x20});
    kivtest::TempDir dir;
    const std::string link1 = (dir / "can1").string(), link2 = (dir / "can2").string();

    // The child writes to the pipes' write ends. The parent closes its own copies of those ends
    // after spawning, so its reads see end of file once kivtool exits.
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::string program = kivtool.string();
    std::vector<std::string> words{program, "slcan", "--port", sim.path(), "--link1", link1, "--link2", link2};
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);

    // The first line may take up to 30 s because kivtool has to start and connect first; the
    // second gets 5 s.
    const std::string first = readLine(out[0], 30000ms);
    const std::string second = readLine(out[0], 5000ms);
    const std::regex linePattern("can([12]): (/dev/pts/[0-9]+)");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_match(first, m1, linePattern)) << first;
    ASSERT_TRUE(std::regex_match(second, m2, linePattern)) << second;
    EXPECT_EQ(m1[1], "1");
    EXPECT_EQ(m2[1], "2");
    const std::string line1 = m1[2], line2 = m2[2];
    // The links follow the two lines; they are made just after them.
    for (int i = 0; i < 100 && !fs::is_symlink(link2); ++i)
        std::this_thread::sleep_for(20ms);
    // The loop above waits up to 100 × 20 ms for the second link. Each link must then point at the
    // pseudo-terminal printed for its channel.
    EXPECT_EQ(fs::read_symlink(link1).string(), line1);
    EXPECT_EQ(fs::read_symlink(link2).string(), line2);

    const std::string script = std::string(KIV_SOURCE_DIR) + "/tests/e2e/slcan_client.py";
    // The client gets both link paths, and its standard error is merged into the report. The
    // report is read until the client exits.
    FILE* client = popen((python() + " " + script + " " + link1 + " " + link2 + " 2>&1").c_str(), "r");
    ASSERT_NE(client, nullptr);
    std::string report;
    char text[4096];
    while (std::fgets(text, sizeof text, client))
        report += text;
    EXPECT_EQ(pclose(client), 0) << report;
    for (const char* part : {"ok commands", "ok versions", "ok can1 to can2 57 frames", "ok can2 to can1 57 frames",
                             "ok time stamps", "ok other line went on", "ok stalled line kept"})
        EXPECT_NE(report.find(part), std::string::npos) << part << " missing in:\n" << report;
    // S8 on the first line set CAN 1 alone.
    EXPECT_EQ(rateOf(sim.settings().settings(), 0), 1000000u);
    // Channel 1 keeps the 500000 it was given at the start, while channel 0 now runs at 1000000.
    EXPECT_EQ(rateOf(sim.settings().settings(), 1), 500000u);

    // Removing the device must end the bridge with status 1 within 20 s.
    sim.device().hangUp();
    EXPECT_EQ(waitExit(pid, 20000ms), 1);
    const std::string output = readUntilClosed(out[0], 2000ms);
    const std::string errors = readUntilClosed(err[0], 2000ms);
    close(out[0]);
    close(err[0]);
    EXPECT_NE(errors.find("the device is no longer connected"), std::string::npos) << errors;
    std::smatch full;
    // The summary must report dropped writes on the can2 line and none on can1 or in the library's
    // event store.
    ASSERT_TRUE(std::regex_search(output, full, std::regex("can2 line full \\(its client did not read\\): ([0-9]+)")))
        << output;
    EXPECT_GT(std::stoull(full[1]), 0u);
    EXPECT_NE(output.find("can1 line full (its client did not read): 0"), std::string::npos) << output;
    EXPECT_NE(output.find("library, event store full: 0"), std::string::npos) << output;
    // symlink_status also catches a link left dangling; both links must be gone once kivtool has
    // exited.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link1)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link2)));
}

} // namespace
