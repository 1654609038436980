#pragma once

#include <QRect>
#include <QScrollBar>

namespace kivplus {

// The scroll bar beside a trace list. A live window changes its range with
// every batch while the slider, in pixels, mostly stays where it is; a scroll
// bar repaints itself whole on every change, and painting one (gradients, and
// tall fills spread over Qt's painting threads) cost more than the new rows.
// This one repaints only what changes: nothing while the slider keeps its
// rectangle, the slider's old and new rectangles when it moves or changes
// length, the whole bar when the value reaches or leaves either end.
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
