/*
 * Checks the message browser and signal details helpers against a two-message database built in
 * code. The tests cover search by text and scope, the detail and row texts, prefilling from a
 * message's signal values, picking a database by channel mask, and editing a signal value against
 * its raw range. smallDatabase returns a new copy on each call, so a test that edits it leaves the
 * others alone.
 */
#include "database/MessageBrowser.h"
#include "database/SignalDetails.h"

#include <gtest/gtest.h>

using namespace kivplus;

namespace {

tDbSignal makeSignal(const std::string& name, int startByte, int startBit, int length, const std::string& type,
                     std::int64_t rawMin, std::int64_t rawMax, const std::string& value)
{
    tDbSignal signal;
    signal.name = name;
    signal.startByte = startByte;
    signal.startBit = static_cast<std::uint8_t>(startBit);
    signal.length = length;
    signal.signalType = type;
    signal.rawMin = rawMin;
    signal.rawMax = rawMax;
    signal.value = value;
    return signal;
}

CMsgSignal smallDatabase()
{
    CMsgSignal database;
    tDbMessage engine;
    engine.name = "ENGINE_1";
    engine.id = 0x1a0;
    engine.dlc = 8;
    engine.cycleTime = 100;
    // RPM starts at byte 1, bit 4, so its value 171 (0xAB) spans two bytes; Torque has range -128
    // to 127 and value -2.
    engine.signalList.push_back(makeSignal("RPM", 1, 4, 8, "", 0, 255, "171"));
    engine.signalList.push_back(makeSignal("Torque", 3, 0, 8, "SNM", -128, 127, "-2"));
    // A factor this small rounds to zero in the six-decimal text of the signal row, which the
    // details test below relies on.
    engine.signalList.back().factor = 1e-7;
    engine.signalList.back().valueTable = {{"minus one", -1}, {"zero", 0}};
    tDbMessage brake;
    brake.name = "BRAKE";
    brake.id = 0x18FF0010;
    brake.extended = 1;
    brake.dlc = 2;
    brake.signalList.push_back(makeSignal("PedalEngaged", 0, 0, 1, "", 0, 1, "1"));
    database.messages = {engine, brake};
    return database;
}

// Maps the indices searchMessages returns to message names, keeping their order, so each case
// compares a plain list.
std::vector<std::string> names(const CMsgSignal& database, const std::vector<std::size_t>& found)
{
    std::vector<std::string> out;
    for (std::size_t index : found)
        out.push_back(database.messages[index].name);
    return out;
}

TEST(MessageBrowser, SearchScopes)
{
    const CMsgSignal database = smallDatabase();
    using Names = std::vector<std::string>;
    struct Case {
        const char* text;
        bool hint;
        const char* scope;
        Names expected;
    };
    // Matching ignores case ("rpm" finds RPM). Empty text keeps every message, an unknown scope
    // finds none, and with the hint flag set the text is not applied.
    const Case cases[] = {
        {"eng", false, "Message", {"ENGINE_1"}},
        {"eng", false, "Signal", {"BRAKE"}}, // PedalEngaged
        {"eng", false, "All", {"ENGINE_1", "BRAKE"}},
        {"rpm", false, "Message", {}},
        {"rpm", false, "Signal", {"ENGINE_1"}},
        {"xyz", true, "Message", {"ENGINE_1", "BRAKE"}}, // the hint is no search text
        {"", false, "Signal", {"ENGINE_1", "BRAKE"}},
        {"eng", false, "Other", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(database, searchMessages(database, c.text, c.hint, c.scope)), c.expected)
            << c.text << " " << c.scope;
}

TEST(MessageBrowser, DetailsAndSignalRows)
{
    const CMsgSignal database = smallDatabase();
    const MessageDetails details = messageDetails(database.messages[1]);
    // Details show the id as lower-case hex with 0x, while the prefill below uses upper case
    // without a prefix.
    EXPECT_EQ(details.id, "0x18ff0010");
    EXPECT_EQ(details.format, "Extended");
    EXPECT_EQ(details.length, "2");
    EXPECT_EQ(details.signalCount, "1");

    const SignalRow torque = signalRow(database.messages[0].signalList[1]);
    // Raw values and limits are shown as 8-bit hex: -2 is FE, -128 is 80 and 127 is 7F.
    EXPECT_EQ(torque[kColValue], "FE");
    EXPECT_EQ(torque[kColMin], "80");
    EXPECT_EQ(torque[kColMax], "7F");
    EXPECT_EQ(torque[kColFactor], "0.000000");
    EXPECT_EQ(torque[kColOffset], "0.000");
    EXPECT_EQ(torque[kColOrder], "Intel");

    const auto values = valueDescriptionRows(database.messages[0].signalList[1]);
    ASSERT_EQ(values.size(), 2u);
    // Value descriptions use the same hex form, so -1 of this 8-bit signal is FF.
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"minus one", "FF"}));
}

TEST(MessageBrowser, PrefillWritesEverySignalValue)
{
    CMsgSignal database = smallDatabase();
    MessagePrefill prefill = prefillFromMessage(database, database.messages[0]);
    EXPECT_EQ(prefill.messageId, "1A0");
    EXPECT_EQ(prefill.format, "Standard");
    EXPECT_EQ(prefill.length, "8");
    // RPM 171 = 0xAB placed from bit 12 puts B in the high nibble of byte 1 (B0) and A in the low
    // nibble of byte 2 (0A); Torque -2 fills byte 3 as FE.
    EXPECT_EQ(prefill.data, "00 B0 0A FE 00 00 00 00");
    EXPECT_EQ(prefill.periodicInterval, 100);

    // With GM parameter ids on and a priority set, the extended BRAKE message prefills as
    // GMExtended; its 1-bit signal at bit 0 gives 01 00.
    database.useGMParameterIds = true;
    database.messages[1].priority = 6;
    prefill = prefillFromMessage(database, database.messages[1]);
    EXPECT_EQ(prefill.format, "GMExtended");
    EXPECT_EQ(prefill.data, "01 00");

    tDbMessage empty;
    empty.name = "EMPTY";
    EXPECT_EQ(prefillFromMessage(database, empty).data, "");
}

TEST(MessageBrowser, DatabaseForChannelMask)
{
    // Here mask bit n stands for channel n. Mask 1 sees only channel 0, which has no database.
    // With mask 3, channel 0 wins once it has one, and mask 0 finds nothing.
    DatabaseChannels channels;
    channels.channel(1).database = std::make_unique<CMsgSignal>();
    EXPECT_EQ(databaseForChannelMask(channels, 1), nullptr);
    EXPECT_EQ(databaseForChannelMask(channels, 3), channels.database(1));
    channels.channel(0).database = std::make_unique<CMsgSignal>();
    EXPECT_EQ(databaseForChannelMask(channels, 3), channels.database(0));
    EXPECT_EQ(databaseForChannelMask(channels, 0), nullptr);
}

// Feeds the details window the formatted row texts, so the value arrives as hex (Torque gives FE)
// and the factor as its rounded text.
SignalDetailsInput detailsFor(const tDbSignal& signal)
{
    const SignalRow row = signalRow(signal);
    SignalDetailsInput input;
    input.messageName = "ENGINE_1";
    input.name = row[kColName];
    input.signalType = row[kColType];
    input.byteIndex = row[kColByteIndex];
    input.startBit = row[kColBitNo];
    input.length = row[kColLength];
    input.rawMin = row[kColMin];
    input.rawMax = row[kColMax];
    input.factor = row[kColFactor];
    input.offset = row[kColOffset];
    input.value = row[kColValue];
    return input;
}

TEST(SignalDetails, RangeCheckAndUpdate)
{
    CMsgSignal database = smallDatabase();
    const SignalDetailsInput torque = detailsFor(database.messages[0].signalList[1]);
    const SignalDetailsView view = openSignalDetails(torque);
    EXPECT_EQ(view.rangeLabel, "(Decimal range -128 To 127)");
    // The hex row value FE comes back as decimal -2, within the label's range.
    EXPECT_EQ(view.value, "-2");

    EXPECT_EQ(applySignalDetails(database, torque, view, "-2"), SignalDetailsOutcome::Unchanged);
    // 128 and -129 lie one step outside -128..127; only a new in-range value gives Updated.
    EXPECT_EQ(applySignalDetails(database, torque, view, "128"), SignalDetailsOutcome::OutOfRange);
    EXPECT_EQ(applySignalDetails(database, torque, view, "-129"), SignalDetailsOutcome::OutOfRange);
    ASSERT_EQ(applySignalDetails(database, torque, view, "-128"), SignalDetailsOutcome::Updated);
    const tDbSignal& updated = database.messages[0].signalList[1];
    EXPECT_EQ(updated.value, "-128");
    // Only the value is written; the range and the value table stay as they were.
    EXPECT_EQ(updated.rawMin, -128);
    EXPECT_EQ(updated.rawMax, 127);
    // The rounded factor the window shows is not written back.
    EXPECT_DOUBLE_EQ(updated.factor, 1e-7);
    EXPECT_EQ(updated.valueTable.size(), 2u);

    const SignalDetailsInput rpm = detailsFor(database.messages[0].signalList[0]);
    const SignalDetailsView rpmView = openSignalDetails(rpm);
    EXPECT_EQ(rpmView.rangeLabel, "(Decimal range 0 To 255)");
    EXPECT_EQ(applySignalDetails(database, rpm, rpmView, "256"), SignalDetailsOutcome::OutOfRange);
    // "-1" read unsigned is 2^64 - 1.
    EXPECT_EQ(applySignalDetails(database, rpm, rpmView, "-1"), SignalDetailsOutcome::OutOfRange);
    ASSERT_EQ(applySignalDetails(database, rpm, rpmView, "255"), SignalDetailsOutcome::Updated);
    EXPECT_EQ(database.messages[0].signalList[0].value, "255");
}

} // namespace
