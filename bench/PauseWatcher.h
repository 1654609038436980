// Records the machine's whole-process pauses while a measurement runs: a
// thread that asks to wake every millisecond notes each wake-up that came 10
// to 60 ms late, so that figures can be given both raw and outside those pauses.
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

    PauseWatcher() : thread_([this] { run(); }) {}
    ~PauseWatcher()
    {
        stop_ = true;
        thread_.join();
    }
    PauseWatcher(const PauseWatcher&) = delete;
    PauseWatcher& operator=(const PauseWatcher&) = delete;

    // Seconds of recorded pauses between two points of time.
    double pausedBetween(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard lock(mutex_);
        double seconds = 0;
        for (const auto& [start, end] : pauses_) {
            const auto a = std::max(start, from);
            const auto b = std::min(end, to);
            if (b > a)
                seconds += std::chrono::duration<double>(b - a).count();
        }
        return seconds;
    }
    int pausesBetween(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard lock(mutex_);
        return int(std::count_if(pauses_.begin(), pauses_.end(),
                                 [&](const auto& p) { return p.second > from && p.first < to; }));
    }

private:
    void run()
    {
        auto last = Clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = Clock::now();
            const auto late = now - last - std::chrono::milliseconds(1);
            if (late >= std::chrono::milliseconds(10) && late <= std::chrono::milliseconds(60)) {
                std::lock_guard lock(mutex_);
                pauses_.emplace_back(last + std::chrono::milliseconds(1), now);
            }
            last = now;
        }
    }

    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> pauses_;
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
