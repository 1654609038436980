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
    std::stable_sort(names.begin(), names.end(),
                     [](const AxisLabel& a, const AxisLabel& b) { return a.value < b.value; });
    return names;
}

std::vector<AxisLabel> valueAxisLabels(const std::vector<AxisLabel>& names, double low, double high, int maxLabels)
{
    std::vector<AxisLabel> labels;
    if (names.empty()) {
        for (double tick : axisTicks(low, high, maxLabels)) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", tick);
            labels.push_back({tick, text});
        }
        return labels;
    }
    std::vector<AxisLabel> inside;
    for (const AxisLabel& name : names) {
        if (name.value >= low && name.value <= high)
            inside.push_back(name);
    }
    const std::size_t limit = std::size_t(std::max(1, maxLabels));
    if (inside.size() <= limit)
        return inside;
    const std::size_t step = (inside.size() + limit - 1) / limit;
    for (std::size_t i = 0; i < inside.size(); i += step)
        labels.push_back(inside[i]);
    return labels;
}

std::optional<std::pair<double, double>> columnsRange(const std::vector<PixelColumn>& columns)
{
    std::optional<std::pair<double, double>> range;
    for (const PixelColumn& column : columns) {
        if (column.empty)
            continue;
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
    if (!std::isfinite(low))
        return {0, 1};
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
        const std::optional<double> a = valueAt(*one, first);
        const std::optional<double> b = valueAt(*one, second);
        difference.values.push_back(a && b ? std::optional<double>(*b - *a) : std::nullopt);
    }
    return difference;
}

} // namespace kivplus
