#pragma once

#include "database/SignalDetails.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kivplus {

class CRadixEdit;
class UserPrompt;

// The signal details window: a signal's fields and its raw value, which OK
// writes into the database after the range check.
class CSignalDetailsDlg : public QDialog {
    Q_OBJECT
public:
    CSignalDetailsDlg(CMsgSignal& database, const SignalDetailsInput& input, UserPrompt& prompt,
                      QWidget* parent = nullptr);

    QLineEdit* valueEdit() const { return value_; }
    QLabel* rangeLabel() const { return range_; }
    CRadixEdit* minEdit() const { return min_; }
    CRadixEdit* maxEdit() const { return max_; }

public slots:
    void accept() override;

protected:
    // The value field has the focus with its whole text selected.
    void showEvent(QShowEvent* event) override;

private:
    CMsgSignal& database_;
    SignalDetailsInput input_;
    UserPrompt& prompt_;
    SignalDetailsView view_;
    CRadixEdit* min_;
    CRadixEdit* max_;
    CRadixEdit* offset_;
    CRadixEdit* factor_;
    QLineEdit* value_;
    QLabel* range_;
};

} // namespace kivplus
