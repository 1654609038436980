/*
 * Pure rules for a trace window: page rows, scrolling, search blocks, row colours, corrections of
 * the time range and message ID fields, and run buttons. No state is kept between calls.
 */
#include "trace/TracePage.h"

#include <algorithm>
#include <cctype>

namespace kivplus {

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A decimal number that ends at the first non-digit; no digits read 0.
std::uint32_t leadingNumber(std::string_view text)
{
    std::uint32_t value = 0;
    for (char c : text) {
        // Stops once value exceeds 100000000, so value * 10 + 9 always stays within 32 bits.
        if (!isDigit(c) || value > 100000000u)
            break;
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}

std::string digitsOnly(std::string_view text, bool hex)
{
    std::string kept;
    for (char c : text)
        if (hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : isDigit(c))
            kept += c;
    return kept;
}

} // namespace

int pageEntryIndex(int count, int row, int scrollOffset)
{
    if (row < 0 || row >= kTracePageRows)
        return -1;
    // Rows count down from the newest entry: with 50 entries and offset 0, row 0 shows entry 49;
    // with offset 5, entry 44.
    const int index = count - 1 - row - scrollOffset;
    return index >= 0 && index < count ? index : -1;
}

int pageRowCount(int count, int scrollOffset)
{
    return std::clamp(count - scrollOffset, 0, kTracePageRows);
}

int pageScrollMaximum(int count)
{
    return std::max(0, count - kTracePageRows);
}

bool pageScrollBarShown(int count)
{
    return count >= kTracePageRows;
}

int searchBlockStart(int resultCount)
{
    int start = 100 * (resultCount / 100);
    // Example: 250 results start at 200, but exactly 200 start at 100, so a full last block is
    // shown rather than an empty one; 0 gives 0.
    if (resultCount > 0 && resultCount % 100 == 0)
        start -= 100;
    return start;
}

int scrollOffsetForEntry(int count, int viewIndex)
{
    if (count < kTracePageRows + 1)
        return 0;
    // Past the first page the entry is put on the top row; otherwise the oldest page is shown,
    // with entry 0 on row 29.
    if (viewIndex > kTracePageRows - 1)
        return count - viewIndex - 1;
    return count - kTracePageRows;
}

RowColours traceRowColours(std::string_view direction, const std::uint32_t* highlightBack,
                           const std::uint32_t* highlightText, bool selected)
{
    RowColours colours;
    // Each later step overrides the earlier ones, so the selection beats a highlight, which beats
    // the error colour.
    if (direction == "Err")
        colours.text = kErrorTextColour;
    // A highlight applies only when both of its colours are given.
    if (highlightBack && highlightText) {
        colours.back = *highlightBack;
        colours.text = *highlightText;
        colours.defaultBack = false;
    }
    if (selected) {
        colours.back = kSelectionBackColour;
        colours.text = kSelectionTextColour;
        colours.defaultBack = false;
    }
    return colours;
}

std::string correctHoursText(std::string_view text)
{
    return digitsOnly(text.substr(0, 4), false);
}

std::string correctMinutesSecondsText(std::string_view text)
{
    std::string corrected(text);
    for (;;) {
        // Drops one character at a time while too long or above 59, then strips non-digits and
        // checks again: "75" becomes "7", "a9" becomes "9".
        if (corrected.size() > 2 || leadingNumber(corrected) > 59) {
            corrected.pop_back();
            continue;
        }
        std::string digits = digitsOnly(corrected, false);
        if (digits == corrected)
            return corrected;
        corrected = std::move(digits);
    }
}

std::uint32_t timeFieldsSeconds(std::string_view hours, std::string_view minutes, std::string_view seconds)
{
    // Example "1", "02", "30x": 3600 + 120 + 30 = 3750.
    return leadingNumber(hours) * 3600 + leadingNumber(minutes) * 60 + leadingNumber(seconds.substr(0, 2));
}

std::string correctMessageIdText(std::string_view text)
{
    // Non-hex characters are removed before cutting to eight, so up to eight hex digits survive
    // among other text.
    return digitsOnly(text, true).substr(0, 8);
}

RunButtonStates traceRunButtons(int kind, bool stopped, bool countMode, bool configurationMode, bool sendLogHasRecords)
{
    RunButtonStates states;
    states.sendAll = states.sendSelected = stopped && !countMode;
    // For kind 0, stop also needs configuration mode off and a send log with records.
    states.stop = !stopped && (kind != 0 || (!configurationMode && sendLogHasRecords));
    states.start = states.clear = kind != 0 && stopped;
    return states;
}

} // namespace kivplus
