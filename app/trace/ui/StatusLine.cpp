#include "trace/ui/StatusLine.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kivplus {

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Opaque, so a new text repaints this line and not the window behind it.
    setAutoFillBackground(true);
    text_.setTextFormat(Qt::PlainText);
    text_.setPerformanceHint(QStaticText::AggressiveCaching);
}

void StatusLine::setText(const QString& text)
{
    if (text == text_.text())
        return;
    text_.setText(text);
    fit();
}

void StatusLine::fit()
{
    text_.prepare(QTransform(), font());
    const int needed = int(std::ceil(text_.size().width()));
    if (needed > width_) {
        // Room for a few more digits, so a growing count does not lay the
        // window out again at every new digit.
        width_ = needed + 3 * fontMetrics().horizontalAdvance(QLatin1Char('0'));
        updateGeometry();
    }
    update();
}

QSize StatusLine::sizeHint() const
{
    return {width_, fontMetrics().height()};
}

QSize StatusLine::minimumSizeHint() const
{
    return sizeHint();
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QSizeF size = text_.size();
    painter.drawStaticText(QPointF(width() - size.width(), (height() - size.height()) / 2), text_);
}

void StatusLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        width_ = 0;
        fit();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace kivplus
