/*
 * Builds the ignition-key dialog: four position radio buttons above a shared frame block, set up
 * from the opening state that openInputIgnition derives from the ignition and device mode. exec
 * skips showing the dialog when that state reports every position full. accept hands the checked
 * position and the block's values to checkInputIgnition, which fills name_ and frame_ when it
 * passes, or names a field to focus when it refuses.
 */
#include "editors/CInputIgnitionDlg.h"

#include "editors/DialogSupport.h"
#include "editors/FrameBlock.h"
#include "keymap/KeyEditTexts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivplus {

CInputIgnitionDlg::CInputIgnitionDlg(const CIgnition& ignition, DeviceMode mode, UserPrompt& prompt,
                                     const FrameBlockValues& given, QWidget* parent)
    : QDialog(parent), ignition_(ignition), mode_(mode), prompt_(prompt), block_(new FrameBlock)
{
    setWindowTitle(QStringLiteral("Input Ignition Key"));
    auto* positionBox = new QGroupBox(QStringLiteral("Ignition"));
    auto* positionLayout = new QHBoxLayout(positionBox);
    // Button ids match the index into positions_ and opening_.positionEnabled, and the group lets
    // at most one position be checked.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kIgnitionLabels[static_cast<std::size_t>(i)]));
        positions_[static_cast<std::size_t>(i)] = button;
        group->addButton(button, i);
        positionLayout->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(positionBox);
    layout->addWidget(block_);
    layout->addWidget(okCancelButtons(this));

    opening_ = openInputIgnition(ignition_, mode_);
    for (int i = 0; i < 4; ++i)
        positions_[static_cast<std::size_t>(i)]->setEnabled(opening_.positionEnabled[static_cast<std::size_t>(i)]);
    if (!opening_.full)
        positions_[static_cast<std::size_t>(opening_.position)]->setChecked(true);
    // The frame delay is emptied and its field hidden, so values() later returns an empty
    // frameDelay whatever the caller put in given.
    FrameBlockValues start = given;
    start.frameDelay.clear();
    block_->setValues(start);
    block_->setFrameDelayVisible(false);
    block_->setFrameDelayEnabled(opening_.frameDelayEnabled);
}

int CInputIgnitionDlg::exec()
{
    if (opening_.full) {
        prompt_.information(edittext::kIgnitionFull);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CInputIgnitionDlg::accept()
{
    // If no button is checked, position stays 0.
    int position = 0;
    for (int i = 0; i < 4; ++i) {
        if (positions_[static_cast<std::size_t>(i)]->isChecked())
            position = i;
    }
    const InputCheck check = checkInputIgnition(position, block_->values(), ignition_, mode_, name_, frame_);
    if (!check.ok()) {
        prompt_.information(check.message);
        block_->focusField(check.field, check.byteIndex);
        return;
    }
    QDialog::accept();
}

} // namespace kivplus
