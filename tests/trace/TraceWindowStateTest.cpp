// A trace window's page over a real view and log: selection, Count mode,
// Apply, search blocks and the ranges the send buttons take.
#include "TraceTestSupport.h"

#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/TraceConversion.h"
#include "trace/TraceWindowState.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivplus;

namespace {

std::string timeAt(std::uint64_t microseconds)
{
    char text[18];
    formatTraceTime(microseconds, text);
    return text;
}

class TraceWindowStateTest : public testing::Test {
protected:
    // count records, one every `spacing` microseconds, identifiers from ids.
    void fill(int count, std::uint64_t spacing, std::vector<std::string> ids = {"0x100"})
    {
        ASSERT_TRUE(log.allocate(count, false));
        for (int i = 0; i < count; ++i)
            log.add(tracetest::makeRecord(timeAt(std::uint64_t(i) * spacing), i % 5 == 4 ? "Err" : "Rx", "1", "N",
                                          ids[std::size_t(i) % ids.size()], "2", "01 02"));
        ASSERT_TRUE(view.allocateItems(count));
        view.allocateGroups(CTraceView::kGroupSlots);
        view.attachLog(&log);
        view.rebuild();
    }

    CTraceLog log;
    CTraceView view;
    TraceWindowState state{kCanAllWindow, view};
};

TEST_F(TraceWindowStateTest, ShiftClickExtendsTheSelectionAndSendSelectedTakesIt)
{
    fill(10, 1000);
    EXPECT_FALSE(state.sendRange(false));
    state.clickRow(2, false);   // entry 7
    state.clickRow(5, true);    // entry 4
    EXPECT_EQ(state.anchor(), 7);
    EXPECT_EQ(state.selectionEnd(), 4);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(state.isSelected(state.pageRow(row).colourIndex), row >= 2 && row <= 5) << "row " << row;
    EXPECT_EQ(state.sendRange(false), (std::pair{4, 7}));
    EXPECT_EQ(state.sendRange(true), (std::pair{0, 9}));

    state.clickRow(1, false);   // a plain click starts again
    EXPECT_EQ(state.sendRange(false), (std::pair{8, 8}));
    EXPECT_EQ(state.rowColours(1).back, kSelectionBackColour);
}

TEST_F(TraceWindowStateTest, APageKeepsItsMappingWhileEntriesArrive)
{
    ASSERT_TRUE(log.allocate(20, false));
    for (int i = 0; i < 10; ++i)
        log.add(tracetest::makeRecord(timeAt(std::uint64_t(i)), "Rx", "1", "N", "0x100", "0", ""));
    ASSERT_TRUE(view.allocateItems(20));
    view.allocateGroups(CTraceView::kGroupSlots);
    view.attachLog(&log);
    view.rebuild();
    const TraceWindowState::PageCounts shown = state.pageCounts();
    // The distribution thread adds while the page is painted or clicked.
    for (int i = 10; i < 15; ++i) {
        log.add(tracetest::makeRecord(timeAt(std::uint64_t(i)), "Rx", "1", "N", "0x100", "0", ""));
        view.add(log.recordAt(i), i);
    }
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(state.pageRow(row, shown).record, view.recordOf(9 - row)) << "row " << row;
    state.clickRow(9, false, shown);
    EXPECT_EQ(state.sendRange(false), (std::pair{0, 0}));
    EXPECT_EQ(state.entryRecord(0, shown), view.recordOf(9));
    EXPECT_EQ(state.pageRow(0).record, view.recordOf(14));   // the next refresh shows them
}

TEST_F(TraceWindowStateTest, EmptyViewSendsNothing)
{
    EXPECT_FALSE(state.sendRange(true));   // no entries allocated yet
    EXPECT_EQ(state.pageRows(), 0);
    ASSERT_TRUE(view.allocateItems(10));
    view.attachLog(&log);
    EXPECT_FALSE(state.sendRange(true));
    state.clickRow(0, false);              // a click on an empty page selects nothing
    EXPECT_FALSE(state.sendRange(false));
}

TEST_F(TraceWindowStateTest, CountModeShowsOneRowPerGroupWithItsLatestMember)
{
    fill(9, 1000, {"0x100", "0x200", "0x100"});   // 0x100 six times, 0x200 three times
    state.setCountMode(true);
    ASSERT_EQ(state.rowCount(), 2);
    const TraceWindowState::PageRow top = state.pageRow(0);
    ASSERT_TRUE(top.record);
    EXPECT_EQ(top.record->messageIdText(), "0x100");   // updated last
    EXPECT_EQ(top.memberCount, 6);
    EXPECT_EQ(top.record->timeStampText(), timeAt(8000));
    const TraceWindowState::PageRow second = state.pageRow(1);
    EXPECT_EQ(second.record->messageIdText(), "0x200");
    EXPECT_EQ(second.memberCount, 3);
    EXPECT_FALSE(state.pageRow(2).record);

    // The group's members, as log indexes in group order.
    EXPECT_EQ(state.groupLogIndexes(1), (std::vector<int>{1, 4, 7}));
    EXPECT_TRUE(state.groupLogIndexes(2).empty());

    state.setCountMode(false);
    EXPECT_EQ(state.rowCount(), 9);
    EXPECT_EQ(state.scrollOffset(), 0);
}

TEST_F(TraceWindowStateTest, ApplyRefusesAnInvertedRangeAndKeepsAHalfOpenOne)
{
    fill(90, 1000000);   // one record a second for 90 s
    // Start 0:1:0, end 0:0:30: refused, nothing rebuilt, the range stays set.
    EXPECT_FALSE(state.applyTimeRange(60, 30));
    EXPECT_EQ(view.itemCount(), 90);
    EXPECT_FALSE(view.timeRangeValid());

    // Start empty, end 0:0:30: the first 31 seconds (both ends inclusive).
    state.setScrollOffset(20);
    EXPECT_TRUE(state.applyTimeRange(0, 30));
    EXPECT_EQ(view.itemCount(), 31);
    EXPECT_EQ(state.scrollOffset(), 0);
    EXPECT_TRUE(view.timeRangeValid());
    // Later live additions are not bound by the range any more.
    EXPECT_TRUE(view.add(tracetest::makeRecord(timeAt(500000000), "Rx", "1", "N", "0x100", "0", ""), 90));
}

TEST_F(TraceWindowStateTest, SearchShowsBlocksOfAHundredAndScrollsToAResult)
{
    fill(250, 1000, {"0x7DF", "0x7E8"});
    const TraceWindowState::SearchStep empty = state.search("", false);
    EXPECT_FALSE(empty.searched);

    TraceWindowState::SearchStep step = state.search("7DF", false);
    EXPECT_TRUE(step.searched);
    EXPECT_FALSE(step.finished);
    EXPECT_EQ(step.blockStart, 0);
    EXPECT_EQ(view.searchResults().size(), 100u);
    step = state.search("7DF", true);
    EXPECT_EQ(step.blockStart, 100);
    EXPECT_TRUE(step.finished);
    EXPECT_EQ(view.searchResults().size(), 125u);

    state.showSearchResult(124);   // the oldest hit: entry 0
    EXPECT_EQ(state.scrollOffset(), 220);
    EXPECT_EQ(state.pageRow(29).record, view.recordOf(0));
    state.showSearchResult(0);     // the newest hit: entry 248
    EXPECT_EQ(state.pageRow(0).record, view.recordOf(248));
}

TEST_F(TraceWindowStateTest, ScrollOffsetMovesThePageWithinItsRange)
{
    fill(100, 1000);
    state.setScrollOffset(70);
    EXPECT_EQ(state.pageRow(0).record, view.recordOf(29));
    EXPECT_EQ(state.pageRow(29).record, view.recordOf(0));
    state.setScrollOffset(500);   // beyond the range: clamped
    EXPECT_EQ(state.scrollOffset(), 70);
    EXPECT_EQ(state.rowColours(5).text, kErrorTextColour);   // entry 24 is an error frame
    EXPECT_EQ(state.rowColours(4).text, 0x000000u);
}

} // namespace
