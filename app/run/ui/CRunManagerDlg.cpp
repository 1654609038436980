/*
 * Shows the runners' contents as a tree, an information pane for the current item, and start,
 * stop, repeat and sweep buttons. Each tree item becomes a RunItemRef built from its labels, root
 * first, and its index under its parent. The core's functions use that reference to answer the
 * pane contents, the highlight, the menu state and the commands, which run through commands_. The
 * run messages arrive queued. rebuilding_ silences the selection and expansion handlers while the
 * tree is cleared and refilled. A rebuild restores the selection by a path of labels and
 * positions.
 */
#include "run/ui/CRunManagerDlg.h"

#include "platform/ui/TextFit.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunItemRules.h"
#include "run/RunTexts.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"

#include <QColor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace kivplus {

namespace {

const QColor kRunningColour(255, 0, 0);
// This role caches whether an item is drawn red, so a repaint touches only the items whose state
// changed. UserRole + 1 keeps it apart from Qt's own roles.
constexpr int kHighlightRole = Qt::UserRole + 1;

QPushButton* checkButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    return button;
}

void setCheckedQuietly(QPushButton* button, bool checked)
{
    // Without the blocker, setChecked would emit toggled and send a repeat or sweep command for a
    // state that is only being displayed.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// The item's label without the mark of a copy changed in the key map, so that
// the selection stays on a key whose mark comes or goes.
QString plainLabel(const QTreeWidgetItem* item)
{
    QString label = item->text(0);
    const QString mark = QString::fromLatin1(runtext::kChangedInKeyMap);
    if (label.endsWith(mark))
        label.chop(mark.size());
    return label;
}

// Each level's label and place among its siblings, root first.
std::vector<std::pair<QString, int>> itemPath(QTreeWidgetItem* item)
{
    std::vector<std::pair<QString, int>> path;
    // Walks from the item up to its root and inserts each step at the front. For example, the
    // third child of the second root gives {{root label, 1}, {child label, 2}}.
    for (; item; item = item->parent()) {
        const int index = item->parent() ? item->parent()->indexOfChild(item)
                                         : item->treeWidget()->indexOfTopLevelItem(item);
        path.insert(path.begin(), {plainLabel(item), index});
    }
    return path;
}

// The child labelled so, the one at the same place when labels repeat.
QTreeWidgetItem* childLabelled(const std::function<QTreeWidgetItem*(int)>& child, int count,
                           const std::pair<QString, int>& step)
{
    // The same position with the same label is tried first. Otherwise the first sibling with that
    // label is taken. With neither, the result is null.
    if (step.second >= 0 && step.second < count && plainLabel(child(step.second)) == step.first)
        return child(step.second);
    for (int i = 0; i < count; ++i)
        if (plainLabel(child(i)) == step.first)
            return child(i);
    return nullptr;
}

void addNodes(QTreeWidgetItem* parent, const std::vector<RunTreeNode>& nodes)
{
    for (const RunTreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{QString::fromStdString(node.label)});
        // Children are added before the expansion is set, so that an expanded item has something
        // to show.
        addNodes(item, node.children);
        // During a rebuild, rebuilding_ makes expandChanged ignore this, so the restored state is
        // not written back to the runner.
        item->setExpanded(node.expanded);
    }
}

} // namespace

CRunManagerDlg::CRunManagerDlg(RunWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context), commands_(context.runners, context.groupRunner, context.prompt)
{
    setWindowTitle(QStringLiteral("Run Manager"));

    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    // Labels are shown whole; a long one scrolls the tree sideways.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->setRootIsDecorated(true);
    // With a custom policy, the tree emits customContextMenuRequested, which openContextMenu
    // handles.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* treeBox = new QGroupBox(QStringLiteral("Key Map"));
    auto* treeLayout = new QVBoxLayout(treeBox);
    treeLayout->addWidget(tree_);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(treeBox, 1);
    layout->addWidget(makePane());

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // During clear and rebuild the current item changes several times. rebuildRunTree shows
        // the info once, at its end, instead.
        if (!rebuilding_)
            showItemInfo(current);
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { expandChanged(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { expandChanged(item, false); });
    connect(tree_, &QWidget::customContextMenuRequested, this, &CRunManagerDlg::openContextMenu);
    connect(start_, &QPushButton::clicked, this, &CRunManagerDlg::startItem);
    connect(stop_, &QPushButton::clicked, this, &CRunManagerDlg::stopItem);
    connect(repeat_, &QPushButton::toggled, this, &CRunManagerDlg::repeatToggled);
    // toggled fires for both states. The lambda drops the bool and passes only which button
    // changed; sweepToggled reads all three states itself.
    connect(up_, &QPushButton::toggled, this, [this] { sweepToggled(RunManagerCommands::SweepButton::Up); });
    connect(down_, &QPushButton::toggled, this, [this] { sweepToggled(RunManagerCommands::SweepButton::Down); });
    connect(auto_, &QPushButton::toggled, this, [this] { sweepToggled(RunManagerCommands::SweepButton::Auto); });

    RunWindowMessages& messages = context_.messages;
    constexpr auto queued = Qt::QueuedConnection;
    connect(&messages, &RunWindowMessages::treeRebuildRequested, this, &CRunManagerDlg::rebuildRunTree, queued);
    connect(&messages, &RunWindowMessages::refreshRequested, this, &CRunManagerDlg::refreshRunManager, queued);
    connect(&messages, &RunWindowMessages::statusRequested, this, &CRunManagerDlg::updateRunStatus, queued);
    connect(&messages, &RunWindowMessages::resetRequested, this, &CRunManagerDlg::resetRunManager, queued);
    // The pane starts with the Plain labels and with the sweep buttons hidden.
    applyMode(RunInfoMode::Plain);
}

QWidget* CRunManagerDlg::makePane()
{
    auto* pane = new QGroupBox(QStringLiteral("Key Map Infomation"));
    auto* form = new QFormLayout;
    // labels_ and fields_ are indexed by row number, which is what label(row) and field(row) read.
    for (int row = 0; row < RUN_INFO_ROWS; ++row) {
        auto* label = new QLabel(QString::fromStdString(runInfoLabel(row, RunInfoMode::Plain)));
        auto* field = new QLineEdit;
        field->setReadOnly(true);
        field->setMinimumWidth(180);
        field->setObjectName(QStringLiteral("field%1").arg(row));
        labels_[static_cast<std::size_t>(row)] = label;
        fields_[static_cast<std::size_t>(row)] = field;
        form->addRow(label, field);
    }
    down_ = checkButton(QStringLiteral("Down"));
    auto_ = checkButton(QStringLiteral("Auto"));
    up_ = checkButton(QStringLiteral("Up"));
    stop_ = new QPushButton(QStringLiteral("Stop"));
    start_ = new QPushButton(QStringLiteral("Start"));
    repeat_ = checkButton(QStringLiteral("Repeat"));
    repeat_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // All the buttons stay disabled until showItemInfo enables them from the info of a selected
    // item.
    for (QPushButton* button : {down_, auto_, up_, stop_, start_, repeat_})
        button->setEnabled(false);

    auto* sweepRow = new QHBoxLayout;
    for (QPushButton* button : {down_, auto_, up_})
        sweepRow->addWidget(button);
    auto* runRow = new QHBoxLayout;
    for (QPushButton* button : {stop_, start_, repeat_})
        runRow->addWidget(button);

    auto* column = new QVBoxLayout(pane);
    column->addLayout(form);
    column->addStretch(1);
    column->addLayout(sweepRow);
    column->addLayout(runRow);
    return pane;
}

QTreeWidgetItem* CRunManagerDlg::findPath(const std::vector<std::pair<QString, int>>& path) const
{
    QTreeWidgetItem* item = nullptr;
    for (const auto& step : path) {
        // The first step is matched among the top-level items and each later step among the
        // children of the previous match.
        if (!item)
            item = childLabelled([this](int i) { return tree_->topLevelItem(i); }, tree_->topLevelItemCount(), step);
        else
            item = childLabelled([item](int i) { return item->child(i); }, item->childCount(), step);
        // If any step is missing, no item is returned, so a partial path never selects an
        // ancestor.
        if (!item)
            return nullptr;
    }
    return item;
}

RunItemRef CRunManagerDlg::itemRef(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    std::vector<std::string> labels;
    // Unlike plainLabel, this keeps the raw text, changed mark included. A top-level item gets -1
    // as its index.
    for (const QTreeWidgetItem* at = item; at; at = at->parent())
        labels.insert(labels.begin(), at->text(0).toStdString());
    const QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)) : -1;
    return readRunItem(labels, index);
}

RunItemRef CRunManagerDlg::selectedItem() const { return itemRef(tree_->currentItem()); }

bool CRunManagerDlg::isHighlighted(const QTreeWidgetItem* item) { return item->data(0, kHighlightRole).toBool(); }

void CRunManagerDlg::rebuildRunTree()
{
    // Updates are held while the tree is cleared and refilled, and turned back on after the
    // highlights are set.
    tree_->setUpdatesEnabled(false);
    clearItemInfo();
    rebuilding_ = true;
    // The path must be taken before clear, because clear deletes the current item.
    const std::vector<std::pair<QString, int>> selected = itemPath(tree_->currentItem());
    tree_->clear();
    const std::vector<RunTreeNode> roots = buildRunTree(context_.runners, context_.groupRunner);
    for (const RunTreeNode& node : roots) {
        auto* root = new QTreeWidgetItem(tree_, QStringList{QString::fromStdString(node.label)});
        addNodes(root, node.children);
    }
    // An empty path, when nothing was selected, finds no item, so nothing is selected.
    if (QTreeWidgetItem* again = findPath(selected))
        tree_->setCurrentItem(again);
    rebuilding_ = false;
    // The new items carry no highlight role and read as not red, so only running items are painted
    // here.
    repaintHighlights();
    tree_->setUpdatesEnabled(true);
    // Roots are always expanded. Deeper items keep the expansion that their RunTreeNode gave them
    // in addNodes.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        tree_->topLevelItem(i)->setExpanded(true);
    showItemInfo(tree_->currentItem());
}

void CRunManagerDlg::refreshRunManager()
{
    repaintHighlights();
    if (QTreeWidgetItem* current = tree_->currentItem())
        showItemInfo(current);
}

void CRunManagerDlg::updateRunStatus()
{
    // Only the rows that runStatusFields returns for the selected item are rewritten; the other
    // rows keep their text.
    for (const auto& [row, text] : runStatusFields(context_.runners, selectedItem()))
        setFieldText(field(row), QString::fromStdString(text));
    repaintHighlights();
}

void CRunManagerDlg::resetRunManager()
{
    // The flag keeps currentItemChanged from showing info for an item that is being deleted.
    rebuilding_ = true;
    tree_->clear();
    rebuilding_ = false;
    clearItemInfo();
    // A null item shows a default-constructed RunItemInfo, whose values set the fields, buttons
    // and mode.
    showItemInfo(nullptr);
}

void CRunManagerDlg::clearItemInfo()
{
    for (QLineEdit* field : fields_)
        field->clear();
}

void CRunManagerDlg::repaintHighlights()
{
    // The iterator visits every item in the tree, at every depth.
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        QTreeWidgetItem* item = *it;
        const bool red = isItemHighlighted(context_.runners, context_.groupRunner, itemRef(item));
        if (red == isHighlighted(item))
            continue;
        item->setData(0, kHighlightRole, red);
        if (red)
            item->setForeground(0, kRunningColour);
        else
            item->setData(0, Qt::ForegroundRole, QVariant());
    }
}

void CRunManagerDlg::showItemInfo(const QTreeWidgetItem* item)
{
    const RunItemInfo info = item ? runItemInfo(context_.runners, context_.groupRunner, itemRef(item)) : RunItemInfo{};
    for (int row = 0; row < RUN_INFO_ROWS; ++row)
        setFieldText(field(row), QString::fromStdString(info.fields[static_cast<std::size_t>(row)]));
    start_->setEnabled(info.startEnabled);
    stop_->setEnabled(info.stopEnabled);
    repeat_->setEnabled(info.repeatEnabled);
    // Set quietly, so displaying the item's state does not send commands back through the toggled
    // handlers.
    setCheckedQuietly(repeat_, info.repeatChecked);
    setCheckedQuietly(up_, info.upChecked);
    setCheckedQuietly(down_, info.downChecked);
    setCheckedQuietly(auto_, info.autoChecked);
    for (QPushButton* button : {up_, down_, auto_})
        button->setEnabled(info.sweepEnabled);
    applyMode(info.mode);
}

void CRunManagerDlg::applyMode(RunInfoMode mode)
{
    // Rows before ROW_SIGNAL_NAME keep the labels and visibility that makePane gave them.
    for (int row = ROW_SIGNAL_NAME; row < RUN_INFO_ROWS; ++row) {
        label(row)->setText(QString::fromStdString(runInfoLabel(row, mode)));
        // A row without its label has nothing to show: the field goes with it.
        label(row)->setVisible(isRunInfoLabelVisible(row, mode));
        field(row)->setVisible(isRunInfoLabelVisible(row, mode));
    }
    // The sweep buttons are shown only for a Progressive item; in every other mode they are
    // hidden.
    for (QPushButton* button : {up_, down_, auto_})
        button->setVisible(mode == RunInfoMode::Progressive);
}

void CRunManagerDlg::expandChanged(QTreeWidgetItem* item, bool expanded)
{
    if (rebuilding_)
        return;
    const RunItemRef ref = itemRef(item);
    // Only depth-1 items have their expansion stored, in the item's runner under its key name.
    // Nothing is stored when runnerForItem returns null.
    if (ref.depth == 1)
        if (CKeyMapRun* runner = runnerForItem(context_.runners, ref))
            runner->setExpanded(ref.keyName, expanded);
}

void CRunManagerDlg::openContextMenu(const QPoint& position)
{
    QTreeWidgetItem* item = tree_->itemAt(position);
    // A right-click on empty space opens no menu.
    if (!item)
        return;
    // The item is made current first, because the actions act on selectedItem().
    tree_->setCurrentItem(item);
    const RunMenuState state = runMenuState(context_.runners, context_.groupRunner, itemRef(item));
    QMenu menu(this);
    menu.addAction(QStringLiteral("Run"), this, &CRunManagerDlg::startItem)->setEnabled(state.run);
    menu.addAction(QStringLiteral("Stop"), this, &CRunManagerDlg::stopItem)->setEnabled(state.stop);
    menu.addAction(QStringLiteral("Delete"), this, &CRunManagerDlg::deleteItem)->setEnabled(state.remove);
    // exec blocks until an action is chosen or the menu closes. The menu lives on the stack and is
    // destroyed on return.
    menu.exec(tree_->viewport()->mapToGlobal(position));
}

void CRunManagerDlg::startItem()
{
    // The tree is rebuilt only when start reports true. commandDone then refreshes the highlights
    // and the info, and returns focus to the tree.
    if (commands_.start(selectedItem()))
        rebuildRunTree();
    commandDone();
}

void CRunManagerDlg::stopItem()
{
    commands_.stop(selectedItem());
    commandDone();
}

void CRunManagerDlg::deleteItem()
{
    // The tree is rebuilt only when the removal succeeds. The info is not redrawn here apart from
    // that rebuild.
    if (commands_.remove(selectedItem()))
        rebuildRunTree();
    tree_->setFocus();
}

void CRunManagerDlg::repeatToggled(bool checked)
{
    commands_.setRepeat(selectedItem(), checked);
    if (checked)
        repeat_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    tree_->setFocus();
}

void CRunManagerDlg::sweepToggled(RunManagerCommands::SweepButton button)
{
    // The requested button and all three current states go to the command. Its answer, not the
    // click, decides which buttons are shown as checked.
    const RunManagerCommands::SweepButtons shown =
        commands_.sweep(selectedItem(), button, {up_->isChecked(), down_->isChecked(), auto_->isChecked()});
    setCheckedQuietly(up_, shown.up);
    setCheckedQuietly(down_, shown.down);
    setCheckedQuietly(auto_, shown.autoReverse);
    // 2 is the value that makes CPanelDlg::redrawButtons repaint the progressive and sweep
    // buttons.
    context_.messages.refresh(2);
    tree_->setFocus();
}

void CRunManagerDlg::commandDone()
{
    refreshRunManager();
    tree_->setFocus();
}

} // namespace kivplus
