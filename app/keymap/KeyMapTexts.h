/*
 * Holds the fixed texts the user sees from the key map model and the key map file, with a small
 * formatter that fills their "%s" slots. The texts fall into transfer refusals, file errors, error
 * headers, section labels and check messages. Texts that take values are built by passing the
 * pattern and its values to format, in slot order. The others are shown as they stand.
 */
#pragma once

#include "platform/UserText.h"

// The texts the user sees from the key map model and the key map file, exactly
// as the program shows them. "%s" marks where a value goes.
namespace kivplus::keymaptext {

// Transfers the device records cannot express; refused before anything is sent.
inline constexpr UserText kProgressiveNumberTooHigh{
    "KIV-2xx에는 Progressive Key 0, 1, 2만 저장할 수 있습니다.\nKeyNum : %s"};
// The device record caps a scenario key at 255 frames. This refusal is separate from the 50-frame
// limit that kScenarioFrameLimit reports when the list is checked.
inline constexpr UserText kScenarioTooManyFrames{
    "KIV-2xx에는 CanFrame이 255개를 넘는 Scenario Key를 저장할 수 없습니다.\nKeyNum : %s"};
// Per ignition position, not for the whole ignition list.
inline constexpr UserText kIgnitionTooManyFrames{
    "KIV-2xx에는 Ignition Key마다 CanFrame을 10개까지 저장할 수 있습니다.\nIgnition : %s"};
inline constexpr UserText kFrameNotStorable{
    "KIV-2xx에 저장할 수 없는 CanFrame이 있습니다 (Message Id 또는 Message Data).\nKeyNum : %s"};

inline constexpr UserText kInvalidFile{"잘못된 KeyMap파일 입니다."};
inline constexpr UserText kSaveFailed{"KeyMap파일 저장 실패"};
inline constexpr UserText kDatabaseNameDiffers{
    "Database Name이 현재 사용중인 Database Name과 다릅니다. Message Name은 현재의 Database(DBC)를 기준으로 "
    "적용됩니다. \n계속 하시겠습니까?"};

// Error text headers.
inline constexpr const char* kSectionHeader = "<%s>\n";
// Two slots: the section label first, then the key number. For example, format(kKeyHeader,
// {kKeyMapLabel, "12"}) gives "<KeyMap>\n KeyNum : 12\n".
inline constexpr const char* kKeyHeader = "<%s>\n KeyNum : %s\n";
inline constexpr const char* kIgnitionHeader = "<%s>\n Ignition : %s\n";

// Section labels.
inline constexpr const char* kKeyMapLabel = "KeyMap";
inline constexpr const char* kIgnitionLabel = "Ignition";
inline constexpr const char* kProgressiveLabel = "ProgressiveKey";
inline constexpr const char* kPanelLabel = "Panel";

// Check messages.
inline constexpr UserText kKeyNumNoName{"KeyNum - name이 없습니다."};
inline constexpr UserText kKeyNumBlank{"KeyNum이 공백입니다"};
inline constexpr UserText kKeyNumOutOf10To99{"KeyNum이 10에서 99사이를 벗어난 값이 있습니다."};
inline constexpr UserText kKeyNumOutOf0To99{"KeyNum이 0에서 99사이를 벗어난 값이 있습니다."};
inline constexpr UserText kDuplicateKeyNum{"중복된 KeyNum이 있습니다."};
// One slot for the repeated key number, shown with the kDuplicateKeyNum message.
inline constexpr const char* kDuplicateKeyNumName = "KeyNum : %s";
inline constexpr UserText kKeyTypeInvalid{"KeyType은 Single 또는 Scenario이어야 합니다"};
inline constexpr UserText kFrameCountZero{"NumberOfCanFrame의 값은 공백이나 0이 올 수 없습니다."};
inline constexpr UserText kSingleOneFrame{"SingleType Message는 한개의 CanFrame을 가집니다."};
inline constexpr UserText kScenarioFrameLimit{"CanFrame은 50개까지 지원합니다."};
inline constexpr UserText kFrameCountMismatch{"Number Of CanFrame값과 CanFrame Element의 개수가 맞지 않습니다"};
inline constexpr UserText kEmptyData{"공백인 데이터가 있습니다."};
inline constexpr const char* kMessageIdLine = "Message Id %s\n";
inline constexpr const char* kMessageDataLine = "Message Data %s\n";
inline constexpr UserText kInvalidMessageData{"잘못된 Message Data가 있습니다."};
inline constexpr UserText kDuplicateData{"중복된 데이터가 있습니다."};
inline constexpr UserText kPeriodicTooLarge{"Periodic Interval의 값은 60000보다 작아야 합니다"};
inline constexpr UserText kNoPeriodicInSettingMode{
    "KIV Setting Mode에서는 Scenario에 Periodic Interval값이 올 수 없습니다"};
inline constexpr UserText kDelayTooLarge{"CanFrame Delay의 값은 60000보다 작아야 합니다"};
inline constexpr UserText kIgnitionNoType{"Ignition - type이 없습니다."};
inline constexpr UserText kIgnitionTypeInvalid{"잘못된 Ignition Type이 있습니다"};
inline constexpr UserText kIgnitionFrameLimit{"Ignition Message는 10개까지 지원합니다."};
inline constexpr UserText kProgressiveTypeInvalid{"잘못된 KeyNum 타입입니다."};
inline constexpr UserText kProgressiveOneFrame{"Progressive Message는 한개의 CanFrame을 가집니다."};
inline constexpr UserText kPeriodicBlank{"Periodic Interval은 공백이 올 수 없습니다"};
// Four slots, filled in order. It begins with a newline, so it starts its own line when appended
// to another message.
inline constexpr const char* kProgressiveDuplicateData = "\nCanFrame Data : %s %s, StartByte : %s, StartBit : %s";
inline constexpr UserText kPanelNoControlType{"Panel - Control Type이 없습니다."};
inline constexpr UserText kControlTypeInvalid{"ControlType은 Normal 또는 Progressive이어야 합니다"};

} // namespace kivplus::keymaptext

#include <initializer_list>
#include <string>
#include <string_view>

namespace kivplus::keymaptext {

// The pattern with each "%s" replaced by the next value, in order.
inline std::string format(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    // Builds the result one character at a time. Each "%s" pair takes the next value, and every
    // other character is copied unchanged.
    std::string text;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%" at the end of the pattern, or one not followed by "s", is copied as it is. There
        // is no escape for a literal "%s". Once the values run out, later "%s" slots stay in the
        // text: format("a%sb%s", {"X"}) gives "aXb%s". Extra values are ignored.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && value != values.end()) {
            text += *value++;
            // Skips the "s" of the pair that was just replaced.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace kivplus::keymaptext
