#pragma once

#include "keymap/KeyInputRules.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kivplus {

struct tDbMessage;

// The frame fields shared by the four frame dialogs: message name and
// identifier, format with the GM identifier parts, length, eight data bytes
// in Hex or Bin, the two channel boxes, periodic interval and frame delay.
// Every field filters what is typed into it by the input rules.
class FrameBlock : public QWidget {
    Q_OBJECT
public:
    explicit FrameBlock(QWidget* parent = nullptr);

    // Fills every field (Hex view) and applies the format.
    void setValues(const FrameBlockValues& values);
    FrameBlockValues values() const;

    // A message chosen from a database list: name, identifier, format and
    // length change, the data bytes stay.
    void setMessage(const std::string& name, const std::string& id, const std::string& format,
                    const std::string& length);

    // Everything but periodic interval and frame delay.
    void setMessageFieldsEnabled(bool enabled);
    void setFrameDelayVisible(bool visible);
    void setPeriodicEnabled(bool enabled);
    void setFrameDelayEnabled(bool enabled);
    void setChannelEnabled(bool enabled);
    // Gives the field the focus with its text selected.
    void focusField(FocusField field, int byteIndex = 0);

    QLineEdit* messageIdEdit() const { return messageId_; }
    QComboBox* formatBox() const { return format_; }
    QLineEdit* parameterIdEdit() const { return parameterId_; }
    QLineEdit* priorityEdit() const { return priority_; }
    QLineEdit* sourceIdEdit() const { return sourceId_; }
    QLineEdit* lengthEdit() const { return length_; }
    QLineEdit* byteEdit(int i) const { return bytes_[static_cast<std::size_t>(i)]; }
    QRadioButton* hexButton() const { return hex_; }
    QRadioButton* binButton() const { return bin_; }
    QCheckBox* ch1Box() const { return ch1_; }
    QCheckBox* ch2Box() const { return ch2_; }
    QLineEdit* periodicEdit() const { return periodic_; }
    QLineEdit* frameDelayEdit() const { return frameDelay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterEdit(QLineEdit* edit, InputField field);
    void applyFormat();
    void composeGm();
    void applyLength();
    void setBin(bool bin);

    QLineEdit* name_;
    QLineEdit* messageId_;
    QComboBox* format_;
    QLineEdit* priority_;
    QLineEdit* parameterId_;
    QLineEdit* sourceId_;
    QLineEdit* length_;
    std::array<QLineEdit*, 8> bytes_{};
    QRadioButton* hex_;
    QRadioButton* bin_;
    QCheckBox* ch1_;
    QCheckBox* ch2_;
    QLineEdit* periodic_;
    QLineEdit* frameDelay_;
    QLabel* frameDelayLabel_;
    bool messageFieldsEnabled_ = true;
    bool binView_ = false;
};

// Puts the focus on the field a refused input names: the run or sleep time of
// a basic key's dialog, otherwise a field of its frame block.
void focusRefusedField(const InputCheck& check, FrameBlock& block, QLineEdit* runTime, QLineEdit* sleepTime);

} // namespace kivplus
