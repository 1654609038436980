/*
 * Builds and runs the dialog that edits one existing basic key or one frame of it. The constructor
 * asks openEditBasicKey for a view of the key at the given depth and frame index. It then lays out
 * a message picker beside the key number, frame block and life-cycle fields and fills them from
 * that view. Choosing a message copies its name, formatted id, DLC and cycle time into the frame
 * block and the Periodic field. On OK the values are read back and checked with checkEditBasicKey,
 * and they are written with applyEditBasicKey only when that check passes.
 */
#include "editors/CEditBasicKeyMapDlg.h"

#include "database/MessageBrowser.h"
#include "editors/DialogSupport.h"
#include "editors/FrameBlock.h"
#include "editors/MessagePicker.h"
#include "keymap/KeyFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kivplus {

// view_ is built in the initialiser list before keyType_, runTime_ and sleepTime_ read it, because
// the header declares it ahead of them and members initialise in declaration order. picker_ starts
// as nullptr and is made in the body, because its database depends on the view.
CEditBasicKeyMapDlg::CEditBasicKeyMapDlg(CKeyMap& keyMap, const DatabaseChannels& databases, DeviceMode mode,
                                         UserPrompt& prompt, const std::string& keyName, const std::string& channel,
                                         int depth, int frameIndex, QWidget* parent)
    : QDialog(parent)
    , keyMap_(keyMap)
    , mode_(mode)
    , prompt_(prompt)
    , keyName_(keyName)
    , depth_(depth)
    , frameIndex_(frameIndex)
    , view_(openEditBasicKey(keyMap, keyName, depth, frameIndex, mode))
    , block_(new FrameBlock)
    , picker_(nullptr)
    , keyNumber_(new QComboBox)
    , keyType_(new QLineEdit(qtText(view_.keyType)))
    , cycle_(new QLineEdit)
    , lifeCycle_(new QCheckBox(QStringLiteral("Life Cycle(Min)")))
    , runTime_(new QLineEdit(qtText(view_.runTime)))
    , sleepTime_(new QLineEdit(qtText(view_.sleepTime)))
{
    setWindowTitle(QStringLiteral("Edit Basic KeyMap"));
    const bool listMessages = view_.frameEnabled;
    // When the view says frames cannot be edited, the picker gets no database and is disabled.
    // Otherwise the channel text is parsed as a decimal number and used as the channel mask that
    // selects the database.
    picker_ = new MessagePicker(listMessages ? databaseForChannelMask(databases, parseDecimal(channel)) : nullptr);
    picker_->setEnabled(listMessages);
    keyType_->setReadOnly(true);
    cycle_->setReadOnly(true);
    // The validators only limit typing to integers from 0 to 999999. An empty field can still
    // reach accept, where checkEditBasicKey judges it.
    runTime_->setValidator(new QIntValidator(0, 999999, runTime_));
    sleepTime_->setValidator(new QIntValidator(0, 999999, sleepTime_));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Key Num :"), keyNumber_);
    form->addRow(QStringLiteral("Key Type :"), keyType_);
    form->addRow(QStringLiteral("Periodic :"), cycle_);
    auto* life = new QHBoxLayout;
    life->addWidget(lifeCycle_);
    life->addWidget(new QLabel(QStringLiteral("Run Time")));
    life->addWidget(runTime_);
    life->addWidget(new QLabel(QStringLiteral("Sleep Time")));
    life->addWidget(sleepTime_);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(block_);
    right->addLayout(life);
    auto* body = new QHBoxLayout;
    body->addWidget(picker_, 1);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(okCancelButtons(this));

    fillCombo(keyNumber_, view_.keyNumbers);
    // findText returns -1 when the view's key number is not among the listed numbers, which leaves
    // the combo with no current item.
    keyNumber_->setCurrentIndex(keyNumber_->findText(qtText(view_.keyNumber)));
    keyNumber_->setEnabled(view_.keyNumberEnabled);
    block_->setValues(view_.frame);
    block_->setMessageFieldsEnabled(view_.frameEnabled);
    block_->setChannelEnabled(view_.frameEnabled);
    block_->setPeriodicEnabled(view_.periodicEnabled);
    block_->setFrameDelayEnabled(view_.frameDelayEnabled);
    lifeCycle_->setChecked(view_.lifeCycleChecked);
    // Runs once so the widgets match the view before any toggle; the toggled connection below
    // keeps them in step afterwards.
    applyLifeCycle();
    connect(lifeCycle_, &QCheckBox::toggled, this, [this] { applyLifeCycle(); });
    connect(picker_, &MessagePicker::messageChosen, this, &CEditBasicKeyMapDlg::chooseMessage);
    setTabOrder(picker_, keyNumber_);
    setTabOrder(keyNumber_, block_);
}

void CEditBasicKeyMapDlg::chooseMessage(const tDbMessage* message)
{
    // The id text and its format follow the picker database's useGMParameterIds setting. The DLC
    // goes into the block as decimal text, and the cycle time goes into the read-only Periodic
    // field.
    const MessageIdText id = formatMessageId(picker_->database()->useGMParameterIds, *message);
    block_->setMessage(message->name, id.id, id.format, std::to_string(message->dlc));
    cycle_->setText(QString::number(message->cycleTime));
}

void CEditBasicKeyMapDlg::applyLifeCycle()
{
    // The check box is usable only when the view allows a life cycle. The run and sleep fields are
    // usable only when the box is also ticked, so a ticked box on a key without a life cycle
    // leaves both disabled.
    lifeCycle_->setEnabled(view_.lifeCycleEnabled);
    const bool on = view_.lifeCycleEnabled && lifeCycle_->isChecked();
    runTime_->setEnabled(on);
    sleepTime_->setEnabled(on);
}

EditBasicKeyValues CEditBasicKeyMapDlg::currentValues() const
{
    EditBasicKeyValues values;
    values.keyNumber = stdText(keyNumber_->currentText());
    values.frame = block_->values();
    // A ticked box counts only when the view allows a life cycle, so a disabled box never turns
    // the life cycle on.
    values.lifeCycle = view_.lifeCycleEnabled && lifeCycle_->isChecked();
    values.runTime = stdText(runTime_->text());
    values.sleepTime = stdText(sleepTime_->text());
    return values;
}

void CEditBasicKeyMapDlg::accept()
{
    const EditBasicKeyValues values = currentValues();
    // The check runs before anything is written. On refusal the message is shown, focus moves to
    // the offending field, and the early return keeps the dialog open.
    const InputCheck check = checkEditBasicKey(keyMap_, keyName_, depth_, frameIndex_, mode_, values);
    if (!check.ok()) {
        prompt_.information(check.message);
        focusRefusedField(check, *block_, runTime_, sleepTime_);
        return;
    }
    // The key map is changed only after a passing check; QDialog::accept then closes the dialog
    // with Accepted.
    applyEditBasicKey(keyMap_, keyName_, depth_, frameIndex_, mode_, values);
    QDialog::accept();
}

} // namespace kivplus
