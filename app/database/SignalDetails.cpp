/*
 * Turns a signal list row's texts into the details window's decimal fields, and turns the edited
 * value back into a database signal. openSignalDetails runs once when the window opens, and its
 * view must be kept. applySignalDetails compares the edited text against that same view, checks it
 * against the view's limits, and writes a signal built from the row's layout fields through
 * updateSignal.
 */
#include "database/SignalDetails.h"

#include "database/SignalCodec.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace kivplus {

namespace {

// Compares three characters without regard to case, so "snm" also counts as signed; a type of any
// other length is unsigned.
bool isSignedType(std::string_view type)
{
    return type.size() == 3 && strncasecmp(type.data(), "SNM", 3) == 0;
}

// A signed result prints with its sign. An unsigned one is printed as a 64-bit unsigned number, so
// a set top bit gives a large positive value.
std::string decimalOf(const std::string& hex, bool isSigned, int length)
{
    const std::int64_t raw = hexToRaw(hex, isSigned, length);
    char text[32];
    if (isSigned)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(raw));
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(static_cast<std::uint64_t>(raw)));
    return text;
}

int lengthOf(const SignalDetailsInput& input)
{
    return std::atoi(input.length.c_str());
}

} // namespace

SignalDetailsView openSignalDetails(const SignalDetailsInput& input)
{
    SignalDetailsView view;
    // An exact comparison: here only "SNM" in upper case reads the limits and the value as signed.
    const bool isSigned = input.signalType == "SNM";
    const int length = lengthOf(input);
    view.minText = input.rawMin;
    view.maxText = input.rawMax;
    // The limits are converted only when both are given; otherwise both keep the row's texts.
    if (!input.rawMin.empty() && !input.rawMax.empty()) {
        view.minText = decimalOf(input.rawMin, isSigned, length);
        view.maxText = decimalOf(input.rawMax, isSigned, length);
    }
    view.rangeLabel = "(Decimal range " + view.minText + " To " + view.maxText + ")";
    view.factor = input.factor;
    view.offset = input.offset;
    // This decimal text is what applySignalDetails takes as the unchanged value.
    view.value = decimalOf(input.value, isSigned, length);
    return view;
}

SignalDetailsOutcome applySignalDetails(CMsgSignal& database, const SignalDetailsInput& input,
                                        const SignalDetailsView& view, std::string_view valueText)
{
    // An exact text comparison, made before any parsing: the initial text typed back gives
    // Unchanged.
    if (valueText == view.value)
        return SignalDetailsOutcome::Unchanged;
    const bool isSigned = isSignedType(input.signalType);
    const int length = lengthOf(input);
    bool inRange;
    if (isSigned) {
        const std::int64_t value = readDecimalSigned(valueText);
        // Both limits are inclusive: with -128 and 127, a value of 127 passes and 128 gives
        // OutOfRange.
        inRange = value >= readDecimalSigned(view.minText) && value <= readDecimalSigned(view.maxText);
    } else {
        const std::uint64_t value = readDecimalUnsigned(valueText);
        inRange = value >= readDecimalUnsigned(view.minText) && value <= readDecimalUnsigned(view.maxText);
    }
    if (!inRange)
        return SignalDetailsOutcome::OutOfRange;

    tDbSignal signal;
    signal.byteOrder = input.byteOrder;
    signal.signalType = input.signalType;
    signal.factor = static_cast<float>(std::strtod(view.factor.c_str(), nullptr));
    signal.offset = static_cast<float>(std::strtod(view.offset.c_str(), nullptr));
    if (isSigned) {
        // For a signal shorter than 64 bits, the limit's 64-bit pattern passes through signExtend
        // at the signal's length; a 64-bit signal keeps the value as read.
        auto raw = [length](const std::string& text) {
            const auto value = static_cast<std::uint64_t>(readDecimalSigned(text));
            return static_cast<std::int64_t>(length < 64 ? signExtend(value, length) : value);
        };
        signal.rawMax = raw(view.maxText);
        signal.rawMin = raw(view.minText);
    } else {
        signal.rawMax = static_cast<std::int64_t>(readDecimalUnsigned(view.maxText));
        signal.rawMin = static_cast<std::int64_t>(readDecimalUnsigned(view.minText));
    }
    signal.name = input.name;
    signal.unit = input.unit;
    signal.length = length;
    signal.startByte = static_cast<std::int16_t>(std::atoi(input.byteIndex.c_str()));
    signal.startBit = static_cast<std::uint8_t>(std::atoi(input.startBit.c_str()));
    signal.value = std::string(valueText);
    // The window shows factor and offset rounded to a few places; writing those
    // back would change the signal's scaling, so the database keeps its own.
    if (const tDbMessage* message = database.findMessageByName(input.messageName)) {
        for (const tDbSignal& present : message->signalList) {
            if (present.name == input.name) {
                signal.factor = present.factor;
                signal.offset = present.offset;
                break;
            }
        }
    }
    database.updateSignal(input.messageName, input.name, signal);
    return SignalDetailsOutcome::Updated;
}

} // namespace kivplus
