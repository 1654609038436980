// Records the machine's whole-process pauses while a measurement runs: a
// thread that asks for 1 ms of sleep and notes every wake-up that came 10 ms
// or more late. Figures can then be given raw and outside those pauses.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace benchsupport {

class PauseWatcher {
public:
    using Clock = std::chrono::steady_clock;
    struct Pause {
        Clock::time_point start;
        Clock::time_point end;
    };
    static constexpr auto kMinimumPause = std::chrono::milliseconds(10);

    PauseWatcher() : thread_([this] { watch(); }) {}
    ~PauseWatcher()
    {
        stop_.store(true, std::memory_order_relaxed);
        thread_.join();
    }
    PauseWatcher(const PauseWatcher&) = delete;
    PauseWatcher& operator=(const PauseWatcher&) = delete;

    std::vector<Pause> pauses() const
    {
        std::lock_guard guard(lock_);
        return pauses_;
    }

    // True when a recorded pause overlaps [from, to] (in either order).
    bool overlaps(Clock::time_point from, Clock::time_point to) const
    {
        if (to < from)
            std::swap(from, to);
        std::lock_guard guard(lock_);
        return std::any_of(pauses_.begin(), pauses_.end(),
                           [&](const Pause& p) { return p.start <= to && p.end >= from; });
    }

    // Seconds of recorded pauses between two points of time.
    double pausedBetween(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard guard(lock_);
        double seconds = 0;
        for (const Pause& p : pauses_) {
            const auto a = std::max(p.start, from);
            const auto b = std::min(p.end, to);
            if (b > a)
                seconds += std::chrono::duration<double>(b - a).count();
        }
        return seconds;
    }
    int pausesBetween(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard guard(lock_);
        return int(std::count_if(pauses_.begin(), pauses_.end(),
                                 [&](const Pause& p) { return p.end > from && p.start < to; }));
    }

    // Pauses recorded and their total length in milliseconds.
    std::size_t count() const { return pauses().size(); }
    double totalMilliseconds() const
    {
        double total = 0;
        for (const Pause& p : pauses())
            total += std::chrono::duration<double, std::milli>(p.end - p.start).count();
        return total;
    }

private:
    void watch()
    {
        while (!stop_.load(std::memory_order_relaxed)) {
            const Clock::time_point before = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Clock::time_point after = Clock::now();
            if (after - before >= kMinimumPause) {
                std::lock_guard guard(lock_);
                pauses_.push_back({before, after});
            }
        }
    }

    mutable std::mutex lock_;
    std::vector<Pause> pauses_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One timed run: raw seconds and seconds outside the recorded pauses.
struct Timing {
    double raw = 0;
    double outside = 0;
    int pauses = 0;
};

template <typename Work>
Timing timed(const PauseWatcher& watcher, Work&& work)
{
    const auto start = PauseWatcher::Clock::now();
    work();
    const auto end = PauseWatcher::Clock::now();
    Timing t;
    t.raw = std::chrono::duration<double>(end - start).count();
    t.outside = t.raw - watcher.pausedBetween(start, end);
    t.pauses = watcher.pausesBetween(start, end);
    return t;
}

} // namespace benchsupport
