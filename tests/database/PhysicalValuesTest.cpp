// Frames decoded to physical values: placement, signedness, scaling, IEEE
// floats, value names, multiplexing (plain, extended ranges, nested), the
// texts the windows and kivtool print, and the DBC statements behind them.
#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kivplus;

namespace {

// Values for makeSignal's byteOrder argument: 1 places bits Intel (little-endian) style, 0
// Motorola (big-endian).
constexpr int kIntel = 1;
constexpr int kMotorola = 0;

// Reads two hex digits at a time, stepping over one space after a pair, and stops when fewer than
// two characters are left; "5D 01" gives {0x5D, 0x01}.
std::vector<std::uint8_t> bytesOf(const char* hex)
{
    std::vector<std::uint8_t> bytes;
    for (const char* p = hex; p[0] && p[1]; p += p[2] == ' ' ? 3 : 2)
        bytes.push_back(std::uint8_t(std::stoul(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// Splits an absolute bit number into startByte and startBit, so 12 becomes byte 1, bit 4; every
// signal is named S.
tDbSignal makeSignal(int absoluteStart, int length, int byteOrder, bool rawSigned, double factor, double offset,
                     SignalValueType type = SignalValueType::Integer)
{
    tDbSignal s;
    s.name = "S";
    s.startByte = absoluteStart / 8;
    s.startBit = std::uint8_t(absoluteStart % 8);
    s.length = length;
    s.byteOrder = byteOrder;
    s.rawSigned = rawSigned;
    s.factor = factor;
    s.offset = offset;
    s.valueType = type;
    return s;
}

struct PhysicalCase {
    const char* what;
    tDbSignal signal;
    const char* data;
    double expected;
    const char* shown;   // displayValue
};

TEST(PhysicalValues, DecodesTheSignalsOfAFrame)
{
    // 0x015D is 349, and times 0.25 that is 87.25, read from 5D 01 in Intel order or from 01 5D in
    // Motorola order starting at bit 7. Byte FE signed is -2, and times 0.5 minus 10 gives -11.
    // The Motorola signal from bit 3 takes the low nibble of 0F and the high nibble of F0, giving
    // 0xFF signed, which is -1.
    const PhysicalCase cases[] = {
        {"intel unsigned scaled", makeSignal(0, 16, kIntel, false, 0.25, 0), "5D 01", 87.25, "87.25"},
        {"motorola unsigned scaled", makeSignal(7, 16, kMotorola, false, 0.25, 0), "01 5D", 87.25, "87.25"},
        {"intel signed with offset", makeSignal(8, 8, kIntel, true, 0.5, -10), "00 FE", -11.0, "-11"},
        {"motorola signed across bytes", makeSignal(3, 8, kMotorola, true, 1, 0), "0F F0", -1.0, "-1"},
        {"tenth steps show without noise", makeSignal(0, 8, kIntel, false, 0.1, 0), "03", 0.30000000000000004,
         "0.3"},
        {"unscaled 64-bit unsigned is exact", makeSignal(0, 64, kIntel, false, 1, 0), "FF FF FF FF FF FF FF FF",
         18446744073709551615.0, "18446744073709551615"},
        {"unscaled 64-bit signed", makeSignal(0, 64, kIntel, true, 1, 0), "FE FF FF FF FF FF FF FF", -2.0, "-2"},
        {"float", makeSignal(0, 32, kIntel, false, 1, 0, SignalValueType::Float32), "00 00 C0 3F", 1.5, "1.5"},
        {"float scaled", makeSignal(0, 32, kIntel, false, 2, 1, SignalValueType::Float32), "C3 F5 48 40",
         double(3.14f) * 2 + 1, "7.28"},
        {"motorola float", makeSignal(7, 32, kMotorola, false, 1, 0, SignalValueType::Float32), "C0 20 00 00", -2.5,
         "-2.5"},
        {"double", makeSignal(0, 64, kIntel, false, 1, 0, SignalValueType::Float64), "00 00 00 00 00 00 F0 BF",
         -1.0, "-1"},
    };
    for (const auto& c : cases) {
        tDbMessage message;
        message.signalList.push_back(c.signal);
        const auto data = bytesOf(c.data);
        std::vector<PhysicalValue> values;
        decodeMessage(message, data.data(), data.size(), values);
        ASSERT_EQ(values.size(), 1u) << c.what;
        // Compared exactly, so the decode must produce the very double expected, e.g.
        // double(3.14f) * 2 + 1 rather than 7.28.
        EXPECT_EQ(values[0].value, c.expected) << c.what;
        // A double rounds the 64-bit maximum to 2^64, yet the text must give the exact raw
        // integer; and 3 x 0.1 keeps its noise in value but shows as 0.3.
        EXPECT_EQ(displayValue(values[0]), c.shown) << c.what;
    }
}

TEST(PhysicalValues, SignalsOutsideTheDataAreLeftOut)
{
    tDbMessage message;
    // With two data bytes (bits 0 to 15) only the first signal fits: bits 12 to 19 run past the
    // end, the Motorola signal from bit 15 needs a third byte, and the zero-length signal is
    // dropped.
    message.signalList = {makeSignal(0, 8, kIntel, false, 1, 0), makeSignal(12, 8, kIntel, false, 1, 0),
                          makeSignal(15, 16, kMotorola, false, 1, 0), makeSignal(0, 0, kIntel, false, 1, 0)};
    const auto data = bytesOf("11 22");
    std::vector<PhysicalValue> values;
    decodeMessage(message, data.data(), data.size(), values);
    ASSERT_EQ(values.size(), 1u);
    // Each value points at the signal inside message, so the values must not outlive it.
    EXPECT_EQ(values[0].signal, &message.signalList[0]);
}

TEST(PhysicalValues, TextsNameTheValueOrItsDescription)
{
    tDbSignal speed = makeSignal(0, 16, kIntel, false, 0.01, 0);
    speed.name = "VehicleSpeed";
    speed.unit = "km/h";
    tDbSignal gear = makeSignal(16, 4, kIntel, false, 1, 0);
    gear.name = "Gear";
    gear.valueTable = {{"P", 0}, {"D", 4}};
    tDbSignal spare = makeSignal(20, 4, kIntel, false, 1, 0);
    spare.name = "Spare";
    spare.valueTable = {{"Off", 0}};
    tDbMessage message;
    message.signalList = {speed, gear, spare};
    // 0x2215 is 8725, times 0.01 is 87.25 km/h. Gear takes the low nibble of 0x34, which is 4 and
    // is named D. Spare takes the high nibble, 3, which has no entry in its table, so the number
    // is printed.
    const auto data = bytesOf("15 22 34");
    std::vector<PhysicalValue> values;
    decodeMessage(message, data.data(), data.size(), values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(signalText(values[0]), "VehicleSpeed=87.25 km/h");
    EXPECT_EQ(signalText(values[1]), "Gear=D");
    EXPECT_EQ(signalText(values[2]), "Spare=3");
    EXPECT_EQ(shortestDecimal(values[0].value), "87.25");
    // shortestDecimal keeps every digit needed to tell 0.1 * 3 from 0.3, unlike displayValue, and
    // uses exponent form for large values such as 1e21.
    EXPECT_EQ(shortestDecimal(0.1 * 3), "0.30000000000000004");
    EXPECT_EQ(shortestDecimal(-40), "-40");
    EXPECT_EQ(shortestDecimal(1e21), "1e+21");
}

class MultiplexedDbc : public ::testing::Test {
protected:
    // Each test imports the fixture afresh; a failed import stops the test with lastError, and any
    // warning fails it, showing the first.
    void SetUp() override
    {
        const auto path =
            std::filesystem::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures" / "multiplexed.dbc";
        ASSERT_TRUE(database_.importDbc(path.string())) << database_.lastError();
        EXPECT_EQ(database_.warningCount(), 0u) << (database_.warnings().empty() ? "" : database_.warnings()[0]);
    }

    // "Name=value" of every signal present, joined by spaces.
    std::string present(const char* messageName, const char* data) const
    {
        const tDbMessage* message = database_.findMessageByName(messageName);
        // A missing message yields a text no case expects, so the comparison fails instead of
        // dereferencing null.
        if (!message)
            return "no message";
        const auto bytes = bytesOf(data);
        std::vector<PhysicalValue> values;
        decodeMessage(*message, bytes.data(), bytes.size(), values);
        std::string text;
        for (const auto& v : values)
            text += (text.empty() ? "" : " ") + v.signal->name + "=" + shortestDecimal(v.value);
        return text;
    }

    CMsgSignal database_;
};

TEST_F(MultiplexedDbc, EachMultiplexorValueSelectsItsSignals)
{
    struct Case {
        const char* message;
        const char* data;
        const char* expected;
    };
    // Plain's Mode in byte 0 selects Temperature for 0 and Pressure with Counter for 1, while
    // Always is there each time. Extended's Ranged appears for 2, 4 and 7 but not 5, through its
    // two ranges. In Nested, Top (low nibble) selects Inner, and Inner selects Deep only from 3 to
    // 5, so 6 drops it.
    const Case cases[] = {
        {"Plain", "00 F4 01 07 00 00 00 09", "Mode=0 Always=9 Temperature=10"},
        {"Plain", "01 F4 01 07 00 00 00 09", "Mode=1 Always=9 Pressure=250 Counter=7"},
        {"Plain", "02 F4 01 07 00 00 00 09", "Mode=2 Always=9"},
        {"Extended", "00 05 06", "Page=0 Low=5"},
        {"Extended", "01 05 06", "Page=1 Low=5"},
        {"Extended", "02 05 06", "Page=2 Ranged=13"},
        {"Extended", "04 05 06", "Page=4 Ranged=13"},
        {"Extended", "05 05 06", "Page=5"},
        {"Extended", "07 05 06", "Page=7 Ranged=13"},
        {"Nested", "31 2A", "Top=1 Inner=3 Deep=42"},
        {"Nested", "61 2A", "Top=1 Inner=6"},
        {"Nested", "32 2A", "Top=2 Beside=42"},
        {"Nested", "33 2A", "Top=3"},
        {"Plain", "01 F4", "Mode=1"},   // a short frame holds only the multiplexor
    };
    for (const auto& c : cases)
        EXPECT_EQ(present(c.message, c.data), c.expected) << c.message << " " << c.data;
}

TEST_F(MultiplexedDbc, ModelKeepsMultiplexorsValueTypesAndSignedness)
{
    const tDbMessage* nested = database_.findMessageByName("Nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->signalList[0].isMultiplexor);
    // The multiplexor field matches the list index of the selecting signal, with -1 for none:
    // Inner is selected by Top at 0, and Deep by Inner at 1.
    EXPECT_EQ(nested->signalList[0].multiplexor, -1);
    EXPECT_TRUE(nested->signalList[1].isMultiplexor);
    EXPECT_EQ(nested->signalList[1].multiplexor, 0);
    EXPECT_EQ(nested->signalList[2].multiplexor, 1);
    ASSERT_EQ(nested->signalList[2].multiplexValues.size(), 1u);
    EXPECT_EQ(nested->signalList[2].multiplexValues[0].low, 3);
    EXPECT_EQ(nested->signalList[2].multiplexValues[0].high, 5);

    const tDbMessage* extended = database_.findMessageById(0x200, 1);
    ASSERT_NE(extended, nullptr);
    ASSERT_EQ(extended->signalList[2].multiplexValues.size(), 2u);
    EXPECT_EQ(extended->signalList[2].multiplexValues[1].low, 7);

    const tDbMessage* floats = database_.findMessageByName("Floats");
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->signalList[0].valueType, SignalValueType::Float32);
    EXPECT_EQ(floats->signalList[1].valueType, SignalValueType::Float64);
    EXPECT_EQ(floats->signalList[2].valueType, SignalValueType::Integer);
    EXPECT_TRUE(floats->signalList[2].rawSigned);
    EXPECT_FALSE(database_.findMessageByName("Plain")->signalList[0].rawSigned);

    // memcpy lays the float and the double out in host byte order at bytes 0 and 4. The fixture
    // scales the double, so 1234.5 decodes as 2469.0, and the FF bytes at 12 and 13 read as -1
    // because that signal is signed.
    std::uint8_t data[16] = {};
    const float single = -0.75f;
    const double twice = 1234.5;
    std::memcpy(data, &single, 4);
    std::memcpy(data + 4, &twice, 8);
    data[12] = 0xFF;
    data[13] = 0xFF;
    std::vector<PhysicalValue> values;
    decodeMessage(*floats, data, sizeof data, values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].value, -0.75);
    EXPECT_EQ(values[1].value, 2469.0);
    EXPECT_EQ(values[2].value, -1.0);
}

TEST_F(MultiplexedDbc, SignalDetailsUpdateKeepsTheDecodingFields)
{
    const tDbMessage* nested = database_.findMessageByName("Nested");
    // The copy drops Deep's multiplexing and changes the value; the update must take the value but
    // keep the stored multiplexor and ranges, as read back through the same pointer.
    tDbSignal edited = nested->signalList[2];
    edited.multiplexor = -1;
    edited.multiplexValues.clear();
    edited.value = "7";
    database_.updateSignal("Nested", "Deep", edited);
    EXPECT_EQ(nested->signalList[2].value, "7");
    EXPECT_EQ(nested->signalList[2].multiplexor, 1);
    EXPECT_EQ(nested->signalList[2].multiplexValues.size(), 1u);
}

TEST(MultiplexingStatements, BadStatementsAreSkippedWithAWarning)
{
    CMsgSignal database;
    ASSERT_TRUE(database.importDbcBytes("BO_ 1 M: 8 X\n"
                                        " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                        " SG_ A m1 : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                        "SIG_VALTYPE_ 1 A : 3;\n"
                                        "SG_MUL_VAL_ 1 A Sel 5-2;\n"
                                        "SG_MUL_VAL_ 1 A Sel x;\n"
                                        "SG_MUL_VAL_ 1 A Nobody 1-1;\n"));
    EXPECT_EQ(database.warningCount(), 3u);
    ASSERT_FALSE(database.warnings().empty());
    EXPECT_NE(database.warnings()[0].find("line 4"), std::string::npos) << database.warnings()[0];
    const tDbSignal& a = database.messages[0].signalList[1];
    EXPECT_EQ(a.valueType, SignalValueType::Integer);
    // A range naming an unknown multiplexor is left out: "m1" selects.
    EXPECT_EQ(a.multiplexor, 0);
    ASSERT_EQ(a.multiplexValues.size(), 1u);
    EXPECT_EQ(a.multiplexValues[0].low, 1);
}

TEST(MessageIndex, AnswersAsTheLinearLookupDoes)
{
    CMsgSignal database;
    // Two messages share id 256, so the index must return the same one the linear lookup does. The
    // queries also ask for an id in the other frame format and for ids no message declares, all
    // compared as pointers.
    ASSERT_TRUE(database.importDbcBytes("BO_ 256 A: 8 X\nBO_ 256 B: 8 X\nBO_ 2147483904 C: 8 X\n"));
    const MessageIndex index(database);
    for (const auto& [id, extended] : {std::pair{256u, false}, {256u, true}, {257u, false}, {0xE0000100u, true}})
        EXPECT_EQ(index.find(id, extended), database.findMessageById(id, extended ? 1 : 0)) << id;
}

} // namespace
