#pragma once

#include <QStaticText>
#include <QString>
#include <QWidget>

namespace kivplus {

// A one-line status text that changes several times a second. A label lays
// its whole window out again on every new text; this line asks for more room
// only when a text no longer fits in what it has, and otherwise only repaints
// itself. The text is right-aligned, so it ends at the same place whatever its
// length.
class StatusLine : public QWidget {
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QString text() const { return text_.text(); }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out, asks for more room when it no longer fits, repaints.
    void fit();

    QStaticText text_;
    int width_ = 0;
};

} // namespace kivplus
