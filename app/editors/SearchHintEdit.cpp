/*
 * A line edit that shows a grey hint while empty and unfocused and emits searchChanged only for
 * the user's own typing. armed_ gates that signal and is cleared around each setText or clear done
 * here, so putting up or removing the hint triggers no search. hintShown_ tells focusInEvent to
 * remove the hint.
 */
#include "editors/SearchHintEdit.h"

#include "keymap/KeyEditTexts.h"

#include <QFocusEvent>

namespace kivplus {

SearchHintEdit::SearchHintEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (armed_)
            emit searchChanged();
    });
}

void SearchHintEdit::showHint()
{
    // armed_ is cleared around setText so the hint text does not emit searchChanged.
    armed_ = false;
    hintShown_ = true;
    setText(QString::fromUtf8(edittext::kSearchHint));
    setHintColour(true);
    armed_ = true;
}

void SearchHintEdit::setHintColour(bool hint)
{
    QPalette colours = palette();
    // A default palette's text colour restores the normal colour.
    colours.setColor(QPalette::Text, hint ? QColor(120, 120, 130) : QPalette().color(QPalette::Text));
    setPalette(colours);
}

void SearchHintEdit::focusInEvent(QFocusEvent* event)
{
    if (hintShown_) {
        armed_ = false;
        clear();
        armed_ = true;
        hintShown_ = false;
        setHintColour(false);
    }
    QLineEdit::focusInEvent(event);
}

void SearchHintEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, then a field left empty gets its hint back.
    QLineEdit::focusOutEvent(event);
    if (text().isEmpty())
        showHint();
}

} // namespace kivplus
