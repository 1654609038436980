#pragma once

#include "platform/UserText.h"

// The texts the database code shows to the user, in one place.
namespace kivplus::dbtext {

inline constexpr UserText kInvalidDatabaseSuffix{"는 잘못된 database 파일입니다."};
inline constexpr UserText kInvalidDbc{"잘못된 DBC 파일입니다."};
inline constexpr UserText kChooseDbcOrArxml{"DBC 또는 Arxml 포맷 파일을 선택해 주세요."};
inline constexpr UserText kDatabaseNameDiffers{
    "Database Name이 현재 사용중인 Database Name과 다릅니다. Message Name은 현재의 Database(DBC)를 기준으로 "
    "적용됩니다. \n계속 하시겠습니까?"};
inline constexpr const char* kOpenDatabaseTitle = "Select Database Filename...";
inline constexpr const char* kOpenDatabaseFilter = "DBC Database File(*.dbc);;Autosar XML File(*.arxml)";
inline constexpr UserText kOutOfRange{"데이터 값이 범위를 벗어났습니다."};
// After a load that skipped statements: "<file>: <count>" + this, then the
// first few warnings one per line, then kMoreSkipped with the rest's count.
inline constexpr const char* kSkippedStatements = " statement(s) could not be read and were skipped:";
inline constexpr const char* kMoreSkipped = " more";

} // namespace kivplus::dbtext
