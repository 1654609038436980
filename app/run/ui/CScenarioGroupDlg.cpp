/*
 * Edits the scenario group held in context_. The tree lists the group's items in order, through
 * groupItemLabel. Add collects the controls into a GroupItemInput for addGroupItem, which checks
 * the input and appends the item. Delete removes the item at the current row, and Start hands the
 * group to startScenarioGroup with the Repeat box's state. The scenario list is refilled from the
 * key map each time it opens, and a reset message clears the group, the tree and the list.
 */
#include "run/ui/CScenarioGroupDlg.h"

#include "keymap/CKeyMap.h"
#include "keymap/CScenarioGroup.h"
#include "run/RunTree.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"
#include "run/ScenarioGroupCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace kivplus {

namespace {

// A drop-down list that is filled again each time it opens.
class RefillingComboBox : public QComboBox {
public:
    explicit RefillingComboBox(std::function<void()> refill) : refill_(std::move(refill)) {}

    void showPopup() override
    {
        // Refilling before the popup shows lists the scenario keys of the current mode at the
        // moment of opening. Until the first opening the box is empty, so Add sends an empty
        // scenario number.
        refill_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> refill_;
};

QLineEdit* digitsField()
{
    auto* field = new QLineEdit;
    // The pattern allows only digits, and also the empty string. Nine digits cap the value at
    // 999999999, which fits in a 32-bit int.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(9);
    return field;
}

} // namespace

CScenarioGroupDlg::CScenarioGroupDlg(RunWindowContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setWindowTitle(QStringLiteral("Scenario Group"));

    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    // The group is a flat list, so no expand markers are drawn.
    tree_->setRootIsDecorated(false);
    numbers_ = new RefillingComboBox([this] { refillScenarioNumbers(); });
    numbers_->setMinimumContentsLength(6);
    countChoice_ = new QRadioButton(QStringLiteral("Run Count"));
    timeChoice_ = new QRadioButton(QStringLiteral("Run Time(Min)"));
    countField_ = digitsField();
    timeField_ = digitsField();
    add_ = new QPushButton(QStringLiteral("Add"));
    delete_ = new QPushButton(QStringLiteral("Delete"));
    repeat_ = new QCheckBox(QStringLiteral("Repeat"));
    start_ = new QPushButton(QStringLiteral("Start"));

    auto* inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Scenario Num :")), 0, 0);
    inputs->addWidget(numbers_, 0, 1);
    inputs->addWidget(countChoice_, 1, 0);
    inputs->addWidget(countField_, 1, 1);
    inputs->addWidget(timeChoice_, 2, 0);
    inputs->addWidget(timeField_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(repeat_);
    buttons->addWidget(start_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(inputs);
    layout->addLayout(buttons);

    // Count is chosen by default, and choiceChanged enables only the field of the checked choice.
    countChoice_->setChecked(true);
    choiceChanged();
    // clicked fires only on user action. The programmatic setChecked above is covered by the
    // direct choiceChanged call.
    connect(countChoice_, &QRadioButton::clicked, this, &CScenarioGroupDlg::choiceChanged);
    connect(timeChoice_, &QRadioButton::clicked, this, &CScenarioGroupDlg::choiceChanged);
    connect(add_, &QPushButton::clicked, this, &CScenarioGroupDlg::addItem);
    connect(delete_, &QPushButton::clicked, this, &CScenarioGroupDlg::deleteItem);
    // repeatFlag_ mirrors the box and is the value that Start passes.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool checked) { repeatFlag_ = checked; });
    connect(start_, &QPushButton::clicked, this, &CScenarioGroupDlg::startGroup);
    connect(&context_.messages, &RunWindowMessages::resetRequested, this, &CScenarioGroupDlg::resetGroup,
            Qt::QueuedConnection);
}

void CScenarioGroupDlg::showEvent(QShowEvent* event)
{
    // The tree is rebuilt from the group on every show.
    refillTree();
    QWidget::showEvent(event);
}

void CScenarioGroupDlg::resetGroup()
{
    context_.scenarioGroup.clearItems();
    tree_->clear();
    numbers_->clear();
}

void CScenarioGroupDlg::refillScenarioNumbers()
{
    const QString chosen = numbers_->currentText();
    numbers_->clear();
    for (const std::string& name : context_.keyMap.listScenarioKeys(context_.mode()))
        numbers_->addItem(QString::fromStdString(name));
    // findText gives -1 when the earlier choice is no longer listed. The box then has no
    // selection, and its text is empty.
    numbers_->setCurrentIndex(numbers_->findText(chosen));
}

void CScenarioGroupDlg::refillTree()
{
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    for (const tScenarioGroupItem& item : context_.scenarioGroup.items())
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(groupItemLabel(item))}));
    tree_->setUpdatesEnabled(true);
}

void CScenarioGroupDlg::choiceChanged()
{
    countField_->setEnabled(countChoice_->isChecked());
    timeField_->setEnabled(timeChoice_->isChecked());
}

void CScenarioGroupDlg::addItem()
{
    const GroupItemInput input{numbers_->currentText().toStdString(), timeChoice_->isChecked(),
                               countField_->text().toStdString(), timeField_->text().toStdString()};
    // A refused item shows its message from addGroupItem and leaves the tree unchanged.
    if (addGroupItem(context_, input))
        refillTree();
}

void CScenarioGroupDlg::deleteItem()
{
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return;
    // The tree holds only top-level rows in group order, so the row index is the index to remove.
    context_.scenarioGroup.removeItem(tree_->indexOfTopLevelItem(item));
    refillTree();
}

// The result is not used, because startScenarioGroup shows its own message when it refuses.
void CScenarioGroupDlg::startGroup() { startScenarioGroup(context_, repeatFlag_); }

} // namespace kivplus
