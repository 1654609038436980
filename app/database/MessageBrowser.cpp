/*
 * Serves the key map editor's database browser. It searches a CMsgSignal's messages by message or
 * signal name, turns a message and its signals into display texts, and builds what the add
 * commands start from. Names are compared as upper-cased copies, so letter case is ignored.
 * prefillFromMessage writes every signal's value, in list order, into one zeroed bit text.
 */
#include "database/MessageBrowser.h"

#include "database/SignalCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kivplus {

namespace {

std::string upperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// wanted must already be upper-cased; as a substring search, an empty wanted matches every name.
bool nameMatches(const std::string& name, const std::string& wanted)
{
    return upperCase(name).find(wanted) != std::string::npos;
}

bool signalMatches(const tDbMessage& message, const std::string& wanted)
{
    return std::any_of(message.signalList.begin(), message.signalList.end(),
                       [&](const tDbSignal& signal) { return nameMatches(signal.name, wanted); });
}

// Output longer than 63 characters is cut by snprintf, which still ends the buffer with a
// terminator.
template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

} // namespace

std::vector<std::size_t> searchMessages(const CMsgSignal& database, std::string_view text, bool hintShown,
                                        std::string_view scope)
{
    // all overrides the scope, so while the text is empty or the hint shows, even an unknown scope
    // lists every message.
    const bool all = text.empty() || hintShown;
    const bool byName = scope == "Message" || scope == "All";
    const bool bySignal = scope == "Signal" || scope == "All";
    const std::string wanted = upperCase(text);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < database.messages.size(); ++i) {
        const tDbMessage& message = database.messages[i];
        if (all || (byName && nameMatches(message.name, wanted)) || (bySignal && signalMatches(message, wanted)))
            found.push_back(i);
    }
    return found;
}

std::vector<std::size_t> searchMessageNames(const CMsgSignal& database, std::string_view text, bool hintShown)
{
    return searchMessages(database, text, hintShown, "Message");
}

MessageDetails messageDetails(const tDbMessage& message)
{
    return {message.name,
            format("0x%x", static_cast<unsigned>(message.id)),
            message.extended ? "Extended" : "Standard",
            std::to_string(message.dlc),
            std::to_string(message.signalCount()),
            std::to_string(message.cycleTime)};
}

std::string rawHexText(std::int64_t value, const tDbSignal& signal)
{
    auto raw = static_cast<std::uint64_t>(value);
    // Only negative values of a signed signal are masked: -1 on an 8-bit signal becomes 0xFF and
    // prints "FF" rather than sixteen F digits.
    if (signal.isSigned() && value < 0)
        raw = maskToLength(raw, signal.length);
    return format("%llX", static_cast<unsigned long long>(raw));
}

SignalRow signalRow(const tDbSignal& signal)
{
    return {signal.name,
            std::to_string(signal.startByte),
            std::to_string(signal.startBit),
            std::to_string(signal.length),
            signal.signalType,
            rawHexText(readDecimalSigned(signal.value), signal),
            format("%.3f", signal.offset),
            format("%.6f", signal.factor),
            rawHexText(signal.rawMin, signal),
            rawHexText(signal.rawMax, signal),
            signal.byteOrder == 1 ? "Intel" : "Motorola",
            signal.unit};
}

std::vector<std::pair<std::string, std::string>> valueDescriptionRows(const tDbSignal& signal)
{
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(signal.valueTable.size());
    for (const tDbValueEntry& entry : signal.valueTable) {
        // Every entry is masked, signed signal or not, so -2 on a 4-bit signal shows "E".
        const std::uint64_t raw = maskToLength(static_cast<std::uint64_t>(entry.value), signal.length);
        rows.emplace_back(entry.text, format("%llX", static_cast<unsigned long long>(raw)));
    }
    return rows;
}

const CMsgSignal* databaseForChannelMask(const DatabaseChannels& channels, int mask)
{
    // Mask bit n stands for slot n and slot 0 is tried first, so when both slots qualify, slot 0's
    // database is used.
    for (int slot = 0; slot < DatabaseChannels::kChannels; ++slot) {
        if ((mask & (1 << slot)) != 0 && channels.database(slot))
            return channels.database(slot);
    }
    return nullptr;
}

MessagePrefill prefillFromMessage(const CMsgSignal& database, const tDbMessage& message)
{
    MessagePrefill prefill;
    const MessageIdText id = formatMessageId(database.useGMParameterIds, message);
    prefill.messageName = message.name;
    prefill.messageId = id.id;
    prefill.format = id.format;
    prefill.length = std::to_string(message.dlc);
    prefill.periodicInterval = message.cycleTime;
    // The clamp keeps a bad DLC from sizing the bit text beyond a frame; the length text above
    // keeps the unclamped value.
    const int dlc = std::clamp(message.dlc, 0, kMaxFrameBytes);
    std::string bits(static_cast<std::size_t>(dlc) * 8, '0');
    std::string data;
    for (int i = 0; i < dlc; ++i)
        data += " 00";
    // Every call shares the same bits text and returns the whole data text, so only the last
    // return is kept; with no signals, data stays " 00" per byte.
    for (const tDbSignal& signal : message.signalList)
        data = encodeSignal(signal.startBit, signal.startByte, signal.length, signal.byteOrder, signal.signalType,
                            signal.value, dlc, bits);
    // Drops the leading space, so " 00 1F" becomes "00 1F" and a zero-length message gives "".
    const auto first = data.find_first_not_of(' ');
    prefill.data = first == std::string::npos ? std::string() : data.substr(first);
    return prefill;
}

} // namespace kivplus
