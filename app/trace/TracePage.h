#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivplus {

// The page rules of a trace window: at most 30 rows, the newest at the top,
// and a scroll offset counting the newest rows above the top row.
inline constexpr int kTracePageRows = 30;

// Entry (or group position) shown by page row `row` of `count` rows with the
// scroll offset; -1 when the row shows nothing.
int pageEntryIndex(int count, int row, int scrollOffset);
// Rows on the page for `count` rows and the scroll offset.
int pageRowCount(int count, int scrollOffset);
// Largest scroll offset; the scroll bar shows only when count reaches a page.
int pageScrollMaximum(int count);
bool pageScrollBarShown(int count);

// Search results appear in blocks of 100: the first result of the block to
// show for `resultCount` results. A block start of 0 empties the result list.
int searchBlockStart(int resultCount);
// Scroll offset that brings view entry `viewIndex` of `count` entries onto the page.
int scrollOffsetForEntry(int count, int viewIndex);

// Colours are 0xRRGGBB.
struct RowColours {
    std::uint32_t text = 0x000000;
    std::uint32_t back = 0;
    bool defaultBack = true;    // the list's own background
};
inline constexpr std::uint32_t kErrorTextColour = 0xFF0000;
inline constexpr std::uint32_t kSelectionBackColour = 0x3399FF;
inline constexpr std::uint32_t kSelectionTextColour = 0xFFFFFF;

// Colours of a row: red text for "Err", a highlight's colours over that, the
// selection colours over both.
RowColours traceRowColours(std::string_view direction, const std::uint32_t* highlightBack,
                           const std::uint32_t* highlightText, bool selected);

// Edits of the time range fields, corrected as they are typed: hours keep at
// most four characters and only digits; minutes and seconds lose their last
// character beyond two characters or above 59, and otherwise every non-digit.
std::string correctHoursText(std::string_view text);
std::string correctMinutesSecondsText(std::string_view text);
// Whole seconds of a time range end typed as hours, minutes and seconds; empty
// parts count 0, seconds are read from their first two characters.
std::uint32_t timeFieldsSeconds(std::string_view hours, std::string_view minutes, std::string_view seconds);

// The ID field of the Add Message ID dialog: at most eight characters, hex
// digits only.
std::string correctMessageIdText(std::string_view text);

// Which run buttons of a trace window are enabled. `stopped` is the state the
// main window passes (true: tracing or replay stopped).
struct RunButtonStates {
    bool sendAll = false;
    bool sendSelected = false;
    bool stop = false;
    bool start = false;
    bool clear = false;
};
RunButtonStates traceRunButtons(int kind, bool stopped, bool countMode, bool configurationMode, bool sendLogHasRecords);

} // namespace kivplus
