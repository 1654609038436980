// Records the whole-process pauses of this machine: a thread that wakes every
// millisecond and notes every gap above a threshold. Figures taken inside a
// pause can then be told apart from the program's own delays.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace benchsupport {

class PauseWatcher {
public:
    using Clock = std::chrono::steady_clock;
    struct Pause {
        Clock::time_point start;
        Clock::time_point end;
    };

    explicit PauseWatcher(std::chrono::microseconds threshold = std::chrono::milliseconds(10)) : threshold_(threshold)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~PauseWatcher() { stop(); }
    PauseWatcher(const PauseWatcher&) = delete;
    PauseWatcher& operator=(const PauseWatcher&) = delete;

    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<Pause> pauses() const
    {
        std::lock_guard guard(lock_);
        return pauses_;
    }
    // Whether [from, to] overlaps a pause (widened by a margin on both sides).
    bool overlaps(Clock::time_point from, Clock::time_point to,
                  std::chrono::microseconds margin = std::chrono::milliseconds(1)) const
    {
        std::lock_guard guard(lock_);
        return std::any_of(pauses_.begin(), pauses_.end(), [&](const Pause& pause) {
            return pause.start - margin <= to && pause.end + margin >= from;
        });
    }

private:
    void run()
    {
        Clock::time_point last = Clock::now();
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Clock::time_point now = Clock::now();
            if (now - last > threshold_) {
                std::lock_guard guard(lock_);
                pauses_.push_back({last, now});
            }
            last = now;
        }
    }

    std::chrono::microseconds threshold_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<Pause> pauses_;
    std::thread thread_;
};

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace benchsupport
