// Log replay on the virtual device: a Shift selection of a trace window copied
// into the send log and replayed through the session, and `kivtool replay`.
#include "SessionFixture.h"
#include "TestPaths.h"

#include "CanBehaviour.h"
#include "device/SessionReplayLink.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/SendLogCopy.h"
#include "trace/TraceConversion.h"
#include "trace/TraceReplay.h"
#include "trace/TraceWindowState.h"

#include "kiv/KIVMessages.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// Builds a trace record received on channel 1 with a standard identifier, DLC 2 and the given data
// bytes. Its time stamp is formatted from microseconds.
kivplus::CTraceData frame(std::uint64_t microseconds, const char* id, const char* data)
{
    kivplus::CTraceData r{};
    char time[18];
    // formatTraceTime writes the time text into this buffer.
    kivplus::formatTraceTime(microseconds, time);
    r.setTimeStamp(time);
    r.setDirection("Rx");
    r.setChannel("1");
    r.setExtended("N");
    r.setMessageId(id);
    r.setDlcText("2");
    r.setDataText(data);
    r.setMessageName("No Message Name");
    return r;
}

// The CAN frames the device received, with their receive times in ms from the first.
struct Received {
    std::vector<kivsim::CanFrame> frames;
    std::vector<double> at;
};

// Keeps only MSG_CAN_TX frames whose payload parses as a CAN frame. Other frame types and
// unparsable payloads are dropped from both vectors, so the frames and their times stay aligned.
Received canFramesOf(kivsim::VirtualDevice& device)
{
    Received received;
    for (const kivsim::ReceivedFrame& r : device.received()) {
        if (r.frame.type != KIVCommon::MSG_CAN_TX)
            continue;
        const std::optional<kivsim::CanFrame> can = kivsim::CanBehaviour::parseCanTx(r.frame.payload);
        if (!can)
            continue;
        received.frames.push_back(*can);
        // Milliseconds since the steady clock's epoch; these become relative to the first frame
        // below.
        const double at = std::chrono::duration<double, std::milli>(r.time.time_since_epoch()).count();
        received.at.push_back(at);
    }
    // The loop runs backwards so the first entry is subtracted from itself last. Going forwards
    // would zero it first and leave every later time unchanged. For example, 1000, 1005, 1010
    // become 0, 5, 10.
    for (std::size_t i = received.at.size(); i-- > 0;)
        received.at[i] -= received.at.front();
    return received;
}

using ReplayEndToEnd = sessiontest::SessionFixture;

TEST_F(ReplayEndToEnd, ShiftSelectedEntriesAreCopiedAndReplayedWithTheirSpacing)
{
    // The live side: ten frames 0x100..0x109, 30 ms apart and 5 ms for the last steps.
    kivplus::CTraceLog live;
    ASSERT_TRUE(live.allocate(10, false));
    // Times are in microseconds. The steps are 30 ms up to 120000, then 5 ms twice, then 30, 40
    // and 60 ms.
    const std::uint64_t times[] = {0, 30000, 60000, 90000, 120000, 125000, 130000, 160000, 200000, 260000};
    for (int i = 0; i < 10; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "0x%X", 0x100 + i);
        live.add(frame(times[i], id, "11 22"));
    }
    kivplus::CTraceView liveView;
    ASSERT_TRUE(liveView.allocateItems(10));
    liveView.attachLog(&live);
    liveView.rebuild();
    kivplus::TraceWindowState window(kivplus::kCanAllWindow, liveView);
    // A plain click on row 2 followed by a Shift click on row 5 is expected to select four
    // entries, 0x104 to 0x107.
    window.clickRow(2, false);
    window.clickRow(5, true);
    const auto range = window.sendRange(false);
    ASSERT_TRUE(range);

    kivplus::CTraceLog sendLog;
    kivplus::CTraceView sendView;
    // The send log starts empty, and the copy fills both the send log and its view from the
    // selected range.
    ASSERT_TRUE(kivplus::copyRangeToSendLog(prompt, liveView, range->first, range->second, sendLog, sendView));
    ASSERT_EQ(sendView.itemCount(), 4);
    EXPECT_EQ(sendView.recordOf(0)->messageIdText(), "0x104");
    EXPECT_EQ(sendView.recordOf(3)->messageIdText(), "0x107");
    // The copy is not marked as loaded from a file, which is the mark that makes a later copy ask
    // first.
    EXPECT_FALSE(sendLog.isFromFile());

    ASSERT_TRUE(session.startReceiveThread());
    kivplus::SessionReplayLink link(session);
    kivplus::TraceReplay replay(link);
    // Transmit reports coming back through the receive thread reach the replay from here on. The
    // hook is cleared after join, before the thread stops, so the link no longer points at the
    // replay.
    link.releaseOnReport(&replay);
    // Both bounds are inclusive: items 0 to 3 of the four copied.
    ASSERT_TRUE(replay.start(sendView, 0, sendView.itemCount() - 1));
    replay.join();
    link.releaseOnReport(nullptr);
    session.stopReceiveThread();

    // Sent counts the frames written; confirmed counts the reports the device sent back for them.
    EXPECT_EQ(replay.figures().sent, 4u);
    EXPECT_EQ(replay.figures().confirmed, 4u);
    const Received received = canFramesOf(sim->device());
    ASSERT_EQ(received.frames.size(), 4u);
    // Derived from the copied entries' times: 120000, 125000, 130000 and 160000 microseconds,
    // taken relative to the first, give 0, 5, 10 and 40 ms.
    const double expected[] = {0, 5, 10, 40};   // ms after the first
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(received.frames[i].id, 0x104u + i);
        EXPECT_EQ(received.frames[i].channel, 0);
        // The second data byte of "11 22", showing that the data text reached the wire.
        EXPECT_EQ(received.frames[i].data[1], 0x22);
        // The device receives each frame no earlier than its spacing asks and,
        // on a loaded machine, within a generous margin after it.
        EXPECT_GE(received.at[i], expected[i] - 1.0) << "frame " << i;
        EXPECT_LE(received.at[i], expected[i] + 25.0) << "frame " << i;
    }
}

// The send log is marked as loaded from a file, so copying over it must go through the prompt.
TEST_F(ReplayEndToEnd, CopyingOverAnOpenedFileAsksFirst)
{
    kivplus::CTraceLog live;
    ASSERT_TRUE(live.allocate(3, false));
    for (int i = 0; i < 3; ++i)
        live.add(frame(std::uint64_t(i) * 1000, "0x10", "00 00"));
    kivplus::CTraceView liveView;
    ASSERT_TRUE(liveView.allocateItems(3));
    liveView.attachLog(&live);
    liveView.rebuild();

    kivplus::CTraceLog sendLog;
    kivplus::CTraceView sendView;
    ASSERT_TRUE(sendLog.allocate(1, true));
    sendLog.add(frame(0, "0x55", "00 00"));
    sendLog.setFromFile(true);
    // Scripted answers are queued before the call that asks. With No, the copy fails and the send
    // log keeps its single entry.
    prompt.answers.push_back(kivplus::UserPrompt::Answer::No);
    EXPECT_FALSE(kivplus::copyRangeToSendLog(prompt, liveView, 0, 2, sendLog, sendView));
    EXPECT_EQ(sendLog.count(), 1);
    ASSERT_EQ(prompt.shown.size(), 1u);

    prompt.answers.push_back(kivplus::UserPrompt::Answer::Yes);
    EXPECT_TRUE(kivplus::copyRangeToSendLog(prompt, liveView, 0, 99, sendLog, sendView));   // clamped to the view
    // Three entries, not four: after Yes the copy replaces the loaded entry rather than appending
    // to it.
    EXPECT_EQ(sendLog.count(), 3);
    EXPECT_EQ(sendView.itemCount(), 3);
}

// Runs kivtool and returns its exit status and standard output.
std::pair<int, std::string> runKivtool(const std::vector<std::string>& words)
{
    const std::filesystem::path kivtool = std::filesystem::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    std::string command = kivtool.string();
    for (const std::string& word : words)
        command += " '" + word + "'";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, {}};
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    // Same rule as before: anything other than a normal exit becomes -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(ReplayEndToEnd, KivtoolReplaysALogFileOnTheDevice)
{
    if (!std::filesystem::exists(std::filesystem::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    session.disconnect();   // kivtool connects on its own
    kivtest::TempDir dir;
    kivplus::CTraceLog log;
    ASSERT_TRUE(log.allocate(5, false));
    for (int i = 0; i < 5; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "0x%X", 0x200 + i);
        log.add(frame(std::uint64_t(i) * 20000, id, "AB CD"));
    }
    const std::string path = (dir / "five.kl").string();
    // The test treats a return of 1 as a successful save.
    ASSERT_EQ(log.saveLogFile(path), 1);

    // --from 1 --to 3 is expected to select entries 1 to 3 inclusive, three frames with
    // identifiers 0x201 to 0x203.
    const auto [status, output] = runKivtool({"replay", "--port", sim->path(), path, "--from", "1", "--to", "3"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("frames sent: 3"), std::string::npos) << output;
    EXPECT_NE(output.find("frames confirmed: 3"), std::string::npos) << output;
    const Received received = canFramesOf(sim->device());
    ASSERT_EQ(received.frames.size(), 3u);
    EXPECT_EQ(received.frames.front().id, 0x201u);
    EXPECT_EQ(received.frames.back().id, 0x203u);
    // The entries are 20 ms apart, so the third frame lands about 40 ms after the first; 1 ms
    // below that is allowed for rounding.
    EXPECT_GE(received.at.back(), 39.0);

    const auto [badStatus, badOutput] = runKivtool({"replay", "--port", sim->path(), (dir / "none.kl").string()});
    // A log file that does not exist must end with status 1, not the usage status 2.
    EXPECT_EQ(badStatus, 1) << badOutput;
}

} // namespace
