#include "keymap/FrameInput.h"

#include <gtest/gtest.h>

using namespace kivplus;

namespace {

struct FilterCase {
    InputField field;
    const char* typed;
    int caret;
    const char* text;
    int caretAfter;
};

TEST(FrameInput, FieldsKeepOnlyWhatTheyAccept)
{
    const FilterCase cases[] = {
        {InputField::MessageId, "G1", 1, "1", 0},               // a letter beyond F is removed
        {InputField::MessageId, "123456789", 9, "12345678", 8}, // a ninth digit at the end goes again
        {InputField::MessageId, "1239", 4, "1239", 4},
        {InputField::MessageId, "123X4", 4, "1234", 3},         // caret one place earlier
        {InputField::ParameterId, "1FFF0", 2, "1FF0", 2},       // overlong: the character after the caret goes
        {InputField::Priority, "8", 1, "", 0},
        {InputField::Priority, "7", 1, "7", 1},
        {InputField::SourceId, "4g1", 3, "41", 2},
        {InputField::Length, "9", 1, "", 0},
        {InputField::Length, "38", 1, "3", 1},
        {InputField::DataHex, "a0", 2, "a0", 2},
        {InputField::DataBin, "000021111", 9, "00001111", 8},
    };
    for (const FilterCase& c : cases) {
        const FieldText out = filterFieldInput(c.field, c.typed, c.caret);
        EXPECT_EQ(out.text, c.text) << c.typed;
        EXPECT_EQ(out.caret, c.caretAfter) << c.typed;
    }
}

TEST(FrameInput, GmIdentifierSplitsAndComposes)
{
    const GmIdParts parts = splitGmId("100C8041");
    EXPECT_EQ(parts.priority, "4");
    EXPECT_EQ(parts.parameterId, "64");
    EXPECT_EQ(parts.sourceId, "41");
    EXPECT_EQ(composeGmId(parts), "100C8041");

    // Bits 8 to 12 belong to no part and are dropped.
    const GmIdParts other = splitGmId("100C9041");
    EXPECT_EQ(other.parameterId, "64");
    EXPECT_EQ(composeGmId(other), "100C8041");

    // A parameter ID beyond 13 bits is held at 0x1FFF when composing.
    EXPECT_EQ(composeGmId({"0", "2000", "0"}), "3FFE000");
    EXPECT_EQ(composeGmId({"", "", ""}), "0");
}

TEST(FrameInput, DataSplitsAndJoins)
{
    std::string length = "3";
    DataBytes bytes = splitDataText("01 A0 FF", length);
    EXPECT_EQ(bytes[0], "01");
    EXPECT_EQ(bytes[2], "FF");
    EXPECT_EQ(bytes[3], "00");
    EXPECT_EQ(joinDataBytes(bytes, length, false), "01 A0 FF");

    length = "2";
    bytes = splitDataText("11 22 33", length);
    EXPECT_EQ(bytes[1], "22");
    EXPECT_EQ(bytes[2], "00");

    length = "";
    bytes = splitDataText("", length);
    EXPECT_EQ(length, "8");
    EXPECT_EQ(joinDataBytes(bytes, length, false), "00 00 00 00 00 00 00 00");

    // A length longer than the text leaves the missing bytes empty, never reads past it.
    length = "4";
    bytes = splitDataText("01 0", length);
    EXPECT_EQ(bytes[1], "0");
    EXPECT_EQ(bytes[2], "");

    // Bin bytes are joined as hexadecimal; short bytes padded.
    DataBytes bin{"00001111", "1", "11111111"};
    EXPECT_EQ(joinDataBytes(bin, "3", true), "0F 01 FF");
    EXPECT_EQ(joinDataBytes({"F", "A0"}, "2", false), "0F A0");
    EXPECT_EQ(joinDataBytes(bin, "0", true), "");
}

TEST(FrameInput, ByteViewsAndPadding)
{
    EXPECT_EQ(byteHexToBin("0F"), "00001111");
    EXPECT_EQ(byteHexToBin("A"), "00001010");
    EXPECT_EQ(byteBinToHex("00001111"), "0F");
    EXPECT_EQ(byteBinToHex("1"), "01");
    EXPECT_EQ(padDataByte("", false), "00");
    EXPECT_EQ(padDataByte("101", true), "00000101");
    EXPECT_TRUE(dataByteEnabled(2, "3"));
    EXPECT_FALSE(dataByteEnabled(3, "3"));
}

TEST(FrameInput, ChannelBoxes)
{
    EXPECT_EQ(channelTextFromBoxes(false, false), "0");
    EXPECT_EQ(channelTextFromBoxes(true, true), "3");
    bool ch1 = false;
    bool ch2 = false;
    channelBoxesFromText("2", ch1, ch2);
    EXPECT_FALSE(ch1);
    EXPECT_TRUE(ch2);
}

} // namespace
