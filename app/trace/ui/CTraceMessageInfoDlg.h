#pragma once

#include "trace/CTraceData.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace kivplus {

class CTraceLog;
struct TraceWindowContext;
struct tDbMessage;

// "Message Information": the database description of a traced record's
// message and the value of each of its signals in that record. Double-clicking
// a signal opens its graph over the log the record came from; "Plot Signal..."
// opens the chosen signal in a Signal Plot window over that trace window.
class CTraceMessageInfoDlg : public QDialog {
    Q_OBJECT
public:
    CTraceMessageInfoDlg(const TraceWindowContext& context, const tDbMessage* message, const CTraceData& record,
                         const CTraceLog* log, int kind, QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return fields_[index]; }
    QTreeWidget* signalList() const { return signals_; }

private:
    void openGraph(int row);
    void openPlot(int row);

    const TraceWindowContext& context_;
    const tDbMessage* message_;
    CTraceData record_;
    const CTraceLog* log_;
    int kind_;
    QLineEdit* fields_[6];
    QTreeWidget* signals_;
};

} // namespace kivplus
