/*
 * Turns the raw text of the frame block's fields into the values the editor keeps, and back again.
 * It provides a per-field character filter with a length limit and caret tracking. It splits a GM
 * identifier into priority, parameter ID and source ID and rebuilds it from them. It splits a
 * spaced hexadecimal data text into eight byte fields and joins them again, and it maps the
 * channel bit mask to two check boxes. Every function stands alone and keeps no state, and numbers
 * are read through parseHex and parseDecimal.
 */
#include "keymap/FrameInput.h"

#include "database/SignalCodec.h"
#include "keymap/KeyFields.h"

#include <algorithm>
#include <cstdio>

namespace kivplus {

namespace {

// Pairs a test for one typed character with the most characters the field may hold.
struct FieldRule {
    bool (*accepts)(char c);
    std::size_t maximum;
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool isPriorityDigit(char c) { return c >= '0' && c <= '7'; }
bool isLengthDigit(char c) { return c >= '0' && c <= '8'; }
bool isBit(char c) { return c == '0' || c == '1'; }

// A field value outside the enumeration gets a maximum of 0, so filterFieldInput then empties its
// whole text.
FieldRule ruleFor(InputField field)
{
    switch (field) {
    case InputField::MessageId:
        return {isHexDigit, 8};
    case InputField::ParameterId:
        return {isHexDigit, 4};
    case InputField::Priority:
        return {isPriorityDigit, 1};
    case InputField::SourceId:
        return {isHexDigit, 2};
    case InputField::Length:
        return {isLengthDigit, 1};
    case InputField::DataHex:
        return {isHexDigit, 2};
    case InputField::DataBin:
        return {isBit, 8};
    }
    return {isHexDigit, 0};
}

// Upper-case hexadecimal with no prefix and no leading zeros, e.g. 255 gives "FF"; 24 bytes hold
// the 16 digits of any 64-bit value plus the terminator.
std::string upperHex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

FieldText filterFieldInput(InputField field, std::string_view text, int caret)
{
    const FieldRule rule = ruleFor(field);
    // An out-of-range caret is pulled into 0..size first, so the later arithmetic and erase stay
    // inside the text.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    FieldText out;
    out.caret = caret;
    // Each rejected character before the caret moves it one place left: for a source ID "1G2" with
    // the caret at 2, 'G' is dropped and the result is "12" with the caret at 1.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (rule.accepts(text[i]))
            out.text += text[i];
        else if (static_cast<int>(i) < caret)
            --out.caret;
    }
    // Overlong text loses the character after the caret, repeatedly: a data byte "A1B" with the
    // caret at 1 becomes "AB". With the caret at the end, the last character goes and the caret
    // follows the new end.
    while (out.text.size() > rule.maximum) {
        const auto at = static_cast<std::size_t>(out.caret);
        if (at < out.text.size())
            out.text.erase(at, 1);
        else {
            out.text.pop_back();
            out.caret = static_cast<int>(out.text.size());
        }
    }
    return out;
}

GmIdParts splitGmId(std::string_view messageIdHex)
{
    const std::uint32_t value = parseHex(messageIdHex);
    // Priority comes from bits 26-28, the parameter ID from bits 13-25 and the source ID from bits
    // 0-7; bits 8-12 are not kept, so "C0341F1" splits into "3", "1A" and "F1".
    return {std::to_string((value >> 26) & 7u), upperHex((value >> 13) & 0x1FFFu), upperHex(value & 0xFFu)};
}

std::string composeGmId(const GmIdParts& parts)
{
    // A negative priority becomes 0 and the parameter ID is capped at 0x1FFF; the source ID is
    // added unmasked. Example: "3", "1A", "F1" give (3 x 8192 + 26) x 8192 + 241, i.e. "C0340F1".
    const std::uint64_t priority = static_cast<std::uint32_t>(std::max(parseDecimal(parts.priority), 0));
    const std::uint64_t parameter = std::min<std::uint64_t>(parseHex(parts.parameterId), 8191);
    const std::uint64_t source = parseHex(parts.sourceId);
    return upperHex((priority * 8192 + parameter) * 8192 + source);
}

DataBytes splitDataText(std::string_view data, std::string& length)
{
    DataBytes bytes;
    bytes.fill("00");
    // With no data the length field is forced to "8" while every byte stays "00".
    if (data.empty()) {
        length.assign(1, '8');
        return bytes;
    }
    const int count = std::clamp(parseDecimal(length), 0, 8);
    for (int i = 0; i < count; ++i) {
        // Bytes are read at every third character, as in "11 22 33". Data "11 22 3" with length
        // "4" gives "11", "22", "3" and an empty string, and the rest stay "00".
        const auto at = static_cast<std::size_t>(3 * i);
        bytes[static_cast<std::size_t>(i)] = at < data.size() ? std::string(data.substr(at, 2)) : std::string();
    }
    return bytes;
}

std::string joinDataBytes(const DataBytes& bytes, std::string_view length, bool bin)
{
    const int count = std::clamp(parseDecimal(length), 0, 8);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string& field = bytes[static_cast<std::size_t>(i)];
        // An empty Hex field becomes "00" here, e.g. bytes "1" and "A2" with length "2" join to
        // "01 A2".
        text += bin ? byteBinToHex(field) : padDataByte(field, false);
        text += ' ';
    }
    // Removes the separator written after the last byte.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string padDataByte(std::string_view text, bool bin)
{
    const std::size_t width = bin ? 8 : 2;
    std::string padded(text);
    // Text already at or over the width is returned as it is, not cut.
    if (padded.size() < width)
        padded.insert(0, width - padded.size(), '0');
    return padded;
}

std::string byteHexToBin(std::string_view hex)
{
    return hexToBits(padDataByte(hex, false));
}

std::string byteBinToHex(std::string_view bits)
{
    // The bits are widened to eight before the conversion and the hexadecimal result to two digits
    // after it.
    return padDataByte(bitsToHex(padDataByte(bits, true)), false);
}

bool dataByteEnabled(int index, std::string_view length)
{
    return index < parseDecimal(length);
}

std::string channelTextFromBoxes(bool ch1, bool ch2)
{
    // Box 1 sets bit 0 and box 2 sets bit 1, so both checked give "3"; channelBoxesFromText reads
    // the same mask back.
    return std::to_string((ch1 ? 1 : 0) | (ch2 ? 2 : 0));
}

void channelBoxesFromText(std::string_view channel, bool& ch1, bool& ch2)
{
    const int mask = parseDecimal(channel);
    ch1 = (mask & 1) != 0;
    ch2 = (mask & 2) != 0;
}

} // namespace kivplus
