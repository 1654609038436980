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
    if (change != SliderOrientationChange && hasPainted_ && current() == painted_)
        return;
    QScrollBar::sliderChange(change);
}

void PageScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    painted_ = current();
    hasPainted_ = true;
}

} // namespace kivplus
