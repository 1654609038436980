#pragma once

#include <QDialog>

#include <vector>

class QScrollBar;
class QTreeWidget;

namespace kivplus {

class CTraceLog;
struct TraceWindowContext;

// "Message History": the records of one message group, 17 at a time, newest
// first. Double-clicking a row opens its message information.
class CTraceMessageHistoryDlg : public QDialog {
    Q_OBJECT
public:
    // members: log indexes in the order of the group.
    CTraceMessageHistoryDlg(const TraceWindowContext& context, const CTraceLog* log, int kind, std::vector<int> members,
                            QWidget* parent = nullptr);

    // Closes at once when there are no members.
    int exec() override;

    QTreeWidget* list() const { return list_; }
    QScrollBar* scrollBar() const { return scrollBar_; }

private:
    void fill();
    void rowDoubleClicked(int row);

    const TraceWindowContext& context_;
    const CTraceLog* log_;
    int kind_;
    std::vector<int> members_;
    int position_ = 0;
    QTreeWidget* list_;
    QScrollBar* scrollBar_;
};

} // namespace kivplus
