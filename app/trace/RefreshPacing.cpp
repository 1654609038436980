#include "trace/RefreshPacing.h"

namespace kivplus {

std::chrono::milliseconds delayToRefreshSlot(std::chrono::steady_clock::time_point now, int slot)
{
    const std::int64_t period = kRefreshPeriod.count();
    const std::int64_t phase = ((slot % kRefreshSlots + kRefreshSlots) % kRefreshSlots) * period / kRefreshSlots;
    const std::int64_t at =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % period;
    return std::chrono::milliseconds((phase - at + period) % period);
}

} // namespace kivplus
