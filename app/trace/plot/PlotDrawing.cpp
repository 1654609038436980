/*
 * Paints signal plots with a QPainter. drawPlot fills the area, lays out a legend row, one lane
 * per signal (or a single shared lane) and a time axis underneath, then draws each curve as steps
 * from per-pixel columns. plotLegend builds the legend texts that drawPlot places from left to
 * right, and shortens them when they do not fit. plotTimeRange finds the span covered by all
 * samples, for fitting the view. The margins below fix where the lanes sit inside the area.
 */
#include "trace/plot/PlotDrawing.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace kivplus {

namespace {

// Example: for an 800 x 400 area the lanes' rectangle starts 70 px right and 20 px down and is 720
// x 356, keeping 10 px on the right and 24 px below for the time axis.
constexpr int kAxisWidth = 70;     // value labels left of each lane
constexpr int kTimeAxisHeight = 24;
constexpr int kLegendHeight = 20;
constexpr int kLaneGap = 8;
// Each legend entry takes a 12 px mark, 4 px before its text and 16 px after it. plotLegend and
// drawPlot both advance by this amount, so shortened texts line up with where they are drawn.
constexpr int kLegendMarkAndGap = 16 + 16;   // colour mark and gap before a legend text, gap after it

const QColor kCurveColours[] = {QColor(0, 90, 200), QColor(200, 60, 0), QColor(0, 140, 60), QColor(150, 0, 150),
                                QColor(180, 140, 0), QColor(0, 150, 160)};

// Cycles through the six colours, so signal 6 repeats the colour of signal 0. The legend and the
// curves both use the signal's index, which keeps them matched.
QColor curveColour(std::size_t index)
{
    return kCurveColours[index % (sizeof kCurveColours / sizeof kCurveColours[0])];
}

// Gives up to six significant digits, so 0.1234567 becomes 0.123457 and 1234567 becomes
// 1.23457e+06.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The curve as steps (a value holds until the next sample): a vertical bar
// per column from minimum to maximum; the last value of a column runs level
// to the next column with samples and steps to its first.
template <typename YOf>
void drawSteps(QPainter& painter, int left, const std::vector<PixelColumn>& columns, const YOf& yOf)
{
    // A previousX of -1 means no column with samples has been drawn yet, so the first one gets no
    // joining step. Example: column 3 has first 2, minimum 1, maximum 5 and last 4; columns 4 to 6
    // are empty; column 7 has first 6. This draws a level line at 4 from x 3 to 7, a step at x 7
    // from 4 to 6, then the bar of column 7.
    int previousX = -1;
    double previous = 0;
    for (int column = 0; column < int(columns.size()); ++column) {
        const PixelColumn& c = columns[std::size_t(column)];
        // Empty columns are skipped, so a gap in the samples is bridged by a level line at the
        // last value.
        if (c.empty)
            continue;
        const int px = left + column;
        if (previousX >= 0) {
            painter.drawLine(QPointF(previousX, yOf(previous)), QPointF(px, yOf(previous)));
            painter.drawLine(QPointF(px, yOf(previous)), QPointF(px, yOf(c.first)));
        }
        // The bar is drawn even when minimum equals maximum, giving a single point for a column
        // with one value.
        painter.drawLine(QPointF(px, yOf(c.minimum)), QPointF(px, yOf(c.maximum)));
        previous = c.last;
        previousX = px;
    }
}

} // namespace

// The texts are measured with the same mark-and-gap allowance drawPlot uses. They are shortened
// only when their total exceeds width, and then all of them are shortened.
std::vector<QString> plotLegend(const std::vector<PlotSignal>& signalsToDraw, const QFontMetrics& metrics, int width)
{
    std::vector<QString> legend;
    int wanted = 0;
    for (const PlotSignal& signal : signalsToDraw) {
        legend.push_back(QString::fromStdString(signal.unit.empty() ? signal.name : signal.name + " [" + signal.unit + "]"));
        wanted += kLegendMarkAndGap + metrics.horizontalAdvance(legend.back());
    }
    if (wanted > width && !legend.empty()) {
        // Example: width 300 and three signals give each text 300/3 - 32 = 68 px. Below 32 px per
        // signal the share goes negative and is clamped to zero.
        const int share = width / int(legend.size()) - kLegendMarkAndGap;
        for (QString& text : legend)
            text = metrics.elidedText(text, Qt::ElideMiddle, std::max(0, share));
    }
    return legend;
}

std::pair<double, double> plotTimeRange(const std::vector<PlotSignal>& signalsToDraw)
{
    // Starting from infinities lets the first series with samples set both ends. Series that are
    // null or have no times are skipped. The front and back of each times list are taken as its
    // earliest and latest.
    double first = INFINITY, last = -INFINITY;
    for (const PlotSignal& signal : signalsToDraw) {
        if (!signal.series || signal.series->times().empty())
            continue;
        first = std::min(first, signal.series->times().front());
        last = std::max(last, signal.series->times().back());
    }
    // first stays infinite only when no series had a sample, hence the default {0, 1}.
    if (!std::isfinite(first))
        return {0, 1};
    // A single sample time, or all series at one instant, gives a one-second range; for example, 5
    // becomes {5, 6}.
    if (last <= first)
        last = first + 1;
    return {first, last};
}

void drawPlot(QPainter& painter, const QRect& area, const std::vector<PlotSignal>& signalsToDraw, double from,
              double to, bool overlaid)
{
    // The saved state is restored on both exits, so pen and font changes do not reach the caller's
    // painter.
    painter.save();
    painter.fillRect(area, Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect plotArea(area.left() + kAxisWidth, area.top() + kLegendHeight, area.width() - kAxisWidth - 10,
                         area.height() - kLegendHeight - kTimeAxisHeight);
    // An area too small or a time range that is empty or reversed gets only the white background.
    // This check also keeps the divisions by (to - from) below from being by zero.
    if (plotArea.width() < 2 || plotArea.height() < 2 || !(to > from)) {
        painter.restore();
        return;
    }

    // Legend: a colour mark and its text per signal.
    const std::vector<QString> legend = plotLegend(signalsToDraw, metrics, plotArea.width());
    int x = plotArea.left();
    for (std::size_t i = 0; i < legend.size(); ++i) {
        // The mark and the text use the signal's index, matching its curve colour. Texts are
        // placed with the same advance plotLegend budgeted.
        painter.fillRect(QRect(x, area.top() + 6, 12, 8), curveColour(i));
        painter.setPen(Qt::black);
        painter.drawText(x + 16, area.top() + 14, legend[i]);
        x += kLegendMarkAndGap + metrics.horizontalAdvance(legend[i]);
    }

    // Overlaid mode asks for a single lane; otherwise lanes[l] belongs to signal l.
    const std::vector<Lane> lanes = laneLayout(plotArea.height(), overlaid ? 1 : int(signalsToDraw.size()), kLaneGap);
    std::vector<std::vector<PixelColumn>> columns(signalsToDraw.size());
    std::vector<std::optional<std::pair<double, double>>> ranges(signalsToDraw.size());
    for (std::size_t i = 0; i < signalsToDraw.size(); ++i) {
        if (signalsToDraw[i].series) {
            // Each signal gets one column per pixel of the lanes' width. Signals without a series
            // keep no columns and no range.
            columns[i] = decimate(*signalsToDraw[i].series, from, to, plotArea.width());
            ranges[i] = columnsRange(columns[i]);
        }
    }
    // This range is computed once from every signal's range and is used only when overlaid; a
    // separate lane uses only its own signal's range.
    const std::pair<double, double> overlaidRange = sharedValueRange(ranges);
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const QRect lane(plotArea.left(), plotArea.top() + lanes[l].top, plotArea.width(), lanes[l].height);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(lane.adjusted(0, 0, -1, -1));
        // A lane under 4 px gets its frame but no labels and no curve.
        if (lane.height() < 4)
            continue;
        const auto [low, high] = overlaid ? overlaidRange : sharedValueRange({ranges[l]});
        // Maps low to lane.bottom() and high to lane.bottom() - (height - 1), the lane's top row.
        // Example: top 20 and height 101 give bottom 120, so low maps to 120, high to 20 and the
        // middle value to 70.
        const auto yOf = [&, low = low, high = high](double value) {
            return lane.bottom() - (value - low) / (high - low) * (lane.height() - 1);
        };

        // Value labels with grid lines: numbers, or the value names of an
        // enumerated signal (one alone when overlaid).
        const bool named = overlaid ? signalsToDraw.size() == 1 : true;
        const std::vector<AxisLabel> labels = valueAxisLabels(
            named && !signalsToDraw.empty() ? signalsToDraw[l].valueNames : std::vector<AxisLabel>{}, low, high,
            std::max(2, lane.height() / 30));
        for (const AxisLabel& label : labels) {
            const int y = int(std::lround(yOf(label.value)));
            painter.setPen(QColor(230, 230, 230));
            painter.drawLine(lane.left() + 1, y, lane.right() - 1, y);
            painter.setPen(Qt::black);
            // Labels sit in the margin left of the lanes, right-aligned 6 px before the lane and
            // cut at the right end when too long.
            painter.drawText(QRect(area.left(), y - 8, kAxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                             metrics.elidedText(QString::fromStdString(label.text), Qt::ElideRight, kAxisWidth - 8));
        }

        // Overlaid mode draws every curve in the one lane; otherwise lane l draws only curve l.
        const std::size_t first = overlaid ? 0 : l;
        const std::size_t last = overlaid ? signalsToDraw.size() : l + 1;
        for (std::size_t i = first; i < last; ++i) {
            painter.setPen(QPen(curveColour(i), 1));
            drawSteps(painter, lane.left(), columns[i], yOf);
        }
    }

    // The time axis under the lanes.
    painter.setPen(Qt::black);
    const int axisY = plotArea.bottom() + 2;
    // Asks for about one tick per 100 px, at least two. Each tick is placed by the same linear map
    // as the columns, with from at the left edge and to at the right.
    for (double tick : axisTicks(from, to, std::max(2, plotArea.width() / 100))) {
        const int px = plotArea.left() + int(std::lround((tick - from) / (to - from) * (plotArea.width() - 1)));
        painter.drawLine(px, axisY, px, axisY + 4);
        // Each label is a 100 px box centred on its tick.
        painter.drawText(QRect(px - 50, axisY + 4, 100, 16), Qt::AlignHCenter | Qt::AlignTop, number(tick) + " s");
    }
    painter.restore();
}

} // namespace kivplus
