#pragma once

#include "database/CMsgSignal.h"

#include <string>
#include <string_view>

namespace kivplus {

// What the signal details window is opened with: the signal list row's texts
// (limits and value hexadecimal, factor "%.6f", offset "%.3f").
struct SignalDetailsInput {
    std::string messageName;
    std::string name;
    std::string signalType;
    int byteOrder = 1;
    std::string byteIndex;
    std::string startBit;
    std::string length;
    std::string unit;
    std::string rawMin;
    std::string rawMax;
    std::string factor;
    std::string offset;
    std::string value;
};

// The window's fields after opening: limits and value in decimal.
struct SignalDetailsView {
    std::string minText;
    std::string maxText;
    std::string rangeLabel; // "(Decimal range %s To %s)"
    std::string factor;
    std::string offset;
    std::string value;      // also the initial value
};

SignalDetailsView openSignalDetails(const SignalDetailsInput& input);

enum class SignalDetailsOutcome {
    Unchanged,  // the value is the initial one: close with Cancel
    OutOfRange, // "데이터 값이 범위를 벗어났습니다.": stay open
    Updated,    // the database signal now carries the value: close with OK
};

// OK with the value field's text. On Updated the first signal of that name in
// the message has the new value; the signal's own factor and offset are kept
// (the window shows them rounded).
SignalDetailsOutcome applySignalDetails(CMsgSignal& database, const SignalDetailsInput& input,
                                        const SignalDetailsView& view, std::string_view valueText);

} // namespace kivplus
