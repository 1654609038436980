#include "trace/ui/PageScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace kivplus {

PageScrollBar::PageScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

PageScrollBar::Shown PageScrollBar::current() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void PageScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderOrientationChange || !hasPainted_) {
        QScrollBar::sliderChange(change);
        return;
    }
    const Shown now = current();
    if (now == painted_)
        return;
    // With both ends as they were, only the slider moved or changed length:
    // what changes on screen lies in the band of its old and new rectangles
    // (its outline reaches a pixel past the rectangle).
    if (now.atMinimum == painted_.atMinimum && now.atMaximum == painted_.atMaximum) {
        const QRect slider = now.slider.united(painted_.slider);
        update(0, slider.top() - 2, width(), slider.height() + 4);
    } else {
        update();
    }
}

void PageScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    painted_ = current();
    hasPainted_ = true;
}

} // namespace kivplus
