#pragma once

// Sizes that follow the texts a widget shows, measured in the widget's own
// font, so that nothing is cut off whatever font the desktop uses.

class QAbstractItemView;
class QLineEdit;
class QString;
class QTableView;
class QTreeView;

namespace kivplus {

// The width a line edit needs to show `text` whole, frame and margins included.
int lineEditWidthFor(const QLineEdit* edit, const QString& text);

// Sets the text of a field that shows values (read-only or prefilled) and
// widens the field to show it whole: its minimum width becomes the larger of
// the width it had before the first call and the one the text needs, so a
// short text lets it shrink back.
void setFieldText(QLineEdit* edit, const QString& text);

// The width a view's column needs for a cell showing `sample` (the view's
// font, the style's cell margins).
int columnWidthFor(const QAbstractItemView* view, const QString& sample);

// Widens each column that is narrower than its header or than the cells
// it shows; a column wider than both keeps its width.
void fitColumns(QTreeView* view);
void fitColumns(QTableView* view);

// The width a tree view takes to show all its shown columns side by side,
// frame included.
int widthForColumns(const QTreeView* view);

} // namespace kivplus
