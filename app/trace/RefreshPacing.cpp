/*
 * Spreads live window repaints over five 10 ms slots of a 50 ms period, and counts the live
 * windows on show across threads.
 */
#include "trace/RefreshPacing.h"

namespace kivplus {

std::chrono::milliseconds delayToRefreshSlot(std::chrono::steady_clock::time_point now, int slot)
{
    const std::int64_t period = kRefreshPeriod.count();
    // The double modulo wraps negative slots, so slot -1 acts as slot 4. For slot 2 the phase is
    // 20 ms; at 47 ms into the period the delay is (20 - 47 + 50) % 50 = 23 ms.
    const std::int64_t phase = ((slot % kRefreshSlots + kRefreshSlots) % kRefreshSlots) * period / kRefreshSlots;
    const std::int64_t at =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % period;
    return std::chrono::milliseconds((phase - at + period) % period);
}

std::chrono::milliseconds delayToRefresh(std::chrono::steady_clock::time_point now, int slot,
                                         std::chrono::steady_clock::time_point lastRefresh, bool alone)
{
    if (!alone)
        return delayToRefreshSlot(now, slot);
    const auto since = now - lastRefresh;
    if (since >= kRefreshPeriod)
        return std::chrono::milliseconds(0);
    // Rounding up means the wait never ends before a full period: 12.3 ms left waits 13.
    return std::chrono::ceil<std::chrono::milliseconds>(kRefreshPeriod - since);
}

namespace {

std::atomic<int> shownLiveWindows{0};

} // namespace

void LiveWindowShown::set(bool shown)
{
    // exchange changes the count only when the state really flips, so a repeated show or hide, or
    // the destructor's hide of a hidden window, leaves it alone.
    if (shown_.exchange(shown) != shown)
        shownLiveWindows.fetch_add(shown ? 1 : -1, std::memory_order_relaxed);
}

int liveWindowsShown()
{
    return shownLiveWindows.load(std::memory_order_relaxed);
}

} // namespace kivplus
