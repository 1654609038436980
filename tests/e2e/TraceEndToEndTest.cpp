// The trace road against the virtual device generating traffic on both
// channels: every frame it sent is a record of the live log and a line of the
// automatic log files, named from the database of its channel. Once through the
// session and the pipeline in this process, once through kivtool trace.
#include "SessionFixture.h"
#include "ChildOutput.h"
#include "TestPaths.h"

#include "database/CMsgSignal.h"
#include "trace/DatabaseMessageNamer.h"
#include "trace/TracePipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using e2etest::readUntilClosed;

// The process environment, handed unchanged to the spawned kivtool so it runs with the test's own
// variables.
extern char** environ;

using namespace kivplus;
using namespace std::chrono_literals;

namespace {

// The generator sends 0x100 on CAN 1 and 0x101 on CAN 2; each channel's
// database also names the other channel's identifier, which must not be used.
constexpr const char* kCan1Dbc = "VERSION \"\"\n\nBU_: ECU\n\n"
                                 "BO_ 256 EngineStatus: 8 ECU\n SG_ Counter : 0|32@1+ (1,0) [0|0] \"\" ECU\n\n"
                                 "BO_ 257 NotOnCan1: 8 ECU\n";
// The mirror of kCan1Dbc: 257 (0x101) is BodyStatus here, and 256 is listed under a decoy name
// that a record of CAN 2 never carries.
constexpr const char* kCan2Dbc = "VERSION \"\"\n\nBU_: ECU\n\n"
                                 "BO_ 257 BodyStatus: 8 ECU\n SG_ Counter : 0|32@1+ (1,0) [0|0] \"\" ECU\n\n"
                                 "BO_ 256 NotOnCan2: 8 ECU\n";

// Writes in binary mode and returns the path as a string so the call can sit directly in an
// argument list. The temporary stream is destroyed at the end of the statement, so the file is
// closed before the path is returned. A failed write is not reported.
std::string writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Lines of every automatic log file under folder, and how many name a
// message other than the one of their channel.
struct LoggedLines {
    // Every line of every regular file found, whatever it holds.
    std::uint64_t lines = 0;
    // Lines that match neither channel's identifier and name pair.
    std::uint64_t misnamed = 0;
};

// Walks the folder recursively and returns zero counts when it does not exist. A line is well
// named only when one line holds both channel 1's identifier with EngineStatus, or both channel
// 2's with BodyStatus. A CAN 1 line with 0x101, or a 0x100 line named NotOnCan1, counts as
// misnamed. Because every line is counted, the tests' lines == sent also requires the files to
// hold no other lines.
LoggedLines loggedLines(const std::filesystem::path& folder)
{
    LoggedLines result;
    if (!std::filesystem::exists(folder))
        return result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            ++result.lines;
            const bool can1 = line.find(",Rx,1,N,0x100,8,") != std::string::npos && line.find(",EngineStatus,") != std::string::npos;
            const bool can2 = line.find(",Rx,2,N,0x101,8,") != std::string::npos && line.find(",BodyStatus,") != std::string::npos;
            if (!can1 && !can2)
                ++result.misnamed;
        }
    }
    return result;
}

// Polls every 5 ms until done is true or the deadline passes. The result is done() checked once
// more, so a condition that turns true right at the deadline still counts. done runs on every
// poll, so any side effect it has, such as appending output, repeats each time.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return done();
}

// Adds a temporary folder for the automatic log files to the session and simulator that
// SessionFixture provides.
class TraceEndToEnd : public sessiontest::SessionFixture {
protected:
    kivtest::TempDir dir;
};

TEST_F(TraceEndToEnd, EveryFrameSentIsLoggedAndNamedFromItsChannel)
{
    CMsgSignal can1, can2;
    ASSERT_TRUE(can1.importDbcBytes(kCan1Dbc)) << can1.lastError();
    ASSERT_TRUE(can2.importDbcBytes(kCan2Dbc)) << can2.lastError();
    DatabaseMessageNamer namer;
    // Database slots are numbered from 0, while the records show channels "1" and "2": slot 0
    // names CAN 1 and slot 1 names CAN 2.
    namer.setDatabase(0, &can1);
    namer.setDatabase(1, &can2);
    // The databases and the namer are declared before the pipeline, so they are destroyed after
    // it.
    TracePipeline pipeline(&namer);
    // The base folder is set before tracing starts, so the automatic log files go to the temporary
    // folder.
    pipeline.liveLog().setBaseFolder((dir / "logs").string());
    pipeline.startTracing();
    // The trace is attached before the receive thread starts, so no received frame misses the
    // pipeline.
    session.attachTrace(&pipeline);
    ASSERT_TRUE(session.startReceiveThread());

    // The first value is the rate per second, as kRate in the generator test, so about 4000 frames
    // are sent in the one second.
    sim->traffic().start({4000, 8, 3});
    std::this_thread::sleep_for(1s);
    sim->traffic().stop();
    // Read after stop, so the count is final.
    const std::uint64_t sent = sim->traffic().sent();
    EXPECT_EQ(sim->traffic().unsent(), 0u);
    // The pipeline logs after the receive thread has handed frames over, so this waits up to 5 s
    // for it to catch up.
    EXPECT_TRUE(waitUntil([&] { return pipeline.recordsLogged() >= sent; }, 5s))
        << pipeline.recordsLogged() << " of " << sent;
    // Teardown runs in reverse order: the receive thread stops before the trace is detached, and
    // the trace is detached before tracing stops, so no frame reaches a pipeline that has already
    // stopped.
    session.stopReceiveThread();
    session.attachTrace(nullptr);
    pipeline.stopTracing();

    ASSERT_GT(sent, 1000u);
    const CTraceLog& log = pipeline.liveLog();
    // An equal count means no frame was dropped or logged twice.
    ASSERT_EQ(std::uint64_t(log.count()), sent);
    int outOfOrder = 0;
    // Record i must start with i as four big-endian hex bytes and alternate channels, with even
    // indices on CAN 1. For example, i = 258 gives "00 00 01 02" on channel "1". The 11 characters
    // fit the 16-byte buffer with its terminator.
    for (int i = 0; i < log.count(); ++i) {
        const CTraceData& r = log.recordAt(i);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02X %02X %02X %02X", i >> 24 & 0xFF, i >> 16 & 0xFF, i >> 8 & 0xFF,
                      i & 0xFF);
        if (std::string(r.dataText, 11) != expected || std::string(r.channel) != (i % 2 ? "2" : "1"))
            ++outOfOrder;
    }
    EXPECT_EQ(outOfOrder, 0) << "running numbers and channels in the order sent";
    // The first frame of each channel takes its name from its own channel's database, not from the
    // decoy entry in the other database.
    EXPECT_STREQ(log.recordAt(0).messageName, "EngineStatus");
    EXPECT_STREQ(log.recordAt(1).messageName, "BodyStatus");

    // Shut down before the files are read, so they are counted as the pipeline left them.
    pipeline.shutdown();
    const LoggedLines lines = loggedLines(dir / "logs");
    EXPECT_EQ(lines.lines, sent);
    EXPECT_EQ(lines.misnamed, 0u);
    // The session's own counters must agree: every frame it reported was handed over to the trace.
    const DeviceSession::TraceHandOver handOver = session.traceHandOver();
    EXPECT_EQ(handOver.reported, sent);
    EXPECT_EQ(handOver.handedOver, sent);
}

// Parses the unsigned number that follows the first occurrence of label. For "frames received:
// 2013\n", stoull stops at the newline and returns 2013. A missing label gives ~0ull, which no
// real count equals, so the EXPECT_EQ fails. stoull throws when no digits follow the label.
std::uint64_t numberAfter(const std::string& text, const std::string& label)
{
    const auto at = text.find(label);
    return at == std::string::npos ? ~0ull : std::stoull(text.substr(at + label.size()));
}

TEST(KivtoolTrace, TracesUntilSigintAndAccountsForEveryFrame)
{
    // The test is skipped rather than failed when the binary was not built.
    const std::filesystem::path kivtool = std::filesystem::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    if (!std::filesystem::exists(kivtool))
        GTEST_SKIP() << "kivtool is not built: " << kivtool;
    kivtest::TempDir dir;
    // A simulator of its own with no fixture session: kivtool opens the port itself through the
    // path passed in --port.
    kivsim::Simulator sim;

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the write end of the pipe, and the child closes the read
    // end it inherits.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words{kivtool.string(), "trace", "--port", sim.path(),
                                   "--log-folder", (dir / "logs").string(),
                                   "--db1", writeFile(dir / "can1.dbc", kCan1Dbc),
                                   "--db2", writeFile(dir / "can2.dbc", kCan2Dbc)};
    // argv points into the strings in words, so words must outlive posix_spawn. The list ends with
    // the null pointer that posix_spawn requires.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so the pipe reports end of file once the child exits.
    // Otherwise readUntilClosed would wait out its full timeout.
    close(out[1]);

    // Traffic once the program traces: its first line says so.
    std::string output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += readUntilClosed(out[0], 20ms);
            return output.find('\n') != std::string::npos;
        },
        5s));
    // rfind with position 0 returns 0 only when the output starts with the given text.
    EXPECT_EQ(output.rfind("tracing " + sim.path() + " in Interface Mode", 0), 0u) << output;
    sim.traffic().start({2000, 8, 3});
    std::this_thread::sleep_for(1s);
    sim.traffic().stop();
    const std::uint64_t sent = sim.traffic().sent();
    // Waits until the running output has counted exactly the frames sent, so SIGINT cannot cut the
    // trace short.
    ASSERT_TRUE(waitUntil(
        [&] {
            output += readUntilClosed(out[0], 20ms);
            return output.find(" s: " + std::to_string(sent) + " frames\n") != std::string::npos;
        },
        5s))
        << output;

    // SIGINT ends the trace. The rest of the output, including the summary, is then read until the
    // child closes the pipe or 10 s pass.
    ASSERT_EQ(kill(pid, SIGINT), 0);
    output += readUntilClosed(out[0], 10s);
    close(out[0]);
    int status = 0;
    // Reaps the child. The run must end by a normal exit with status 0, not be killed by the
    // signal.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Each summary figure must be present, because a missing label gives ~0ull, and each must
    // match the frames the simulator sent.
    EXPECT_EQ(numberAfter(output, "frames received: "), sent) << output;
    EXPECT_EQ(numberAfter(output, "records logged: "), sent) << output;
    EXPECT_EQ(numberAfter(output, "frames dropped: "), 0u) << output;
    const LoggedLines lines = loggedLines(dir / "logs");
    EXPECT_EQ(lines.lines, sent);
    EXPECT_EQ(lines.misnamed, 0u);
}

} // namespace
