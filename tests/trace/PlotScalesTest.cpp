// Value axes and cursors of signal plots: an enumerated signal's value names
// as axis labels, the range one shared axis needs, two cursors' differences.
#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "trace/PlotScales.h"
#include "trace/SignalSeries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivplus;

namespace {

std::string joined(const std::vector<AxisLabel>& labels)
{
    std::string text;
    for (const AxisLabel& label : labels)
        text += (text.empty() ? "" : " ") + label.text + "@" + std::to_string(int(label.value));
    return text;
}

TEST(PlotScales, ValueAxisLabelsAreNamesInsideTheRangeOrNumbers)
{
    tDbSignal gear;
    gear.factor = 2;
    gear.offset = 1;
    gear.valueTable = {{"Drive", 2}, {"Park", 0}, {"Reverse", 1}, {"Sport", 3}};
    const std::vector<AxisLabel> names = valueNames(gear);
    EXPECT_EQ(joined(names), "Park@1 Reverse@3 Drive@5 Sport@7");   // physical values, rising

    const std::vector<AxisLabel> bunched = {{0, "Off"}, {1, "On"}, {2, "Error"}};
    struct Case {
        double low, high;
        int maxLabels;
        std::vector<AxisLabel> names;
        std::string expected;
    } cases[] = {
        {0, 8, 10, names, "Park@1 Reverse@3 Drive@5 Sport@7"},
        {2, 6, 10, names, "Reverse@3 Drive@5"},   // only those on the shown range
        {0, 8, 2, names, "Park@1 Drive@5"},       // too many for the lane: thinned evenly
        {4, 4.5, 2, names, "4@4 4.5@4"},          // none inside: numbers
        {0, 10, 3, {}, "0@0 5@5 10@10"},          // no names: numbered ticks
        // Names bunched in a corner of a wide range: numbers, the name beside
        // the number that has one, never names written over each other.
        {-134, 133, 8, bunched, "-100@-100 -50@-50 0 Off@0 50@50 100@100"},
        {0, 10, 4, {{0, "A"}, {0.5, "B"}, {1, "C"}, {9, "D"}, {10, "E"}}, "A@0 D@9"},   // names too close: thinned
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(valueAxisLabels(c.names, c.low, c.high, c.maxLabels)), c.expected) << c.low << " " << c.high;
}

TEST(PlotScales, SharedValueRangeCoversEverySignal)
{
    using Range = std::optional<std::pair<double, double>>;
    struct Case {
        std::vector<Range> ranges;
        double low, high;
    } cases[] = {
        {{std::pair{0.0, 10.0}, std::pair{-10.0, 5.0}}, -11, 11},   // union plus 5 %
        {{std::nullopt, std::pair{2.0, 2.0}}, 1, 3},                // flat: widened
        {{std::nullopt}, 0, 1},                                     // nothing shown
        {{}, 0, 1},
    };
    for (const Case& c : cases) {
        const auto [low, high] = sharedValueRange(c.ranges);
        EXPECT_DOUBLE_EQ(low, c.low);
        EXPECT_DOUBLE_EQ(high, c.high);
    }
    std::vector<PixelColumn> columns(3);
    EXPECT_FALSE(columnsRange(columns));
    columns[0] = {false, 1, 2, -1, 4};
    columns[2] = {false, 5, 5, 5, 9};
    EXPECT_EQ(columnsRange(columns), (std::pair{-1.0, 9.0}));
}

TEST(PlotScales, CursorDifferenceOfEachSignal)
{
    static const CMsgSignal none;
    static const MessageIndex index(none);
    static const tDbMessage message;
    static const tDbSignal signal;
    SignalSeries early(1, index, message, signal), late(1, index, message, signal);
    for (int i = 0; i < 10; ++i)
        early.append(i, i * 10);   // 0 s .. 9 s
    late.append(5, 100);
    late.append(7, 40);

    struct Case {
        double first, second;
        double seconds;
        std::optional<double> early, late;
    } cases[] = {
        {2, 8.5, 6.5, 60, std::nullopt},   // the second series starts between the cursors
        {6, 8, 2, 20, -60},
        {8, 6, -2, -20, 60},               // cursors the other way round: signs turn
        {-1, 3, 4, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const CursorDifference difference = cursorDifference({&early, &late}, c.first, c.second);
        EXPECT_DOUBLE_EQ(difference.seconds, c.seconds);
        ASSERT_EQ(difference.values.size(), 2u);
        EXPECT_EQ(difference.values[0], c.early) << c.first << " " << c.second;
        EXPECT_EQ(difference.values[1], c.late) << c.first << " " << c.second;
    }
}

} // namespace
