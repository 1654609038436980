#pragma once

#include "trace/CTraceData.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kivplus {

class CTraceView;

// The CAN frame a trace record replays as.
struct ReplayFrame {
    int channelIndex = 0;       // 0 CAN 1, 1 CAN 2
    std::uint32_t id = 0;       // bit 31 set for an extended identifier
    std::uint32_t dlc = 0;
    std::uint8_t data[8] = {};
};

// The frame of a record: the identifier's hex digits (bit 31 for an extended
// one), the DLC (at most 8), the data bytes (missing ones are 0) and the
// channel. None for a record without identifier or channel (an event line of
// an ASCII log) and for an error frame, which are not sent.
std::optional<ReplayFrame> buildReplayFrame(const CTraceData& record);

// Where replayed frames go: the device session, sender kind 6, tag 7.
class ReplayLink {
public:
    virtual ~ReplayLink() = default;
    virtual bool isConnected() = 0;
    // False when the frame could not be sent.
    virtual bool send(const ReplayFrame& frame) = 0;
};

// The log replay: sends the records of a view range with their recorded
// spacing, each after waiting for the transmit report of the one before (at
// most about a second). Runs on its own worker; the window talks to it through
// the view's replaying and awaitingReport flags and the state callback.
class TraceReplay {
public:
    static constexpr int kSenderKind = 6;
    static constexpr int kSenderTag = 7;

    explicit TraceReplay(ReplayLink& link);
    ~TraceReplay();
    TraceReplay(const TraceReplay&) = delete;
    TraceReplay& operator=(const TraceReplay&) = delete;

    // Called on the worker: 0 when the replay starts, 1 when it has ended.
    void setStateCallback(std::function<void(int)> callback) { stateChanged_ = std::move(callback); }
    // Waits give up when this becomes true (the application closes).
    void setClosingFlag(const std::atomic<bool>* closing) { closing_ = closing; }
    // How long a frame waits for its transmit report.
    void setReportTimeout(std::chrono::milliseconds timeout) { reportTimeout_ = timeout; }

    // Replays view entries from..to (clamped to the view). False, and nothing
    // starts, without an attached log, with an empty range or while a replay runs.
    bool start(CTraceView& view, int from, int to);
    // The Stop button: the worker ends before the next frame.
    void stop();
    // Stops and waits for the worker.
    void stopAndJoin();
    // Waits until the worker has ended by itself.
    void join();
    bool isRunning() const { return running_.load(); }

    // A transmit report with sender kind 6 arrived (receive thread).
    void release();

    // Figures of the last replay.
    struct Figures {
        std::uint64_t sent = 0;        // frames handed to the device
        std::uint64_t confirmed = 0;   // of those, confirmed by a transmit report
        std::uint64_t skipped = 0;     // records without identifier or channel
        bool deviceLost = false;       // ended because the device went away
    };
    Figures figures() const;

private:
    void run(CTraceView* view, int from, int to);
    // Both wait on wake_ with lock_ held; they give up when the replay is
    // abandoned. The closing flag is not signalled, so it is looked at every
    // kClosingCheck.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const;
    // True when the report came (not the time-out or an abandon).
    bool awaitReport(CTraceView* view);
    bool abandoned() const;

    static constexpr std::chrono::milliseconds kClosingCheck{50};

    ReplayLink& link_;
    std::function<void(int)> stateChanged_;
    const std::atomic<bool>* closing_ = nullptr;
    std::chrono::milliseconds reportTimeout_{1000};

    mutable std::mutex lock_;   // the worker, the view and the figures
    mutable std::condition_variable wake_;   // a transmit report or a stop
    std::thread worker_;
    CTraceView* view_ = nullptr;
    std::atomic<bool> running_{false};
    Figures figures_;
};

// Microseconds of each entry from..to of a view, from its record's time stamp.
std::vector<std::int64_t> replayTimes(const CTraceView& view, int from, int to);

} // namespace kivplus
