#pragma once

#include "keymap/KeyInputRules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kivplus {

class FrameBlock;
class UserPrompt;

// "Input Key Map": a new Single or Scenario key, a frame or a stop frame for
// a Scenario key, pre-filled from a database message.
class CInputBasicKeyMapDlg : public QDialog {
    Q_OBJECT
public:
    // given holds the message, data, channel and periodic interval to start with.
    CInputBasicKeyMapDlg(const CKeyMap& keyMap, DeviceMode mode, UserPrompt& prompt, const FrameBlockValues& given,
                         QWidget* parent = nullptr);

    // A full key map list shows its message and ends with Cancel.
    int exec() override;
    const InputBasicKeyResult& keyResult() const { return result_; }

    FrameBlock* frameBlock() const { return block_; }
    QRadioButton* choiceButton(BasicKeyChoice choice) const { return choices_[static_cast<std::size_t>(choice)]; }
    QComboBox* keyNumberBox() const { return keyNumber_; }
    QComboBox* frameNumberBox() const { return frameNumber_; }
    QCheckBox* lifeCycleBox() const { return lifeCycle_; }
    QLineEdit* runTimeEdit() const { return runTime_; }
    QLineEdit* sleepTimeEdit() const { return sleepTime_; }

public slots:
    void accept() override;

private:
    void applyChoice(BasicKeyChoice choice);
    void refillFrameNumbers();
    void applyLifeCycle();
    BasicKeyChoice currentChoice() const;

    const CKeyMap& keyMap_;
    DeviceMode mode_;
    UserPrompt& prompt_;
    InputBasicKeyOpening opening_;
    InputBasicKeyResult result_;
    FrameBlock* block_;
    std::array<QRadioButton*, 4> choices_{};
    QComboBox* keyNumber_;
    QComboBox* frameNumber_;
    QCheckBox* lifeCycle_;
    QLineEdit* runTime_;
    QLineEdit* sleepTime_;
    bool lifeCycleEnabled_ = false;
};

} // namespace kivplus
