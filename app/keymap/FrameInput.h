#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kivplus {

// The fields of the frame block that filter what is typed into them.
enum class InputField { MessageId, ParameterId, Priority, SourceId, Length, DataHex, DataBin };

struct FieldText {
    std::string text;
    int caret = 0;
};

// A field's text after a change: characters the field does not accept are
// removed (every occurrence), a text longer than the field's maximum loses the
// character just after the caret (the last one when the caret is at the end),
// and the caret stays where it was, one place earlier per removed character
// that stood before it.
FieldText filterFieldInput(InputField field, std::string_view text, int caret);

// The three parts of a GM parameter identifier, as the frame block shows them:
// priority decimal, parameter ID and source ID upper-case hexadecimal.
struct GmIdParts {
    std::string priority;
    std::string parameterId;
    std::string sourceId;
};

GmIdParts splitGmId(std::string_view messageIdHex);
// "%X" of ((priority x 8192 + min(parameter ID, 8191)) x 8192 + source ID).
std::string composeGmId(const GmIdParts& parts);

using DataBytes = std::array<std::string, 8>;

// The byte fields at opening: byte i < decimal(length) takes the two
// characters at 3 x i of the data text, every other byte "00". An empty data
// text gives eight "00" bytes and the length becomes "8".
DataBytes splitDataText(std::string_view data, std::string& length);
// The data text at OK: the first decimal(length) bytes (Bin bytes converted to
// two hexadecimal digits first), separated by single spaces.
std::string joinDataBytes(const DataBytes& bytes, std::string_view length, bool bin);
// A byte field that lost the focus: padded on the left with '0' to two (Hex)
// or eight (Bin) characters.
std::string padDataByte(std::string_view text, bool bin);
// One byte field rewritten for the other view.
std::string byteHexToBin(std::string_view hex);
std::string byteBinToHex(std::string_view bits);
// Whether byte field i is enabled for this length text.
bool dataByteEnabled(int index, std::string_view length);

// The channel text of the two check boxes ("0" to "3"), and back.
std::string channelTextFromBoxes(bool ch1, bool ch2);
void channelBoxesFromText(std::string_view channel, bool& ch1, bool& ch2);

} // namespace kivplus
