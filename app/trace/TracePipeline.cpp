/*
 * Carries trace events from the session to the trace windows and the graph. postEvents hands them
 * to a TraceConversionThread, which queues records in queue_, and a distribution thread moves the
 * queued records into the live log and every registered view in batches. batchLock_ guards the
 * hosts, the live log and rollover; conversionLock_ guards converter_; sleepLock_ guards the
 * distribution thread's sleep flags. startTracing starts the distribution thread before the
 * converter, and stopTracing ends them in reverse, then drains what is left on the calling thread.
 */
#include "trace/TracePipeline.h"

#include "platform/ThreadName.h"

namespace kivplus {

TracePipeline::TracePipeline(const MessageNamer* namer) : namer_(namer) {}

TracePipeline::~TracePipeline()
{
    shutdown();
}

void TracePipeline::setTraceWindow(Window window, TraceViewHost* host)
{
    std::lock_guard guard(batchLock_);
    windows_[std::size_t(window)] = host;
}

void TracePipeline::setGraph(TraceViewHost* host)
{
    std::lock_guard guard(batchLock_);
    graph_ = host;
}

bool TracePipeline::hasConversionThread() const
{
    std::lock_guard guard(conversionLock_);
    return converter_ != nullptr;
}

std::uint64_t TracePipeline::framesConverted() const
{
    std::lock_guard guard(conversionLock_);
    // Without a converter the counts saved at the last stop are reported; a newly started
    // converter reports its own counts from zero.
    return converter_ ? converter_->converted() : convertedBefore_;
}

std::uint64_t TracePipeline::framesDropped() const
{
    std::lock_guard guard(conversionLock_);
    // Events posted while no converter ran are added to the dropped count.
    return (converter_ ? converter_->dropped() : droppedBefore_) + unposted_.load();
}

std::uint64_t TracePipeline::framesPaused() const
{
    std::lock_guard guard(conversionLock_);
    return converter_ ? converter_->paused() : pausedBefore_;
}

// Callers hold batchLock_; the view gets room for capacity() entries and reads the live log.
void TracePipeline::prepareWindowLocked(TraceViewHost& host)
{
    CTraceView& view = host.traceView();
    view.allocateItems(capacity());
    view.attachLog(&liveLog_);
    view.allocateGroups(CTraceView::kGroupSlots);
}

void TracePipeline::startTracing()
{
    {
        std::lock_guard guard(batchLock_);
        // The live log is allocated only while it holds no records, so a restart keeps the log
        // being traced.
        if (liveLog_.count() == 0)
            liveLog_.allocate(capacity(), false);
        for (TraceViewHost* host : windows_) {
            if (host && !host->traceView().hasItems())
                prepareWindowLocked(*host);
        }
    }
    // connected_ is set before the thread starts, so its loop does not end at once.
    if (!distributor_.joinable()) {
        connected_.store(true);
        distributor_ = std::thread([this] {
            nameThisThread("trace-distrib");
            distributeLoop();
        });
    }
    std::lock_guard guard(conversionLock_);
    if (!converter_)
        converter_ = std::make_unique<TraceConversionThread>(queue_, tracing_, namer_, baseTime_,
                                                             [this] { recordsQueued(); });
}

void TracePipeline::stopTracing()
{
    {
        // Under the sleep lock: the distribution thread cannot miss it
        // between looking at the flag and going to sleep.
        std::lock_guard guard(sleepLock_);
        connected_.store(false);
    }
    sleepWake_.notify_all();
    // The distribution thread ends first, because convertPendingEvents uses the converter outside
    // the lock and relies on it living that long.
    if (distributor_.joinable())
        distributor_.join();
    {
        std::lock_guard guard(conversionLock_);
        if (converter_) {
            // quit converts what was posted; the counts are kept before the converter is
            // destroyed.
            converter_->quit();
            convertedBefore_ = converter_->converted();
            droppedBefore_ = converter_->dropped();
            pausedBefore_ = converter_->paused();
            converter_.reset();
        }
    }
    // A last pass on this thread distributes the records the converter queued while quitting.
    distributeOnce();
}

bool TracePipeline::postEvent(std::unique_ptr<sTraceEvent> event)
{
    std::vector<std::unique_ptr<sTraceEvent>> one;
    one.push_back(std::move(event));
    return postEvents(one);
}

bool TracePipeline::postEvents(std::vector<std::unique_ptr<sTraceEvent>>& events)
{
    std::lock_guard guard(conversionLock_);
    if (!converter_) {
        // With no converter the events are discarded and counted, and false tells the caller.
        unposted_.fetch_add(events.size());
        events.clear();
        return false;
    }
    converter_->post(events);
    return true;
}

void TracePipeline::distributeLoop()
{
    while (connected_.load()) {
        convertPendingEvents();
        // held is true when distributeOnce left records queued because the graph is being set up
        // or a host holds batches.
        const bool held = !distributeOnce();
        if (cycle_)
            cycle_();
        std::unique_lock guard(sleepLock_);
        // Records flow (or a held batch waits): the next batch comes after
        // the batch interval. Nothing to do: sleep until records are queued,
        // and take the first of them at once.
        if (!held && !recordsWaiting_ && queue_.isEmpty()) {
            idle_ = true;
            sleepWake_.wait(guard, [this] { return !connected_.load() || recordsWaiting_; });
            idle_ = false;
            recordsWaiting_ = false;
            continue;
        }
        recordsWaiting_ = false;
        sleepWake_.wait_for(guard, kBatchInterval, [this] { return !connected_.load(); });
    }
}

void TracePipeline::convertPendingEvents()
{
    TraceConversionThread* converter = nullptr;
    {
        std::lock_guard guard(conversionLock_);
        converter = converter_.get();
    }
    // Not under the lock, which the session needs to post events meanwhile:
    // the converter lives until stopTracing, which ends this thread first.
    if (converter)
        converter->convertPending();
}

void TracePipeline::recordsQueued()
{
    std::lock_guard guard(sleepLock_);
    // Runs on the conversion thread; only an idle distribution thread is woken, not one waiting
    // out the batch interval.
    recordsWaiting_ = true;
    if (idle_)
        sleepWake_.notify_all();
}

bool TracePipeline::distributeOnce()
{
    if (queue_.isEmpty())
        return true;
    std::lock_guard guard(batchLock_);
    // While the graph is being set up or any host holds batches nothing is taken, and the records
    // wait for a later pass.
    if (graphSetUp_.load() || (graph_ && graph_->holdsBatches()))
        return false;
    for (TraceViewHost* host : windows_) {
        if (host && host->holdsBatches())
            return false;
    }

    std::array<int, WindowCount> accepted{};
    int graphAccepted = 0;
    for (const std::unique_ptr<CTraceData>& record : queue_.popAll()) {
        const int limit = std::min(capacity(), liveLog_.capacity());
        // A log with no records yet, or one at the smaller of capacity() and its own capacity, is
        // rolled over before the record goes in.
        if (!liveLog_.hasRecords() || liveLog_.count() >= limit) {
            rollOverLocked();
            // Counts restart because rollover gave the views fresh entries, and pageUpdate reports
            // only what was added since.
            accepted = {};
            graphAccepted = 0;
        }
        liveLog_.addAndLog(*record);
        logged_.fetch_add(1, std::memory_order_relaxed);
        // The record's position in the live log, given to each view's entry.
        const int logIndex = liveLog_.count() - 1;
        for (std::size_t w = 0; w < WindowCount; ++w) {
            if (windows_[w] && windows_[w]->traceView().add(*record, logIndex))
                ++accepted[w];
        }
        if (graph_ && !graphSetUp_.load() && graph_->traceView().add(*record, logIndex))
            ++graphAccepted;
    }
    for (std::size_t w = 0; w < WindowCount; ++w) {
        // Every window is told, even of zero records; the graph only when it accepted at least
        // one.
        if (windows_[w])
            windows_[w]->pageUpdate(accepted[w]);
    }
    if (graph_ && graphAccepted >= 1)
        graph_->pageUpdate(graphAccepted);
    return true;
}

void TracePipeline::rollOverLocked()
{
    liveLog_.allocate(capacity(), false);
    for (TraceViewHost* host : windows_) {
        if (!host)
            continue;
        prepareWindowLocked(*host);
        host->rolledOver();
    }
    // The graph is reset only when not being set up and not holding batches, and its groups are
    // not reallocated.
    if (graph_ && !graphSetUp_.load() && !graph_->holdsBatches()) {
        CTraceView& view = graph_->traceView();
        view.allocateItems(capacity());
        view.attachLog(&liveLog_);
        graph_->rolledOver();
    }
    rollOvers_.fetch_add(1, std::memory_order_relaxed);
}

void TracePipeline::clear()
{
    std::lock_guard guard(batchLock_);
    rollOverLocked();
}

void TracePipeline::newFile()
{
    std::lock_guard guard(batchLock_);
    liveLog_.close();
    sendLog_.close();
    sendLog_.setFromFile(false);
    for (TraceViewHost* host : windows_) {
        if (host) {
            host->traceView().freeItems();
            host->traceView().freeGroups();
        }
    }
    if (graph_) {
        graph_->traceView().freeItems();
        graph_->traceView().freeGroups();
    }
    // Records still queued for the closed log are discarded.
    queue_.clear();
}

void TracePipeline::shutdown()
{
    {
        std::lock_guard guard(batchLock_);
        // Hosts are detached first, so neither the distribution thread nor stopTracing's last pass
        // touches any host after shutdown.
        windows_ = {};
        graph_ = nullptr;
    }
    stopTracing();
    std::lock_guard guard(batchLock_);
    liveLog_.close();
    queue_.clear();
}

} // namespace kivplus
