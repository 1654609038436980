/*
 * Works out what a signal plot's value axis shows. valueNames scales an enumerated signal's table
 * to physical values, and valueAxisLabels picks names or numbered ticks from them for a range.
 * columnsRange reduces pixel columns to an optional range, and sharedValueRange merges several of
 * these into one padded axis range. cursorDifference reads each series at two times.
 */
#include "trace/PlotScales.h"

#include "database/CMsgSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kivplus {

std::vector<AxisLabel> valueNames(const tDbSignal& signal)
{
    std::vector<AxisLabel> names;
    for (const tDbValueEntry& entry : signal.valueTable)
        names.push_back({double(entry.value) * signal.factor + signal.offset, entry.text});
    // The stable sort keeps entries with equal values in table order.
    std::stable_sort(names.begin(), names.end(),
                     [](const AxisLabel& a, const AxisLabel& b) { return a.value < b.value; });
    return names;
}

namespace {

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

std::vector<AxisLabel> valueAxisLabels(const std::vector<AxisLabel>& names, double low, double high, int maxLabels)
{
    std::vector<AxisLabel> inside;
    for (const AxisLabel& name : names) {
        if (name.value >= low && name.value <= high)
            inside.push_back(name);
    }
    // max(1, …) keeps a zero or negative maxLabels from dividing by zero. Over 0..100 with 5
    // labels, the spacing is 20.
    const double spacing = (high - low) / std::max(1, maxLabels);
    std::vector<AxisLabel> labels;
    // The names inside must span at least half the range. Over 0..100, names at 0, 10 and 60 span
    // 60, so they are used; names at 0, 1 and 2 give ticks.
    const bool namesCoverRange = !inside.empty() && inside.back().value - inside.front().value >= (high - low) / 2;
    if (namesCoverRange) {
        // Names no closer than a label's share of the axis, so none is
        // written over another.
        for (const AxisLabel& name : inside) {
            // The tiny tolerance keeps names exactly one spacing apart despite rounding. With
            // spacing 20, names 0, 10, 20 and 35 keep 0 and 20.
            if (labels.empty() || name.value - labels.back().value >= spacing * (1 - 1e-9))
                labels.push_back(name);
        }
        return labels;
    }
    // Numbers, with the name beside a number that has one: names bunched in
    // a small part of the axis would be written over each other.
    for (double tick : axisTicks(low, high, maxLabels)) {
        std::string text = numberText(tick);
        const auto named = std::find_if(inside.begin(), inside.end(), [&](const AxisLabel& name) {
            // A name matches a tick only when it is within a millionth of the spacing; the first
            // match wins.
            return std::fabs(name.value - tick) <= spacing * 1e-6;
        });
        if (named != inside.end())
            text += " " + named->text;
        labels.push_back({tick, std::move(text)});
    }
    return labels;
}

std::optional<std::pair<double, double>> columnsRange(const std::vector<PixelColumn>& columns)
{
    std::optional<std::pair<double, double>> range;
    for (const PixelColumn& column : columns) {
        if (column.empty)
            continue;
        // The first non-empty column seeds the range, and the min and max below then leave it
        // unchanged.
        if (!range)
            range = std::pair{column.minimum, column.maximum};
        range->first = std::min(range->first, column.minimum);
        range->second = std::max(range->second, column.maximum);
    }
    return range;
}

std::pair<double, double> sharedValueRange(const std::vector<std::optional<std::pair<double, double>>>& ranges)
{
    double low = INFINITY, high = -INFINITY;
    for (const auto& range : ranges) {
        if (!range)
            continue;
        low = std::min(low, range->first);
        high = std::max(high, range->second);
    }
    // low stays infinite only when no range was given or every one was empty.
    if (!std::isfinite(low))
        return {0, 1};
    // A flat 5..5 becomes 4..6. Otherwise 0..100 becomes -5..105 with the 5 % margin.
    if (high == low)
        return {low - 1, high + 1};
    const double margin = (high - low) * 0.05;
    return {low - margin, high + margin};
}

CursorDifference cursorDifference(const std::vector<const SignalSeries*>& series, double first, double second)
{
    CursorDifference difference;
    difference.seconds = second - first;
    for (const SignalSeries* one : series) {
        // A missing value at either cursor gives an empty entry, so the values stay one per
        // series, in order.
        const std::optional<double> a = valueAt(*one, first);
        const std::optional<double> b = valueAt(*one, second);
        difference.values.push_back(a && b ? std::optional<double>(*b - *a) : std::nullopt);
    }
    return difference;
}

} // namespace kivplus
