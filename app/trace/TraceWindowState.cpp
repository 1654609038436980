/*
 * Holds the page, selection, search and send-range logic of one trace window, working on its
 * CTraceView. Rows are numbered from the newest entry: a row maps to the view index items - 1 -
 * row - scrollOffset_. The selection keeps view indexes, so it stays with its entries as the page
 * scrolls. Callers take PageCounts once per refresh and pass them to every row mapping of that
 * page.
 */
#include "trace/TraceWindowState.h"

#include "trace/CTraceLog.h"

#include <algorithm>

namespace kivplus {

TraceWindowState::TraceWindowState(int kind, CTraceView& view) : kind_(kind), view_(view) {}

int TraceWindowState::rowCount() const
{
    // An empty view has no rows in either mode.
    if (!view_.hasItems())
        return 0;
    return countMode_ ? view_.groupCount() : view_.itemCount();
}

void TraceWindowState::setCountMode(bool on)
{
    // Rows are entries in one mode and groups in the other, so the old offset is dropped and the
    // page returns to the newest rows.
    countMode_ = on;
    scrollOffset_ = 0;
}

void TraceWindowState::setScrollOffset(int offset)
{
    scrollOffset_ = std::clamp(offset, 0, pageScrollMaximum(rowCount()));
}

TraceWindowState::PageCounts TraceWindowState::pageCounts() const
{
    return {rowCount(), view_.hasItems() ? view_.itemCount() : 0};
}

TraceWindowState::PageRow TraceWindowState::pageRow(int row, PageCounts counts) const
{
    PageRow shown;
    const int index = pageEntryIndex(counts.rows, row, scrollOffset_);
    if (index < 0)
        return shown;
    if (countMode_) {
        const std::optional<sMessageGroupInfo> group = view_.groupAt(index);
        // A missing or empty group leaves the row blank; otherwise the row shows the group's last
        // member.
        if (!group || group->memberCount == 0)
            return shown;
        shown.record = view_.recordOf(group->lastMember);
        shown.memberCount = group->memberCount;
    } else {
        shown.record = view_.recordOf(index);
    }
    // With 100 entries, row 3 at offset 10 maps to view index 86, and row 0 at offset 0 maps to
    // 99, the newest entry.
    shown.colourIndex = counts.items - 1 - row - scrollOffset_;
    return shown;
}

void TraceWindowState::clickRow(int row, bool shift, PageCounts counts)
{
    const int index = counts.items - 1 - row - scrollOffset_;
    // A Shift click with no anchor acts as a plain click.
    if (!shift || anchor_ < 0)
        anchor_ = index;
    end_ = index;
}

bool TraceWindowState::isSelected(int viewIndex) const
{
    if (anchor_ < 0 || end_ < 0 || viewIndex < 0)
        return false;
    // The range is inclusive whichever way it was made: an anchor of 40 and an end of 35 select 35
    // to 40.
    return viewIndex >= std::min(anchor_, end_) && viewIndex <= std::max(anchor_, end_);
}

RowColours TraceWindowState::rowColours(int row, PageCounts counts) const
{
    const PageRow shown = pageRow(row, counts);
    if (!shown.record)
        return {};
    const sHighLightInfo* highlight = view_.highlightOf(shown.record->messageIdText());
    return traceRowColours(shown.record->directionText(), highlight ? &highlight->backColor : nullptr,
                           highlight ? &highlight->textColor : nullptr, isSelected(shown.colourIndex));
}

bool TraceWindowState::applyTimeRange(std::uint32_t from, std::uint32_t to)
{
    // The view judges the range itself, so the range is set before the check and stays set when it
    // is invalid.
    view_.setTimeRange(from, to);
    if (!view_.timeRangeValid())
        return false;
    view_.rebuild();
    scrollOffset_ = 0;
    // The range is cleared once the rebuild has used it.
    view_.setTimeRange(0, 0);
    return true;
}

TraceWindowState::SearchStep TraceWindowState::search(std::string_view text, bool continuing)
{
    SearchStep step;
    if (text.empty())
        return step;
    step.searched = true;
    step.finished = view_.search(text, continuing);
    step.blockStart = searchBlockStart(int(view_.searchResults().size()));
    return step;
}

void TraceWindowState::showSearchResult(int resultRow)
{
    const std::vector<sSearchInfo>& results = view_.searchResults();
    if (resultRow < 0 || resultRow >= int(results.size()))
        return;
    // The offset for the result's entry is clamped to the scroll range of all view entries.
    scrollOffset_ = std::clamp(scrollOffsetForEntry(view_.itemCount(), results[std::size_t(resultRow)].viewIndex), 0,
                               pageScrollMaximum(view_.itemCount()));
}

std::optional<std::pair<int, int>> TraceWindowState::sendRange(bool all) const
{
    if (all) {
        const int count = view_.hasItems() ? view_.itemCount() : 0;
        if (count == 0)
            return std::nullopt;
        return std::pair{0, count - 1};
    }
    if (anchor_ < 0 || end_ < 0)
        return std::nullopt;
    // The range is ordered low to high: an anchor of 50 and an end of 20 send entries 20 to 50.
    return std::pair{std::min(anchor_, end_), std::max(anchor_, end_)};
}

std::vector<int> TraceWindowState::groupLogIndexes(int row, PageCounts counts) const
{
    std::vector<int> indexes;
    const int position = pageEntryIndex(counts.rows, row, scrollOffset_);
    // The result is empty outside Count mode and for a row that maps to no position.
    if (!countMode_ || position < 0)
        return indexes;
    // Members with no view entry are skipped, and the result holds log indexes, not view indexes.
    for (std::uint32_t member : view_.groupMembers(position))
        if (const sTraceViewItem* item = view_.itemAt(int(member)))
            indexes.push_back(item->logIndex);
    return indexes;
}

const CTraceData* TraceWindowState::entryRecord(int row, PageCounts counts) const
{
    // In Count mode, rows are groups rather than entries, so a row has no single record here.
    if (countMode_)
        return nullptr;
    return view_.recordOf(pageEntryIndex(counts.items, row, scrollOffset_));
}

} // namespace kivplus
