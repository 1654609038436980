/*
 * Measures whether the texts a window shows fit the pixels their widgets give them, and collects
 * each text that does not. An Audit walks the window and its visible descendants and picks a
 * measurement by widget kind. Each per-kind method builds a needed width or height from font
 * metrics, style pixel metrics or a delegate's size hint, and compares it with the widget's or
 * cell's size through check. check appends to found_, which run hands back. clippedTexts runs one
 * Audit per call, and describe turns the findings into failure-message lines.
 */
#include "TextRoom.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace uitest {

namespace {

// reachableRows stops at this many rows per item view, so a large model is read only up to its
// first 200 reachable rows.
constexpr int kRowsRead = 200;
// QLineEdit keeps this much space between its frame and its text.
constexpr int kLineEditMargin = 2;

// One Audit serves one pass over one window. clippedTexts creates it, calls run once and returns
// what run moves out of found_.
class Audit {
public:
    // rules_ is held by reference, so the TextRoomRules must outlive the Audit. clippedTexts keeps
    // both within one expression, which also covers the defaulted temporary.
    Audit(QWidget* window, const TextRoomRules& rules) : window_(window), rules_(rules) {}

    // Visits each widget once and dispatches on its most specific known kind; widgets of no listed
    // kind are passed over.
    std::vector<ClippedText> run()
    {
        // findChildren searches recursively, so widgets nested in layouts and frames at any depth
        // are included.
        QList<QWidget*> widgets = window_->findChildren<QWidget*>();
        // The window itself goes first, so a window that is itself a label or a button also has
        // its text measured.
        widgets.prepend(window_);
        for (QWidget* widget : widgets) {
            // Skips widgets inside another top-level window such as a child dialog, widgets not
            // shown while the window is shown, and widgets with no width at all.
            if (widget->window() != window_ || !widget->isVisibleTo(window_) || widget->width() <= 0)
                continue;
            // QHeaderView derives from QAbstractItemView, so it must be tested first; otherwise
            // its sections would be read as cells. An editable combo box's own line edit is caught
            // by the QLineEdit branch.
            if (auto* header = qobject_cast<QHeaderView*>(widget))
                headerSections(header);
            else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                cells(view);
            else if (auto* label = qobject_cast<QLabel*>(widget))
                labelText(label);
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                lineEditText(edit);
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                pushButtonText(button);
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                indicatorText(box, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing);
            else if (auto* radio = qobject_cast<QRadioButton*>(widget))
                indicatorText(radio, QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing);
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                comboTexts(combo);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                groupTitle(group);
        }
        // Moving hands over the findings without copying them.
        return std::move(found_);
    }

private:
    // Builds the label of a finding as window title, widget class and, when set, the object name,
    // e.g. "Trace - CAN All > QLabel#status".
    QString where(const QWidget* widget) const
    {
        QString place = window_->windowTitle() + QStringLiteral(" > ") + QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            place += QLatin1Char('#') + widget->objectName();
        return place;
    }

    // Only strictly more than the room counts as clipped; a text that needs exactly its room fits.
    void check(const QString& place, const QString& text, int needed, int room)
    {
        if (needed > room)
            found_.push_back({place, text, needed, room});
    }

    // Drops each '&' that has a character after it and keeps that next character, so "Save &As"
    // becomes "Save As" and "A&&B" becomes "A&B". A trailing '&' stays.
    static QString withoutMnemonic(const QString& text)
    {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            plain += text[i];
        }
        return plain;
    }

    // A multi-line text needs the width of its longest line. An empty text splits into one empty
    // line and gives 0.
    static int widestLine(const QFontMetrics& metrics, const QString& text)
    {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }

    // Checks a label's text against its contents rectangle, or against its height alone when it
    // wraps words. Labels showing a pixmap are skipped.
    void labelText(QLabel* label)
    {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        // Room starts as the contents rectangle, then loses the label's margin on every side.
        QRect room = label->contentsRect();
        const int margin = label->margin();
        room.adjust(margin, margin, -margin, -margin);
        // A negative indent with a frame becomes half the width of 'x', as QLabel itself computes
        // it. A negative indent without a frame stays negative and the next test ignores it.
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        // Only a left- or right-aligned label loses the indent, and only in width.
        if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
            room.setWidth(room.width() - indent);
        // Decides rich text the way AutoText does, so markup is measured as rendered text rather
        // than as tag characters.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        // A wrapping label can fit any width by adding lines, so only the height it asks for at
        // its current width is compared with its height.
        if (label->wordWrap()) {
            check(where(label), label->text(), label->heightForWidth(label->width()), label->height());
            return;
        }
        // Rich text is laid out in a QTextDocument with the label's font and no document margin.
        // Its ideal width is rounded up, e.g. 87.3 becomes 88, and the plain text is reported so
        // the failure message carries no tags.
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            check(where(label), document.toPlainText(), int(std::ceil(document.idealWidth())), room.width());
            return;
        }
        // Plain text is checked twice: its widest line against the room's width, then one font
        // height per line against the room's height, e.g. two lines at 16 px need 32.
        const QFontMetrics metrics = label->fontMetrics();
        check(where(label), label->text(), widestLine(metrics, label->text()), room.width());
        const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
        check(where(label) + QStringLiteral(" (height)"), label->text(), metrics.height() * lines, room.height());
    }

    // displayText follows the echo mode. When it is empty, the placeholder is measured instead,
    // since that is what the edit then shows.
    void lineEditText(QLineEdit* edit)
    {
        const QString text = edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText();
        if (text.isEmpty())
            return;
        // Fills a frame option the way a line edit paints, so the style's SE_LineEditContents
        // rectangle matches the painted text area before the text margins are taken off.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (edit->isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        option.features = QStyleOptionFrame::None;
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
        const QFontMetrics metrics = edit->fontMetrics();
        // Glyphs with negative bearings overhang their advance, so those overhangs on the left and
        // right are added to what the text needs.
        const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
        // Needed adds one pixel and the overhangs to the advance. Room loses kLineEditMargin on
        // each side, e.g. a 100 px content rectangle leaves 96.
        check(where(edit), text, metrics.horizontalAdvance(text) + 1 + bearings, contents.width() - 2 * kLineEditMargin);
    }

    // A push button needs its text's widest line plus two frame widths and the style's button
    // margin. An icon adds its width plus 4 and a menu adds the indicator. Height is one font
    // height per line plus two frame widths.
    void pushButtonText(QPushButton* button)
    {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        QStyle* style = button->style();
        int needed = widestLine(button->fontMetrics(), text) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                     style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        if (button->menu())
            needed += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        check(where(button), text, needed, button->width());
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        check(where(button) + QStringLiteral(" (height)"), text,
              lines * button->fontMetrics().height() + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button),
              button->height());
    }

    // Check boxes and radio buttons need the indicator, the label spacing and the text's widest
    // line, plus an icon and 4 pixels when one is set. Only width is compared.
    void indicatorText(QAbstractButton* button, QStyle::PixelMetric indicator, QStyle::PixelMetric spacing)
    {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        QStyle* style = button->style();
        int needed = style->pixelMetric(indicator, nullptr, button) + style->pixelMetric(spacing, nullptr, button) +
                     widestLine(button->fontMetrics(), text);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        check(where(button), text, needed, button->width());
    }

    // A combo box shows one item at a time; each must fit when chosen. An
    // editable one shows its text in its line edit, checked as such.
    void comboTexts(QComboBox* combo)
    {
        // The editable case is measured where the QLineEdit branch of run reaches the combo's line
        // edit.
        if (combo->isEditable())
            return;
        // The edit-field rectangle of a non-editable combo with all subcontrols excludes the frame
        // and the arrow, which is the width an item's text can use.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        option.currentText = combo->currentText();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Every item is measured, not just the current one, since any can be chosen. Each finding
        // carries the combo's label with the item text beside it.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            // Each item needs its advance plus 2 pixels, and an icon adds the icon width plus 4.
            int needed = combo->fontMetrics().horizontalAdvance(text) + 2;
            if (!combo->itemIcon(i).isNull())
                needed += combo->iconSize().width() + 4;
            check(where(combo), text, needed, field.width());
        }
    }

    // Measures a group box title from the window's left edge of the box. The style places the
    // label, after the check box when the group is checkable, and the title must end within the
    // box's width.
    void groupTitle(QGroupBox* group)
    {
        const QString text = withoutMnemonic(group->title());
        if (text.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        // The style gets the title with its mnemonic, as it draws it; the measured width uses the
        // stripped text.
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.features = group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        check(where(group), text, label.left() + group->fontMetrics().horizontalAdvance(text), group->width());
    }

    // Header display text of a column. It also names columns in TextRoomRules, so columns sharing
    // a title share their rules. Callers make sure the view has a model.
    QString columnTitle(const QAbstractItemView* view, int column) const
    {
        return view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // Only horizontal headers with a model are read; hidden and untitled sections are skipped.
    // Each section's size hint is compared with its size. A column named in columnsInView must
    // also end within the header, e.g. at viewport position 900 with size 200 it needs 1100 and
    // fails against a width of 1000.
    void headerSections(QHeaderView* header)
    {
        if (header->orientation() != Qt::Horizontal || !header->model())
            return;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = columnTitle(header, section);
            if (text.isEmpty())
                continue;
            check(where(header) + QStringLiteral(" section %1").arg(section), text, header->sectionSizeHint(section),
                  header->sectionSize(section));
            if (rules_.columnsInView.contains(text))
                check(where(header) + QStringLiteral(" section %1 (in view)").arg(section), text,
                      header->sectionViewportPosition(section) + header->sectionSize(section), header->width());
        }
    }

    // Only tables and trees can hide columns; any other view, such as a list, is taken to show all
    // of them.
    static bool columnHidden(const QAbstractItemView* view, int column)
    {
        if (auto* table = qobject_cast<const QTableView*>(view))
            return table->isColumnHidden(column);
        if (auto* tree = qobject_cast<const QTreeView*>(view))
            return tree->isColumnHidden(column);
        return false;
    }

    // The rows a user can reach: a tree's expanded items top down, a table's
    // or list's rows.
    static std::vector<QModelIndex> reachableRows(QAbstractItemView* view)
    {
        std::vector<QModelIndex> rows;
        QAbstractItemModel* model = view->model();
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            for (QModelIndex row = model->index(0, 0, tree->rootIndex());
                 row.isValid() && int(rows.size()) < kRowsRead; row = tree->indexBelow(row))
                rows.push_back(row);
            return rows;
        }
        auto* table = qobject_cast<QTableView*>(view);
        for (int row = 0; row < model->rowCount(view->rootIndex()) && int(rows.size()) < kRowsRead; ++row)
            if (!table || !table->isRowHidden(row))
                rows.push_back(model->index(row, 0, view->rootIndex()));
        return rows;
    }

    // Measures each reachable, visible, non-elided cell through its delegate's size hint against
    // the cell's visual rectangle, in width and in one font line of height.
    void cells(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        // Word wrapping is considered only for a QTableView with wordWrap set.
        const bool wraps = qobject_cast<QTableView*>(view) && static_cast<QTableView*>(view)->wordWrap();
        for (const QModelIndex& row : reachableRows(view)) {
            // The column count is read under the row's parent, since a tree's child rows may have
            // a different column count than its top level.
            for (int column = 0; column < model->columnCount(row.parent()); ++column) {
                if (columnHidden(view, column) || rules_.elidedColumns.contains(columnTitle(view, column)))
                    continue;
                const QModelIndex index = row.siblingAtColumn(column);
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect room = view->visualRect(index);
                // Empty texts, cells with no visible rectangle and cells covered by an index
                // widget are skipped; that widget is measured under its own kind in run.
                if (text.isEmpty() || room.isEmpty() || view->indexWidget(index))
                    continue;
                QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
                // The option is assembled from the view's font, icon size and elide mode with
                // left, vertically centred text, so the size hint reflects the view's settings and
                // not the delegate's defaults.
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.font = view->font();
                option.fontMetrics = view->fontMetrics();
                option.decorationSize = view->iconSize().isValid()
                                            ? view->iconSize()
                                            : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                                    view->style()->pixelMetric(QStyle::PM_SmallIconSize));
                option.decorationPosition = QStyleOptionViewItem::Left;
                option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
                option.textElideMode = view->textElideMode();
                const int needed = delegate->sizeHint(option, index).width();
                // Only an exact QStyledItemDelegate gets the wrap allowance, since a subclass may
                // lay text out differently. margins is the hint minus the text's advance: a hint
                // of 180 for a 160 px text gives 20, so in a 120 px cell a longest word of 90 fits
                // (110), and the cell passes if the wrapped height hint also fits the row.
                if (needed > room.width() && wraps && typeid(*delegate) == typeid(QStyledItemDelegate)) {
                    // A table that wraps words shows the text whole when the row
                    // is tall enough and its longest word fits on a line.
                    const int margins = needed - view->fontMetrics().horizontalAdvance(text);
                    int longestWord = 0;
                    for (const QString& word : text.split(QLatin1Char(' ')))
                        longestWord = std::max(longestWord, view->fontMetrics().horizontalAdvance(word));
                    option.features |= QStyleOptionViewItem::WrapText;
                    option.rect = room;
                    if (delegate->sizeHint(option, index).height() <= room.height() && longestWord + margins <= room.width())
                        continue;
                }
                // Names the cell by its row and its column's header text, e.g. "row 3 column
                // 'Name'".
                const QString place =
                    where(view) + QStringLiteral(" row %1 column '%2'").arg(index.row()).arg(columnTitle(view, column));
                check(place, text, needed, room.width());
                // A cell must be at least one font line tall.
                check(place + QStringLiteral(" (height)"), text, view->fontMetrics().height(), room.height());
            }
        }
    }

    // The window being audited; it is not owned.
    QWidget* window_;
    const TextRoomRules& rules_;
    // Findings in visiting order; run moves them out.
    std::vector<ClippedText> found_;
};

} // namespace

// Each call gets a fresh Audit, so findings never carry over between calls.
std::vector<ClippedText> clippedTexts(QWidget* window, const TextRoomRules& rules)
{
    return Audit(window, rules).run();
}

// An empty list gives an empty string. A text containing newlines spreads one finding over several
// lines.
QString describe(const std::vector<ClippedText>& clipped)
{
    QString lines;
    for (const ClippedText& text : clipped)
        lines += QStringLiteral("%1: \"%2\" needs %3 px, has %4\n").arg(text.where, text.text).arg(text.needed).arg(text.room);
    return lines;
}

} // namespace uitest
