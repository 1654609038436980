#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace kivplus {

// The chart of the signal graph: one series of up to 35 samples drawn into an
// off-screen pixmap with its grid, value labels and time labels, copied to
// the window in one step.
class GraphCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeriesMargin = 40;
    static constexpr int kTopMargin = 10;
    static constexpr int kRightMargin = 10;
    static constexpr int kBottomMargin = 100;
    static constexpr int kColumnSpacing = 30;
    // Between the plot's bottom edge and the start of the time labels.
    static constexpr int kTimeLabelGap = 4;

    explicit GraphCtrl(QWidget* parent = nullptr);

    // The fonts of the value labels left of the plot and of the time labels
    // written downwards below it.
    static QFont valueFont();
    static QFont timeFont();
    // Where the samples are drawn: the margins around it hold the longest
    // value label and a whole time label in their fonts.
    QRect plotArea() const;

    void setBackgroundColour(const QColor& colour) { background_ = colour; }
    void setGridColour(const QColor& colour) { grid_ = colour; }
    void setSeries(const QString& name, qint64 minimum, qint64 maximum, const QColor& colour);
    void setSamples(std::vector<float> values, std::vector<std::string> times);
    // Draws into the pixmap and repaints.
    void redraw();
    const QPixmap& pixmap() const { return pixmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins margins() const;
    void fitMinimumSize();

    QColor background_ = Qt::white;
    QColor grid_ = Qt::black;
    QString name_;
    qint64 minimum_ = 0;
    qint64 maximum_ = 10;
    QColor colour_ = QColor(255, 0, 0);
    std::vector<float> values_;
    std::vector<std::string> times_;
    QPixmap pixmap_;
};

} // namespace kivplus
