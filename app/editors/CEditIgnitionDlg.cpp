/*
 * Builds and runs the dialog that edits one frame of an ignition position. The constructor gets a
 * view from openEditIgnition, places a message picker beside a read-only Periodic field and the
 * frame block, and fills the block from the view with the frame-delay field hidden. Choosing a
 * message fills the block and the Periodic field. OK checks the block's values with
 * checkEditIgnition and writes them with applyEditIgnition only when the check passes.
 */
#include "editors/CEditIgnitionDlg.h"

#include "database/MessageBrowser.h"
#include "editors/DialogSupport.h"
#include "editors/FrameBlock.h"
#include "editors/MessagePicker.h"
#include "keymap/KeyFields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kivplus {

CEditIgnitionDlg::CEditIgnitionDlg(CIgnition& ignition, const DatabaseChannels& databases, DeviceMode mode,
                                   UserPrompt& prompt, const std::string& ignitionName, const std::string& channel,
                                   int frameIndex, QWidget* parent)
    : QDialog(parent)
    , ignition_(ignition)
    , mode_(mode)
    , prompt_(prompt)
    , name_(ignitionName)
    , frameIndex_(frameIndex)
    , view_(openEditIgnition(ignition, ignitionName, frameIndex, mode))
    , block_(new FrameBlock)
    , picker_(new MessagePicker(databaseForChannelMask(databases, parseDecimal(channel))))
    , cycle_(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Edit Ignition Key"));
    cycle_->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Periodic :"), cycle_);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(block_);
    auto* body = new QHBoxLayout;
    body->addWidget(picker_, 1);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(okCancelButtons(this));
    block_->setValues(view_.frame);
    // The frame-delay field is hidden, but its enabled state is still taken from the view.
    block_->setFrameDelayVisible(false);
    block_->setFrameDelayEnabled(view_.frameDelayEnabled);
    // The message id text follows the database's useGMParameterIds setting. The DLC goes into the
    // block as decimal text, and the cycle time goes into the Periodic field.
    connect(picker_, &MessagePicker::messageChosen, this, [this](const tDbMessage* message) {
        const MessageIdText id = formatMessageId(picker_->database()->useGMParameterIds, *message);
        block_->setMessage(message->name, id.id, id.format, std::to_string(message->dlc));
        cycle_->setText(QString::number(message->cycleTime));
    });
    setTabOrder(picker_, block_);
}

void CEditIgnitionDlg::accept()
{
    const FrameBlockValues values = block_->values();
    // view_.wasPeriodic gives the check the frame's periodic state as it was when the dialog
    // opened.
    const InputCheck check = checkEditIgnition(ignition_, name_, mode_, view_.wasPeriodic, values);
    if (!check.ok()) {
        prompt_.information(check.message);
        // Focus goes to the refused field, using the byte index the check reported, and the early
        // return keeps the dialog open.
        block_->focusField(check.field, check.byteIndex);
        return;
    }
    // frameIndex_ is needed only here, when writing; the check works from the ignition name.
    applyEditIgnition(ignition_, name_, frameIndex_, values);
    QDialog::accept();
}

} // namespace kivplus
