#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kivplus {

struct RunWindowContext;

// The scenario group window: the group's items, the Scenario key, run count
// or run time of a new item, and the group's start. The checks are
// ScenarioGroupCommands'; the items live in the scenario group.
class CScenarioGroupDlg : public QWidget {
    Q_OBJECT
public:
    explicit CScenarioGroupDlg(RunWindowContext& context, QWidget* parent = nullptr);

    // File > New: the group emptied, the tree and the number list too.
    void resetGroup();
    // The Scenario key numbers of the key map list, as the drop-down offers them.
    void refillScenarioNumbers();

    QTreeWidget* tree() const { return tree_; }
    QComboBox* scenarioNumbers() const { return numbers_; }
    QRadioButton* runCountChoice() const { return countChoice_; }
    QRadioButton* runTimeChoice() const { return timeChoice_; }
    QLineEdit* runCountField() const { return countField_; }
    QLineEdit* runTimeField() const { return timeField_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QCheckBox* repeatBox() const { return repeat_; }
    QPushButton* startButton() const { return start_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refillTree();
    void choiceChanged();
    void addItem();
    void deleteItem();
    void startGroup();

    RunWindowContext& context_;
    QTreeWidget* tree_ = nullptr;
    QComboBox* numbers_ = nullptr;
    QRadioButton* countChoice_ = nullptr;
    QRadioButton* timeChoice_ = nullptr;
    QLineEdit* countField_ = nullptr;
    QLineEdit* timeField_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QPushButton* start_ = nullptr;
    bool repeatFlag_ = false;
};

} // namespace kivplus
