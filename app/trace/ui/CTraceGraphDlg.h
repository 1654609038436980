#pragma once

#include "database/CMsgSignal.h"
#include "trace/CTraceView.h"
#include "trace/RefreshPacing.h"
#include "trace/TracePipeline.h"

#include <QDialog>

#include <atomic>

class QScrollBar;
class QTimer;

namespace kivplus {

class CTraceLog;
struct CTraceData;
class GraphCtrl;

// "Signal Graph   message - signal": the value of one signal over the received
// frames of one message on one channel, 35 samples at a time, following new
// frames while tracing runs. The graph keeps its own view of the log; while it
// is registered with the pipeline it takes the distributed records that pass.
class CTraceGraphDlg : public QDialog, public TraceViewHost {
    Q_OBJECT
public:
    CTraceGraphDlg(const tDbMessage& message, const tDbSignal& signal, const CTraceData& record, const CTraceLog* log,
                   int kind, int capacity, QWidget* parent = nullptr);
    ~CTraceGraphDlg() override;

    // Registers with the pipeline (null: none); the destructor unregisters.
    void attachPipeline(TracePipeline* pipeline);

    // Ready: opened from a live trace window; a graph of the send log holds
    // every batch while it exists.
    bool isReady() const { return kind_ >= 1 && kind_ <= 6; }
    int position() const { return position_; }
    GraphCtrl* chart() const { return chart_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    void draw();

    // TraceViewHost
    CTraceView& traceView() override { return view_; }
    bool holdsBatches() const override { return scrolling_.load() || !isReady(); }
    void pageUpdate(int accepted) override;
    void rolledOver() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addedOnUiThread(int added);

    CTraceView view_;
    tDbSignal signal_;
    int kind_;
    int position_ = 0;
    std::atomic<bool> scrolling_{false};
    std::atomic<int> pendingAdded_{0};
    LiveWindowShown shown_;
    TracePipeline* pipeline_ = nullptr;
    GraphCtrl* chart_;
    QScrollBar* scrollBar_;
    QTimer* refreshTimer_;   // the next redraw, at the graphs' refresh slot
};

} // namespace kivplus
