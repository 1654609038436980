/*
 * Shows the key map, ignition and progressive lists as a tree beside a browser of the selected
 * channel's CAN database, and opens the dialogs that add, edit, run, stop and delete keys. Adds,
 * edits and deletes rebuild the tree from buildKeyTree, while moveFrame swaps items in place.
 * itemRef turns a tree item back into a category, key name and frame index, and that reference
 * drives the information panel, the context menu and editing. The browser keeps database_,
 * selectedName_ and selectedIndex_: search refills the message list, showMessage fills the details
 * and signals, and the selected signal row feeds the signal editor and the progressive key dialog.
 * Each accepted change ends in changed().
 */
#include "editors/CBasicKeyMapDlg.h"

#include "database/ui/CSignalDetailsDlg.h"
#include "editors/CEditBasicKeyMapDlg.h"
#include "editors/CEditIgnitionDlg.h"
#include "editors/CInputBasicKeyMapDlg.h"
#include "editors/CInputIgnitionDlg.h"
#include "editors/CInputProgressiveDlg.h"
#include "editors/DialogSupport.h"
#include "editors/SearchHintEdit.h"
#include "keymap/KeyEditTexts.h"
#include "keymap/ProgressiveInput.h"
#include "platform/ui/TextFit.h"
#include "shell/CKIVPlusApp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace kivplus {

namespace {

// Labels the information panel shows in place of kNormalLabels when the selected key is
// progressive.
constexpr const char* kProgressiveLabels[3] = {"Signal Name :", "Signal SByte :", "Signal SBit :"};
constexpr const char* kNormalLabels[3] = {"CanFrame Delay :", "Run Time :", "Sleep Time :"};

// The key tree: a drag hands the item's 8-byte payload to the drop target.
class KeyTreeWidget : public QTreeWidget {
public:
    // The tree only starts drags and never accepts drops. refOf turns a dragged item into the key
    // reference from which the payload is built.
    explicit KeyTreeWidget(std::function<KeyItemRef(const QTreeWidgetItem*)> refOf) : refOf_(std::move(refOf))
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDefaultDropAction(Qt::CopyAction);
    }

protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(KeyDragPayload::kMimeType)}; }
    // Only the first dragged item is used, and an empty list gives no mime data.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty())
            return nullptr;
        // The payload bytes are copied into a QByteArray under KeyDragPayload::kMimeType, the only
        // type mimeTypes reports.
        const auto bytes = dragPayloadFor(refOf_(items.front())).toBytes();
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(KeyDragPayload::kMimeType),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
        return data;
    }
    // Copy, move and link are all offered so a target taking any of them can accept the drop,
    // while the default action stays copy.
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    }

private:
    std::function<KeyItemRef(const QTreeWidgetItem*)> refOf_;
};

// Fields are found later by object name through infoField, so the name given here must match the
// one looked up there.
QLineEdit* readOnlyField(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Each table is read-only with single, whole-row selection. widths sets columns from the first one
// onward, and a shorter list leaves the rest at their default. Rows are the font height plus 6
// pixels.
QTableWidget* listTable(const QStringList& headers, const std::vector<int>& widths)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        table->setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    table->setShowGrid(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setWordWrap(false);
    fitColumns(table);
    return table;
}

} // namespace

// The key panel takes 2 parts of the width and the browser 3. clearBrowser and showKeyInformation
// run only after both panels are built, because they use widgets created there.
CBasicKeyMapDlg::CBasicKeyMapDlg(CKIVPlusApp& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setWindowTitle(QStringLiteral("Basic KeyMap"));
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* left = new QWidget;
    auto* right = new QWidget;
    buildKeyPanel(left);
    buildBrowser(right);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(1100, 700);
    clearBrowser(true);
    showKeyInformation();
}

void CBasicKeyMapDlg::buildKeyPanel(QWidget* host)
{
    auto* keyBox = new QGroupBox(QStringLiteral("Key Map"));
    // Drags map their item through this dialog's itemRef.
    tree_ = new KeyTreeWidget([this](const QTreeWidgetItem* item) { return itemRef(item); });
    tree_->setHeaderHidden(true);
    // Labels are shown whole; a long one scrolls the tree sideways.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter turn the Delete key into deleteSelected.
    tree_->installEventFilter(this);
    up_ = new QPushButton(QStringLiteral("Up"));
    down_ = new QPushButton(QStringLiteral("Down"));
    // Up and Down stay hidden until showKeyInformation finds a selection for which upDownVisible
    // is set.
    up_->hide();
    down_->hide();
    auto* moveRow = new QHBoxLayout;
    moveRow->addStretch();
    moveRow->addWidget(up_);
    moveRow->addWidget(down_);
    auto* keyLayout = new QVBoxLayout(keyBox);
    keyLayout->addWidget(tree_);
    keyLayout->addLayout(moveRow);

    auto* infoBox = new QGroupBox(QStringLiteral("Key Map Infomation"));
    auto* form = new QFormLayout(infoBox);
    // The first text of each pair is the object name showKeyInformation looks up; the second is
    // the shown label.
    const std::pair<const char*, const char*> rows[] = {
        {"keyNum", "Key Num :"},          {"keyType", "Key Type :"},         {"canCh", "Can Ch :"},
        {"messageName", "Message Name :"}, {"messageId", "Message ID :"},     {"msgFormat", "Msg Format :"},
        {"msgLength", "Msg Length :"},    {"msgData", "Msg Data :"},         {"periodic", "Periodic Interval :"},
    };
    for (const auto& row : rows)
        form->addRow(QString::fromLatin1(row.second), readOnlyField(QString::fromLatin1(row.first)));
    // These three labels are kept in infoLabels_ so showKeyInformation can switch them between
    // normal and progressive texts. Their fields are named field1 to field3.
    for (int i = 0; i < 3; ++i) {
        infoLabels_[static_cast<std::size_t>(i)] = new QLabel(QString::fromLatin1(kNormalLabels[i]));
        form->addRow(infoLabels_[static_cast<std::size_t>(i)], readOnlyField(QStringLiteral("field%1").arg(i + 1)));
    }
    const std::pair<const char*, const char*> signalRows[] = {
        {"signalLength", "Signal Length :"}, {"signalType", "Signal Type :"},      {"signalOrder", "Signal Order :"},
        {"progMin", "Progressive Min :"},   {"progMax", "Progressive Max :"}, {"progStep", "Progressive Step :"},
    };
    // These six fields are kept in progressiveRows_ so their rows can be hidden for keys that are
    // not progressive.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* field = readOnlyField(QString::fromLatin1(signalRows[i].first));
        form->addRow(QString::fromLatin1(signalRows[i].second), field);
        progressiveRows_[static_cast<std::size_t>(i)] = field;
    }

    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keyBox, 3);
    layout->addWidget(infoBox, 2);

    // treeReady_ is false while the tree is rebuilt or a frame is moved, so the selection changes
    // made then do not refill the panel from half-made items.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (treeReady_)
            showKeyInformation();
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { itemExpansion(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { itemExpansion(item, false); });
    // The clicked item is made current first because the menu actions read the selection.
    // contextMenuFor gives null when no menu applies, and the menu is deleted after it closes.
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = tree_->itemAt(at);
        if (!item)
            return;
        tree_->setCurrentItem(item);
        if (QMenu* menu = contextMenuFor(item)) {
            menu->exec(tree_->viewport()->mapToGlobal(at));
            delete menu;
        }
    });
    connect(up_, &QPushButton::clicked, this, [this] { moveFrame(true); });
    connect(down_, &QPushButton::clicked, this, [this] { moveFrame(false); });
}

void CBasicKeyMapDlg::buildBrowser(QWidget* host)
{
    auto* canBox = new QGroupBox(QStringLiteral("CAN Message"));
    channels_ = {new QRadioButton(QStringLiteral("CAN1")), new QRadioButton(QStringLiteral("CAN2"))};
    channels_[0]->setChecked(true);
    databaseName_ = readOnlyField(QStringLiteral("databaseName"));
    scope_ = new QComboBox;
    scope_->addItems({QStringLiteral("Message"), QStringLiteral("Signal"), QStringLiteral("All")});
    search_ = new SearchHintEdit;
    search_->setObjectName(QStringLiteral("search"));
    messages_ = new QListWidget;
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(channels_[0]);
    channelRow->addWidget(channels_[1]);
    channelRow->addWidget(new QLabel(QStringLiteral("Database Name")));
    channelRow->addWidget(databaseName_, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(scope_);
    searchRow->addWidget(search_, 1);
    auto* canLayout = new QVBoxLayout(canBox);
    canLayout->addLayout(channelRow);
    canLayout->addLayout(searchRow);
    canLayout->addWidget(messages_);

    auto* infoBox = new QGroupBox(QStringLiteral("Message and Signal Information"));
    auto* detailBox = new QGroupBox(QStringLiteral("Message Details"));
    auto* detailGrid = new QGridLayout(detailBox);
    // The six details sit in two columns: item i goes to grid row i/2, with its label in column
    // (i%2)*2 and its field beside it. So i=3 lands in row 1, columns 2 and 3.
    const char* detailLabels[] = {"Message Name :", "Message ID :", "Frame Format :", "Message Length(in Bytes) :",
                                  "Number of Signals :", "Periodic Interval(ms) :"};
    for (int i = 0; i < 6; ++i) {
        details_[static_cast<std::size_t>(i)] = readOnlyField(QStringLiteral("detail%1").arg(i));
        detailGrid->addWidget(new QLabel(QString::fromLatin1(detailLabels[i])), i / 2, (i % 2) * 2);
        detailGrid->addWidget(details_[static_cast<std::size_t>(i)], i / 2, (i % 2) * 2 + 1);
    }
    QStringList columns;
    for (const char* column : kSignalColumns)
        columns << QString::fromLatin1(column);
    signals_ = listTable(columns, {kSignalColumnWidths.begin(), kSignalColumnWidths.end()});
    values_ = listTable({QStringLiteral("Signal Description"), QStringLiteral("Signal")}, {400, 100});
    editSignal_ = new QPushButton(QStringLiteral("Edit Signal"));
    auto* addBasic = new QPushButton(QStringLiteral("Add Basic Key"));
    auto* addIgnition = new QPushButton(QStringLiteral("Add Ignition Key"));
    addProgressive_ = new QPushButton(QStringLiteral("Add Progressive Key"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(editSignal_);
    buttons->addStretch();
    buttons->addWidget(addBasic);
    buttons->addWidget(addIgnition);
    buttons->addWidget(addProgressive_);
    auto* infoLayout = new QVBoxLayout(infoBox);
    infoLayout->addWidget(detailBox);
    infoLayout->addWidget(signals_, 3);
    infoLayout->addWidget(values_, 1);
    infoLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canBox, 2);
    layout->addWidget(infoBox, 3);

    for (int channel = 0; channel < 2; ++channel) {
        // A click switches channel_ and loads that channel's database into the browser.
        connect(channels_[static_cast<std::size_t>(channel)], &QRadioButton::clicked, this, [this, channel] {
            channel_ = channel;
            showChannelDatabase();
        });
    }
    connect(scope_, &QComboBox::currentIndexChanged, this, [this] { search(); });
    connect(search_, &SearchHintEdit::searchChanged, this, [this] { search(); });
    // Only unblocked row changes reach here, because search and clearBrowser change the list under
    // a QSignalBlocker. The message is looked up by the row's text.
    connect(messages_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || !database_)
            return;
        selectedIndex_ = row;
        showMessage(database_->findMessageByName(stdText(messages_->item(row)->text())));
    });
    connect(signals_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = signals_->selectionModel()->selectedRows();
        showValueDescriptions(rows.isEmpty() ? -1 : rows.front().row());
    });
    // A double-click opens the signal editor only while a database is shown.
    connect(signals_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (databaseShown_)
            editSignal();
    });
    connect(editSignal_, &QPushButton::clicked, this, &CBasicKeyMapDlg::editSignal);
    connect(addBasic, &QPushButton::clicked, this, &CBasicKeyMapDlg::addBasicKey);
    connect(addIgnition, &QPushButton::clicked, this, &CBasicKeyMapDlg::addIgnitionKey);
    connect(addProgressive_, &QPushButton::clicked, this, &CBasicKeyMapDlg::addProgressiveKey);
}

KeyTreeLists CBasicKeyMapDlg::lists() const
{
    return {app_.keyMap(), app_.ignition(), app_.progressive()};
}

QLineEdit* CBasicKeyMapDlg::infoField(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

// Finds a button by its shown text, and gives null when none has it.
QPushButton* CBasicKeyMapDlg::button(const QString& text) const
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Each accepted change to a key list ends here: the application follows the lists first, then
// keysChanged is emitted.
void CBasicKeyMapDlg::changed()
{
    app_.followKeyLists();
    emit keysChanged();
}

// ---- key tree --------------------------------------------------------------

void CBasicKeyMapDlg::rebuildKeyTree()
{
    tree_->setUpdatesEnabled(false);
    treeReady_ = false;
    tree_->clear();
    // Items are made detached and inserted per root, which spares the view a
    // change notice for every one of them.
    const std::vector<KeyTreeNode> roots = buildKeyTree(lists());
    // Each root is expanded, but a key is expanded only if its stored expanded flag is set.
    // Expansion is applied after the items are in the tree.
    std::vector<QTreeWidgetItem*> expanded;
    QList<QTreeWidgetItem*> rootItems;
    for (const KeyTreeNode& root : roots) {
        auto* rootItem = new QTreeWidgetItem(QStringList{qtText(root.label)});
        QList<QTreeWidgetItem*> keyItems;
        for (const KeyTreeNode& key : root.children) {
            auto* keyItem = new QTreeWidgetItem(QStringList{qtText(key.label)});
            QList<QTreeWidgetItem*> frameItems;
            frameItems.reserve(static_cast<qsizetype>(key.children.size()));
            for (const KeyTreeNode& frame : key.children)
                frameItems.append(new QTreeWidgetItem(QStringList{qtText(frame.label)}));
            keyItem->addChildren(frameItems);
            keyItems.append(keyItem);
            if (key.expanded)
                expanded.push_back(keyItem);
        }
        rootItem->addChildren(keyItems);
        rootItems.append(rootItem);
        expanded.push_back(rootItem);
    }
    tree_->addTopLevelItems(rootItems);
    {
        // Signals are blocked while expanding so itemExpansion does not write the expanded flags
        // back during the rebuild.
        const QSignalBlocker blocker(tree_);
        for (QTreeWidgetItem* item : expanded)
            item->setExpanded(true);
    }
    treeReady_ = true;
    tree_->setUpdatesEnabled(true);
    showKeyInformation();
}

// depth counts the steps up to the root: 0 for a category, 1 for a key and 2 for a frame. The
// root's text gives the category. frameIndex is the key's row under its root at depth 1 and the
// frame's row under its key at depth 2. A null item gives the default reference.
KeyItemRef CBasicKeyMapDlg::itemRef(const QTreeWidgetItem* item) const
{
    KeyItemRef ref;
    if (!item)
        return ref;
    const QTreeWidgetItem* root = item;
    while (root->parent()) {
        root = root->parent();
        ++ref.depth;
    }
    ref.category = itemCategory(stdText(root->text(0)));
    if (ref.depth == 1) {
        ref.keyName = itemKeyName(ref.category, stdText(item->text(0)));
        ref.frameIndex = root->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    } else if (ref.depth == 2) {
        ref.keyName = itemKeyName(ref.category, stdText(item->parent()->text(0)));
        ref.frameIndex = item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    }
    return ref;
}

QTreeWidgetItem* CBasicKeyMapDlg::selectedItem() const
{
    const auto items = tree_->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

void CBasicKeyMapDlg::showKeyInformation()
{
    // With nothing selected, keyInformation receives the default reference from itemRef.
    const KeyInformation info = keyInformation(lists(), itemRef(selectedItem()), app_.mode());
    const std::pair<const char*, const std::string*> fields[] = {
        {"keyNum", &info.keyNum},         {"keyType", &info.keyType},         {"canCh", &info.canCh},
        {"messageName", &info.messageName}, {"messageId", &info.messageId},   {"msgFormat", &info.messageFormat},
        {"msgLength", &info.messageLength}, {"msgData", &info.messageData},   {"periodic", &info.periodicInterval},
        {"field1", &info.field1},         {"field2", &info.field2},           {"field3", &info.field3},
        {"signalLength", &info.signalLength}, {"signalType", &info.signalType}, {"signalOrder", &info.signalOrder},
        {"progMin", &info.progressiveMin}, {"progMax", &info.progressiveMax}, {"progStep", &info.progressiveStep},
    };
    for (const auto& field : fields)
        setFieldText(infoField(QString::fromLatin1(field.first)), qtText(*field.second));
    for (int i = 0; i < 3; ++i)
        infoLabels_[static_cast<std::size_t>(i)]->setText(
            QString::fromLatin1(info.progressiveLabels ? kProgressiveLabels[i] : kNormalLabels[i]));
    // The form is reached as the layout of the progressive fields' parent, the information group
    // box it was installed on.
    auto* form = static_cast<QFormLayout*>(progressiveRows_[0]->parentWidget()->layout());
    for (QWidget* row : progressiveRows_)
        form->setRowVisible(row, info.progressiveLabels);
    up_->setVisible(info.upDownVisible);
    down_->setVisible(info.upDownVisible);
}

// Only keys (depth 1) store their expansion, in the entry's runner status, where rebuildKeyTree
// reads it back; roots and frames are ignored.
void CBasicKeyMapDlg::itemExpansion(QTreeWidgetItem* item, bool expanded)
{
    const KeyItemRef ref = itemRef(item);
    if (ref.depth != 1)
        return;
    if (CKeyMap* list = lists().listFor(ref.category)) {
        if (tKeyEntry* entry = list->findKey(ref.keyName))
            entry->runnerStatus.expanded = expanded ? 1 : 0;
    }
}

// Only frames of the basic key map move. The list is changed first, and only if it accepts are the
// two items swapped and both relabeled from the list's frames at the two indexes, with no rebuild.
// Focus returns to the tree in every case.
void CBasicKeyMapDlg::moveFrame(bool up)
{
    QTreeWidgetItem* item = selectedItem();
    const KeyItemRef ref = itemRef(item);
    if (ref.category == 0 && ref.depth == 2 && app_.keyMap().moveFrame(ref.keyName, ref.frameIndex, up)) {
        QTreeWidgetItem* parent = item->parent();
        const int other = up ? ref.frameIndex - 1 : ref.frameIndex + 1;
        // Selection handling pauses while the item is taken out and put back.
        treeReady_ = false;
        parent->takeChild(ref.frameIndex);
        parent->insertChild(other, item);
        for (int index : {ref.frameIndex, other}) {
            if (const tKeyFrame* frame = app_.keyMap().findFrame(ref.keyName, index))
                parent->child(index)->setText(0, qtText(frameItemLabel(*frame)));
        }
        tree_->setCurrentItem(item);
        treeReady_ = true;
        showKeyInformation();
        changed();
    }
    tree_->setFocus();
}

// The rules get the connection state, whether a scenario group runs, and whether the runner's copy
// of this key has running equal to 1. Null is returned when the rules keep the menu closed.
QMenu* CBasicKeyMapDlg::contextMenuFor(QTreeWidgetItem* item)
{
    const KeyItemRef ref = itemRef(item);
    KeyRunState run;
    run.connected = app_.isConnected();
    run.groupRunning = app_.scenarioGroupRunner().groupRunning();
    if (CKeyMapRun* runner = app_.runners().runnerForList(ref.category)) {
        const auto copy = runner->copyOf(ref.keyName);
        run.keyRunning = copy && copy->runnerStatus.running.load() == 1;
    }
    const KeyMenuRules rules = keyMenuRules(lists(), ref, app_.mode(), run, app_.keyMapDatabases());
    if (!rules.open)
        return nullptr;
    auto* menu = new QMenu(this);
    if (rules.runStopPresent) {
        menu->addAction(QStringLiteral("Run"), this, &CBasicKeyMapDlg::runSelected)->setEnabled(rules.runEnabled);
        menu->addAction(QStringLiteral("Stop"), this, &CBasicKeyMapDlg::stopSelected)->setEnabled(rules.stopEnabled);
    }
    menu->addAction(QStringLiteral("Edit..."), this, &CBasicKeyMapDlg::editSelected)->setEnabled(rules.editEnabled);
    menu->addAction(QStringLiteral("Delete"), this, &CBasicKeyMapDlg::deleteSelected)->setEnabled(rules.deleteEnabled);
    return menu;
}

// Only keys (depth 1) run. The runner loads the entry and the run message tree is rebuilt before
// the key starts.
void CBasicKeyMapDlg::runSelected()
{
    const KeyItemRef ref = itemRef(selectedItem());
    CKeyMap* list = lists().listFor(ref.category);
    CKeyMapRun* runner = app_.runners().runnerForList(ref.category);
    if (ref.depth != 1 || !list || !runner)
        return;
    if (const tKeyEntry* entry = list->findKey(ref.keyName)) {
        runner->loadKey(*entry);
        app_.runMessages().rebuildTree();
        runner->startKey(ref.keyName);
    }
}

void CBasicKeyMapDlg::stopSelected()
{
    const KeyItemRef ref = itemRef(selectedItem());
    if (CKeyMapRun* runner = app_.runners().runnerForList(ref.category); runner && ref.depth == 1)
        runner->stopKey(ref.keyName);
}

// Deleting needs a Yes answer. A key item removes the whole key and a frame item only that frame,
// while roots and items without a list do nothing.
void CBasicKeyMapDlg::deleteSelected()
{
    const KeyItemRef ref = itemRef(selectedItem());
    CKeyMap* list = lists().listFor(ref.category);
    if (!list || ref.depth == 0)
        return;
    if (app_.prompt().question(edittext::kConfirmDelete) != UserPrompt::Answer::Yes)
        return;
    if (ref.depth == 1)
        list->deleteKey(ref.keyName);
    else
        list->deleteFrame(ref.keyName, ref.frameIndex);
    rebuildKeyTree();
    changed();
}

// The category and depth choose the editor: basic keys and frames use CEditBasicKeyMapDlg,
// ignition frames CEditIgnitionDlg and progressive keys CInputProgressiveDlg. Any other selection
// does nothing. The tree is rebuilt only after an accepted edit.
void CBasicKeyMapDlg::editSelected()
{
    const KeyItemRef ref = itemRef(selectedItem());
    bool edited = false;
    if (ref.category == 0 && (ref.depth == 1 || ref.depth == 2)) {
        std::string channel;
        if (ref.depth == 1) {
            const tKeyEntry* entry = app_.keyMap().findKey(ref.keyName);
            if (!entry)
                return;
            // The channel comes from the key's first frame. A scenario key or a key without frames
            // passes an empty channel.
            if (entry->type != KEY_TYPE_SCENARIO && !entry->frames.empty())
                channel = entry->frames.front().canCh;
        } else if (const tKeyFrame* frame = app_.keyMap().findFrame(ref.keyName, ref.frameIndex)) {
            channel = frame->canCh;
        } else {
            return;
        }
        CEditBasicKeyMapDlg dialog(app_.keyMap(), app_.databases(), app_.mode(), app_.prompt(), ref.keyName,
                                   channel, ref.depth, ref.frameIndex, this);
        edited = dialog.exec() == QDialog::Accepted;
    } else if (ref.category == 1 && ref.depth == 2) {
        const tKeyFrame* frame = app_.ignition().findFrame(ref.keyName, ref.frameIndex);
        if (!frame)
            return;
        CEditIgnitionDlg dialog(app_.ignition(), app_.databases(), app_.mode(), app_.prompt(), ref.keyName,
                                frame->canCh, ref.frameIndex, this);
        edited = dialog.exec() == QDialog::Accepted;
    } else if (ref.category == 2 && ref.depth == 1) {
        const tKeyEntry* entry = app_.progressive().findKey(ref.keyName);
        if (!entry || entry->frames.empty())
            return;
        const ProgressiveSignal found = findProgressiveSignal(app_.databases(), entry->frames.front());
        if (!found.signal)
            return;
        const ProgressiveDialogInput input = progressiveInputForEdit(*entry, *found.signal);
        CInputProgressiveDlg dialog(input, app_.progressive(), app_.mode(), app_.prompt(), this);
        // The && applies the sweep only when the dialog was accepted, and the edit counts only if
        // the apply succeeds.
        edited = dialog.exec() == QDialog::Accepted && applyProgressiveEdit(app_.progressive(), *entry, dialog.sweepResult());
    }
    if (edited) {
        rebuildKeyTree();
        changed();
    }
}

// Delete in the tree deletes the selection and is consumed there; every other event goes to the
// base class.
bool CBasicKeyMapDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CBasicKeyMapDlg::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Escape are accepted here, so they go no further to the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- database browser ------------------------------------------------------

void CBasicKeyMapDlg::search()
{
    // The list is refilled from searchMessages with the text and scope. The earlier message stays
    // selected if it is still listed; otherwise the first row is taken, and an empty list clears
    // the message part.
    if (!databaseShown_ || !database_)
        return;
    messages_->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(messages_);
        messages_->clear();
        for (std::size_t index : searchMessages(*database_, stdText(search_->searchText()), search_->hintShown(),
                                                stdText(scope_->currentText())))
            messages_->addItem(qtText(database_->messages[index].name));
    }
    messages_->setUpdatesEnabled(true);
    if (!selectedName_.empty()) {
        const auto found = messages_->findItems(qtText(selectedName_), Qt::MatchExactly);
        if (!found.isEmpty()) {
            // Signals are blocked so currentRowChanged does not call showMessage a second time.
            const QSignalBlocker blocker(messages_);
            messages_->setCurrentItem(found.front());
            selectedIndex_ = messages_->row(found.front());
            showMessage(database_->findMessageByName(selectedName_));
            return;
        }
    }
    if (messages_->count() == 0) {
        clearMessagePart();
        return;
    }
    {
        const QSignalBlocker blocker(messages_);
        messages_->setCurrentRow(0);
    }
    selectedIndex_ = 0;
    showMessage(database_->findMessageByName(stdText(messages_->item(0)->text())));
}

void CBasicKeyMapDlg::showMessage(const tDbMessage* message)
{
    // Blocking signals_ keeps the row clearing from calling showValueDescriptions. The two buttons
    // stay off until a signal row is shown, and a null message leaves the details unchanged.
    const QSignalBlocker blocker(signals_);
    signals_->setRowCount(0);
    values_->setRowCount(0);
    editSignal_->setEnabled(false);
    addProgressive_->setEnabled(false);
    if (!message)
        return;
    selectedName_ = message->name;
    const MessageDetails details = messageDetails(*message);
    const std::string* texts[] = {&details.name,   &details.id,          &details.format,
                                  &details.length, &details.signalCount, &details.cycleTime};
    for (int i = 0; i < 6; ++i)
        setFieldText(details_[static_cast<std::size_t>(i)], qtText(*texts[i]));
    // Messages without signals or with DLC 0 show details only. Otherwise every signal gets a row
    // and the first one's value descriptions are shown.
    if (message->signalCount() == 0 || message->dlc == 0)
        return;
    signals_->setRowCount(message->signalCount());
    for (int row = 0; row < message->signalCount(); ++row)
        fillSignalRow(row, message->signalList[static_cast<std::size_t>(row)]);
    fitColumns(signals_);
    showValueDescriptions(0);
}

void CBasicKeyMapDlg::fillSignalRow(int row, const tDbSignal& signal)
{
    const SignalRow texts = signalRow(signal);
    for (int column = 0; column < static_cast<int>(texts.size()); ++column)
        signals_->setItem(row, column, new QTableWidgetItem(qtText(texts[static_cast<std::size_t>(column)])));
}

// Reads a row back as texts, leaving empty strings for missing cells.
SignalRow CBasicKeyMapDlg::rowTexts(int row) const
{
    SignalRow texts;
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        if (const QTableWidgetItem* item = signals_->item(row, column))
            texts[static_cast<std::size_t>(column)] = stdText(item->text());
    }
    return texts;
}

// Row -1 means no signal and turns both buttons off. The row is matched to the message by its name
// column, and the first signal with that name fills the values table.
void CBasicKeyMapDlg::showValueDescriptions(int row)
{
    values_->setRowCount(0);
    if (row < 0) {
        editSignal_->setEnabled(false);
        addProgressive_->setEnabled(false);
        return;
    }
    editSignal_->setEnabled(true);
    addProgressive_->setEnabled(true);
    const tDbMessage* message = selectedMessage();
    if (!message)
        return;
    const std::string name = rowTexts(row)[kColName];
    for (const tDbSignal& signal : message->signalList) {
        if (signal.name != name)
            continue;
        const auto rows = valueDescriptionRows(signal);
        values_->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            values_->setItem(i, 0, new QTableWidgetItem(qtText(rows[static_cast<std::size_t>(i)].first)));
            values_->setItem(i, 1, new QTableWidgetItem(qtText(rows[static_cast<std::size_t>(i)].second)));
        }
        fitColumns(values_);
        break;
    }
}

void CBasicKeyMapDlg::clearMessagePart()
{
    selectedName_.clear();
    selectedIndex_ = -1;
    signals_->setRowCount(0);
    values_->setRowCount(0);
    for (QLineEdit* field : details_)
        setFieldText(field, QString());
    editSignal_->setEnabled(false);
    addProgressive_->setEnabled(false);
}

// With full, the database name and search text are cleared too. Otherwise the search is cleared
// only while it shows its hint, so typed text stays for the next database.
void CBasicKeyMapDlg::clearBrowser(bool full)
{
    selectedIndex_ = -1;
    databaseShown_ = false;
    clearMessagePart();
    {
        const QSignalBlocker blocker(messages_);
        messages_->clear();
    }
    search_->setEnabled(false);
    if (full) {
        databaseName_->clear();
        const QSignalBlocker blocker(search_);
        search_->clear();
    } else if (search_->hintShown()) {
        const QSignalBlocker blocker(search_);
        search_->clear();
    }
}

void CBasicKeyMapDlg::setDatabase(const std::string& path, CMsgSignal* database)
{
    if (databaseShown_)
        clearBrowser(true);
    databaseShown_ = database != nullptr;
    databasePath_ = path;
    database_ = database;
    // The shown name is the text after the last slash or backslash. With neither, find_last_of
    // gives npos, npos+1 wraps to 0, and the whole path shows.
    databaseName_->setText(qtText(path.substr(path.find_last_of("\\/") + 1)));
    search_->setEnabled(databaseShown_);
    search_->showHint();
    search();
}

void CBasicKeyMapDlg::setChannel(int channel)
{
    // Any channel but 1 becomes 0. setChecked does not emit clicked, so the database is not
    // reloaded here.
    channel_ = channel == 1 ? 1 : 0;
    channels_[static_cast<std::size_t>(channel_)]->setChecked(true);
}

void CBasicKeyMapDlg::showChannelDatabase()
{
    // A loaded database shows its own file path, or the slot's path when that is empty, and the
    // hint returns only if no search text is typed. Without one, the browser is cleared but keeps
    // typed text, and the recorded name for the channel is shown.
    const ChannelDatabase& slot = app_.databases().channel(channel_);
    if (slot.database) {
        database_ = slot.database.get();
        databasePath_ = slot.database->filePath.empty() ? slot.path : slot.database->filePath;
        databaseShown_ = true;
        databaseName_->setText(qtText(databasePath_.substr(databasePath_.find_last_of("\\/") + 1)));
        if (search_->text().isEmpty())
            search_->showHint();
        search_->setEnabled(true);
        search();
        return;
    }
    database_ = nullptr;
    clearBrowser(false);
    databaseName_->setText(qtText(app_.databaseNames().recorded[static_cast<std::size_t>(channel_)]));
}

void CBasicKeyMapDlg::enableAddProgressive(bool enable)
{
    addProgressive_->setEnabled(enable);
}

void CBasicKeyMapDlg::refresh()
{
    rebuildKeyTree();
    showChannelDatabase();
}

const tDbMessage* CBasicKeyMapDlg::selectedMessage() const
{
    if (!database_ || selectedName_.empty())
        return nullptr;
    return database_->findMessageByName(selectedName_);
}

MessagePrefill CBasicKeyMapDlg::prefill() const
{
    // Prefill needs both a selected row and a selected message; otherwise it is an empty
    // MessagePrefill.
    const tDbMessage* message = selectedIndex_ != -1 ? selectedMessage() : nullptr;
    return message ? prefillFromMessage(*database_, *message) : MessagePrefill{};
}

FrameBlockValues CBasicKeyMapDlg::prefillBlock() const
{
    const MessagePrefill from = prefill();
    // The channel is passed 1-based, so channel_ 0 becomes "1".
    FrameBlockValues block = frameBlockFrom(from.messageName, from.messageId, from.format, from.length, from.data,
                                            std::to_string(channel_ + 1));
    block.periodicInterval = std::to_string(from.periodicInterval);
    return block;
}

// ---- add and edit commands -------------------------------------------------

void CBasicKeyMapDlg::addBasicKey()
{
    CInputBasicKeyMapDlg dialog(app_.keyMap(), app_.mode(), app_.prompt(), prefillBlock(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The tree is rebuilt only when the key was applied to the list.
    if (applyInputBasicKey(app_.keyMap(), dialog.keyResult(), app_.mode())) {
        rebuildKeyTree();
        changed();
    }
}

void CBasicKeyMapDlg::addIgnitionKey()
{
    CInputIgnitionDlg dialog(app_.ignition(), app_.mode(), app_.prompt(), prefillBlock(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (applyInputIgnition(app_.ignition(), dialog.ignitionName(), dialog.frame())) {
        rebuildKeyTree();
        changed();
    }
}

// Returns the first selected signal row. With none selected, the last row is selected, the user is
// asked to pick a signal, and -1 stops the caller.
int CBasicKeyMapDlg::selectedSignalRow()
{
    const auto selected = signals_->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        return selected.front().row();
    if (signals_->rowCount() > 0)
        signals_->selectRow(signals_->rowCount() - 1);
    app_.prompt().information(edittext::kSelectSignal);
    return -1;
}

void CBasicKeyMapDlg::addProgressiveKey()
{
    const int signalRow = selectedSignalRow();
    if (signalRow < 0)
        return;
    if (!database_ || !selectedMessage())
        return;
    MessagePrefill from = prefill();
    // A prefill without data shows an error and adds nothing.
    if (from.data.empty()) {
        app_.prompt().error(edittext::kErrorTryAgain);
        return;
    }
    const SignalRow row = rowTexts(signalRow);
    const std::string channel = std::to_string(channel_ + 1);
    const ProgressiveDialogInput input = progressiveInputForNewKey(from, row, channel);
    CInputProgressiveDlg dialog(input, app_.progressive(), app_.mode(), app_.prompt(), this);
    // changed runs only when addKey succeeds, but the tree is rebuilt even after a cancel or a
    // refused key.
    if (dialog.exec() == QDialog::Accepted
        && app_.progressive().addKey(makeProgressiveEntry(dialog.sweepResult(), from, row, channel)))
        changed();
    rebuildKeyTree();
}

void CBasicKeyMapDlg::editSignal()
{
    const int row = selectedSignalRow();
    if (row < 0)
        return;
    const tDbMessage* message = selectedMessage();
    if (!database_ || !message)
        return;
    const SignalRow texts = rowTexts(row);
    SignalDetailsInput input;
    input.messageName = message->name;
    input.name = texts[kColName];
    input.signalType = texts[kColType];
    // The order text "Intel" gives 1, and any other text gives 0.
    input.byteOrder = texts[kColOrder] == "Intel" ? 1 : 0;
    input.byteIndex = texts[kColByteIndex];
    input.startBit = texts[kColBitNo];
    input.length = texts[kColLength];
    input.unit = texts[kColUnit];
    input.rawMin = texts[kColMin];
    input.rawMax = texts[kColMax];
    input.factor = texts[kColFactor];
    input.offset = texts[kColOffset];
    input.value = texts[kColValue];
    CSignalDetailsDlg dialog(*database_, input, app_.prompt(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // After an accepted edit, the row is refilled from the message looked up again and the signal
    // found by name, with signals blocked. The selection is then cleared and both buttons turned
    // off.
    if (const tDbMessage* updated = selectedMessage()) {
        for (const tDbSignal& signal : updated->signalList) {
            if (signal.name == input.name) {
                const QSignalBlocker blocker(signals_);
                fillSignalRow(row, signal);
                break;
            }
        }
    }
    signals_->clearSelection();
    editSignal_->setEnabled(false);
    addProgressive_->setEnabled(false);
}

} // namespace kivplus
