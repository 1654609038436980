/*
 * Drives TracePipeline from posted CAN events to its live log, its log files and three trace
 * windows: one for all channels, one filtered to channel bit 1 and one to bit 2. After
 * startTracing, a conversion thread turns events into records, and distribution moves queued
 * records into the log and into each window whose view accepts them. Several tests call
 * startTracing and stopTracing at once, then push records into the queue and call distributeOnce
 * themselves, so no thread runs alongside. The fixture points the live log at a temporary folder,
 * and every test reads the log files written there.
 */
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/TracePipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace kivplus;
using tracetest::makeEvent;
using tracetest::makeRecord;

namespace {

// A window whose view has its filter set only when a nonzero channel bit is given, so the window
// built with 0 accepts all channels. Its counters are atomic because the pipeline's threads call
// these overrides while the test reads them.
class FakeWindow : public TraceViewHost {
public:
    explicit FakeWindow(int channelBit = 0)
    {
        if (channelBit)
            view.setChannelBit(std::uint8_t(channelBit), true);
    }
    CTraceView& traceView() override { return view; }
    // While this returns true, distributeOnce returns false and leaves the batch in the queue, as
    // the held-batch test shows.
    bool holdsBatches() const override { return scrolling.load(); }
    void pageUpdate(int accepted) override
    {
        updates.fetch_add(1);
        acceptedTotal.fetch_add(accepted);
    }
    void rolledOver() override { rollOvers.fetch_add(1); }

    CTraceView view;
    std::atomic<bool> scrolling{false};
    std::atomic<int> updates{0};
    std::atomic<int> acceptedTotal{0};
    std::atomic<int> rollOvers{0};
};

struct PipelineFixture {
    kivtest::TempDir dir;
    TracePipeline pipeline;
    FakeWindow all, can1{1}, can2{2};
    PipelineFixture()
    {
        pipeline.liveLog().setBaseFolder(dir / "logs");
        pipeline.setTraceWindow(TracePipeline::CanAll, &all);
        pipeline.setTraceWindow(TracePipeline::Can1, &can1);
        pipeline.setTraceWindow(TracePipeline::Can2, &can2);
    }
    // The windows go before the pipeline: no batch may reach them meanwhile.
    ~PipelineFixture() { pipeline.shutdown(); }
    // Polls every 5 ms for at most 5 s; returns whether n records reached the log.
    bool waitForLogged(std::uint64_t n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pipeline.recordsLogged() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pipeline.recordsLogged() >= n;
    }
};

// The event posted before startTracing is dropped. Stamps count from the first event's time: 1029
// - 1000 gives 0.029 s. Channel argument 0 lands in can1 and 1 in can2: 15 even i, then 15 odd i
// plus the 0x300 event, which makes 16.
TEST(TracePipeline, EventsReachTheLiveLogAndTheWindows)
{
    PipelineFixture f;
    EXPECT_FALSE(f.pipeline.postEvent(makeEvent(false, 1, {}, 0, 1)));
    f.pipeline.startTracing();
    ASSERT_TRUE(f.pipeline.hasConversionThread());
    for (int i = 0; i < 30; ++i)
        f.pipeline.postEvent(makeEvent(false, 0x100 + (i % 3), {std::uint8_t(i)}, i % 2, 1000 + i));
    ASSERT_TRUE(f.waitForLogged(30));

    // While tracing is off, events are converted but counted as paused instead of logged, so the
    // log holds 30 + 1 records.
    f.pipeline.setTracing(false);
    for (int i = 0; i < 5; ++i)
        f.pipeline.postEvent(makeEvent(false, 0x200, {}, 0, 2000));
    // The flag is read when the conversion thread takes an event.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (f.pipeline.framesPaused() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    f.pipeline.setTracing(true);
    f.pipeline.postEvent(makeEvent(false, 0x300, {}, 1, 3000));
    ASSERT_TRUE(f.waitForLogged(31));
    f.pipeline.stopTracing();

    const CTraceLog& log = f.pipeline.liveLog();
    ASSERT_EQ(log.count(), 31);
    EXPECT_STREQ(log.recordAt(0).timeStamp, "0000:00:00.000000");
    EXPECT_STREQ(log.recordAt(29).timeStamp, "0000:00:00.029000");
    EXPECT_STREQ(log.recordAt(30).messageId, "0x300");
    EXPECT_EQ(f.pipeline.framesConverted(), 31u);
    EXPECT_EQ(f.pipeline.framesDropped(), 1u); // posted before the start
    EXPECT_EQ(f.pipeline.framesPaused(), 5u);
    EXPECT_EQ(f.all.view.itemCount(), 31);
    EXPECT_EQ(f.can1.view.itemCount(), 15);
    EXPECT_EQ(f.can2.view.itemCount(), 16);
    EXPECT_EQ(f.all.acceptedTotal.load(), 31);
    EXPECT_EQ(f.all.view.groupCount(), 7);
    EXPECT_GE(f.all.updates.load(), 1);
    // Thirty records are in the automatic log file, the 31st waits for its block.
    EXPECT_EQ(log.writtenCount(), 30);
}

TEST(TracePipeline, HeldBatchesWaitAndClearRollsOver)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    f.pipeline.stopTracing();   // drive the batches by hand
    // A single scrolling window holds the batch for all windows, even the ones not scrolling.
    f.can1.scrolling = true;
    f.pipeline.queue().push(std::make_unique<CTraceData>(makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x1", "0", "")));
    EXPECT_FALSE(f.pipeline.distributeOnce());
    EXPECT_EQ(f.pipeline.queue().count(), 1u);
    f.can1.scrolling = false;
    EXPECT_TRUE(f.pipeline.distributeOnce());
    EXPECT_EQ(f.can1.view.itemCount(), 1);

    // Clearing empties the log and the views, and tells each window it rolled over.
    f.pipeline.clear();
    EXPECT_EQ(f.pipeline.liveLog().count(), 0);
    EXPECT_EQ(f.all.view.itemCount(), 0);
    EXPECT_EQ(f.all.view.groupCount(), 0);
    EXPECT_EQ(f.all.rollOvers.load(), 1);
}

// One distribution of capacity + 15 records fills the log, rolls it over once, and puts the 15
// left into the new log. The files then hold capacity lines and 15 lines, one line per record.
TEST(TracePipeline, FullLiveLogRollsOverBeforeTheNextRecord)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    f.pipeline.stopTracing();
    const int capacity = f.pipeline.capacity();
    const CTraceData record = makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x1", "0", "");
    for (int i = 0; i < capacity + 15; ++i)
        f.pipeline.queue().push(std::make_unique<CTraceData>(record));
    f.pipeline.distributeOnce();

    EXPECT_EQ(f.pipeline.rollOvers(), 1u);
    EXPECT_EQ(f.pipeline.liveLog().count(), 15);
    EXPECT_EQ(f.all.view.itemCount(), 15);
    EXPECT_EQ(f.all.acceptedTotal.load(), 15);   // counters restart with the new log
    EXPECT_EQ(f.all.rollOvers.load(), 1);
    f.pipeline.shutdown();

    std::vector<std::uintmax_t> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir / "logs")) {
        if (entry.is_regular_file()) {
            const std::string text = tracetest::readFile(entry.path());
            lines.push_back(std::uintmax_t(std::count(text.begin(), text.end(), '\n')));
        }
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::uintmax_t>{15, std::uintmax_t(capacity)}));
}

// newFile drops the queued, undistributed record and empties the views. The next record starts the
// new log, and being on channel 2 it reaches can2.
TEST(TracePipeline, NewFileEmptiesEverythingAndTracingContinues)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    f.pipeline.stopTracing();
    const CTraceData record = makeRecord("0000:00:01.000000", "Rx", "2", "N", "0x1", "0", "");
    f.pipeline.queue().push(std::make_unique<CTraceData>(record));
    f.pipeline.distributeOnce();
    f.pipeline.queue().push(std::make_unique<CTraceData>(record));
    f.pipeline.newFile();
    EXPECT_TRUE(f.pipeline.queue().isEmpty());
    EXPECT_FALSE(f.all.view.hasItems());
    f.pipeline.queue().push(std::make_unique<CTraceData>(record));
    f.pipeline.distributeOnce();
    EXPECT_EQ(f.pipeline.liveLog().count(), 1);
    EXPECT_EQ(f.can2.view.itemCount(), 1);
}

} // namespace

namespace {

// Reconnecting keeps the first event's time as the base: 3000 - 1000 gives 2 s.
TEST(TracePipeline, BaseTimeSurvivesReconnection)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    f.pipeline.postEvent(makeEvent(false, 1, {}, 0, 1000));
    ASSERT_TRUE(f.waitForLogged(1));
    f.pipeline.stopTracing();
    f.pipeline.startTracing();
    f.pipeline.postEvent(makeEvent(false, 1, {}, 0, 3000));
    ASSERT_TRUE(f.waitForLogged(2));
    f.pipeline.stopTracing();
    EXPECT_STREQ(f.pipeline.liveLog().recordAt(1).timeStamp, "0000:00:02.000000");
}

} // namespace

namespace {

// stopTracing drains what is queued into the log and the views. Shutdown then writes the 7 later
// events, making 25 + 7 = 32 lines in the files.
TEST(TracePipeline, StoppingLogsEveryConvertedRecord)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    for (int i = 0; i < 25; ++i)
        f.pipeline.postEvent(makeEvent(false, 0x100, {std::uint8_t(i)}, 0, 1000 + i));
    f.pipeline.stopTracing();   // at once: most records are still queued
    EXPECT_EQ(f.pipeline.liveLog().count(), 25);
    EXPECT_TRUE(f.pipeline.queue().isEmpty());
    EXPECT_EQ(f.all.view.itemCount(), 25);

    f.pipeline.startTracing();
    for (int i = 0; i < 7; ++i)
        f.pipeline.postEvent(makeEvent(false, 0x100, {}, 0, 2000 + i));
    f.pipeline.shutdown();
    std::uintmax_t lines = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir / "logs")) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = tracetest::readFile(entry.path());
        lines += std::uintmax_t(std::count(text.begin(), text.end(), '\n'));
    }
    EXPECT_EQ(lines, 32u) << "exit writes what was still queued";
}

// After each 150 ms pause the next record must still arrive, and stopping a quiet pipeline must
// return within 2 s with distribution ended.
TEST(TracePipeline, QuietDistributionWakesForTheNextRecordAndStopsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    PipelineFixture f;
    f.pipeline.startTracing();
    // Long enough for the distribution thread to find nothing and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    f.pipeline.postEvent(makeEvent(false, 0x100, {1}, 0, 1000));
    ASSERT_TRUE(f.waitForLogged(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    f.pipeline.postEvent(makeEvent(false, 0x101, {2}, 1, 2000));
    f.pipeline.postEvent(makeEvent(false, 0x102, {3}, 0, 3000));
    ASSERT_TRUE(f.waitForLogged(3));
    EXPECT_EQ(f.all.acceptedTotal.load(), 3);

    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto start = Clock::now();
    f.pipeline.stopTracing();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(f.pipeline.isDistributing());
}

// Bursts close together are gathered, lone bursts converted at once: in both
// every record reaches the log, the last one without waiting for another.
TEST(TracePipeline, RecordsInCloseAndLoneBurstsAllReachTheLog)
{
    PipelineFixture f;
    f.pipeline.startTracing();
    std::uint32_t millis = 0;
    // Posts frames as one batch with rising times in ms, so each call is one burst.
    const auto burst = [&](int frames) {
        std::vector<std::unique_ptr<sTraceEvent>> events;
        for (int i = 0; i < frames; ++i)
            events.push_back(makeEvent(false, 0x100 + std::uint32_t(i), {std::uint8_t(i)}, 0, ++millis));
        f.pipeline.postEvents(events);
    };
    // Forty bursts of 3 frames, 5 ms apart, give 120 records. Then three lone bursts of 2 after
    // 120 ms gaps bring the total to 126.
    for (int i = 0; i < 40; ++i) {
        burst(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(f.waitForLogged(120));
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        burst(2);
        ASSERT_TRUE(f.waitForLogged(120 + 2 * (i + 1))) << "lone burst " << i;
    }
    EXPECT_EQ(f.all.acceptedTotal.load(), 126);
}

} // namespace
