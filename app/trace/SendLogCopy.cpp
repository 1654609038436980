/*
 * Copies a clamped range of a trace view's records into the send log and rebuilds the send view
 * over it. The user is asked first only when the range is non-empty and the log came from a file.
 */
#include "trace/SendLogCopy.h"

#include "platform/UserPrompt.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/TraceTexts.h"

#include <algorithm>

namespace kivplus {

bool copyRangeToSendLog(UserPrompt& prompt, const CTraceView& source, int from, int to, CTraceLog& sendLog,
                        CTraceView& sendView)
{
    // The range may name entries a roll-over has removed since it was chosen.
    from = std::max(from, 0);
    // The range is clamped to the view: from -3 to 10 over 5 items becomes 0..4. An empty view
    // gives to = -1, so the copy fails.
    to = std::min(to, (source.hasItems() ? source.itemCount() : 0) - 1);
    if (from > to)
        return false;
    if (sendLog.isFromFile() && prompt.question(tracetext::kSendLogReplaced) == UserPrompt::Answer::No)
        return false;
    const int count = to - from + 1;
    // If either allocation fails, the log is closed and the view emptied, so no half-filled window
    // is left.
    sendView.freeItems();
    if (!sendLog.allocate(count, true) || !sendView.allocateItems(count)) {
        sendLog.close();
        sendView.freeItems();
        return false;
    }
    sendView.allocateGroups(CTraceView::kGroupSlots);
    sendView.attachLog(&sendLog);
    // Records the view cannot return are skipped, so the log may hold fewer than count.
    for (int i = from; i <= to; ++i)
        if (const CTraceData* record = source.recordOf(i))
            sendLog.add(*record);
    // Marked as not from a file, so the next copy does not ask again.
    sendLog.setFromFile(false);
    sendView.rebuild();
    return true;
}

} // namespace kivplus
