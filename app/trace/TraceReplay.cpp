/*
 * Turns trace records into CAN frames and replays a range of a trace view on a worker thread,
 * keeping the recorded spacing. start clamps the range, raises the view's replaying flag and
 * launches run. For each entry, run builds the frame with buildReplayFrame, waits out the recorded
 * delay, hands the frame to the ReplayLink and waits for release to clear the view's
 * awaitingReport flag. stop lowers the replaying flag and wakes the waits. lock_ guards the worker
 * handle, the view pointer and the figures, and wake_ carries reports and stops to the waiting
 * worker.
 */
#include "trace/TraceReplay.h"

#include "platform/ThreadName.h"
#include "trace/CTraceView.h"
#include "trace/LogFrame.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kivplus {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock on the last processor the thread may run on, as the key
// runners do, so that every replay measures from the same counter.
Clock::time_point readStartOnLastProcessor()
{
    // The current affinity is kept so it can be put back; if it cannot be read, no processor is
    // chosen and the clock is read unpinned.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    const bool haveSaved = pthread_getaffinity_np(pthread_self(), sizeof saved, &saved) == 0;
    int last = -1;
    // Searching down from the highest possible processor, the first set bit found is the last
    // processor in the mask.
    for (int cpu = CPU_SETSIZE - 1; haveSaved && cpu >= 0 && last < 0; --cpu)
        if (CPU_ISSET(cpu, &saved))
            last = cpu;
    bool pinned = false;
    if (last >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        pinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    const Clock::time_point start = Clock::now();
    // The saved mask is restored only when pinning succeeded, so a failed pin leaves the affinity
    // as it was.
    if (pinned)
        pthread_setaffinity_np(pthread_self(), sizeof saved, &saved);
    return start;
}

} // namespace

std::optional<ReplayFrame> buildReplayFrame(const CTraceData& record)
{
    // Error frames are a bus event, not a frame to send.
    if (record.directionText() == "Err")
        return std::nullopt;
    std::string_view id = record.messageIdText();
    // An optional 0x or 0X prefix is dropped, and every character that hexValue rejects is
    // skipped, so "0x1A3" gives 0x1A3 with three digits.
    if (id.size() >= 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))
        id.remove_prefix(2);
    std::uint32_t value = 0;
    int digits = 0;
    for (char c : id) {
        const int v = hexValue(c);
        if (v < 0)
            continue;
        value = (value << 4) | std::uint32_t(v);
        ++digits;
    }
    // The channel number is the leading decimal digits only: "2" gives 2, while text that starts
    // with a non-digit gives 0 and the record is refused.
    const std::string_view channel = record.channelText();
    int channelNumber = 0;
    for (char c : channel) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        channelNumber = channelNumber * 10 + (c - '0');
    }
    // Only channels 1 and 2 are accepted, and a record with no identifier digit is refused as
    // well.
    if (digits == 0 || channelNumber < 1 || channelNumber > 2)
        return std::nullopt;

    ReplayFrame frame;
    frame.channelIndex = channelNumber - 1;
    frame.id = value & 0x1FFFFFFFu;
    // Any extended text other than "N" marks the identifier as extended.
    if (record.extendedText() != "N")
        frame.id |= 0x80000000u;
    // The DLC text is decimal or one hexadecimal digit; 9 to 15 mean 8 bytes.
    std::uint32_t dlc = 0;
    const std::string_view dlcText = record.dlcTextView();
    // A single hex digit is read as hexadecimal and capped at 8, so "C" gives 8. Longer text is
    // read as leading decimal digits and capped at 8 after each step, so "12" gives 8.
    if (dlcText.size() == 1 && hexValue(dlcText[0]) >= 0) {
        dlc = std::min<std::uint32_t>(std::uint32_t(hexValue(dlcText[0])), 8);
    } else {
        for (char c : dlcText) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                break;
            dlc = std::min<std::uint32_t>(dlc * 10 + std::uint32_t(c - '0'), 8);
        }
    }
    frame.dlc = dlc;
    std::string hex;
    for (char c : record.dataTextView())
        if (hexValue(c) >= 0)
            hex += c;
    // An odd count of data digits gets a leading zero, so "ABC" becomes "0ABC" and yields the
    // bytes 0x0A and 0xBC.
    if (hex.size() % 2)
        hex.insert(hex.begin(), '0');
    // Bytes are filled up to the DLC while two digits remain; the rest keep the zeros from the
    // frame's initialiser.
    for (std::size_t i = 0; i < dlc && 2 * i + 1 < hex.size(); ++i)
        frame.data[i] = std::uint8_t(hexValue(hex[2 * i]) << 4 | hexValue(hex[2 * i + 1]));
    return frame;
}

std::vector<std::int64_t> replayTimes(const CTraceView& view, int from, int to)
{
    // The result holds one time per entry from..to, in order, so run indexes it by i - from. An
    // entry without a record counts as 0.
    std::vector<std::int64_t> times;
    for (int i = from; i <= to; ++i) {
        const CTraceData* record = view.recordOf(i);
        times.push_back(record ? microsecondsOfTimeText(record->timeStampText()) : 0);
    }
    return times;
}

TraceReplay::TraceReplay(ReplayLink& link) : link_(link) {}

TraceReplay::~TraceReplay()
{
    stopAndJoin();
}

bool TraceReplay::start(CTraceView& view, int from, int to)
{
    std::lock_guard guard(lock_);
    // The replay is refused while one runs, and for a view with no attached log or no entries.
    if (running_.load() || !view.log() || !view.hasItems())
        return false;
    from = std::max(from, 0);
    to = std::min(to, view.itemCount() - 1);
    if (from > to)
        return false;
    // A worker that has already finished is still joinable. It is joined before the handle is
    // reassigned, since assigning to a joinable std::thread terminates the program.
    if (worker_.joinable())
        worker_.join();
    view.replayFrom = from;
    view.replayTo = to;
    view.replaying.store(1);
    view_ = &view;
    figures_ = {};
    // running_ is raised before the thread starts, so any start made in the meantime is refused.
    running_.store(true);
    worker_ = std::thread([this, &view, from, to] {
        nameThisThread("trace-replay");
        run(&view, from, to);
    });
    return true;
}

void TraceReplay::stop()
{
    std::lock_guard guard(lock_);
    // view_ is null once run has ended, so a stop after the end touches no view.
    if (view_)
        view_->replaying.store(0);
    wake_.notify_all();
}

void TraceReplay::join()
{
    // The handle is moved out under the lock and joined outside it, because run takes lock_ to
    // update the figures and to clear view_.
    std::thread worker;
    {
        std::lock_guard guard(lock_);
        worker = std::move(worker_);
    }
    if (worker.joinable())
        worker.join();
}

void TraceReplay::stopAndJoin()
{
    stop();
    join();
}

void TraceReplay::release()
{
    std::lock_guard guard(lock_);
    // The exchange counts a report only while a frame awaits one, and at most once per frame. A
    // report that arrives after a time-out has cleared the flag is not counted.
    if (view_ && view_->awaitingReport.exchange(0) == 1) {
        ++figures_.confirmed;
        wake_.notify_all();
    }
}

TraceReplay::Figures TraceReplay::figures() const
{
    std::lock_guard guard(lock_);
    return figures_;
}

bool TraceReplay::abandoned() const
{
    // Both waits call this with lock_ held. It is true when the application closes or when the
    // view's replaying flag is no longer 1, as after stop.
    return (closing_ && closing_->load()) || (view_ && view_->replaying.load() != 1);
}

bool TraceReplay::waitUntil(Clock::time_point deadline) const
{
    std::unique_lock guard(lock_);
    // Returns true once the deadline passes, and false as soon as the replay is abandoned.
    while (!abandoned()) {
        if (Clock::now() >= deadline)
            return true;
        wake_.wait_until(guard, std::min(deadline, Clock::now() + kClosingCheck));
    }
    return false;
}

bool TraceReplay::awaitReport(CTraceView* view)
{
    const auto reportDeadline = Clock::now() + reportTimeout_;
    std::unique_lock guard(lock_);
    while (view->awaitingReport.load() == 1 && !abandoned()) {
        const auto now = Clock::now();
        if (now >= reportDeadline)
            break;
        wake_.wait_until(guard, std::min(reportDeadline, now + kClosingCheck));
    }
    // The exchange also clears the flag after a time-out or an abandon, so a late release finds 0
    // and counts nothing. The result is true only when release cleared the flag first.
    return view->awaitingReport.exchange(0) == 0;
}

void TraceReplay::run(CTraceView* view, int from, int to)
{
    if (stateChanged_)
        stateChanged_(0);
    // All times are read before the first send, so every delay comes from one snapshot of the
    // range.
    const std::vector<std::int64_t> times = replayTimes(*view, from, to);
    Clock::time_point start = readStartOnLastProcessor();
    bool anchored = false;
    for (int i = from; i <= to && view->replaying.load() == 1; ++i) {
        if (!link_.isConnected()) {
            std::lock_guard guard(lock_);
            figures_.deviceLost = true;
            break;
        }
        const CTraceData* record = view->recordOf(i);
        const std::optional<ReplayFrame> frame = record ? buildReplayFrame(*record) : std::nullopt;
        if (!frame) {
            std::lock_guard guard(lock_);
            ++figures_.skipped;
            continue;
        }
        // Delays count from the first entry's time: times of 1000, 1500 and 4000 µs give delays of
        // 0, 500 and 3000, so the first frame goes without waiting.
        const std::int64_t delay = times[std::size_t(i - from)] - times.front();
        // A false wait means the replay was abandoned, which ends the loop.
        if (delay > 0 && !waitUntil(start + std::chrono::microseconds(delay)))
            break;
        // The flag is raised before the send so that a report arriving during the send is not
        // missed.
        view->awaitingReport.store(1);
        const bool sent = link_.send(*frame);
        if (sent) {
            std::lock_guard guard(lock_);
            ++figures_.sent;
        } else {
            // A failed send awaits no report. If the device is still connected, the frame is
            // passed over without being counted as skipped.
            view->awaitingReport.store(0);
            if (!link_.isConnected()) {
                std::lock_guard guard(lock_);
                figures_.deviceLost = true;
                break;
            }
            continue;
        }
        // The spacing counts from when the device took the first frame (its
        // report), not from when it was handed over: a first frame held up on
        // its way would otherwise bring the next ones early.
        if (awaitReport(view) && !anchored) {
            // Only the first confirmed frame anchors the timing. If a frame with delay 500 is
            // confirmed at time T, start becomes T minus 500 µs, so a frame with delay 3000 goes
            // 2500 µs after T.
            start = readStartOnLastProcessor() - std::chrono::microseconds(delay);
            anchored = true;
        }
    }
    // replaying is lowered on every way out of the loop, so the window sees the replay as ended.
    view->replaying.store(0);
    {
        // The view belongs to its window, which may go before this object:
        // once the worker is done nothing here may reach it any more.
        std::lock_guard guard(lock_);
        view_ = nullptr;
    }
    running_.store(false);
    if (stateChanged_)
        stateChanged_(1);
}

} // namespace kivplus
