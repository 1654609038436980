/*
 * Inline helpers the key dialogs share: conversion between std::string and QString, refilling a
 * combo box, an OK/Cancel box wired to a dialog's accept and reject, and focusing an edit with its
 * text selected.
 */
#pragma once

#include "keymap/KeyInputRules.h"
#include "platform/UserPrompt.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <string>
#include <vector>

namespace kivplus {

// Small pieces the key dialogs share.

inline QString qtText(const std::string& text) { return QString::fromStdString(text); }
inline std::string stdText(const QString& text) { return text.toStdString(); }

inline void fillCombo(QComboBox* box, const std::vector<std::string>& items)
{
    // The blocker keeps clear and addItem from firing currentIndexChanged into connected slots
    // while the list is rebuilt.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const std::string& item : items)
        box->addItem(qtText(item));
    // An empty list leaves no selection (-1); otherwise the first item is selected.
    box->setCurrentIndex(items.empty() ? -1 : 0);
}

// OK (the default button, so Enter presses it) and Cancel.
inline QDialogButtonBox* okCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

inline void focusWithSelection(QWidget* widget)
{
    // A null widget is ignored, so callers can pass edits they may not have.
    if (!widget)
        return;
    widget->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
}

} // namespace kivplus
