#pragma once

#include "trace/SignalSeries.h"

#include <string>
#include <vector>

class QPainter;
class QRect;

namespace kivplus {

// One signal of a plot: its series and how its lane is labelled.
struct PlotSignal {
    std::string name;
    std::string unit;
    const SignalSeries* series = nullptr;
};

// Draws signals over the time range [from, to) seconds into area: one lane
// each with its value axis, ticks and unit, a shared time axis at the bottom
// and a legend. Each curve is drawn from its decimated pixel columns, so the
// cost follows the width, not the sample count.
void drawPlot(QPainter& painter, const QRect& area, const std::vector<PlotSignal>& signalsToDraw, double from,
              double to);

// The time range of every sample of the signals; {0, 1} when there is none.
std::pair<double, double> plotTimeRange(const std::vector<PlotSignal>& signalsToDraw);

} // namespace kivplus
