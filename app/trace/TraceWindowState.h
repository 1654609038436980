#pragma once

#include "trace/CTraceView.h"
#include "trace/TracePage.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kivplus {

// Kinds of trace window.
enum TraceWindowKind : int { kSendLogWindow = 0, kCanAllWindow = 1, kCan1Window = 2, kCan2Window = 3 };

// What a trace window shows and does, without its widgets: the page of its
// view (row mapping, Count mode, scroll offset), the Shift selection, Apply,
// Search and the range the send buttons take. Every member runs on the
// user-interface thread except isScrolling(), which the distribution thread reads.
class TraceWindowState {
public:
    TraceWindowState(int kind, CTraceView& view);

    int kind() const { return kind_; }
    bool isLive() const { return kind_ != kSendLogWindow; }
    CTraceView& view() { return view_; }
    const CTraceView& view() const { return view_; }

    // Rows of the current mode: view entries, or message groups in Count mode.
    int rowCount() const;
    bool countMode() const { return countMode_; }
    // Switches Count mode; the page goes back to the newest rows.
    void setCountMode(bool on);

    // The counts a page is drawn with. The distribution thread adds entries
    // while a page is painted, so a window takes them once per refresh and
    // maps every row of that page with them.
    struct PageCounts {
        int rows = 0;    // rows of the mode
        int items = 0;   // view entries
    };
    PageCounts pageCounts() const;

    // One row of the page.
    struct PageRow {
        const CTraceData* record = nullptr;   // null when the row shows nothing
        int memberCount = -1;                 // Count mode: the group's members
        int colourIndex = -1;                 // view index the colouring and selection use
    };
    PageRow pageRow(int row) const { return pageRow(row, pageCounts()); }
    PageRow pageRow(int row, PageCounts counts) const;
    int pageRows() const { return pageRowCount(rowCount(), scrollOffset_); }

    int scrollOffset() const { return scrollOffset_; }
    // Clamped to the scroll range.
    void setScrollOffset(int offset);
    void setScrolling(bool on) { scrolling_.store(on, std::memory_order_relaxed); }
    bool isScrolling() const { return scrolling_.load(std::memory_order_relaxed); }

    // A click on a page row: without Shift (or without an anchor) the row
    // becomes anchor and end; with Shift the end.
    void clickRow(int row, bool shift) { clickRow(row, shift, pageCounts()); }
    void clickRow(int row, bool shift, PageCounts counts);
    void clearSelection() { anchor_ = end_ = -1; }
    int anchor() const { return anchor_; }
    int selectionEnd() const { return end_; }
    bool isSelected(int viewIndex) const;
    RowColours rowColours(int row) const { return rowColours(row, pageCounts()); }
    RowColours rowColours(int row, PageCounts counts) const;

    // Apply: sets the time range; false (nothing rebuilt, the range stays in
    // the view) when it is invalid. Otherwise rebuilds the view, returns to
    // the newest rows and clears the range again.
    bool applyTimeRange(std::uint32_t from, std::uint32_t to);

    // Search and Next: runs the view's search; results from blockStart on are
    // the ones to add (blockStart 0: the result list is emptied first).
    struct SearchStep {
        bool searched = false;    // false for an empty text
        bool finished = true;     // Next stays disabled
        int blockStart = 0;
    };
    SearchStep search(std::string_view text, bool continuing);
    // Double-click on a result row: the trace page scrolls to its entry.
    void showSearchResult(int resultRow);

    // The range of Send All (every entry) or Send Selected (the selection);
    // none when the view is empty or nothing is selected.
    std::optional<std::pair<int, int>> sendRange(bool all) const;

    // Count mode: the log indexes of the members of the group on the row.
    std::vector<int> groupLogIndexes(int row) const { return groupLogIndexes(row, pageCounts()); }
    std::vector<int> groupLogIndexes(int row, PageCounts counts) const;
    // The record of a row outside Count mode.
    const CTraceData* entryRecord(int row) const { return entryRecord(row, pageCounts()); }
    const CTraceData* entryRecord(int row, PageCounts counts) const;

private:
    int kind_;
    CTraceView& view_;
    bool countMode_ = false;
    int anchor_ = -1;
    int end_ = -1;
    int scrollOffset_ = 0;
    std::atomic<bool> scrolling_{false};
};

} // namespace kivplus
