#include "platform/ui/TextFit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>
#include <QVariant>

#include <algorithm>

namespace kivplus {

namespace {

// The minimum width a field had before its texts widened it.
constexpr const char* kBaseWidth = "kivplusBaseMinimumWidth";

QHeaderView* columnHeader(QTreeView* view) { return view->header(); }
QHeaderView* columnHeader(QTableView* view) { return view->horizontalHeader(); }

// Room for the cells and the header of each shown column, never narrower
// than the column is now.
template <typename View>
void fitEachColumn(View* view)
{
    if (!view->model())
        return;
    QHeaderView* header = columnHeader(view);
    for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
        if (view->isColumnHidden(column))
            continue;
        // Public on the base class, which dispatches to the view's own measure.
        int needed = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column);
        if (!header->isHidden())
            needed = std::max(needed, header->sectionSizeHint(column));
        if (view->columnWidth(column) < needed)
            view->setColumnWidth(column, needed);
    }
}

} // namespace

int lineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    const QFontMetrics metrics = edit->fontMetrics();
    // A line edit's size hint is room for 17 'x' with its frame and margins
    // around them; the text takes the place of the 'x's, with a pixel for the
    // cursor and the font's overhang on both sides.
    const int frame = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int overhang = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    return frame + metrics.horizontalAdvance(text) + 1 + overhang;
}

void setFieldText(QLineEdit* edit, const QString& text)
{
    QVariant base = edit->property(kBaseWidth);
    if (!base.isValid()) {
        base = edit->minimumWidth();
        edit->setProperty(kBaseWidth, base);
    }
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->setMinimumWidth(std::max(base.toInt(), lineEditWidthFor(edit, text)));
}

int columnWidthFor(const QAbstractItemView* view, const QString& sample)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.text = sample;
    option.features = QStyleOptionViewItem::HasDisplay;
    const int cell = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
    // A table's grid line takes the column's last pixel.
    const auto* table = qobject_cast<const QTableView*>(view);
    return table && table->showGrid() ? cell + 1 : cell;
}

void fitColumns(QTreeView* view)
{
    fitEachColumn(view);
}

void fitColumns(QTableView* view)
{
    fitEachColumn(view);
}

int widthForColumns(const QTreeView* view)
{
    int width = 2 * view->frameWidth();
    for (int column = 0; view->model() && column < view->model()->columnCount(view->rootIndex()); ++column)
        if (!view->isColumnHidden(column))
            width += view->columnWidth(column);
    return width;
}

} // namespace kivplus
