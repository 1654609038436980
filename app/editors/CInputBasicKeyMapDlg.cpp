/*
 * Builds and runs the Input Key Map dialog that adds to a key map. Four radio buttons pick the
 * kind of addition, and each choice asks layoutForChoice which key numbers to list and which
 * fields to enable. openInputBasicKey sets the opening state: which choices are usable, which one
 * starts selected, and whether the map is full. When the map is full, exec refuses without showing
 * the dialog. OK gathers every field into InputBasicKeyValues and closes the dialog only when
 * checkInputBasicKey accepts them.
 */
#include "editors/CInputBasicKeyMapDlg.h"

#include "editors/DialogSupport.h"
#include "editors/FrameBlock.h"
#include "keymap/KeyEditTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivplus {

CInputBasicKeyMapDlg::CInputBasicKeyMapDlg(const CKeyMap& keyMap, DeviceMode mode, UserPrompt& prompt,
                                           const FrameBlockValues& given, QWidget* parent)
    : QDialog(parent)
    , keyMap_(keyMap)
    , mode_(mode)
    , prompt_(prompt)
    , block_(new FrameBlock)
    , keyNumber_(new QComboBox)
    , frameNumber_(new QComboBox)
    , lifeCycle_(new QCheckBox(QStringLiteral("Life Cycle(Min)")))
    , runTime_(new QLineEdit)
    , sleepTime_(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Input Key Map"));
    auto* typeBox = new QGroupBox(QStringLiteral("Key Type"));
    auto* typeLayout = new QVBoxLayout(typeBox);
    // Button ids equal their index in choices_, and both idClicked and currentChoice cast that
    // index straight to BasicKeyChoice, so the label order must match the enum's order.
    auto* group = new QButtonGroup(this);
    const char* labels[] = {edittext::kChoiceNewSingle, edittext::kChoiceNewScenario, edittext::kChoiceAddFrame,
                            edittext::kChoiceAddStop};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(labels[i]));
        choices_[static_cast<std::size_t>(i)] = button;
        group->addButton(button, i);
        typeLayout->addWidget(button);
    }
    auto* keyForm = new QFormLayout;
    keyForm->addRow(QStringLiteral("Key Number"), keyNumber_);
    keyForm->addRow(QStringLiteral("Can Frame Number"), frameNumber_);
    auto* life = new QHBoxLayout;
    life->addWidget(lifeCycle_);
    life->addWidget(new QLabel(QStringLiteral("Run Time")));
    life->addWidget(runTime_);
    life->addWidget(new QLabel(QStringLiteral("Sleep Time")));
    life->addWidget(sleepTime_);
    runTime_->setValidator(new QIntValidator(0, 999999, runTime_));
    sleepTime_->setValidator(new QIntValidator(0, 999999, sleepTime_));

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox);
    top->addLayout(keyForm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(block_);
    layout->addLayout(life);
    layout->addWidget(okCancelButtons(this));

    // This runs after choices_ is filled, because the next loop enables those buttons from the
    // result.
    opening_ = openInputBasicKey(keyMap_, mode_, given);
    for (int i = 0; i < 4; ++i)
        choices_[static_cast<std::size_t>(i)]->setEnabled(opening_.choiceEnabled[static_cast<std::size_t>(i)]);
    // The block starts from the given values, but the frame delay is always set to "50", whatever
    // was given.
    FrameBlockValues start = given;
    start.frameDelay = "50";
    block_->setValues(start);
    // opening_.choice indexes choices_ directly, so it must be one of the four choices.
    choices_[static_cast<std::size_t>(opening_.choice)]->setChecked(true);
    // setChecked does not emit idClicked, which fires only on a click, so the first choice has to
    // be applied by hand.
    applyChoice(opening_.choice);

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { applyChoice(static_cast<BasicKeyChoice>(id)); });
    // Only the add-stop choice lists the selected key's periodic frame numbers, so only it needs a
    // refill when the key changes.
    connect(keyNumber_, &QComboBox::currentIndexChanged, this, [this] {
        if (currentChoice() == BasicKeyChoice::AddStop)
            refillFrameNumbers();
    });
    connect(lifeCycle_, &QCheckBox::toggled, this, [this] { applyLifeCycle(); });
}

BasicKeyChoice CInputBasicKeyMapDlg::currentChoice() const
{
    for (int i = 0; i < 4; ++i) {
        if (choices_[static_cast<std::size_t>(i)]->isChecked())
            return static_cast<BasicKeyChoice>(i);
    }
    // Falls back to a new single key when no button is checked.
    return BasicKeyChoice::NewSingle;
}

void CInputBasicKeyMapDlg::applyChoice(BasicKeyChoice choice)
{
    const BasicChoiceLayout layout = layoutForChoice(keyMap_, mode_, choice);
    fillCombo(keyNumber_, layout.keyNumbers);
    block_->setPeriodicEnabled(layout.periodicEnabled);
    block_->setFrameDelayEnabled(layout.frameDelayEnabled);
    frameNumber_->setEnabled(layout.frameNumberEnabled);
    // A cleared frame-number combo yields empty text, which accept then passes as the stop frame
    // number.
    if (layout.frameNumberEnabled)
        refillFrameNumbers();
    else
        frameNumber_->clear();
    // Kept in a member because applyLifeCycle and accept both read it after this call.
    lifeCycleEnabled_ = layout.lifeCycleEnabled;
    applyLifeCycle();
    block_->focusField(layout.focus);
}

void CInputBasicKeyMapDlg::refillFrameNumbers()
{
    // The list depends on the key number currently shown; with no key selected the lookup uses
    // empty text.
    fillCombo(frameNumber_, keyMap_.listPeriodicFrameNumbers(stdText(keyNumber_->currentText())));
}

void CInputBasicKeyMapDlg::applyLifeCycle()
{
    lifeCycle_->setEnabled(lifeCycleEnabled_);
    const bool on = lifeCycleEnabled_ && lifeCycle_->isChecked();
    runTime_->setEnabled(on);
    sleepTime_->setEnabled(on);
}

int CInputBasicKeyMapDlg::exec()
{
    // A full map gets only the information message; the caller receives Rejected and the dialog
    // never opens.
    if (opening_.full) {
        prompt_.information(edittext::kKeyMapFull);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CInputBasicKeyMapDlg::accept()
{
    InputBasicKeyValues values;
    values.choice = currentChoice();
    values.keyNumber = stdText(keyNumber_->currentText());
    // The stop frame number is read for every choice; for choices without a frame-number list it
    // is empty.
    values.stopFrameNumber = stdText(frameNumber_->currentText());
    values.frame = block_->values();
    values.lifeCycle = lifeCycleEnabled_ && lifeCycle_->isChecked();
    values.runTime = stdText(runTime_->text());
    values.sleepTime = stdText(sleepTime_->text());
    // result_ goes to the check along with the values. On refusal the message is shown, focus
    // moves to the refused field, and the early return keeps the dialog open.
    const InputCheck check = checkInputBasicKey(values, keyMap_, mode_, result_);
    if (!check.ok()) {
        prompt_.information(check.message);
        focusRefusedField(check, *block_, runTime_, sleepTime_);
        return;
    }
    QDialog::accept();
}

} // namespace kivplus
