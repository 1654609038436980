#pragma once

#include "run/PanelBoard.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace kivplus {

struct RunWindowContext;

// The panel: 26 key buttons with their key fields, four value fields and
// eight sweep buttons over a dark board. Clicks and drops go to PanelBoard;
// the board is redrawn from it on the main window's run messages.
class CPanelDlg : public QWidget {
    Q_OBJECT
public:
    explicit CPanelDlg(RunWindowContext& context, QWidget* parent = nullptr);

    // With 2 the progressive buttons and the sweep buttons, otherwise the
    // Normal key buttons; the key fields follow the bindings either way.
    void redrawButtons(int parameter);
    void redrawValues();

    QPushButton* keyButton(int index) const { return keys_[static_cast<std::size_t>(index)]; }
    QLineEdit* keyField(int index) const { return keyFields_[static_cast<std::size_t>(index)]; }
    QPushButton* sweepButton(int index) const { return sweeps_[static_cast<std::size_t>(index)]; }
    QLineEdit* valueField(int controlNumber) const { return values_[static_cast<std::size_t>(controlNumber)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* keyCell(int index);
    QWidget* sweepCell(int controlNumber);
    void keyDropped(int index, const QByteArray& bytes);
    void paintButton(QPushButton* button, bool active);

    RunWindowContext& context_;
    PanelBoard board_;
    std::array<QPushButton*, kPanelKeyButtons> keys_{};
    std::array<QLineEdit*, kPanelKeyButtons> keyFields_{};
    std::array<QPushButton*, kPanelSweepButtons> sweeps_{};
    std::array<QLineEdit*, kPanelValueFields> values_{};
    bool shownBefore_ = false;
};

} // namespace kivplus
