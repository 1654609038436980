#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kivplus {

// Paints a cell of a trace list: its background and foreground brushes and its
// text, cut short with "…" when it does not fit. The live windows repaint a
// whole page for every batch, in which most texts only move a row down, so
// each text is laid out once and kept (QStaticText) while it is on show; the
// style machinery of the default delegate (focus frames, icons, check boxes,
// which the lists never show) is skipped.
class TraceCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kTextMargin = 3;
    // Laid-out texts kept; past this the cache starts again.
    static constexpr int kCachedTexts = 1024;

private:
    const QStaticText& laidOut(const QString& text, int width, const QStyleOptionViewItem& option) const;

    mutable QHash<QString, QStaticText> cache_;   // by width and text
    mutable QFont cachedFont_;
};

} // namespace kivplus
