/*
 * Builds the progressive-key dialog from a view that openInputProgressive computes once in the
 * constructor: the key numbers on offer, the signal limits and the starting sweep values.
 * Read-only rows show the signal's name, type, limits, channel and initial value, and four
 * editable rows hold min, max, periodic interval and step. accept gathers the texts into
 * ProgressiveValues and passes them with input_ and view_ to checkInputProgressive, which writes
 * result_ when it passes. When it refuses, the named field gets the focus and its message is
 * shown.
 */
#include "editors/CInputProgressiveDlg.h"

#include "editors/DialogSupport.h"
#include "keymap/KeyEditTexts.h"
#include "platform/ui/TextFit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kivplus {

namespace {

// Shows the text without letting it be edited or focused, so Tab moves only among the editable
// fields.
QLineEdit* readOnly(const std::string& text)
{
    auto* edit = new QLineEdit;
    setFieldText(edit, qtText(text));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

} // namespace

// The initialisers of min_, max_, periodic_ and step_ read view_, which works only because view_
// is declared before them in the class; reordering those members would read an unbuilt view.
CInputProgressiveDlg::CInputProgressiveDlg(const ProgressiveDialogInput& input, const CProgressive& progressive,
                                           DeviceMode mode, UserPrompt& prompt, QWidget* parent)
    : QDialog(parent)
    , input_(input)
    , prompt_(prompt)
    , view_(openInputProgressive(input, progressive, mode))
    , keyNumber_(new QComboBox)
    , min_(new QLineEdit(qtText(view_.progressiveMin)))
    , max_(new QLineEdit(qtText(view_.progressiveMax)))
    , periodic_(new QLineEdit(qtText(view_.periodic)))
    , step_(new QLineEdit(qtText(view_.step)))
{
    setWindowTitle(QStringLiteral("Input Progressive Key"));
    // Min and max accept an optional leading minus and up to 20 digits, while periodic and step
    // accept digits only: "-15" passes the first and is refused by the second. Both also accept
    // empty text, so emptiness is left to checkInputProgressive.
    const auto* number = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,20}")), this);
    const auto* positive = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), this);
    min_->setValidator(number);
    max_->setValidator(number);
    periodic_->setValidator(positive);
    step_->setValidator(positive);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Key Number"), keyNumber_);
    form->addRow(QStringLiteral("Signal Name :"), readOnly(input.signalName));
    form->addRow(QStringLiteral("Signal Type :"), readOnly(input.signalType));
    form->addRow(QStringLiteral("Signal Min :"), readOnly(view_.signalMin));
    form->addRow(QStringLiteral("Signal Max :"), readOnly(view_.signalMax));
    form->addRow(QStringLiteral("Can Ch :"), readOnly(input.channel));
    form->addRow(QStringLiteral("Progressive Init :"), readOnly(input.initValue));
    form->addRow(QStringLiteral("Progressive Min :"), min_);
    form->addRow(QStringLiteral("Progressive Max :"), max_);
    form->addRow(QStringLiteral("Periodic Interval :"), periodic_);
    form->addRow(QStringLiteral("Progressive Step :"), step_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    fillCombo(keyNumber_, view_.keyNumbers);
    // When editing, the key's own number is selected if the list holds it; otherwise fillCombo's
    // choice of the first item stays.
    if (input.edit) {
        const int own = keyNumber_->findText(qtText(input.keyNumber));
        if (own >= 0)
            keyNumber_->setCurrentIndex(own);
    }
}

void CInputProgressiveDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the focus is set once the dialog is being shown.
    focusWithSelection(step_);
}

int CInputProgressiveDlg::exec()
{
    if (view_.full) {
        prompt_.information(edittext::kProgressiveFull);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CInputProgressiveDlg::accept()
{
    const ProgressiveValues values{stdText(keyNumber_->currentText()), stdText(min_->text()), stdText(max_->text()),
                                   stdText(periodic_->text()), stdText(step_->text())};
    const InputCheck check = checkInputProgressive(input_, view_, values, result_);
    if (!check.ok()) {
        // Any field other than min, max and step falls to periodic_.
        QLineEdit* field = check.field == FocusField::ProgressiveMin   ? min_
                           : check.field == FocusField::ProgressiveMax ? max_
                           : check.field == FocusField::Step           ? step_
                                                                       : periodic_;
        focusWithSelection(field);
        prompt_.information(check.message);
        return;
    }
    QDialog::accept();
}

} // namespace kivplus
