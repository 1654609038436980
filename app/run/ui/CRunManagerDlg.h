#pragma once

#include "run/RunItemInfo.h"
#include "run/RunManagerCommands.h"
#include "run/RunTree.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivplus {

struct RunWindowContext;

// The run manager: a tree of everything the runners hold, the information
// pane of the selected key or frame, and the buttons that start, stop and
// steer it. It keeps no key data of its own; every rule lives in the core
// (RunTree, RunItemRules, RunItemInfo, RunManagerCommands).
class CRunManagerDlg : public QWidget {
    Q_OBJECT
public:
    explicit CRunManagerDlg(RunWindowContext& context, QWidget* parent = nullptr);

    // The main window's run messages. A rebuild keeps the selected item when
    // the new tree still has it.
    void rebuildRunTree();
    void refreshRunManager();
    void updateRunStatus();
    void resetRunManager();

    // The selected item as the core reads it.
    RunItemRef selectedItem() const;
    // Whether the tree draws the item red.
    static bool isHighlighted(const QTreeWidgetItem* item);

    QTreeWidget* tree() const { return tree_; }
    QLineEdit* field(int row) const { return fields_[static_cast<std::size_t>(row)]; }
    QLabel* label(int row) const { return labels_[static_cast<std::size_t>(row)]; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* repeatButton() const { return repeat_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* autoButton() const { return auto_; }

private:
    QWidget* makePane();
    RunItemRef itemRef(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* findPath(const std::vector<std::pair<QString, int>>& path) const;
    void showItemInfo(const QTreeWidgetItem* item);
    void clearItemInfo();
    void applyMode(RunInfoMode mode);
    void repaintHighlights();
    void expandChanged(QTreeWidgetItem* item, bool expanded);
    void openContextMenu(const QPoint& position);

    void startItem();
    void stopItem();
    void deleteItem();
    void repeatToggled(bool checked);
    void sweepToggled(RunManagerCommands::SweepButton button);
    void commandDone();

    RunWindowContext& context_;
    RunManagerCommands commands_;
    QTreeWidget* tree_ = nullptr;
    std::array<QLabel*, RUN_INFO_ROWS> labels_{};
    std::array<QLineEdit*, RUN_INFO_ROWS> fields_{};
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* repeat_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* auto_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace kivplus
