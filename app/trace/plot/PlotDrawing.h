#pragma once

#include "trace/PlotScales.h"
#include "trace/SignalSeries.h"

#include <string>
#include <vector>

class QFontMetrics;
class QPainter;
class QRect;
class QString;

namespace kivplus {

// One signal of a plot: its series and how its lane is labelled.
struct PlotSignal {
    std::string name;
    std::string unit;
    const SignalSeries* series = nullptr;
    // An enumerated signal's value names: its axis labels.
    std::vector<AxisLabel> valueNames;
};

// Draws signals over the time range [from, to) seconds into area: one lane
// each with its value axis, ticks and unit, a shared time axis at the bottom
// and a legend; overlaid, all of them in one lane on one value axis. An
// enumerated signal's axis shows its value names. Each curve is drawn from
// its decimated pixel columns, so the cost follows the width, not the sample
// count.
void drawPlot(QPainter& painter, const QRect& area, const std::vector<PlotSignal>& signalsToDraw, double from,
              double to, bool overlaid = false);

// The legend's texts, "name [unit]" per signal. When they do not all fit
// width, each gets an equal share of it, shortened in the middle so that the
// end of the name and the unit stay.
std::vector<QString> plotLegend(const std::vector<PlotSignal>& signalsToDraw, const QFontMetrics& metrics, int width);

// The time range of every sample of the signals; {0, 1} when there is none.
std::pair<double, double> plotTimeRange(const std::vector<PlotSignal>& signalsToDraw);

} // namespace kivplus
