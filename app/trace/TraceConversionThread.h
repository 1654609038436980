#pragma once

#include "trace/CListQueue.h"
#include "trace/TraceEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kivplus {

// The trace conversion thread: turns posted events into trace records and
// queues them for distribution. The trace base time is read and written by
// this thread only, and outlives it (it is never reset while the program runs).
//
// After a quiet time the first events are converted at once. While events
// flow (a burst within kGatherTime of the one before) the thread does not wake
// for each burst: it converts what has come when the distribution asks for it
// (convertPending, before each batch) or after kGatherTime, whichever is first.
class TraceConversionThread {
public:
    // queued, when given, is called on this thread after each run of records
    // was queued.
    TraceConversionThread(CListQueue& queue, const std::atomic<bool>& tracing, const MessageNamer* namer,
                          std::uint64_t& baseTime, std::function<void()> queued = {});
    ~TraceConversionThread();
    TraceConversionThread(const TraceConversionThread&) = delete;
    TraceConversionThread& operator=(const TraceConversionThread&) = delete;

    // Takes every event out of `events` (left empty) with one wake-up.
    void post(std::vector<std::unique_ptr<sTraceEvent>>& events);
    // Converts what was posted before, then ends the thread and waits for it.
    void quit();
    // Returns once every event posted before the call has been converted and
    // queued (or the thread is ending).
    void convertPending();

    static constexpr std::chrono::milliseconds kGatherTime{50};

    // Frames converted, frames dropped because they could not be traced, and
    // frames left out because tracing was off (Log Stop).
    std::uint64_t converted() const { return converted_.load(std::memory_order_relaxed); }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    std::uint64_t paused() const { return paused_.load(std::memory_order_relaxed); }

private:
    void run();

    CListQueue& queue_;
    const std::atomic<bool>& tracing_;
    const MessageNamer* namer_;
    std::uint64_t& baseTime_;
    std::function<void()> queued_;

    std::mutex lock_;
    std::condition_variable wake_;       // to the thread: events, a request, quit
    std::condition_variable batchDone_;
    std::deque<std::unique_ptr<sTraceEvent>> events_;
    bool quit_ = false;
    bool idle_ = false;         // waiting for the first events after a quiet time
    bool requested_ = false;    // convertPending waits
    std::uint64_t taken_ = 0;   // batches taken from events_
    std::uint64_t done_ = 0;    // batches converted and queued
    std::atomic<std::uint64_t> converted_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> paused_{0};
    std::thread thread_;
};

} // namespace kivplus
