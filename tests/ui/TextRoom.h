#pragma once

// Measures whether the texts a window shows fit the room they are given: the
// width of each text in its widget's font, plus the margins the style puts
// around it, against the widget's size or the column's width.

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace uitest {

struct ClippedText {
    QString where;   // window title, widget class and name, row and column
    QString text;
    int needed = 0;  // pixels the text and its margins take
    int room = 0;    // pixels the widget or cell gives it
};

// What a window promises beyond its texts fitting, columns named by their
// header text.
struct TextRoomRules {
    // Columns that shorten their texts on purpose (a tooltip or another
    // window shows them whole).
    QStringList elidedColumns;
    // Columns that lie wholly within their view's visible area.
    QStringList columnsInView;
};

// Every label, line edit, button, check box, radio button, combo box, group
// box title, header section and item-view cell shown in `window` (itself and
// its visible children) whose text takes more room than it has, and every
// column of `rules.columnsInView` that reaches past its view's visible area.
// Item views are read up to their first 200 rows.
std::vector<ClippedText> clippedTexts(QWidget* window, const TextRoomRules& rules = {});

// One line per clipped text, for a test's failure message.
QString describe(const std::vector<ClippedText>& clipped);

} // namespace uitest
