/*
 * Builds the signal details dialog from a SignalDetailsInput. openSignalDetails fills the stored
 * view once, read-only fields show the row, and only the value field can be edited. OK passes that
 * stored view to applySignalDetails, and the outcome decides whether the dialog closes accepted,
 * closes rejected, or stays open.
 */
#include "database/ui/CSignalDetailsDlg.h"

#include "database/DatabaseTexts.h"
#include "database/ui/CRadixEdit.h"
#include "platform/UserPrompt.h"
#include "platform/ui/TextFit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivplus {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A display-only field: read-only and outside the focus chain, so Tab moves only between the value
// field and the buttons.
QLineEdit* shown(const std::string& text)
{
    auto* edit = new QLineEdit;
    setFieldText(edit, qt(text));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// Decimal fields for the limits, factor and offset, which carry signedness or floating reading but
// cannot be edited.
CRadixEdit* radixField(const std::string& text, bool isSigned, bool floating)
{
    auto* edit = new CRadixEdit(qt(text));
    edit->setRadix(10);
    edit->setSigned(isSigned);
    edit->setFloating(floating);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

} // namespace

CSignalDetailsDlg::CSignalDetailsDlg(CMsgSignal& database, const SignalDetailsInput& input, UserPrompt& prompt,
                                     QWidget* parent)
    : QDialog(parent)
    , database_(database)
    , input_(input)
    , prompt_(prompt)
    , view_(openSignalDetails(input))
{
    setWindowTitle(QStringLiteral("Signal Details"));
    const bool isSigned = input.signalType == "SNM";
    min_ = radixField(view_.minText, isSigned, false);
    max_ = radixField(view_.maxText, isSigned, false);
    offset_ = radixField(view_.offset, false, true);
    factor_ = radixField(view_.factor, false, true);
    value_ = new QLineEdit(qt(view_.value));
    // The object name lets the field be found with findChild.
    value_->setObjectName(QStringLiteral("value"));
    range_ = new QLabel(qt(view_.rangeLabel));

    // The widgets have no parent yet; once the vertical layout is set on the dialog, they become
    // its children and are deleted with it.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), shown(input.name));
    form->addRow(QStringLiteral("Type :"), shown(input.signalType));
    form->addRow(QStringLiteral("Byte Index :"), shown(input.byteIndex));
    form->addRow(QStringLiteral("Start Bit :"), shown(input.startBit));
    form->addRow(QStringLiteral("Length :"), shown(input.length));
    form->addRow(QStringLiteral("Min Val : "), min_);
    form->addRow(QStringLiteral("Max Val : "), max_);
    form->addRow(QStringLiteral("Offset :"), offset_);
    form->addRow(QStringLiteral("Factor :"), factor_);
    form->addRow(QStringLiteral("Unit :"), shown(input.unit));
    form->addRow(QStringLiteral("Value :"), value_);
    form->addRow(QString(), range_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // As the default button, OK receives Enter pressed in the value field, which runs accept.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CSignalDetailsDlg::showEvent(QShowEvent* event)
{
    // The base handler runs first, so the focus and selection are set on a field that is already
    // shown.
    QDialog::showEvent(event);
    value_->setFocus();
    value_->selectAll();
}

void CSignalDetailsDlg::accept()
{
    // The view passed here is the one from construction, so the Unchanged test compares against
    // the text the field first showed.
    switch (applySignalDetails(database_, input_, view_, value_->text().toStdString())) {
    case SignalDetailsOutcome::Unchanged:
        // An untouched value closes as Rejected even though OK was pressed.
        QDialog::reject();
        return;
    case SignalDetailsOutcome::OutOfRange:
        // The dialog stays open, with the value selected again for retyping.
        prompt_.information(dbtext::kOutOfRange);
        value_->setFocus();
        value_->selectAll();
        return;
    case SignalDetailsOutcome::Updated:
        QDialog::accept();
        return;
    }
}

} // namespace kivplus
