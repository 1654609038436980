/*
 * Draws one series as dots joined by lines over a dotted grid, with value labels on the left and
 * time labels written downwards below the plot. setSeries stores the name, range and colour and
 * refits the minimum size, because the left margin follows the widths of the minimum and maximum
 * labels. setSamples only stores the values and times. redraw paints everything into pixmap_ and
 * asks for a repaint, and paintEvent only copies that pixmap, so new data shows only after redraw,
 * which resizeEvent also calls.
 */
#include "trace/ui/GraphCtrl.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace kivplus {

namespace {

// A time label: the record's time up to the tenth of a millisecond
// ("0000:00:00.0000").
constexpr int kTimeLabelLength = 15;
constexpr int kValueLabelGap = 3;

} // namespace

GraphCtrl::GraphCtrl(QWidget* parent) : QWidget(parent)
{
    fitMinimumSize();
}

void GraphCtrl::fitMinimumSize()
{
    const QMargins room = margins();
    // Room for 34 grid columns plus the margins: with kColumnSpacing 30 the plot alone needs 1020
    // pixels wide and 120 high.
    setMinimumSize(room.left() + 34 * kColumnSpacing + room.right(), room.top() + 120 + room.bottom());
}

QFont GraphCtrl::valueFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Light);
    return font;
}

QFont GraphCtrl::timeFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

QMargins GraphCtrl::margins() const
{
    const QFontMetrics values(valueFont());
    // A negative minimum such as -100 can be wider than the maximum, so both labels are measured.
    const int widestValue = std::max(values.horizontalAdvance(QString::number(minimum_)),
                                     values.horizontalAdvance(QString::number(maximum_)));
    // The time label is drawn rotated a quarter turn, so its width sets the bottom margin's
    // height.
    const int timeLength = QFontMetrics(timeFont()).horizontalAdvance(QStringLiteral("0000:00:00.0000"));
    // Left: the widest value label, its gap to the plot, and clear of the frame line.
    return {std::max(kSeriesMargin, widestValue + kValueLabelGap + 2), kTopMargin, kRightMargin,
            std::max(kBottomMargin, kTimeLabelGap + timeLength + kTimeLabelGap)};
}

QRect GraphCtrl::plotArea() const
{
    // Each side is kept at least 1 pixel, so a widget smaller than its margins still gets a plot
    // to draw into.
    const QMargins room = margins();
    return {room.left(), room.top(), std::max(1, width() - room.left() - room.right()),
            std::max(1, height() - room.top() - room.bottom())};
}

void GraphCtrl::setSeries(const QString& name, qint64 minimum, qint64 maximum, const QColor& colour)
{
    name_ = name;
    minimum_ = minimum;
    // Keeps maximum above minimum so that redraw never divides by a zero range; setSeries(name, 5,
    // 5) shows 5 to 6.
    maximum_ = std::max(maximum, minimum + 1);
    colour_ = colour;
    // The left margin depends on the new minimum and maximum labels.
    fitMinimumSize();
}

void GraphCtrl::setSamples(std::vector<float> values, std::vector<std::string> times)
{
    values_ = std::move(values);
    times_ = std::move(times);
}

void GraphCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void GraphCtrl::redraw()
{
    const QSize area = size();
    // A hidden or zero-sized widget keeps its old pixmap.
    if (area.isEmpty())
        return;
    pixmap_ = QPixmap(area);
    QPainter painter(&pixmap_);
    painter.fillRect(pixmap_.rect(), background_);
    painter.setPen(grid_);
    // Shrunk by one pixel so the right and bottom frame lines fall inside the pixmap.
    painter.drawRect(pixmap_.rect().adjusted(0, 0, -1, -1));

    const QRect plot = plotArea();
    const int left = plot.left();
    const int top = plot.top();
    const int width = plot.width();
    const int height = plot.height();
    painter.drawRect(left, top, width, height);

    QPen dotted(grid_);
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    for (int i = 0; i < 34; ++i)
        painter.drawLine(left + i * kColumnSpacing, top, left + i * kColumnSpacing, top + height);

    const double range = double(maximum_ - minimum_);
    // Integer step of a tenth of the range, at least 1. With 0 to 255, step is 25 and lines fall
    // at 0, 25, … 250.
    const qint64 step = std::max<qint64>(1, qint64(range) / 10);
    for (qint64 k = 0; k <= qint64(range); k += step) {
        const int y = top + int(double(height) * double(k) / range);
        painter.drawLine(left, y, left + width, y);
    }

    painter.setPen(colour_);
    painter.setFont(valueFont());
    painter.drawText(QRect(0, top + height + 80, left, 20), Qt::AlignRight | Qt::AlignVCenter, name_);
    // Labels count down from the maximum by the same step, so label i sits on grid line i. With 0
    // to 255 they read 255, 230, … 5, and the loop stops before going below the minimum.
    for (int i = 0; i <= 10; ++i) {
        const qint64 value = maximum_ - i * step;
        if (value < minimum_)
            break;
        const int y = top + int(double(height) * double(i * step) / range);
        painter.drawText(QRect(0, y - 8, left - kValueLabelGap, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value));
    }

    const QFont times = timeFont();
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const double x = left + 1 + kColumnSpacing * double(i);
        // The offset from the minimum is cut to a whole number and measured up from the plot's
        // bottom. With 0 to 255 and height 200, 127.6 becomes 127, so y is about top + 100.4.
        const double y = top + height - double(qint64(double(values_[i]) - double(minimum_))) * height / range;
        points.emplace_back(x, y);
        painter.setBrush(colour_);
        painter.drawEllipse(QPointF(x, y), 2, 2);
        // Samples without a matching time get no label.
        if (i < times_.size()) {
            painter.save();
            painter.setFont(times);
            painter.translate(x + 4, top + height + kTimeLabelGap);
            painter.rotate(90);
            painter.drawText(0, 0, QString::fromStdString(times_[i].substr(0, kTimeLabelLength)));
            painter.restore();
        }
    }
    // The joining lines are drawn after all the dots, 2 pixels wide.
    painter.setPen(QPen(colour_, 2));
    for (std::size_t i = 1; i < points.size(); ++i)
        painter.drawLine(points[i - 1], points[i]);
    // The painter is ended before update, so the pixmap is complete when paintEvent copies it.
    painter.end();
    update();
}

void GraphCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap_);
}

} // namespace kivplus
