#pragma once

#include "platform/UserText.h"

// The texts the user sees from the device session, the key map transfer, the
// device settings and the firmware update, exactly as the program shows them.
// "%s" marks where a value goes (see keymaptext::format).
namespace kivplus::sessiontext {

inline constexpr UserText kCheckConnection{"장치와 연결을 확인하세요!!"};
inline constexpr UserText kConnectFailed{"KIV-2xx 연결에 실패하였습니다. 연결 상태를 확인해 주세요"};
inline constexpr UserText kWrongVersion{"KIV-2xx의 버전이 %s이 아닙니다. 버전을 확인해 주세요"};
inline constexpr UserText kNothingToSave{
    "저장할 데이터가 없습니다. KeyMap List, Ignition Key List, Progressive Key List를 확인하세요."};
inline constexpr UserText kSaveChanges{"변경된 데이터를 저장하시겠습니까?"};

inline constexpr UserText kKeyMapReadFailed{"Key Map을 읽기 실패하였습니다. 다시 실행해 주세요"};
inline constexpr UserText kIgnitionReadFailed{"Ignition List을 읽기 실패하였습니다. 다시 실행해 주세요"};
inline constexpr UserText kProgressiveReadFailed{"Progressive List을 읽기 실패하였습니다. 다시 실행해 주세요"};
inline constexpr UserText kStored{"KIV-2xx에 데이터를 저장하였습니다."};
inline constexpr UserText kKeyMapWriteFailed{"Key Map을 저장 실패하였습니다. 다시 실행해 주세요"};
inline constexpr UserText kIgnitionWriteFailed{"Ignition List을 저장 실패하였습니다. 다시 실행해 주세요"};
inline constexpr UserText kProgressiveWriteFailed{"Progressive List을 저장 실패하였습니다. 다시 실행해 주세요"};

// Transfers too large for one device record.
inline constexpr UserText kPayloadTooLarge{
    "KIV-2xx에 보낼 %s 데이터가 %s bytes로 최대 크기(4189 bytes)를 넘습니다."};
inline constexpr UserText kAnswerTooLarge{"KIV-2xx에서 받은 데이터가 최대 크기(4192 bytes)를 넘습니다."};

// Device settings.
inline constexpr UserText kSettingReadFailed{"KIV-2xx의 Setting 읽는데 실패하였습니다."};
inline constexpr UserText kSettingWriteFailed{"KIV-2xx Setting 저장 실패 하였습니다!!"};
inline constexpr UserText kSettingWritten{"KIV-2xx Setting 성공 하였습니다!!"};

// Firmware and boot-loader update.
inline constexpr const char* kImageFilter = "BIN File (*.bin);;BootLoader File (*.bl)";
inline constexpr const char* kImageTitle = "Select Firmware Data";
inline constexpr UserText kChooseImageFile{"bin 또는 bl 포맷 파일을 선택해 주세요."};
inline constexpr UserText kFirmwareDone{"Firmware Update 성공 하였습니다!!"};
inline constexpr UserText kFirmwareFailed{"Firmware Update 실패 하였습니다!!"};
inline constexpr UserText kBootLoaderDone{"BootLoader Update 성공 하였습니다!!"};
inline constexpr UserText kBootLoaderFailed{"Bootloader Update 실패 하였습니다!!"};
inline constexpr UserText kImageTooLarge{
    "Firmware 파일이 너무 큽니다. 256 KB(262144 bytes) 보다 작은 파일만 보낼 수 있습니다."};

} // namespace kivplus::sessiontext
