/*
 * Declares the Edit Basic KeyMap dialog. It holds references to the key map and the prompt it was
 * given, so both must outlive it. It keeps the key name, depth and frame index that pick the
 * edited element, and the view read when it opened. The accessors hand out its child widgets.
 */
#pragma once

#include "keymap/KeyInputRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kivplus {

class DatabaseChannels;
class FrameBlock;
class MessagePicker;
class UserPrompt;
struct tDbMessage;

// "Edit Basic KeyMap": a Single key, a Scenario key's number and life cycle
// (depth 1), or a frame of a Scenario key (depth 2). OK writes into the key.
class CEditBasicKeyMapDlg : public QDialog {
    Q_OBJECT
public:
    CEditBasicKeyMapDlg(CKeyMap& keyMap, const DatabaseChannels& databases, DeviceMode mode, UserPrompt& prompt,
                        const std::string& keyName, const std::string& channel, int depth, int frameIndex,
                        QWidget* parent = nullptr);

    FrameBlock* frameBlock() const { return block_; }
    MessagePicker* messagePicker() const { return picker_; }
    QComboBox* keyNumberBox() const { return keyNumber_; }
    QCheckBox* lifeCycleBox() const { return lifeCycle_; }
    QLineEdit* runTimeEdit() const { return runTime_; }
    QLineEdit* sleepTimeEdit() const { return sleepTime_; }

public slots:
    void accept() override;

private:
    void chooseMessage(const tDbMessage* message);
    void applyLifeCycle();
    EditBasicKeyValues currentValues() const;

    // References, not copies: edits from accept land in the caller's key map.
    CKeyMap& keyMap_;
    DeviceMode mode_;
    UserPrompt& prompt_;
    std::string keyName_;
    int depth_;
    int frameIndex_;
    // Must stay declared before the widget pointers, whose initialisers in the constructor read
    // it.
    EditBasicKeyView view_;
    FrameBlock* block_;
    MessagePicker* picker_;
    QComboBox* keyNumber_;
    QLineEdit* keyType_;
    QLineEdit* cycle_;
    QCheckBox* lifeCycle_;
    QLineEdit* runTime_;
    QLineEdit* sleepTime_;
};

} // namespace kivplus
