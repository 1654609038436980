// The key runners against a stand-in device: runs and their ends, confirmation
// waits, managed runs and life cycles on a shortened minute, stopping, and
// reloading or removing keys while they run.
#include "run/CIgnitionRun.h"
#include "run/CKeyMapRun.h"
#include "run/CProgressiveRun.h"
#include "run/ProgressiveSweep.h"

#include "RunTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace kivplus;
using namespace runtest;
using namespace std::chrono_literals;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    // Elapsed time in milliseconds as a double, so short runs keep their fractions.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class KeyRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake link sends its reports back to this runner, which is how sent frames get
        // confirmed. The counters are atomic because the test thread reads them while runs report.
        link.confirmer = &runner;
        QObject::connect(&notifier, &RunNotifier::runStarted, [this](int, const QString&) { ++started; });
        QObject::connect(&notifier, &RunNotifier::runEnded, [this](int, const QString&) { ++ended; });
    }

    bool ends(const std::string& name, std::chrono::milliseconds limit = 3000ms)
    {
        // Polls isKeyRunning until it reads 0 or the limit passes.
        return eventually([&] { return runner.isKeyRunning(name) == 0; }, limit);
    }

    FakeLink link;
    RunNotifier notifier;
    RunEnvironment environment{link, notifier};
    CKeyMapRun runner{environment};
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
};

TEST_F(KeyRunnerTest, SingleKeyWithoutIntervalIsSentOnceAndEnds)
{
    ASSERT_TRUE(runner.loadKey(key("42", KEY_TYPE_SINGLE, {frame(0, "0x123", "01 02", "0")})));
    runner.startKey("42");
    ASSERT_TRUE(ends("42"));
    runner.joinThreads();
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tag, 42);
    EXPECT_EQ(sent[0].kind, 0);
    // The data bytes "01 02" are packed low byte first into dataLow, 0x0201. The tag carries the
    // key number, and kind 0 marks a frame sent once, against 1 for periodic and 2 for progressive
    // in the tests below.
    EXPECT_EQ(sent[0].dataLow, 0x0201u);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(runner.copyOf("42")->runnerStatus.repeat, 0);
}

TEST_F(KeyRunnerTest, SingleKeyKeepsItsIntervalFromTheFirstTransmission)
{
    runner.loadKey(key("10", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0", "20")}));
    runner.startKey("10");
    ASSERT_TRUE(eventually([&] { return !link.sent().empty(); }));
    // The fifth frame argument is an interval of 20 ms. The test measures from the first frame to
    // the stop.
    std::this_thread::sleep_for(300ms);
    const double stopAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                    link.sent().front().time).count();
    runner.stopKey("10");
    ASSERT_TRUE(ends("10"));
    // Never early; a late frame is caught up, so the count follows the clock.
    const auto times = offsets(link.sent());
    // Frame k may not go out before 20k ms, with 1 ms of slack.
    for (std::size_t k = 0; k < times.size(); ++k)
        EXPECT_GE(times[k], 20.0 * k - 1) << k;
    // Expected count: a stop 305 ms after the first frame gives due = 305/20 + 1 = 16, and 14 to
    // 17 frames pass.
    const auto due = static_cast<std::size_t>(stopAt / 20) + 1;
    EXPECT_GE(times.size() + 2, due);
    EXPECT_LE(times.size(), due + 1);
}

TEST_F(KeyRunnerTest, EachChannelsReportIsAwaited)
{
    struct Case {
        const char* channel;
        int reports;
        bool waits;
    } const cases[] = {{"3", 2, false}, {"3", 1, true}, {"1", 1, false}, {"1", 0, true}};
    for (const Case& c : cases) {
        link.reportsPerFrame = c.reports;
        runner.loadKey(key("20", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0", "0", c.channel)}));
        const auto start = std::chrono::steady_clock::now();
        runner.startKey("20");
        ASSERT_TRUE(ends("20"));
        const double took = millisecondsSince(start);
        if (c.waits)
            EXPECT_GE(took, 900) << c.channel << " " << c.reports;
        else
            EXPECT_LT(took, 500) << c.channel << " " << c.reports;
    }
}

TEST_F(KeyRunnerTest, StopEndsALongWaitAtOnce)
{
    // Without reports, the run sits in the first frame's 10000 ms wait. The stop must cut that
    // short, within 500 ms.
    link.reportsPerFrame = 0;
    runner.loadKey(key("30", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "10000"), frame(1, "0x2", "02", "0")}));
    runner.startKey("30");
    ASSERT_TRUE(eventually([&] { return link.sent().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    runner.stopKey("30");
    ASSERT_TRUE(ends("30"));
    EXPECT_LT(millisecondsSince(start), 500);
}

TEST_F(KeyRunnerTest, AKeyStoppedAndStartedAtOnceRunsAgainOnOneThread)
{
    runner.loadKey(key("33", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0", "10")}));
    runner.startKey("33");
    runner.stopKey("33");
    runner.startKey("33");
    // This start finds the key running and is ignored, so exactly two runs are counted.
    runner.startKey("33"); // running: nothing
    ASSERT_TRUE(eventually([&] { return link.sent().size() >= 3; }));
    EXPECT_EQ(runner.isKeyRunning("33"), 1);
    runner.stopKey("33");
    ASSERT_TRUE(ends("33"));
    EXPECT_EQ(started, 2);
}

TEST_F(KeyRunnerTest, LosingTheDeviceEndsTheRunAndClearsPeriodicFlags)
{
    runner.loadKey(key("31", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "5000", "10"), frame(1, "0x2", "02", "0")}));
    runner.startKey("31");
    // Frame 0 has a 10 ms interval, so its periodic flag comes up. Losing the link must end the
    // run within 1 s, clear that flag and report one end.
    ASSERT_TRUE(eventually([&] { return runner.isFramePeriodicActive("31", 0) == 1; }));
    link.connected = false;
    ASSERT_TRUE(ends("31", 1000ms));
    EXPECT_EQ(runner.isFramePeriodicActive("31", 0), 0);
    EXPECT_EQ(ended, 1);
}

TEST_F(KeyRunnerTest, NoEndReportWhileClosing)
{
    runner.loadKey(key("32", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0", "10")}));
    runner.startKey("32");
    ASSERT_TRUE(eventually([&] { return !link.sent().empty(); }));
    // With closing set, stopAll ends the run without a runEnded report.
    environment.closing = true;
    runner.stopAll();
    runner.joinThreads();
    EXPECT_EQ(runner.isKeyRunning("32"), 0);
    EXPECT_EQ(ended, 0);
}

TEST_F(KeyRunnerTest, ManagedRunsCountPassesOrMinutes)
{
    // A minute is shortened to 50 ms, so two minutes is 100 ms and each pass of two 15 ms frames
    // takes about 30 ms.
    environment.minuteMilliseconds = 50;
    // A count is exact. A time limit ends on the clock: the run lasts at least
    // that long and stops after the first pass that ends past it, so with
    // 30 ms passes it makes at most four (the fourth ends at 120 ms), fewer
    // when the machine falls behind and passes are skipped; passes are whole.
    struct Case {
        const char* what;
        int type;
        const char* count;
        const char* minutes;
        int leastPasses;
        int mostPasses;
        std::size_t framesPerPass;
    } const cases[] = {
        {"three passes", KEY_TYPE_SCENARIO, "3", "0", 3, 3, 2},
        {"two minutes", KEY_TYPE_SCENARIO, "0", "2", 1, 4, 2},
        {"neither: one pass", KEY_TYPE_SCENARIO, "0", "0", 1, 1, 2},
        {"other keys send nothing", KEY_TYPE_SINGLE, "2", "0", 2, 2, 0},
    };
    for (const Case& c : cases) {
        link.frames.clear();
        // The single-key case counts its two passes but sends no frames, which framesPerPass 0
        // checks.
        const tKeyEntry entry = key("50", c.type, {frame(0, "0x1", "01", "15"), frame(1, "0x2", "02", "15")});
        ASSERT_TRUE(runner.loadKeyForManagedRun(entry, c.count, c.minutes));
        const auto started = std::chrono::steady_clock::now();
        runner.startKey("50");
        ASSERT_TRUE(ends("50")) << c.what;
        const auto took = std::chrono::steady_clock::now() - started;
        runner.joinThreads();
        const int passes = runner.copyOf("50")->runnerStatus.passCount;
        EXPECT_GE(passes, c.leastPasses) << c.what;
        EXPECT_LE(passes, c.mostPasses) << c.what;
        EXPECT_EQ(link.sent().size(), c.framesPerPass * static_cast<std::size_t>(passes)) << c.what;
        // Only the minute case has a lower bound on run time; with "0" minutes the bound is zero.
        EXPECT_GE(took, std::chrono::milliseconds(50 * std::stoi(c.minutes))) << c.what;
    }
}

TEST_F(KeyRunnerTest, APassWithNothingToSendAndNoTimeEndsTheRun)
{
    const tKeyEntry single = key("51", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0")});
    // Two minutes are asked for, but a pass sends nothing and takes no time. The run ends after
    // one pass, within 500 ms, instead of repeating empty passes.
    ASSERT_TRUE(runner.loadKeyForManagedRun(single, "0", "2"));
    runner.startKey("51");
    ASSERT_TRUE(ends("51", 500ms));
    // A scenario made only of a stop frame ends the same way, after one pass with nothing sent.
    runner.loadKey(key("52", KEY_TYPE_SCENARIO, {stopFrame(0, 0)}));
    runner.startKey("52");
    ASSERT_TRUE(ends("52", 500ms));
    EXPECT_EQ(runner.copyOf("51")->runnerStatus.passCount, 1);
    EXPECT_EQ(runner.copyOf("52")->runnerStatus.passCount, 1);
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(KeyRunnerTest, LifeCycleSendsThenPausesCountingMinutes)
{
    // A minute is 300 ms here, so the key sends for one minute (300 ms) and sleeps for two (600
    // ms).
    environment.minuteMilliseconds = 300;
    tKeyEntry entry = key("60", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0", "10")});
    entry.runTime = "1";
    entry.sleepTime = "2";
    std::mutex lock;
    std::vector<std::pair<int, int>> phases; // (phase, phaseMinutes) as reported
    // Every status report records (phase, phaseMinutes) only when it differs from the last. The
    // lock guards the vector, which the test thread also reads.
    QObject::connect(&notifier, &RunNotifier::statusChanged, [&](int, const QString&) {
        const auto copy = runner.copyOf("60");
        std::lock_guard guard(lock);
        const std::pair<int, int> now{copy->runnerStatus.phase, copy->runnerStatus.phaseMinutes};
        if (phases.empty() || phases.back() != now)
            phases.push_back(now);
    });
    runner.loadKey(entry);
    runner.startKey("60");
    ASSERT_TRUE(eventually(
        [&] {
            std::lock_guard guard(lock);
            return phases.size() >= 5;
        },
        5000ms));
    std::this_thread::sleep_for(100ms);
    runner.stopKey("60");
    ASSERT_TRUE(ends("60"));
    std::lock_guard guard(lock);
    // Sending, then the pause at 0, 1 and 2 counted minutes, then sending again.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 0}};
    EXPECT_EQ(std::vector(phases.begin(), phases.begin() + 5), expected);
    // Nothing goes out while the key sleeps.
    const auto times = offsets(link.sent());
    double longestGap = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        longestGap = std::max(longestGap, times[i] - times[i - 1]);
    // The two-minute pause is 600 ms, so the widest gap between frames must reach at least 550 ms.
    EXPECT_GE(longestGap, 550);
}

TEST_F(KeyRunnerTest, ReloadAndRemoveOfARunningKeyWaitForItsThread)
{
    // Without reports and with a 10000 ms wait after the first frame, the run stays parked after
    // sending one frame.
    link.reportsPerFrame = 0;
    const tKeyEntry entry = key("70", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "10000"), frame(1, "0x2", "02", "0")});
    runner.loadKey(entry);
    runner.startKey("70");
    ASSERT_TRUE(eventually([&] { return runner.isKeyRunning("70") == 1 && link.sent().size() == 1; }));

    tKeyEntry changed = entry;
    changed.frames[1].messageData = "0F";
    changed.frames.push_back(frame(2, "0x3", "03", "0"));
    // Loading a key whose name is already held stops its run first. Then it takes the new frames
    // and reports one end.
    EXPECT_TRUE(runner.loadKey(changed)); // a copy of that name: reloaded
    EXPECT_EQ(runner.isKeyRunning("70"), 0);
    EXPECT_EQ(runner.copyOf("70")->frames.size(), 3u);
    EXPECT_EQ(runner.findRunFrame("70", 1)->messageData, "0F");
    EXPECT_EQ(ended, 1);

    runner.startKey("70");
    ASSERT_TRUE(eventually([&] { return link.sent().size() == 2; }));
    // Removing frame 0 from the running copy ends that run and shifts the rest down: index 0 now
    // holds the former frame 1 ("0F"), and the frame count drops to 2.
    EXPECT_TRUE(runner.removeRunFrame("70", 0));
    EXPECT_EQ(runner.findRunFrame("70", 0)->messageData, "0F");
    EXPECT_EQ(runner.copyOf("70")->numberOfCanFrame, 2);

    runner.startKey("70");
    ASSERT_TRUE(eventually([&] { return link.sent().size() == 3; }));
    EXPECT_TRUE(runner.removeKey("70"));
    EXPECT_FALSE(runner.copyOf("70"));
    // Three ends: one each from the reload, the frame removal and the key removal.
    EXPECT_EQ(ended, 3);
}

TEST_F(KeyRunnerTest, CopiesFollowTheKeyListAndARunningCopyAtItsNextStart)
{
    const tKeyEntry once = key("11", KEY_TYPE_SINGLE, {frame(0, "0x11", "00", "0")});
    const tKeyEntry periodic = key("12", KEY_TYPE_SINGLE, {frame(0, "0x12", "00", "0", "5")});
    const tKeyEntry deleted = key("13", KEY_TYPE_SINGLE, {frame(0, "0x13", "00", "0", "5")});
    const tKeyEntry trimmed = key("15", KEY_TYPE_SCENARIO, {frame(0, "0x15", "00", "0"), frame(1, "0x16", "00", "0")});
    for (const tKeyEntry& entry :
         {once, periodic, deleted, key("14", KEY_TYPE_SINGLE, {frame(0, "0x14", "00", "0")}), trimmed})
        runner.loadKey(entry);
    runner.removeRunFrame("15", 0);
    runner.startKey("12");
    runner.startKey("13");
    ASSERT_TRUE(eventually([&] { return runner.isKeyRunning("12") == 1 && runner.isKeyRunning("13") == 1; }));

    // 11 and 12 edited to 04, 13 and 14 deleted.
    std::vector<tKeyEntry> list = {once, periodic, trimmed};
    for (int i : {0, 1})
        list[i].frames[0].messageData = "04";
    // With false, idle copies take the edits and copies of deleted keys go ("14"). Running copies
    // ("12" and "13") keep their old data, stay running and are marked changed, even when their
    // key was deleted.
    runner.followKeyList(list, false);
    EXPECT_EQ(runner.findRunFrame("11", 0)->messageData, "04");
    EXPECT_FALSE(runner.isChangedInKeyMap("11"));
    EXPECT_FALSE(runner.copyOf("14"));
    for (const char* running : {"12", "13"}) {
        EXPECT_TRUE(runner.isChangedInKeyMap(running)) << running;
        EXPECT_EQ(runner.isKeyRunning(running), 1) << running;
        EXPECT_EQ(runner.findRunFrame(running, 0)->messageData, "00") << running;
    }
    // Untouched keys: the copies keep their switches and what the run manager removed.
    runner.setRepeat("11", false);
    // Following the list again keeps the switches set on the copies, such as the repeat switch of
    // "11".
    runner.followKeyList(list, false);
    EXPECT_EQ(runner.copyOf("11")->runnerStatus.repeat, 0);
    EXPECT_EQ(runner.copyOf("15")->frames.size(), 1u);

    runner.startKey("12"); // still running: nothing changes
    EXPECT_EQ(runner.findRunFrame("12", 0)->messageData, "00");
    runner.stopKey("12");
    runner.stopKey("13");
    ASSERT_TRUE(ends("12") && ends("13"));
    EXPECT_TRUE(runner.isChangedInKeyMap("12"));
    runner.joinThreads();
    link.frames.clear();
    runner.startKey("11");
    ASSERT_TRUE(ends("11"));
    // Starting a stopped copy that is marked changed first applies the edit and clears the mark,
    // so every frame sent carries 0x04.
    runner.startKey("12");
    EXPECT_FALSE(runner.isChangedInKeyMap("12"));
    ASSERT_TRUE(eventually([&] { return link.sent().size() >= 3; }));
    runner.stopKey("12");
    ASSERT_TRUE(ends("12"));
    for (const SentFrame& sent : link.sent())
        EXPECT_EQ(sent.dataLow, 0x04u) << std::hex << sent.id;
    runner.startKey("13"); // its key is gone: the start removes the copy
    EXPECT_FALSE(runner.copyOf("13"));

    // Another key map: copies of keys it lacks go even while they run.
    runner.startKey("12");
    ASSERT_TRUE(eventually([&] { return runner.isKeyRunning("12") == 1; }));
    // With true, the list belongs to another key map: copies missing from it are removed even
    // while they run, and "11" goes back to "00".
    runner.followKeyList({once}, true);
    EXPECT_EQ(runner.keyNames(), std::vector<std::string>{"11"});
    EXPECT_EQ(runner.findRunFrame("11", 0)->messageData, "00");
}

TEST_F(KeyRunnerTest, MissingKeysReadAsNotRunning)
{
    // Unknown names read as not running and have no frames. Removing them succeeds, while
    // reloading them fails.
    runner.startKey("99");
    runner.stopKey("99");
    EXPECT_EQ(runner.isKeyRunning("99"), 0);
    EXPECT_EQ(runner.isFrameSent("99", 0), 0);
    EXPECT_EQ(runner.isFramePeriodicActive("99", 0), 0);
    EXPECT_FALSE(runner.findRunFrame("99", 0));
    EXPECT_FALSE(runner.reloadKey(key("99", KEY_TYPE_SINGLE, {})));
    EXPECT_TRUE(runner.removeKey("99"));
    EXPECT_TRUE(runner.removeRunFrame("99", 0));
    runner.loadKey(key("98", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0")}));
    // A frame index past the key's frames reads as not sent.
    EXPECT_EQ(runner.isFrameSent("98", 5), 0);
    EXPECT_FALSE(runner.isScenarioRunning());
}

TEST_F(KeyRunnerTest, ReportsConfirmOnlyARunningKey)
{
    runner.loadKey(key("11", KEY_TYPE_SINGLE, {frame(0, "0x1", "01", "0")}));
    // A report for a key that is not running, or that does not exist, changes nothing.
    runner.confirmFrame("11");
    runner.confirmFrame("12");
    EXPECT_EQ(runner.copyOf("11")->runnerStatus.unconfirmedFrames, 0);
}

TEST(IgnitionRunTest, StartingAPositionStopsTheOtherAndKeepsItsPeriodicFrames)
{
    FakeLink link;
    RunNotifier notifier;
    RunEnvironment environment{link, notifier};
    CIgnitionRun runner{environment};
    link.confirmer = &runner;
    // Key 1 sends frame 0 every 20 ms and frame 1 once. Key 2 sends frame 0 with a 10 ms wait,
    // then frame 1 every 20 ms, then frame 2 once.
    runner.loadKey(key("1", KEY_TYPE_SCENARIO, {frame(0, "0x101", "01", "0", "20"), frame(1, "0x102", "02", "0")}));
    runner.loadKey(key("2", KEY_TYPE_SCENARIO,
                       {frame(0, "0x201", "01", "10"), frame(1, "0x202", "02", "0", "20"), frame(2, "0x203", "03", "0")}));
    runner.startKey("1");
    ASSERT_TRUE(eventually([&] { return link.sent().size() >= 4; }));
    EXPECT_EQ(runner.isKeyRunning("1"), 1);
    // At least four frames but one pass: after the pass, only frame 0 keeps being sent
    // periodically.
    EXPECT_EQ(runner.copyOf("1")->runnerStatus.passCount, 1);

    runner.startKey("1"); // the same position again: restarted
    EXPECT_EQ(runner.isKeyRunning("1"), 1);
    const std::size_t before = link.sent().size();
    // Starting position 2 stops position 1 and clears its periodic flag.
    runner.startKey("2");
    EXPECT_EQ(runner.isKeyRunning("1"), 0);
    EXPECT_EQ(runner.isFramePeriodicActive("1", 0), 0);
    std::this_thread::sleep_for(150ms);
    runner.stopAll();
    runner.joinThreads();
    // Key 2 may have sent its first frame before the checks above ran (a slow
    // machine, a sanitizer): its frames are counted from the start of key 2,
    // after what key 1 sent until then.
    auto sent = link.sent();
    sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
    // Frames before key 2's first 0x201 are dropped, so the checks start where key 2 started.
    sent.erase(sent.begin(), std::find_if(sent.begin(), sent.end(), [](const auto& f) { return f.id == 0x201u; }));
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0].id, 0x201u);
    EXPECT_EQ(sent[1].id, 0x202u);
    EXPECT_EQ(sent[2].id, 0x203u);
    // After its pass, only frame 1 (0x202) of key 2 goes on, as periodic kind 1.
    for (std::size_t i = 3; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].id, 0x202u);
        EXPECT_EQ(sent[i].kind, 1);
    }
}

TEST(ProgressiveRunTest, SweepGoesOutAndReversesAtTheMaximum)
{
    FakeLink link;
    RunNotifier notifier;
    RunEnvironment environment{link, notifier};
    CProgressiveRun runner{environment};
    link.confirmer = &runner;
    std::atomic<int> reversals{0};
    QObject::connect(&notifier, &RunNotifier::directionChanged, [&](const QString&, int) { ++reversals; });
    // The signal is 8-bit unsigned, at byte 0 in Intel order. It starts at F0 and sweeps between 0
    // and FF in steps of 0x20 every 5 ms.
    tKeyFrame sweep = frame(0, "0x300", "F0", "0", "5");
    sweep.startByte = "0";
    sweep.startBit = "0";
    sweep.signalLength = "8";
    sweep.signalEndian = "Intel";
    sweep.signalType = "UNM";
    sweep.progressiveMin = "0";
    sweep.progressiveMax = "FF";
    sweep.progressiveStep = "20";
    runner.loadKey(key("0", KEY_TYPE_PROGRESSIVE, {sweep}));
    EXPECT_EQ(runner.findRunFrame("0", 0)->sweepValue, "F0");
    runner.setDirection("0", DIRECTION_UP);
    runner.setAutoReverse("0", true);
    runner.startKey("0");
    ASSERT_TRUE(eventually([&] { return link.sent().size() >= 4; }));
    runner.stopKey("0");
    runner.joinThreads();
    const auto sent = link.sent();
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < 4; ++i)
        values.push_back(sent[i].dataLow & 0xFF);
    // Going up, F0 + 20 would be 110, so the value stops at FF and reverses. Going down it gives
    // DF and then BF, with exactly one reversal reported.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0xF0, 0xFF, 0xDF, 0xBF}));
    EXPECT_EQ(sent[0].kind, 2);
    EXPECT_EQ(reversals, 1);
    EXPECT_EQ(runner.copyOf("0")->runnerStatus.direction, DIRECTION_DOWN);

    // Reloading starts the sweep over, holding.
    runner.reloadKey(key("0", KEY_TYPE_PROGRESSIVE, {sweep}));
    EXPECT_EQ(runner.findRunFrame("0", 0)->sweepValue, "F0");
    EXPECT_EQ(runner.copyOf("0")->runnerStatus.direction, DIRECTION_HOLD);
}

} // namespace
