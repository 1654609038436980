#pragma once

#include "keymap/ProgressiveInput.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kivplus {

class UserPrompt;

// "Input Progressive Key": the sweep settings of a new or edited progressive key.
class CInputProgressiveDlg : public QDialog {
    Q_OBJECT
public:
    CInputProgressiveDlg(const ProgressiveDialogInput& input, const CProgressive& progressive, DeviceMode mode,
                         UserPrompt& prompt, QWidget* parent = nullptr);

    // No free key number for a new key shows its message and ends with Cancel.
    int exec() override;
    const ProgressiveResult& sweepResult() const { return result_; }

    QComboBox* keyNumberBox() const { return keyNumber_; }
    QLineEdit* minEdit() const { return min_; }
    QLineEdit* maxEdit() const { return max_; }
    QLineEdit* periodicEdit() const { return periodic_; }
    QLineEdit* stepEdit() const { return step_; }

public slots:
    void accept() override;

protected:
    // "Progressive Step" has the focus with its text selected.
    void showEvent(QShowEvent* event) override;

private:
    ProgressiveDialogInput input_;
    UserPrompt& prompt_;
    ProgressiveDialogView view_;
    ProgressiveResult result_;
    QComboBox* keyNumber_;
    QLineEdit* min_;
    QLineEdit* max_;
    QLineEdit* periodic_;
    QLineEdit* step_;
};

} // namespace kivplus
