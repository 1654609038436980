#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace kivplus {

// Live windows repaint at most once per kRefreshPeriod, each in its own slot of
// the period, so that the repaints of several windows never fall into one pass
// of the event loop and its timers stay on time under heavy traffic.
inline constexpr std::chrono::milliseconds kRefreshPeriod{50};
inline constexpr int kRefreshSlots = 5;

// The slot of the graph windows; trace windows use their kind (0 to 3).
inline constexpr int kGraphRefreshSlot = 4;

// How long from `now` until the next start of `slot` (0 when it starts now).
std::chrono::milliseconds delayToRefreshSlot(std::chrono::steady_clock::time_point now, int slot);

// How long from `now` until a window with new entries refreshes. A window
// alone on show has no repaint to keep apart from: it refreshes at once, or
// when a period has passed since its last refresh. Others wait for their slot.
std::chrono::milliseconds delayToRefresh(std::chrono::steady_clock::time_point now, int slot,
                                         std::chrono::steady_clock::time_point lastRefresh, bool alone);

// The live windows on show, trace windows and graphs.
int liveWindowsShown();

// A live window's place in liveWindowsShown(): set by its show and hide
// events, given up when the window goes. Read from any thread.
class LiveWindowShown {
public:
    LiveWindowShown() = default;
    ~LiveWindowShown() { set(false); }
    LiveWindowShown(const LiveWindowShown&) = delete;
    LiveWindowShown& operator=(const LiveWindowShown&) = delete;

    void set(bool shown);
    bool isShown() const { return shown_.load(); }

private:
    std::atomic<bool> shown_{false};
};

} // namespace kivplus
