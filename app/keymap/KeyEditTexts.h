/*
 * Collects, as compile-time constants, the messages the key map editor's checks return and the
 * fixed labels and choice names of its dialogs, so each text is defined once. The messages are
 * wrapped in UserText, while the search hint, labels and choice names are plain character
 * pointers.
 */
#pragma once

#include "platform/UserText.h"

// The texts the key map editor and its dialogs show to the user, in one place.
namespace kivplus::edittext {

// Returned by every check in KeyInputRules whose channel text is empty or "0".
inline constexpr UserText kSelectChannel{"CAN Channel을 선택해 주십시오"};
inline constexpr UserText kMessageIdBlank{"Message Id는 공백이 올 수 없습니다"};
// Paired with the 0x800 test in checkMessageId, which rejects values at or above it.
inline constexpr UserText kStandardIdTooLarge{"Standard Format의 Message Id는 0x7FF보다 작아야 합니다."};
inline constexpr UserText kExtendedIdTooLarge{"Extended Format의 Message Id는 0x1FFFFFFF보다 작아야 합니다."};
inline constexpr UserText kGmIdTooLarge{"GM Extended Format의 Message Id는 0x1FFF보다 작아야 합니다."};
inline constexpr UserText kSignalDataBlank{"Signal Data는 공백이 올 수 없습니다"};
inline constexpr UserText kPeriodicBlank{"Periodic Interval은 공백이 올 수 없습니다"};
// Returned when the periodic interval parses above 60000, so 60000 itself passes.
inline constexpr UserText kPeriodicTooLarge{"Periodic Interval의 값은 60000보다 작아야 합니다"};
inline constexpr UserText kFrameDelayBlank{"Frame Delay는 공백이 올 수 없습니다."};
inline constexpr UserText kFrameDelayTooLarge{"CanFrame Delay의 값은 60000보다 작아야 합니다"};
inline constexpr UserText kRunTimeZero{"RUN TIME 값은 0보다 커야 합니다"};
inline constexpr UserText kSleepTimeZero{"SLEEP TIME 값은 0보다 커야 합니다"};
inline constexpr UserText kDuplicateKeyNum{"중복된 KeyNum이 있습니다."};
// A printf format with two %s slots, filled by checkEditBasicKey with the frame's message name and
// joined data text; the \n sequences split the text into lines.
inline constexpr UserText kDuplicateMessage{"중복된 Message가 있습니다. \n Message    : %s \n Frame : %s"};
// Returned in Configuration mode once an ignition position already holds more than three periodic
// frames.
inline constexpr UserText kPeriodicLimit{"Periodic Message는 4개까지 지원합니다."};
inline constexpr UserText kKeyMapFull{"KeyMap List가 꽉 찼습니다"};
inline constexpr UserText kIgnitionFull{"Ignition 리스트에 CanFrame의 개수가 꽉 찼습니다."};
inline constexpr UserText kProgressiveFull{"Progressive Key가 가득 찼습니다."};
inline constexpr UserText kInvalidMin{
    "잘못된 Min값 입니다. Progressive Init보다 크거나 Signal Min보다 작을 수 없습니다."};
inline constexpr UserText kInvalidMax{
    "잘못된 Max값 입니다. Progressive Init보다 작거나 Signal Max보다 클 수 없습니다."};
inline constexpr UserText kPeriodicZero{"Periodic Interval은 0이 올 수 없습니다."};
inline constexpr UserText kStepZero{"Step은 0이 올 수 없습니다."};

inline constexpr UserText kSelectSignal{"Signal 아이템을 선택해 주세요"};
inline constexpr UserText kErrorTryAgain{"에러가 발생하였습니다. 다시 시도해주세요."};
inline constexpr UserText kNoMarkedSignal{"체크표시된 Signal이 없습니다. 변경되는 Signal에 체크표시 해주세요"};
inline constexpr UserText kConfirmDelete{"선택된 항목을 삭제하시겠습니까?"};

// Plain labels rather than UserText messages.
inline constexpr const char* kSearchHint = "< Input Search Text... >";
inline constexpr const char* kNoMessageName = "No Message Name";
inline constexpr const char* kScenarioKey = "Scenario Key";

// Names of the four choices of the Input Key Map dialog.
inline constexpr const char* kChoiceNewSingle = "New Single Key";
inline constexpr const char* kChoiceNewScenario = "New Scenario Key";
inline constexpr const char* kChoiceAddFrame = "Add CanFrame In Scenario Key";
inline constexpr const char* kChoiceAddStop = "Add Stop Period In Scenario Key";

} // namespace kivplus::edittext
