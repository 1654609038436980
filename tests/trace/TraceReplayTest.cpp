// The replay worker against a recording link: frames built from records, the
// recorded spacing, the transmit report wait, event lines and Stop.
#include "TraceTestSupport.h"

#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/TraceReplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace kivplus;
using namespace std::chrono_literals;

namespace {

// Each case turns one set of record texts into a frame, and `sent` says whether buildReplayFrame
// should give one at all; channel text "1" becomes index 0 and "2" becomes 1, while an empty
// channel or "3" gives no frame.
TEST(ReplayFrame, IsBuiltFromTheRecordTexts)
{
    struct Case {
        CTraceData record;
        bool sent;
        int channelIndex;
        std::uint32_t id;
        std::uint32_t dlc;
        std::vector<std::uint8_t> data;
    };
    // An extended record sets the top bit of the identifier, so "0x12345" with "Y" is expected as
    // 0x80012345; a standard "0x7DF" keeps its value.
    const Case cases[] = {
        {tracetest::makeRecord("0000:00:00.000000", "Rx", "1", "N", "0x7DF", "8", "02 10 03 00 00 00 00 00"), true, 0,
         0x7DF, 8, {0x02, 0x10, 0x03, 0, 0, 0, 0, 0}},
        {tracetest::makeRecord("0000:00:00.000000", "Tx", "2", "Y", "0x12345", "3", "AA BB CC"), true, 1,
         0x80012345u, 3, {0xAA, 0xBB, 0xCC}},
        // Fewer data bytes than the DLC: the rest is 0; an odd digit count gets a leading 0.
        {tracetest::makeRecord("0000:00:00.000000", "Rx", "1", "N", "0x1", "4", "1 23"), true, 0, 0x1, 4,
         {0x01, 0x23, 0, 0}},
        {tracetest::makeRecord("0000:00:00.000000", "Rx", "1", "N", "0x100", "0", ""), true, 0, 0x100, 0, {}},
        // An event line of an ASCII log: no identifier, no channel.
        {tracetest::makeRecord("0000:00:00.000000", "", "", "", "", "", ""), false, 0, 0, 0, {}},
        {tracetest::makeRecord("0000:00:00.000000", "Rx", "", "N", "0x100", "1", "01"), false, 0, 0, 0, {}},
        {tracetest::makeRecord("0000:00:00.000000", "Rx", "3", "N", "0x100", "1", "01"), false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tracetest::describe(c.record));
        const std::optional<ReplayFrame> frame = buildReplayFrame(c.record);
        // ASSERT ends the case on a mismatch, so the dereferences below only run when a frame was
        // both expected and built.
        ASSERT_EQ(frame.has_value(), c.sent);
        if (!frame)
            continue;
        EXPECT_EQ(frame->channelIndex, c.channelIndex);
        EXPECT_EQ(frame->id, c.id);
        EXPECT_EQ(frame->dlc, c.dlc);
        // All eight bytes are checked, not just the DLC's, so bytes past the given data must be
        // zero: the "1 23" case with DLC 4 expects 01 23 00 00 and zeros in bytes 4 to 7.
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(frame->data[i], i < c.data.size() ? c.data[i] : 0) << "byte " << i;
    }
}

// Records what is sent and when; confirms each frame at once unless told not to.
class RecordingLink : public ReplayLink {
public:
    // Reads an atomic so a test can mark the device lost while the replay worker is polling it.
    bool isConnected() override { return connected; }
    // Runs on the replay worker: stores the frame and its send time together under the lock, then
    // calls onSend, which the tests use to confirm the frame at once with replay.release(); with
    // no onSend the replay has to wait out its report timeout.
    bool send(const ReplayFrame& frame) override
    {
        std::lock_guard guard(lock);
        frames.push_back(frame);
        times.push_back(std::chrono::steady_clock::now());
        // onSend runs while `lock` is held, so a callback that locks it again would deadlock on
        // this non-recursive mutex.
        if (onSend)
            onSend();
        return true;
    }
    std::mutex lock;
    // frames[i] and times[i] always belong together; the tests read both only after replay.join().
    std::vector<ReplayFrame> frames;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::function<void()> onSend;
    std::atomic<bool> connected{true};
};

// The replay is built with a reference to `link`, so `link` must stay declared before `replay` for
// it to exist when `replay` is constructed.
class TraceReplayTest : public testing::Test {
protected:
    // Log and view are sized to exactly the records given, then the view is attached and rebuilt
    // so every record is an entry a replay range can address.
    void load(const std::vector<CTraceData>& records)
    {
        ASSERT_TRUE(log.allocate(int(records.size()), true));
        for (const CTraceData& record : records)
            log.add(record);
        ASSERT_TRUE(view.allocateItems(int(records.size())));
        view.attachLog(&log);
        view.rebuild();
    }
    static CTraceData frameAt(const char* time, const char* id)
    {
        // A one-byte standard frame on channel 1, so only the time and the identifier vary between
        // the records of a test.
        return tracetest::makeRecord(time, "Rx", "1", "N", id, "1", "01");
    }

    CTraceLog log;
    CTraceView view;
    RecordingLink link;
    TraceReplay replay{link};
};

// The records sit at 10.000, 10.020, 10.020 and 10.070 s, so the sends are expected 0, 20, 20 and
// 70 ms after the first; two equal timestamps go out back to back.
TEST_F(TraceReplayTest, SendsWithTheRecordedSpacingAndReportsItsState)
{
    load({frameAt("0000:00:10.000000", "0x1"), frameAt("0000:00:10.020000", "0x2"),
          frameAt("0000:00:10.020000", "0x3"), frameAt("0000:00:10.070000", "0x4")});
    link.onSend = [this] { replay.release(); };
    std::vector<int> states;
    replay.setStateCallback([&states](int state) { states.push_back(state); });
    // The range is inclusive: 0 to 3 sends all four records.
    ASSERT_TRUE(replay.start(view, 0, 3));
    replay.join();

    ASSERT_EQ(link.frames.size(), 4u);
    const double expected[] = {0, 20, 20, 70};
    for (std::size_t i = 1; i < 4; ++i) {
        const double at = std::chrono::duration<double, std::milli>(link.times[i] - link.times[0]).count();
        // Up to 0.2 ms early is accepted for timer rounding, and up to 15 ms late for scheduling.
        EXPECT_GE(at, expected[i] - 0.2) << "frame " << i;
        EXPECT_LT(at, expected[i] + 15) << "frame " << i;   // a loaded machine
    }
    EXPECT_EQ(link.frames[3].id, 0x4u);
    // The state callback fires exactly twice, with 0 and then 1, and the view's replaying flag is
    // clear again once the worker has ended.
    EXPECT_EQ(states, (std::vector<int>{0, 1}));
    EXPECT_EQ(replay.figures().sent, 4u);
    EXPECT_EQ(replay.figures().confirmed, 4u);
    EXPECT_EQ(view.replaying.load(), 0);
    EXPECT_EQ(view.replayFrom, 0);
    EXPECT_EQ(view.replayTo, 3);
}

// The event line at 10 ms has no identifier and is skipped, yet the second frame still goes 40 ms
// after the first, because spacing follows the recorded times and not the skipped line.
TEST_F(TraceReplayTest, EventLinesAreSkippedWithoutShiftingLaterFrames)
{
    load({frameAt("0000:00:00.000000", "0x1"), tracetest::makeRecord("0000:00:00.010000", "Rx", "1", "N", "", "", ""),
          frameAt("0000:00:00.040000", "0x2")});
    link.onSend = [this] { replay.release(); };
    ASSERT_TRUE(replay.start(view, 0, 2));
    replay.join();
    ASSERT_EQ(link.frames.size(), 2u);
    const double at = std::chrono::duration<double, std::milli>(link.times[1] - link.times[0]).count();
    EXPECT_GE(at, 39.8);
    EXPECT_LT(at, 55);
    EXPECT_EQ(replay.figures().skipped, 1u);
}

// No onSend, so neither frame is confirmed: each waits the full 100 ms timeout, giving at least
// 200 ms, and each is still sent only once.
TEST_F(TraceReplayTest, AMissingReportDelaysButDoesNotRepeatAFrame)
{
    load({frameAt("0000:00:00.000000", "0x1"), frameAt("0000:00:00.000000", "0x2")});
    replay.setReportTimeout(100ms);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(replay.start(view, 0, 1));
    replay.join();
    EXPECT_EQ(link.frames.size(), 2u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(replay.figures().confirmed, 0u);
}

TEST_F(TraceReplayTest, StopEndsALongWaitAndALostDeviceEndsTheReplay)
{
    // The second frame is recorded a minute later, so after the first send the worker sits in a
    // long wait that only stop() can cut short.
    load({frameAt("0000:00:00.000000", "0x1"), frameAt("0000:01:00.000000", "0x2")});
    link.onSend = [this] { replay.release(); };
    ASSERT_TRUE(replay.start(view, 0, 1));
    EXPECT_FALSE(replay.start(view, 0, 1));   // one replay at a time
    std::this_thread::sleep_for(50ms);
    const auto stopAt = std::chrono::steady_clock::now();
    replay.stop();
    replay.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 500ms);
    EXPECT_EQ(link.frames.size(), 1u);

    // With the link reporting no device, start still succeeds but nothing is sent and
    // figures().deviceLost is set.
    link.connected = false;
    link.frames.clear();
    ASSERT_TRUE(replay.start(view, 0, 1));
    replay.join();
    EXPECT_TRUE(link.frames.empty());
    EXPECT_TRUE(replay.figures().deviceLost);
}

TEST_F(TraceReplayTest, NothingStartsWithoutALogOrARange)
{
    // A view with no log attached has no entries, so start refuses; a range with from after to is
    // refused as well.
    CTraceView empty;
    EXPECT_FALSE(replay.start(empty, 0, 0));
    load({frameAt("0000:00:00.000000", "0x1")});
    EXPECT_FALSE(replay.start(view, 1, 0));
    EXPECT_FALSE(replay.isRunning());
}

} // namespace
