/*
 * Plots one signal over the frames that the dialog's own CTraceView selects from the log. The
 * constructor narrows that view to the record's channel, direction bit 2 and the record's message
 * ID, then rebuilds it and draws once. While the dialog is registered with a TracePipeline,
 * pageUpdate adds each batch's count to pendingAdded_. The first count after a drain posts a
 * queued start of a single-shot timer, which later moves position_ and redraws on the dialog's
 * thread. The scroll bar writes position_ directly, and pressing its slider sets scrolling_, which
 * holdsBatches reports.
 */
#include "trace/ui/CTraceGraphDlg.h"

#include "trace/CTraceData.h"
#include "trace/CTraceLog.h"
#include "trace/SignalGraph.h"
#include "trace/ui/GraphCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kivplus {

CTraceGraphDlg::CTraceGraphDlg(const tDbMessage& message, const tDbSignal& signal, const CTraceData& record,
                               const CTraceLog* log, int kind, int capacity, QWidget* parent)
    : QDialog(parent), signal_(signal), kind_(kind), chart_(new GraphCtrl), scrollBar_(new QScrollBar(Qt::Horizontal)),
      refreshTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Signal Graph   %1 - %2")
                       .arg(QString::fromStdString(message.name), QString::fromStdString(signal.name)));
    setModal(false);
    chart_->setBackgroundColour(Qt::black);
    chart_->setGridColour(QColor(200, 200, 200));

    // The item and group storage is allocated before the log is attached, and rebuild runs only
    // after every filter below is set.
    view_.allocateItems(capacity);
    view_.allocateGroups(CTraceView::kGroupSlots);
    view_.attachLog(log);
    const std::string_view channel = record.channelText();
    // Only a channel text starting with '1' or '2' sets a bit: "1" gives bit 1, "2" gives bit 2,
    // and any other or empty text leaves the channel bits untouched.
    if (!channel.empty() && (channel[0] == '1' || channel[0] == '2'))
        view_.setChannelBit(std::uint8_t(1u << (channel[0] - '1')), true);
    view_.setDirectionBit(2, true);
    view_.addInclude(record.messageIdText());

    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(30);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        position_ = value;
        draw();
    });
    connect(scrollBar_, &QScrollBar::sliderPressed, this, [this] { scrolling_.store(true); });
    connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] { scrolling_.store(false); });

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CTraceGraphDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chart_, 1);
    layout->addWidget(scrollBar_);
    layout->addLayout(buttons);
    // Thirty-four column spacings are the gaps between the 35 samples shown, plus both margins and
    // 40 for the frame.
    resize(GraphCtrl::kSeriesMargin + 34 * GraphCtrl::kColumnSpacing + GraphCtrl::kRightMargin + 40, 520);

    refreshTimer_->setSingleShot(true);
    refreshTimer_->setTimerType(Qt::PreciseTimer);
    // The exchange takes the summed count and resets it to 0, so the next pageUpdate sees 0 and
    // schedules a new redraw.
    connect(refreshTimer_, &QTimer::timeout, this, [this] { addedOnUiThread(pendingAdded_.exchange(0)); });

    view_.rebuild();
    draw();
}

CTraceGraphDlg::~CTraceGraphDlg()
{
    // No batch may reach the view once it is being destroyed.
    if (pipeline_)
        pipeline_->setGraph(nullptr);
}

void CTraceGraphDlg::attachPipeline(TracePipeline* pipeline)
{
    // The graph leaves its old pipeline before it joins the new one, so no more than one pipeline
    // refers to it.
    if (pipeline_)
        pipeline_->setGraph(nullptr);
    pipeline_ = pipeline;
    if (pipeline_)
        pipeline_->setGraph(this);
}

void CTraceGraphDlg::draw()
{
    const int count = view_.hasItems() ? view_.itemCount() : 0;
    {
        // The blocker keeps setValue from emitting valueChanged, which would overwrite position_
        // and call draw again from inside draw.
        const QSignalBlocker block(scrollBar_);
        if (!graphScrollBarShown(count)) {
            scrollBar_->hide();
        } else {
            scrollBar_->setRange(0, graphScrollMaximum(count));
            scrollBar_->setValue(position_);
            scrollBar_->show();
        }
    }
    // With the scroll bar hidden, sampling starts at item 0 whatever position_ holds.
    GraphSamples samples = graphSamples(view_, signal_, graphScrollBarShown(count) ? position_ : 0);
    chart_->setSeries(QString(), samples.range.minimum, samples.range.maximum, QColor(255, 0, 0));
    chart_->setSamples(std::move(samples.values), std::move(samples.times));
    chart_->redraw();
}

void CTraceGraphDlg::showEvent(QShowEvent* event)
{
    shown_.set(true);
    QDialog::showEvent(event);
}

void CTraceGraphDlg::hideEvent(QHideEvent* event)
{
    shown_.set(false);
    QDialog::hideEvent(event);
}

void CTraceGraphDlg::pageUpdate(int accepted)
{
    // Batches are summed until the window takes them on its own thread, at
    // its refresh slot.
    if (pendingAdded_.fetch_add(accepted) != 0)
        return;
    // The timer is started through a queued call, so it starts on the dialog's thread rather than
    // on the thread delivering the batch.
    QMetaObject::invokeMethod(
        this,
        [this] { refreshTimer_->start(delayToRefreshSlot(std::chrono::steady_clock::now(), kGraphRefreshSlot)); },
        Qt::QueuedConnection);
}

void CTraceGraphDlg::addedOnUiThread(int added)
{
    const int count = view_.itemCount();
    position_ = graphPositionAfterUpdate(position_, count, added, scrollBar_->isVisible());
    draw();
}

void CTraceGraphDlg::rolledOver()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Counts summed before the rollover are dropped, so a timer that is still pending adds
            // nothing to the reset position.
            pendingAdded_.store(0);
            position_ = 0;
            draw();
        },
        Qt::QueuedConnection);
}

void CTraceGraphDlg::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Escape are swallowed, so QDialog's default-button and reject handling
    // never run and the dialog closes only through Close.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kivplus
