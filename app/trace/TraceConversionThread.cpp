/*
 * Runs one worker thread that takes posted trace events in batches, converts each into a
 * CTraceData record and pushes the records to the distribution queue. post, convertPending and
 * quit share events_ and the batch counters taken_ and done_ under lock_. wake_ rouses the worker,
 * and batchDone_ releases convertPending waiters after each batch.
 */
#include "trace/TraceConversionThread.h"

#include "platform/ThreadName.h"
#include "trace/TraceConversion.h"

namespace kivplus {

TraceConversionThread::TraceConversionThread(CListQueue& queue, const std::atomic<bool>& tracing,
                                             const MessageNamer* namer, std::uint64_t& baseTime,
                                             std::function<void()> queued)
    : queue_(queue)
    , tracing_(tracing)
    , namer_(namer)
    , baseTime_(baseTime)
    , queued_(std::move(queued))
    , thread_([this] {
        nameThisThread("trace-convert");
        run();
    })
{
}

TraceConversionThread::~TraceConversionThread()
{
    quit();
}

void TraceConversionThread::post(std::vector<std::unique_ptr<sTraceEvent>>& events)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        for (auto& event : events)
            events_.push_back(std::move(event));
        // Only a worker idle after a quiet time is notified; one gathering a flow is left to its
        // timed wait or a convertPending request.
        wake = idle_;
    }
    events.clear();
    if (wake)
        wake_.notify_one();
}

void TraceConversionThread::convertPending()
{
    std::unique_lock guard(lock_);
    // The batch that holds the last event posted so far: the one being
    // converted, or the next one when events wait.
    const std::uint64_t needed = events_.empty() ? taken_ : taken_ + 1;
    if (done_ >= needed || quit_)
        return;
    // requested_ ends the worker's gathering wait early.
    requested_ = true;
    wake_.notify_one();
    batchDone_.wait(guard, [&] { return done_ >= needed || quit_; });
}

void TraceConversionThread::quit()
{
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake_.notify_one();
    // Waiters in convertPending are released even if their batch never completes.
    batchDone_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TraceConversionThread::run()
{
    std::deque<std::unique_ptr<sTraceEvent>> batch;
    std::vector<std::unique_ptr<CTraceData>> records;
    std::chrono::steady_clock::time_point previousTaken{};
    for (;;) {
        bool flowing = false;
        {
            std::unique_lock guard(lock_);
            idle_ = true;
            wake_.wait(guard, [this] { return quit_ || !events_.empty(); });
            idle_ = false;
            // Only an empty queue ends the loop, so events posted before quit are still converted.
            if (events_.empty())
                return;
            batch.swap(events_);
            ++taken_;
            const auto now = std::chrono::steady_clock::now();
            // flowing when this batch follows the previous one within kGatherTime.
            flowing = now - previousTaken < kGatherTime;
            previousTaken = now;
        }
        for (auto& event : batch) {
            // With tracing off the event is only counted as paused and discarded.
            if (!tracing_.load(std::memory_order_relaxed)) {
                paused_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            auto record = std::make_unique<CTraceData>();
            if (convertTraceEvent(*event, namer_, baseTime_, *record))
                records.push_back(std::move(record));
            else
                dropped_.fetch_add(1, std::memory_order_relaxed);
        }
        batch.clear();
        const std::size_t converted = records.size();
        const bool queuedAny = converted > 0;
        queue_.pushAll(records);
        converted_.fetch_add(converted, std::memory_order_relaxed);
        if (queuedAny && queued_)
            queued_();

        std::unique_lock guard(lock_);
        // done_ counts finished batches; convertPending compares it with the batch it needs.
        ++done_;
        batchDone_.notify_all();
        // Events flow: gather them until the distribution asks or the time is up.
        // A lone burst needs no gathering: the next one wakes the thread.
        if (flowing)
            wake_.wait_for(guard, kGatherTime, [this] { return quit_ || requested_; });
        requested_ = false;
    }
}

} // namespace kivplus
