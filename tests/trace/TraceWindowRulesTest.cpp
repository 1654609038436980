// The page rules of the trace windows, the field corrections, the colouring
// order, the run buttons, the message history order and the refresh slots.
#include "trace/MessageHistory.h"
#include "trace/RefreshPacing.h"
#include "trace/TracePage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivplus;

namespace {

// Expected layout of one page: the page holds 30 rows, and row r shows entry count - 1 - offset -
// r, newest first.
struct PageCase {
    int count;
    int offset;
    int top;       // entry on the top row
    int bottom;    // entry on the last row shown
    int rows;
    bool scrollBar;
};

TEST(TracePage, RowsShowTheNewestEntriesFirstFromTheScrollOffset)
{
    // For 100 entries at offset 70, row 0 is 100 - 1 - 70 = 29 and row 29 is entry 0; an empty log
    // gives no rows and -1 for every row.
    const PageCase cases[] = {
        {10, 0, 9, 0, 10, false},   {100, 0, 99, 70, 30, true}, {100, 70, 29, 0, 30, true},
        {30, 0, 29, 0, 30, true},   {29, 0, 28, 0, 29, false},  {0, 0, -1, -1, 0, false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, offset " << c.offset);
        EXPECT_EQ(pageRowCount(c.count, c.offset), c.rows);
        EXPECT_EQ(pageEntryIndex(c.count, 0, c.offset), c.top);
        EXPECT_EQ(pageEntryIndex(c.count, c.rows - 1, c.offset), c.bottom);
        // The row just past the page has no entry and must give -1.
        EXPECT_EQ(pageEntryIndex(c.count, c.rows, c.offset), -1);
        // The scroll bar appears from 30 entries, a full page, and the scroll maximum is count
        // minus 30, never below 0.
        EXPECT_EQ(pageScrollBarShown(c.count), c.scrollBar);
    }
    EXPECT_EQ(pageScrollMaximum(100), 70);
    EXPECT_EQ(pageScrollMaximum(10), 0);
}

TEST(TracePage, SearchResultsComeInBlocksAndScrollTheirEntryIntoView)
{
    // Results come in blocks of 100, and searchBlockStart gives the start of the block holding the
    // last result: 100 results still start at 0, 101 start at 100, 250 at 200.
    const std::pair<int, int> blocks[] = {{0, 0}, {37, 0}, {100, 0}, {101, 100}, {200, 100}, {250, 200}};
    for (auto [results, start] : blocks)
        EXPECT_EQ(searchBlockStart(results), start) << results << " results";

    // The offset that puts an entry on the top row is count - 1 - entry, e.g. 100 - 1 - 50 = 49,
    // capped at the scroll maximum, so entry 10 of 100 gives 70 and appears on row 19.
    EXPECT_EQ(scrollOffsetForEntry(20, 15), 0);     // the page holds everything
    EXPECT_EQ(scrollOffsetForEntry(100, 50), 49);   // the entry becomes the top row
    EXPECT_EQ(pageEntryIndex(100, 0, 49), 50);
    EXPECT_EQ(scrollOffsetForEntry(100, 10), 70);   // an old entry: the oldest page
    EXPECT_GE(pageEntryIndex(100, 29, 70), 0);
}

// Selection colours win over highlight colours, and highlight colours win over the error text
// colour; passing null pointers means the row has no highlight.
TEST(TracePage, ColouringGivesSelectionOverHighlightOverError)
{
    const std::uint32_t back = 0xFFFF00;
    const std::uint32_t text = 0x000000;
    struct Case {
        const char* direction;
        bool highlighted;
        bool selected;
        std::uint32_t textColour;
        bool defaultBack;
        std::uint32_t backColour;
    };
    const Case cases[] = {
        {"Rx", false, false, 0x000000, true, 0},
        {"Err", false, false, kErrorTextColour, true, 0},
        {"Err", true, false, text, false, back},
        {"Err", true, true, kSelectionTextColour, false, kSelectionBackColour},
        {"Tx", false, true, kSelectionTextColour, false, kSelectionBackColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " highlighted " << c.highlighted << " selected " << c.selected);
        const RowColours colours =
            traceRowColours(c.direction, c.highlighted ? &back : nullptr, c.highlighted ? &text : nullptr, c.selected);
        EXPECT_EQ(colours.text, c.textColour);
        EXPECT_EQ(colours.defaultBack, c.defaultBack);
        // The back colour is only defined when defaultBack is false, so it is checked only then.
        if (!c.defaultBack) {
            EXPECT_EQ(colours.back, c.backColour);
        }
    }
}

TEST(TraceFields, TypedTextIsCorrectedAsItIsEdited)
{
    // Hours keep at most four digits and drop anything else, so "1a2" becomes "12" and leading
    // zeros stay.
    const std::pair<const char*, const char*> hours[] = {{"12345", "1234"}, {"1a2", "12"}, {"", ""}, {"0007", "0007"}};
    for (auto [typed, kept] : hours)
        EXPECT_EQ(correctHoursText(typed), kept) << typed;
    // A digit that would make minutes or seconds exceed 59 is dropped, so "75" keeps "7" and "60"
    // keeps "6"; at most two digits remain.
    const std::pair<const char*, const char*> minutes[] = {
        {"75", "7"}, {"1a", "1"}, {"59", "59"}, {"60", "6"}, {"123", "12"}, {"a7", "7"}, {"", ""}};
    for (auto [typed, kept] : minutes)
        EXPECT_EQ(correctMinutesSecondsText(typed), kept) << typed;
    // Identifiers keep up to eight hex digits in their typed case; in "0x7E8" only the 'x' is
    // dropped, leaving "07E8".
    const std::pair<const char*, const char*> ids[] = {
        {"7g8h", "78"}, {"123456789", "12345678"}, {"7df", "7df"}, {"0x7E8", "07E8"}, {"", ""}};
    for (auto [typed, kept] : ids)
        EXPECT_EQ(correctMessageIdText(typed), kept) << typed;
}

TEST(TraceFields, TimeRangeEndsReadAsWholeSeconds)
{
    // Empty fields count as zero, so the result is h * 3600 + m * 60 + s, e.g. 1, 2, 3 gives 3723;
    // the largest value, 9999:59:59, fits in 32 bits.
    EXPECT_EQ(timeFieldsSeconds("", "", ""), 0u);
    EXPECT_EQ(timeFieldsSeconds("0", "0", "30"), 30u);
    EXPECT_EQ(timeFieldsSeconds("1", "2", "3"), 3723u);
    EXPECT_EQ(timeFieldsSeconds("", "1", ""), 60u);
    EXPECT_EQ(timeFieldsSeconds("9999", "59", "59"), 9999u * 3600 + 59 * 60 + 59);
}

TEST(TraceRunButtons, FollowKindStateAndCountMode)
{
    struct Case {
        int kind;
        bool stopped, countMode, configuration, records;
        // The five expected flags are set in RunButtonStates' member order and compared by name
        // below.
        RunButtonStates expected;
    };
    const Case cases[] = {
        {1, false, false, false, false, {false, false, true, false, false}},   // tracing
        {1, true, false, false, false, {true, true, false, true, true}},       // trace stopped
        {2, true, true, false, false, {false, false, false, true, true}},      // Count mode: no sending
        {0, true, false, false, true, {true, true, false, false, false}},      // send log at rest
        {0, false, false, false, true, {false, false, true, false, false}},    // replaying
        {0, false, false, true, true, {false, false, false, false, false}},    // configuration mode
        {0, false, false, false, false, {false, false, false, false, false}},  // nothing to replay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stopped " << c.stopped);
        const RunButtonStates states = traceRunButtons(c.kind, c.stopped, c.countMode, c.configuration, c.records);
        EXPECT_EQ(states.sendAll, c.expected.sendAll);
        EXPECT_EQ(states.sendSelected, c.expected.sendSelected);
        EXPECT_EQ(states.stop, c.expected.stop);
        EXPECT_EQ(states.start, c.expected.start);
        EXPECT_EQ(states.clear, c.expected.clear);
    }
}

// The period is 50 ms and slot n falls at n * 10 ms into it, wrapping modulo 50: slot 6 lands at
// 10 ms and slot -1 at 40 ms.
TEST(RefreshPacing, EachWindowRefreshesInItsOwnSlotOfThePeriod)
{
    using std::chrono::milliseconds;
    struct Case {
        int at;   // milliseconds on the clock
        int slot;
        int delay;
    } const cases[] = {
        {1000, 0, 0}, {1001, 0, 49}, {1000, 1, 10}, {1009, 1, 1}, {1010, 1, 0}, {1011, 1, 49},
        {1049, 4, 41}, {1040, 4, 0}, {1041, 4, 49}, {1000, 6, 10}, {1000, -1, 40},
    };
    for (const Case& c : cases) {
        // Building the time from milliseconds since the clock's epoch fixes the phase within the
        // period exactly.
        const std::chrono::steady_clock::time_point now{milliseconds(c.at)};
        EXPECT_EQ(delayToRefreshSlot(now, c.slot), milliseconds(c.delay)) << "at " << c.at << ", slot " << c.slot;
    }
}

// A window alone on show refreshes at once, at most once a period; with
// other live windows on show it keeps to its slot.
TEST(RefreshPacing, AWindowAloneOnShowRefreshesAtOnceAtMostOnceAPeriod)
{
    using std::chrono::milliseconds;
    struct Case {
        int at;     // milliseconds on the clock
        int last;   // the window's last refresh
        bool alone;
        int delay;
    } const cases[] = {
        {1003, 0, true, 0}, {1003, 953, true, 0}, {1003, 960, true, 7}, {1003, 1003, true, 50},
        {1003, 0, false, 47}, {1003, 960, false, 47},
    };
    for (const Case& c : cases) {
        const std::chrono::steady_clock::time_point now{milliseconds(c.at)};
        const std::chrono::steady_clock::time_point last{milliseconds(c.last)};
        EXPECT_EQ(delayToRefresh(now, 0, last, c.alone), milliseconds(c.delay))
            << "at " << c.at << ", last " << c.last << (c.alone ? ", alone" : "");
    }
}

// Each live window counts once while shown, and no longer once it is gone.
TEST(RefreshPacing, LiveWindowsOnShowAreCountedOnceEach)
{
    // The count is shared by the whole process, so the checks are relative to its value on entry.
    const int before = liveWindowsShown();
    {
        LiveWindowShown trace;
        LiveWindowShown graph;
        trace.set(true);
        // Repeating set(true) or set(false) changes nothing, so each window adds at most one.
        trace.set(true);
        graph.set(true);
        EXPECT_EQ(liveWindowsShown(), before + 2);
        graph.set(false);
        graph.set(false);
        EXPECT_EQ(liveWindowsShown(), before + 1);
        EXPECT_TRUE(trace.isShown());
        EXPECT_FALSE(graph.isShown());
    }
    // `trace` was still shown when it left scope, so destroying it must remove its count.
    EXPECT_EQ(liveWindowsShown(), before);
}

// The history shows 17 rows, newest first: row r of n members at offset o is member n - 1 - o - r,
// and the scroll maximum is n - 17, e.g. 40 - 17 = 23.
TEST(MessageHistory, ListsSeventeenMembersNewestFirst)
{
    EXPECT_EQ(historyRows(3, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(historyScrollBarShown(17));
    EXPECT_TRUE(historyScrollBarShown(18));

    const std::vector<int> top = historyRows(40, 0);
    ASSERT_EQ(top.size(), 17u);
    EXPECT_EQ(top.front(), 39);
    EXPECT_EQ(top.back(), 23);
    EXPECT_EQ(historyScrollMaximum(40), 23);
    const std::vector<int> bottom = historyRows(40, 23);
    EXPECT_EQ(bottom.front(), 16);
    EXPECT_EQ(bottom.back(), 0);
    EXPECT_EQ(historyMemberOfRow(40, 10, 0), 29);
    // Row 3 of a three-member history lies past its last member, so it gives -1.
    EXPECT_EQ(historyMemberOfRow(3, 0, 3), -1);
}

} // namespace
