#pragma once

#include "trace/SignalSeries.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the value axes and the cursors of a signal plot show, apart from the
// drawing: the labels of a value axis (numbers, or an enumerated signal's
// value names), the value range one shared axis needs for several signals,
// and the differences between two cursors.
namespace kivplus {

struct tDbSignal;

// A value on a value axis and its text.
struct AxisLabel {
    double value = 0;
    std::string text;
};

// The value names of an enumerated signal at their physical values
// (raw * factor + offset), in rising value order; none for a signal
// without a value table.
std::vector<AxisLabel> valueNames(const tDbSignal& signal);

// The labels of a value axis over [low, high] with room for maxLabels: the
// names inside the range when they spread over at least half of it (thinned
// so that no two are closer than a label's share of the axis), otherwise
// numbered ticks (axisTicks), a tick at a named value with its name beside
// the number.
std::vector<AxisLabel> valueAxisLabels(const std::vector<AxisLabel>& names, double low, double high, int maxLabels);

// The minimum and maximum of the non-empty columns; none when all are empty.
std::optional<std::pair<double, double>> columnsRange(const std::vector<PixelColumn>& columns);

// The value range of an axis that shows all the given ranges: their union
// with a 5 % margin; a flat range is widened by 1 each way, no range at all
// gives {0, 1}.
std::pair<double, double> sharedValueRange(const std::vector<std::optional<std::pair<double, double>>>& ranges);

// Two cursors: the time from the first to the second and, per series, the
// value at the second minus the value at the first (none when either cursor
// lies before the series' first sample).
struct CursorDifference {
    double seconds = 0;
    std::vector<std::optional<double>> values;
};
CursorDifference cursorDifference(const std::vector<const SignalSeries*>& series, double first, double second);

} // namespace kivplus
