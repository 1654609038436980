#pragma once

#include <QRect>
#include <QScrollBar>

namespace kivplus {

// The scroll bar beside a trace list. A live window changes its range with
// every batch while the slider, in pixels, mostly stays where it is; a scroll
// bar repaints itself on every change, and painting one (gradients, and fills
// spread over Qt's painting threads) cost more than the new rows. This one
// repaints only when what it shows changes: the slider's rectangle, or the
// value reaching or leaving either end.
class PageScrollBar : public QScrollBar {
public:
    explicit PageScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Shown&) const = default;
    };
    Shown current() const;

    Shown painted_;
    bool hasPainted_ = false;
};

} // namespace kivplus
