/*
 * Drives the dialog that creates or edits a progressive key, which sweeps one database signal of a
 * message between two limits with a step. The progressiveInputFor… helpers build a
 * ProgressiveDialogInput, either from a database signal row for a new key or from a stored key and
 * its resolved signal for an edit. openInputProgressive then turns the hexadecimal limits into
 * decimal texts for the view. checkInputProgressive validates the user's decimal values and
 * converts them back into upper-case hexadecimal results. makeProgressiveEntry or
 * applyProgressiveEdit turns those results into the stored key.
 */
#include "keymap/ProgressiveInput.h"

#include "database/SignalCodec.h"
#include "keymap/KeyEditTexts.h"
#include "keymap/KeyFields.h"

#include <algorithm>
#include <cstdio>

namespace kivplus {

namespace {

// Largest periodic interval checkInputProgressive accepts.
constexpr int kTimeLimit = 60000;

// In signed mode the 64-bit pattern is read as two's complement: 0xFFFFFFFFFFFFFFFF gives "-1"
// signed and "18446744073709551615" unsigned.
std::string decimalText(std::uint64_t value, bool isSigned)
{
    char text[32];
    if (isSigned)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

// Upper-case hexadecimal with no prefix or padding: 200 gives "C8".
std::string upperHexText(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// A hexadecimal 64-bit text as its plain value (no sign handling).
std::uint64_t readHex64(const std::string& text)
{
    return static_cast<std::uint64_t>(hexToRaw(text, false, 64));
}

// Orders key numbers by value, so "9" sorts before "10". The upper_bound call in
// openInputProgressive needs the free list sorted this way.
bool numericLess(const std::string& a, const std::string& b) { return parseDecimal(a) < parseDecimal(b); }

// a <= b in the signal's reading of decimal texts.
bool notAbove(const std::string& a, const std::string& b, bool isSigned)
{
    if (isSigned)
        return readDecimalSigned(a) <= readDecimalSigned(b);
    return readDecimalUnsigned(a) <= readDecimalUnsigned(b);
}

// Unsigned limits become plain hexadecimal. A negative signed limit has its two's complement
// pattern passed through maskToLength with the signal length, while a non-negative one is written
// as it is.
std::string sweepLimitText(const std::string& decimal, bool isSigned, int length)
{
    if (!isSigned)
        return upperHexText(readDecimalUnsigned(decimal));
    const std::int64_t value = readDecimalSigned(decimal);
    const auto raw = static_cast<std::uint64_t>(value);
    return upperHexText(value < 0 ? maskToLength(raw, length) : raw);
}

} // namespace

ProgressiveDialogView openInputProgressive(const ProgressiveDialogInput& input, const CProgressive& progressive,
                                           DeviceMode mode)
{
    ProgressiveDialogView view;
    // "SNM" is the only signal type read as signed.
    const bool isSigned = input.signalType == "SNM";
    view.signalMin = input.signalMin;
    view.signalMax = input.signalMax;
    // The signal limits are converted to decimal only when both are present. Otherwise they pass
    // through exactly as given.
    if (!input.signalMin.empty() && !input.signalMax.empty()) {
        view.signalMin =
            decimalText(static_cast<std::uint64_t>(hexToRaw(input.signalMin, isSigned, input.signalLength)), isSigned);
        view.signalMax =
            decimalText(static_cast<std::uint64_t>(hexToRaw(input.signalMax, isSigned, input.signalLength)), isSigned);
    }
    view.periodic = std::to_string(input.periodicInterval);
    view.keyNumbers = progressive.listFreeKeyNumbers(mode);
    // When editing, the key's stored hexadecimal limits are shown in decimal, with signed ones
    // sign-extended from the signal length. The key's own number is in use, so it is inserted into
    // the free list at its numeric place.
    if (input.edit) {
        const auto sweepValue = [&](const std::string& hex) {
            const std::uint64_t raw = readHex64(hex);
            return isSigned ? decimalText(signExtend(raw, input.signalLength), true) : decimalText(raw, false);
        };
        view.progressiveMin = sweepValue(input.keyMin);
        view.progressiveMax = sweepValue(input.keyMax);
        view.step = decimalText(readHex64(input.keyStep), false);
        view.periodic = input.keyPeriodic;
        if (std::find(view.keyNumbers.begin(), view.keyNumbers.end(), input.keyNumber) == view.keyNumbers.end())
            view.keyNumbers.insert(
                std::upper_bound(view.keyNumbers.begin(), view.keyNumbers.end(), input.keyNumber, numericLess),
                input.keyNumber);
    } else {
        // A new key with no free number marks the view full and returns before filling the sweep
        // fields.
        if (view.keyNumbers.empty()) {
            view.full = true;
            return view;
        }
        // A new key starts by sweeping the whole signal range with step 1.
        view.progressiveMin = view.signalMin;
        view.progressiveMax = view.signalMax;
        view.step = "1";
    }
    return view;
}

InputCheck checkInputProgressive(const ProgressiveDialogInput& input, const ProgressiveDialogView& view,
                                 const ProgressiveValues& values, ProgressiveResult& result)
{
    const bool isSigned = input.signalType == "SNM";
    // The sweep range must contain the current signal value: signal min ≤ min ≤ initValue ≤ max ≤
    // signal max. With a signal range of 0 to 255 and initValue 10, a min of 20 fails on the min
    // field.
    if (!notAbove(view.signalMin, values.progressiveMin, isSigned)
        || !notAbove(values.progressiveMin, input.initValue, isSigned))
        return {edittext::kInvalidMin, FocusField::ProgressiveMin};
    if (!notAbove(input.initValue, values.progressiveMax, isSigned)
        || !notAbove(values.progressiveMax, view.signalMax, isSigned))
        return {edittext::kInvalidMax, FocusField::ProgressiveMax};
    // Checks run in the order min, max, periodic, step, and the first failure returns. result is
    // written only after every check has passed.
    const std::int64_t periodic = readDecimalSigned(values.periodic);
    if (periodic == 0)
        return {edittext::kPeriodicZero, FocusField::PeriodicInterval};
    if (periodic > kTimeLimit)
        return {edittext::kPeriodicTooLarge, FocusField::PeriodicInterval};
    if (readDecimalUnsigned(values.step) == 0)
        return {edittext::kStepZero, FocusField::Step};
    result.keyNumber = values.keyNumber;
    // The periodic text is rebuilt from its parsed value rather than copied from the field.
    result.periodic = std::to_string(periodic);
    result.progressiveMin = sweepLimitText(values.progressiveMin, isSigned, input.signalLength);
    result.progressiveMax = sweepLimitText(values.progressiveMax, isSigned, input.signalLength);
    // The step is parsed as unsigned decimal and stored as upper-case hexadecimal, like the
    // limits.
    result.step = upperHexText(readDecimalUnsigned(values.step));
    return {};
}

ProgressiveDialogInput progressiveInputForNewKey(const MessagePrefill& prefill, const SignalRow& row,
                                                 const std::string& channel)
{
    ProgressiveDialogInput input;
    input.signalName = row[kColName];
    input.signalType = row[kColType];
    input.signalMin = row[kColMin];
    input.signalMax = row[kColMax];
    input.signalLength = parseDecimal(row[kColLength]);
    // The initial value is decoded from the prefilled message data at the row's byte and bit. The
    // order flag is 1 for "Intel" and 0 for anything else.
    input.initValue = decodeSignal(prefill.data, parseDecimal(row[kColByteIndex]), parseDecimal(row[kColBitNo]),
                                   input.signalLength, row[kColType], row[kColOrder] == "Intel" ? 1 : 0);
    input.channel = channel;
    input.periodicInterval = prefill.periodicInterval;
    return input;
}

// Builds a progressive key with exactly one frame, expanded in the tree. The prefilled identifier
// has no prefix, so "0x" is added. Any order other than "Intel" is stored as "Motorola".
tKeyEntry makeProgressiveEntry(const ProgressiveResult& result, const MessagePrefill& prefill, const SignalRow& row,
                               const std::string& channel)
{
    tKeyEntry entry;
    entry.type = KEY_TYPE_PROGRESSIVE;
    entry.name = result.keyNumber;
    entry.runnerStatus.expanded = 1;
    tKeyFrame frame;
    frame.canCh = channel;
    frame.messageName = prefill.messageName;
    frame.messageId = "0x" + prefill.messageId;
    frame.messageFormat = prefill.format;
    frame.messageLength = prefill.length;
    frame.messageData = prefill.data;
    frame.periodicInterval = result.periodic;
    frame.progressiveMin = result.progressiveMin;
    frame.progressiveMax = result.progressiveMax;
    frame.progressiveStep = result.step;
    frame.signalName = row[kColName];
    frame.startByte = row[kColByteIndex];
    frame.startBit = row[kColBitNo];
    frame.signalLength = row[kColLength];
    frame.signalType = row[kColType];
    frame.signalEndian = row[kColOrder] == "Intel" ? "Intel" : "Motorola";
    entry.frames.push_back(std::move(frame));
    return entry;
}

ProgressiveSignal findProgressiveSignal(const DatabaseChannels& channels, const tKeyFrame& frame)
{
    const int channel = parseDecimal(frame.canCh);
    // The frame's channel is 1-based, while the database index is 0-based. A channel outside 1 to
    // kChannels, a missing database, message or signal each give an empty result.
    if (channel < 1 || channel > DatabaseChannels::kChannels)
        return {};
    const CMsgSignal* database = channels.database(channel - 1);
    if (!database)
        return {};
    // Any format other than "Standard" is searched with the extended flag 1.
    const tDbMessage* message =
        database->findMessageById(parseHex(frame.messageId), frame.messageFormat != "Standard" ? 1 : 0);
    if (!message)
        return {};
    const int startByte = parseDecimal(frame.startByte);
    const int startBit = parseDecimal(frame.startBit);
    // The signal is matched only by start byte and start bit, and the first match wins. The
    // returned pointers point into the channel's database.
    for (const tDbSignal& signal : message->signalList) {
        if (signal.startByte == startByte && signal.startBit == startBit)
            return {message, &signal};
    }
    return {};
}

// Requires the entry to have at least one frame. The signal limits are written as lower-case
// hexadecimal, which openInputProgressive turns back into decimal.
ProgressiveDialogInput progressiveInputForEdit(const tKeyEntry& entry, const tDbSignal& signal)
{
    ProgressiveDialogInput input;
    const tKeyFrame& frame = entry.frames.front();
    input.signalName = signal.name;
    input.signalType = signal.signalType;
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(signal.rawMin));
    input.signalMin = text;
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(signal.rawMax));
    input.signalMax = text;
    input.signalLength = signal.length;
    input.initValue = decodeSignal(frame.messageData, parseDecimal(frame.startByte), parseDecimal(frame.startBit),
                                   signal.length, signal.signalType, frame.signalEndian == "Intel" ? 1 : 0);
    input.channel = frame.canCh;
    input.periodicInterval = parseDecimal(frame.periodicInterval);
    input.edit = true;
    input.keyNumber = entry.name;
    input.keyPeriodic = frame.periodicInterval;
    input.keyMin = frame.progressiveMin;
    input.keyMax = frame.progressiveMax;
    input.keyStep = frame.progressiveStep;
    return input;
}

bool applyProgressiveEdit(CProgressive& progressive, const tKeyEntry& entry, const ProgressiveResult& result)
{
    if (entry.frames.empty())
        return false;
    // Builds a replacement that keeps the type, run and sleep times, and only the first frame. The
    // first frame is updated with the new periodic interval, limits and step, while the key takes
    // the name the dialog returned.
    tKeyEntry changed;
    changed.type = entry.type;
    changed.name = result.keyNumber;
    changed.runTime = entry.runTime;
    changed.sleepTime = entry.sleepTime;
    tKeyFrame frame = entry.frames.front();
    frame.periodicInterval = result.periodic;
    frame.progressiveMin = result.progressiveMin;
    frame.progressiveMax = result.progressiveMax;
    frame.progressiveStep = result.step;
    changed.frames.push_back(std::move(frame));
    // The old name is copied before updateKey, so the key is found under its old name even when
    // the number changes. The copy stays valid if entry refers into the list being updated.
    const std::string name = entry.name;
    return progressive.updateKey(name, changed);
}

} // namespace kivplus
