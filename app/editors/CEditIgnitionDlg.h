/*
 * Declares the Edit Ignition Key dialog. It keeps references to the ignition data and the prompt,
 * so both must outlive it. The view is declared ahead of the widget pointers and is filled from
 * openEditIgnition when the dialog is built.
 */
#pragma once

#include "keymap/KeyInputRules.h"

#include <QDialog>

class QLineEdit;

namespace kivplus {

class DatabaseChannels;
class FrameBlock;
class MessagePicker;
class UserPrompt;
struct tDbMessage;

// "Edit Ignition Key": one frame of an ignition position. OK writes into it.
class CEditIgnitionDlg : public QDialog {
    Q_OBJECT
public:
    CEditIgnitionDlg(CIgnition& ignition, const DatabaseChannels& databases, DeviceMode mode, UserPrompt& prompt,
                     const std::string& ignitionName, const std::string& channel, int frameIndex,
                     QWidget* parent = nullptr);

    FrameBlock* frameBlock() const { return block_; }
    MessagePicker* messagePicker() const { return picker_; }

public slots:
    void accept() override;

private:
    CIgnition& ignition_;
    DeviceMode mode_;
    UserPrompt& prompt_;
    std::string name_;
    int frameIndex_;
    EditIgnitionView view_;
    FrameBlock* block_;
    MessagePicker* picker_;
    QLineEdit* cycle_;
};

} // namespace kivplus
