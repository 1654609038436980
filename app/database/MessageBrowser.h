#pragma once

#include "database/CMsgSignal.h"
#include "database/DatabaseChannels.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivplus {

// The database browser of the key map editor: which messages the search
// lists, and the texts of the message details, signal rows and value
// descriptions.

// Positions in the database's array of the messages that pass the search, in
// array order. Every message passes an empty text or while the hint is shown;
// scope "Message" matches message names, "Signal" signal names, "All" either
// (letter case ignored); any other scope lists nothing.
std::vector<std::size_t> searchMessages(const CMsgSignal& database, std::string_view text, bool hintShown,
                                        std::string_view scope);
// The same for names only (the edit dialogs' message list).
std::vector<std::size_t> searchMessageNames(const CMsgSignal& database, std::string_view text, bool hintShown);

// "Message Details": name, "0x" + "%x" identifier, "Extended" or "Standard",
// data length, signal count and cycle time.
struct MessageDetails {
    std::string name;
    std::string id;
    std::string format;
    std::string length;
    std::string signalCount;
    std::string cycleTime;
};

MessageDetails messageDetails(const tDbMessage& message);

// The signal list's columns, in order.
inline constexpr std::array<const char*, 12> kSignalColumns = {
    "Name", "Byte Index", "Bit No", "Length", "Type", "Signal Value",
    "Offset", "Scale Fac", "Min Val", "Max Val", "Order", "Unit"};
inline constexpr std::array<int, 12> kSignalColumnWidths = {160, 50, 40, 45, 45, 70, 70, 60, 50, 50, 60, 60};

enum SignalColumn {
    kColName, kColByteIndex, kColBitNo, kColLength, kColType, kColValue,
    kColOffset, kColFactor, kColMin, kColMax, kColOrder, kColUnit,
};

using SignalRow = std::array<std::string, 12>;

SignalRow signalRow(const tDbSignal& signal);
// (description, value masked to the signal length, "%X") per value description.
std::vector<std::pair<std::string, std::string>> valueDescriptionRows(const tDbSignal& signal);
// A raw value as the browser writes it: "%X", a negative "SNM" value masked to
// the signal length first.
std::string rawHexText(std::int64_t value, const tDbSignal& signal);

// What the add commands take from the selected message.
struct MessagePrefill {
    std::string messageName;
    std::string messageId; // "%X"
    std::string format;
    std::string length;
    std::string data;      // each signal's value written in, "00 1F ..."
    int periodicInterval = 0;
};

// The database the edit dialogs list messages from: the first channel (CAN 1
// before CAN 2) whose bit is set in the mask and whose slot holds a database.
const CMsgSignal* databaseForChannelMask(const DatabaseChannels& channels, int mask);

MessagePrefill prefillFromMessage(const CMsgSignal& database, const tDbMessage& message);

} // namespace kivplus
