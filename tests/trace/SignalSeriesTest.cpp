// Signal series for plots: extraction from a view (and extension as entries
// arrive), min/max decimation per pixel column, axis ticks and lanes.
#include "TraceTestSupport.h"

#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/SignalSeries.h"
#include "trace/TraceConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace kivplus;

namespace {

// Builds a series for channel 1 over default-constructed database objects and feeds it through
// append, so times and values are taken exactly as given.
SignalSeries seriesOf(const std::vector<std::pair<double, double>>& samples)
{
    static const CMsgSignal none;
    static const MessageIndex index(none);
    static const tDbMessage message;
    static const tDbSignal signal;
    SignalSeries series(1, index, message, signal);
    for (const auto& [time, value] : samples)
        series.append(time, value);
    return series;
}

// "first/last/min/max" per column, "-" for an empty one, joined by spaces.
std::string drawn(const std::vector<PixelColumn>& columns)
{
    std::string text;
    for (const PixelColumn& c : columns) {
        if (!text.empty())
            text += ' ';
        if (c.empty) {
            text += '-';
            continue;
        }
        for (double v : {c.first, c.last, c.minimum, c.maximum})
            text += shortestDecimal(v) + "/";
        // Drops the '/' left after the maximum.
        text.pop_back();
    }
    return text;
}

// The range from..to is split into width equal columns. In the step case, 0..4 over 2 columns puts
// samples 0, 1 and 1.5 in the first, so it reads first 0, last 1, min 0, max 1. A range that holds
// no sample, even one between two samples, leaves its columns empty. Samples are not carried into
// it. NaN samples are skipped. Width 0 gives no columns. An inverted range gives empty ones.
TEST(SignalSeries, DecimatesEachPixelColumnToFirstLastMinimumAndMaximum)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> samples;
        double from;
        double to;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"constant", {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, 0, 4, 2, "5/5/5/5 5/5/5/5"},
        {"step keeps its edge in the column", {{0, 0}, {1, 0}, {1.5, 1}, {3, 1}}, 0, 4, 2, "0/1/0/1 1/1/1/1"},
        {"spike inside one pixel", {{0, 1}, {0.1, 90}, {0.2, 1}, {2.5, 1}}, 0, 4, 4, "1/1/1/90 - 1/1/1/1 -"},
        {"empty range before the samples", {{10, 1}}, 0, 4, 2, "- -"},
        {"zoomed between two samples", {{0, 1}, {10, 2}}, 4, 6, 2, "- -"},
        {"NaN samples are left out", {{0, 1}, {1, nan}, {2, 3}}, 0, 3, 3, "1/1/1/1 - 3/3/3/3"},
        {"no width", {{0, 1}}, 0, 1, 0, ""},
        {"inverted range", {{0, 1}}, 1, 0, 2, "- -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawn(decimate(seriesOf(c.samples), c.from, c.to, c.width)), c.expected) << c.what;
}

// The spike at index 517 must appear in the series' minimum and maximum, and so must every sample
// between index first and index last, exclusive. The index pairs start and end at varied offsets
// such as 3, 64, 128 and 999, and are checked against a plain scan of every sample.
TEST(SignalSeries, BlocksGiveTheSameExtremesAsEverySample)
{
    std::vector<std::pair<double, double>> samples;
    for (int i = 0; i < 1000; ++i)
        samples.push_back({i * 0.001, std::sin(i * 0.37) * 100 + (i == 517 ? 1000 : 0)});
    const SignalSeries series = seriesOf(samples);
    for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 1000}, {3, 130}, {64, 128}, {500, 600},
                                      {999, 1000}, {130, 131}}) {
        double low = samples[first].second, high = low;
        for (std::size_t i = first; i < last; ++i) {
            low = std::min(low, samples[i].second);
            high = std::max(high, samples[i].second);
        }
        const SignalSeries::Extremes extremes = series.extremes(first, last);
        EXPECT_EQ(extremes.minimum, low) << first << "-" << last;
        EXPECT_EQ(extremes.maximum, high) << first << "-" << last;
    }
    // 1000 samples over 7 columns: every sample lands in one column.
    std::size_t spike = 0;
    // With 1000 samples over 0..0.999 spread across 7 columns, a count of 1 shows that the spike
    // is not lost and not counted twice.
    for (const PixelColumn& column : decimate(series, 0, 1, 7))
        spike += column.maximum == samples[517].second;
    EXPECT_EQ(spike, 1u);
}

// Ticks stay inside the range: -40..215 gives 0, 100, 200 and no -100 or 300. Equal bounds give a
// single tick. Reversed bounds give the same ticks as ordered ones. NEAR is needed because steps
// like 0.1 are not exact in binary.
TEST(SignalSeries, AxisTicksAndLanes)
{
    struct TickCase {
        double minimum, maximum;
        int maxTicks;
        std::vector<double> expected;
    };
    const TickCase ticks[] = {
        {0, 100, 6, {0, 20, 40, 60, 80, 100}},
        {-40, 215, 6, {0, 100, 200}},
        {0.1, 0.35, 4, {0.1, 0.2, 0.3}},
        {3, 3, 5, {3}},
        {10, 0, 3, {0, 5, 10}},
    };
    for (const auto& c : ticks) {
        const std::vector<double> got = axisTicks(c.minimum, c.maximum, c.maxTicks);
        ASSERT_EQ(got.size(), c.expected.size()) << c.minimum << " " << c.maximum;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.minimum << " " << c.maximum;
    }
    // Three lanes with gaps of 5 in 100 pixels: (100 - 2 * 5) / 3 = 30 each, with tops 0, 35 and
    // 70. When the gaps alone exceed the height, as 15 of 7 pixels do, the last lane's height is 0
    // and never negative.
    const std::vector<Lane> lanes = laneLayout(100, 3, 5);
    ASSERT_EQ(lanes.size(), 3u);
    EXPECT_EQ(lanes[0].top, 0);
    EXPECT_EQ(lanes[0].height, 30);
    EXPECT_EQ(lanes[1].top, 35);
    EXPECT_EQ(lanes[2].top, 70);
    EXPECT_EQ(lanes[2].height, 30);
    EXPECT_TRUE(laneLayout(100, 0, 5).empty());
    EXPECT_EQ(laneLayout(7, 4, 5).back().height, 0);
}

// valueAt holds the last sample at or before the time: 2.9 gives 20, a time past the end gives 30,
// and 0.5, before the first sample, gives nothing. The CSV has one row per sample time of any
// series inside the range. B's cell stays empty until its first sample at 1.5. A range with no
// samples yields the header only.
TEST(SignalSeries, CursorValuesAndCsvOfARange)
{
    const SignalSeries a = seriesOf({{1, 10}, {2, 20}, {3, 30}});
    const SignalSeries b = seriesOf({{1.5, -1}, {3, -3}});
    EXPECT_FALSE(valueAt(a, 0.5));
    EXPECT_EQ(valueAt(a, 1), 10);
    EXPECT_EQ(valueAt(a, 2.9), 20);
    EXPECT_EQ(valueAt(a, 99), 30);
    EXPECT_EQ(seriesCsv({"A", "B"}, {&a, &b}, 1, 2.5), "time,A,B\n1,10,\n1.5,10,-1\n2,20,-1\n");
    EXPECT_EQ(seriesCsv({"A"}, {&a}, 5, 6), "time,A\n");
}

TEST(SignalSeries, ExtractsTheSignalOfItsMessageAndChannelAndExtends)
{
    // Message 256 (0x100) holds a 16-bit Intel unsigned signal scaled by 0.5; 257 (0x101) is a
    // second message with the same signal name. Only channel-1 records of 0x100 with two data
    // bytes are taken: 0x0A * 0.5 = 5 at 1 s and 0x14 * 0.5 = 10 at 0000:01:00, which is 60 s. The
    // channel-2 record, the 0x101 record and the one-byte record are passed over.
    CMsgSignal database;
    ASSERT_TRUE(database.importDbcBytes("BO_ 256 Speed: 2 X\n SG_ Value : 0|16@1+ (0.5,0) [0|0] \"km/h\" X\n"
                                        "BO_ 257 Other: 2 X\n SG_ Value : 0|16@1+ (1,0) [0|0] \"\" X\n"));
    const MessageIndex index(database);
    const tDbMessage& speed = database.messages[0];
    CTraceLog log;
    ASSERT_TRUE(log.allocate(10, false));
    log.add(tracetest::makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x100", "2", "0A 00"));
    log.add(tracetest::makeRecord("0000:00:01.500000", "Rx", "2", "N", "0x100", "2", "FF 00"));
    log.add(tracetest::makeRecord("0000:00:02.000000", "Rx", "1", "N", "0x101", "2", "FF 00"));
    log.add(tracetest::makeRecord("0000:00:02.250000", "Rx", "1", "N", "0x100", "1", "0B"));
    log.add(tracetest::makeRecord("0000:01:00.000000", "Rx", "1", "N", "0x100", "2", "14 00"));
    CTraceView view;
    ASSERT_TRUE(view.allocateItems(10));
    view.attachLog(&log);
    view.rebuild();
    SignalSeries series(1, index, speed, speed.signalList[0]);
    series.extend(view);
    EXPECT_EQ(series.times(), (std::vector<double>{1.0, 60.0}));
    EXPECT_EQ(series.values(), (std::vector<double>{5.0, 10.0}));

    log.add(tracetest::makeRecord("0000:01:01.000000", "Rx", "1", "N", "0x100", "2", "1E 00"));
    view.rebuild();
    // After the new record, extend adds only 0x1E * 0.5 = 15 and repeats no earlier value.
    // takenEntries counts all 6 entries of the view, matched or not.
    series.extend(view);
    EXPECT_EQ(series.values(), (std::vector<double>{5.0, 10.0, 15.0}));
    EXPECT_EQ(series.takenEntries(), 6);
}

// The signal is signed. The low byte is (i * 7) & 0xFF and the high byte is i >> 8, so the values
// vary throughout. Every third record is on channel 2, so both series have samples. extendAll must
// give each series the same times, values, entry count and decimated columns as feeding every
// record through take.
TEST(SignalSeries, ALongWalkOnTwoThreadsTakesWhatOneRecordAtATimeTakes)
{
    CMsgSignal database;
    ASSERT_TRUE(database.importDbcBytes("BO_ 256 Speed: 2 X\n SG_ Value : 0|16@1- (0.5,0) [0|0] \"km/h\" X\n"));
    const MessageIndex index(database);
    const tDbMessage& speed = database.messages[0];
    const int records = 250001;   // beyond the length that is read on two threads, odd
    CTraceLog log;
    ASSERT_TRUE(log.allocate(records, false));
    for (int i = 0; i < records; ++i) {
        char time[18], data[8];
        formatTraceTime(std::uint64_t(i) * 1000, time);
        std::snprintf(data, sizeof data, "%02X %02X", (i * 7) & 0xFF, (i >> 8) & 0xFF);
        log.add(tracetest::makeRecord(time, "Rx", i % 3 == 0 ? "2" : "1", "N", "0x100", "2", data));
    }
    CTraceView view;
    ASSERT_TRUE(view.allocateItems(records));
    view.attachLog(&log);
    view.rebuild();

    SignalSeries first(1, index, speed, speed.signalList[0]), second(2, index, speed, speed.signalList[0]);
    SignalSeries::extendAll(view, {&first, &second});
    for (SignalSeries* walked : {&first, &second}) {
        SignalSeries oneByOne(walked == &first ? 1 : 2, index, speed, speed.signalList[0]);
        for (int i = 0; i < records; ++i)
            oneByOne.take(log.recordAt(i));
        EXPECT_EQ(walked->times(), oneByOne.times());
        EXPECT_EQ(walked->values(), oneByOne.values());
        EXPECT_EQ(walked->takenEntries(), records);
        // One past the last sample's time, so the final sample falls inside the decimated range.
        const double end = oneByOne.times().back() + 1;
        EXPECT_EQ(drawn(decimate(*walked, 0, end, 97)), drawn(decimate(oneByOne, 0, end, 97)));
    }
}

} // namespace
