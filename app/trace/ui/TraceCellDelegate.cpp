/*
 * Paints a cell by filling its background brush, then drawing its text from a cache of laid-out
 * texts keyed by width and text. The text is placed by the index's horizontal alignment, centred
 * vertically, and uses the foreground brush's colour or else the palette's text colour.
 */
#include "trace/ui/TraceCellDelegate.h"

#include <QBrush>
#include <QPainter>

namespace kivplus {

const QStaticText& TraceCellDelegate::laidOut(const QString& text, int width, const QStyleOptionViewItem& option) const
{
    // Laid-out texts are prepared for one font, so a new font empties the cache; a full cache is
    // also emptied whole.
    if (option.font != cachedFont_ || cache_.size() >= kCachedTexts) {
        cache_.clear();
        cachedFont_ = option.font;
    }
    // The width is part of the key because the elided text depends on it. A 250-pixel cell showing
    // "Message7" is keyed "250|Message7".
    const QString key = QString::number(width) + QLatin1Char('|') + text;
    auto found = cache_.constFind(key);
    if (found != cache_.constEnd())
        return *found;
    const bool fits = option.fontMetrics.horizontalAdvance(text) <= width;
    QStaticText laid(fits ? text : option.fontMetrics.elidedText(text, Qt::ElideRight, width));
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), option.font);
    // The returned reference lives in the hash and stays valid only until the next insertion or
    // clear, so paint uses it before calling laidOut again.
    return *cache_.insert(key, laid);
}

void TraceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant back = index.data(Qt::BackgroundRole);
    if (back.canConvert<QBrush>())
        painter->fillRect(option.rect, back.value<QBrush>());
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty text leaves only the background.
    if (text.isEmpty())
        return;
    const QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QStaticText& laid = laidOut(text, area.width(), option);
    const QSizeF size = laid.size();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    qreal x = area.left();
    // With neither centre nor right alignment, the text starts at the left margin.
    if (alignment & Qt::AlignHCenter)
        x += (area.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x += area.width() - size.width();
    const qreal y = area.top() + (area.height() - size.height()) / 2;
    const QVariant fore = index.data(Qt::ForegroundRole);
    painter->setPen(fore.canConvert<QBrush>() ? fore.value<QBrush>().color() : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawStaticText(QPointF(x, y), laid);
}

} // namespace kivplus
