#pragma once

#include "keymap/KeyInputRules.h"

#include <QDialog>

#include <array>

class QRadioButton;

namespace kivplus {

class FrameBlock;
class UserPrompt;

// "Input Ignition Key": one more frame for an ignition position.
class CInputIgnitionDlg : public QDialog {
    Q_OBJECT
public:
    CInputIgnitionDlg(const CIgnition& ignition, DeviceMode mode, UserPrompt& prompt, const FrameBlockValues& given,
                      QWidget* parent = nullptr);

    // Every position full shows its message and ends with Cancel.
    int exec() override;
    const std::string& ignitionName() const { return name_; }
    const tKeyFrame& frame() const { return frame_; }

    FrameBlock* frameBlock() const { return block_; }
    QRadioButton* positionButton(int position) const { return positions_[static_cast<std::size_t>(position)]; }

public slots:
    void accept() override;

private:
    const CIgnition& ignition_;
    DeviceMode mode_;
    UserPrompt& prompt_;
    InputIgnitionOpening opening_;
    FrameBlock* block_;
    std::array<QRadioButton*, 4> positions_{};
    std::string name_;
    tKeyFrame frame_;
};

} // namespace kivplus
