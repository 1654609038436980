#pragma once

#include "database/MessageBrowser.h"
#include "keymap/KeyInputRules.h"
#include "keymap/KeyTree.h"

#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivplus {

class CKIVPlusApp;
class SearchHintEdit;

// "Basic KeyMap": the key tree over the key lists with the key information
// panel, and the database browser from which keys are made. Every change goes
// through the key lists' operations and is followed by a rebuild of the tree.
class CBasicKeyMapDlg : public QWidget {
    Q_OBJECT
public:
    explicit CBasicKeyMapDlg(CKIVPlusApp& app, QWidget* parent = nullptr);

    // Operations of the main window.
    void rebuildKeyTree();
    void setDatabase(const std::string& path, CMsgSignal* database);
    void setChannel(int channel);
    void showChannelDatabase();
    void enableAddProgressive(bool enable);
    // The key lists or databases were replaced or emptied (File > New, open
    // key map, device read, database load): tree and browser follow.
    void refresh();

    // Commands (buttons and the key tree's context menu).
    void addBasicKey();
    void addIgnitionKey();
    void addProgressiveKey();
    void editSignal();
    void moveFrame(bool up);
    void editSelected();
    void deleteSelected();
    void runSelected();
    void stopSelected();
    // The context menu for an item, as it opens (the caller shows and deletes it).
    QMenu* contextMenuFor(QTreeWidgetItem* item);

    // The item as the rules see it.
    KeyItemRef itemRef(const QTreeWidgetItem* item) const;

    QTreeWidget* keyTree() const { return tree_; }
    QListWidget* messageList() const { return messages_; }
    QTableWidget* signalList() const { return signals_; }
    QTableWidget* valueList() const { return values_; }
    SearchHintEdit* searchBox() const { return search_; }
    QComboBox* scopeBox() const { return scope_; }
    QRadioButton* channelButton(int channel) const { return channels_[static_cast<std::size_t>(channel)]; }
    QLineEdit* databaseNameField() const { return databaseName_; }
    QLineEdit* detailField(int index) const { return details_[static_cast<std::size_t>(index)]; }
    QLineEdit* infoField(const QString& name) const;
    QLabel* infoLabel(int field) const { return infoLabels_[static_cast<std::size_t>(field)]; }
    QPushButton* button(const QString& text) const;

signals:
    // A key list changed (the main window updates its menus).
    void keysChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter and Escape neither close the window nor press a button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBrowser(QWidget* host);
    void buildKeyPanel(QWidget* host);
    void search();
    void showMessage(const tDbMessage* message);
    void clearMessagePart();
    void clearBrowser(bool full);
    void showValueDescriptions(int row);
    void showKeyInformation();
    void itemExpansion(QTreeWidgetItem* item, bool expanded);
    const tDbMessage* selectedMessage() const;
    MessagePrefill prefill() const;
    FrameBlockValues prefillBlock() const;
    SignalRow rowTexts(int row) const;
    // The selected signal's row; without one, -1 after the last row was
    // selected and the user asked to choose a signal.
    int selectedSignalRow();
    void fillSignalRow(int row, const tDbSignal& signal);
    QTreeWidgetItem* selectedItem() const;
    KeyTreeLists lists() const;
    void changed();

    CKIVPlusApp& app_;
    int channel_ = 0;
    CMsgSignal* database_ = nullptr;
    std::string databasePath_;
    bool databaseShown_ = false;
    int selectedIndex_ = -1;
    std::string selectedName_;
    bool treeReady_ = true;

    QTreeWidget* tree_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    std::array<QLabel*, 3> infoLabels_{};
    std::array<QWidget*, 6> progressiveRows_{};
    std::array<QRadioButton*, 2> channels_{};
    QLineEdit* databaseName_ = nullptr;
    QComboBox* scope_ = nullptr;
    SearchHintEdit* search_ = nullptr;
    QListWidget* messages_ = nullptr;
    std::array<QLineEdit*, 6> details_{};
    QTableWidget* signals_ = nullptr;
    QTableWidget* values_ = nullptr;
    QPushButton* editSignal_ = nullptr;
    QPushButton* addProgressive_ = nullptr;
};

} // namespace kivplus
