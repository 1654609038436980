#pragma once

#include "platform/UserText.h"

// Texts of the trace subsystem that the user sees.
namespace kivplus::tracetext {

inline constexpr const char* kSelectLogFileTitle = "Select Log File";
inline constexpr const char* kSaveLogTitle = "Save Log";
inline constexpr const char* kLogFileFilter =
    "KIV Log File(*.kl);;Canoe Log File(*.asc);;Vehicle Spy Log File(*.csv);;Vector BLF Log File(*.blf);;"
    "candump Log File(*.log);;PEAK Trace File(*.trc)";
inline constexpr const char* kReadingLog = "Reading the log file...";
inline constexpr UserText kChooseLogFormat{"kl 또는 asc, csi포맷 파일을 선택해 주세요."};
inline constexpr UserText kLogReadFailed{"Log 읽기에 실패 하였습니다!!"};
inline constexpr UserText kLogTooManyLines{"로그파일의 라인수가 설정한 라인수를 초과합니다."};
// Shown once when an automatic log file cannot be created; the path follows.
inline constexpr UserText kAutoLogCreateFailed{"자동 로그 파일을 만들 수 없습니다. 추적은 계속됩니다.\n"};

} // namespace kivplus::tracetext

namespace kivplus::tracetext {

// The trace windows.
inline constexpr UserText kSendLogReplaced{"Send Log Data에 데이터가 갱신됩니다. 계속 진행 하시겠습니까?"};
// The trace list's header menu: shows or hides the Signals column.
inline constexpr const char* kSignalsColumnAction = "Signals";
inline constexpr UserText kInvalidTimeRange{
    "잘못된 시간값입니다. Start시간은 End시간보다 빠를 수 없습니다"};

} // namespace kivplus::tracetext

namespace kivplus::tracetext {

// What a read or write of a log file skipped or placed otherwise; kivtool
// prints these lines and Open Log and Save As Log show them in one message.
inline constexpr const char* kFdFramesSkipped = "%llu CAN FD frames skipped: the KIV-2xx carries classic CAN";
inline constexpr const char* kRecordsSkipped = "%llu %s skipped";
inline constexpr const char* kLinesNotRead =
    "%llu lines could not be read as frames (the first is line %llu); they are kept as event lines";
inline constexpr const char* kWriteSkipped = "%llu %s skipped: %s files cannot hold them";
inline constexpr const char* kLogReadInPart = "The log file was read in part:";
inline constexpr const char* kLogWrittenInPart = "The log file was written in part:";
inline constexpr const char* kTimesRelative =
    "times beyond 9999 hours: read relative to the file's first record";

} // namespace kivplus::tracetext
