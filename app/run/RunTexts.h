/*
 * Holds every text the run manager, the scenario group window and the panel show. The root labels
 * and kIgnitionPositions are also parsed back: rootCategory maps root labels to categories and
 * readRunItem maps position names to key names. Editing them therefore changes how selected items
 * are read.
 */
#pragma once

#include "platform/UserText.h"

// The texts of the run manager, the scenario group window and the panel.
namespace kivplus::runtext {

// Run manager tree.
inline constexpr const char* kRootScenarioGroup = "Scenario Group";
inline constexpr const char* kRootIgnition = "Ignition";
inline constexpr const char* kRootKeyMap = "KeyMap";
inline constexpr const char* kRootProgressive = "Progressive";
// Both formats take the key number first, then the repeat count or the run time, e.g. "No. 12 :
// Repeat Count 3".
inline constexpr const char* kGroupItemCount = "No. %s : Repeat Count %s";
inline constexpr const char* kGroupItemTime = "No. %s : Run Time %s Min";
inline constexpr const char* kNoMessageName = "No Message Name";
inline constexpr const char* kScenarioKeyLabel = "Scenario Key";
// These are indexed by ignition position 0 to 3, and those numbers are also the ignition copies'
// key names "0" to "3".
inline constexpr const char* kIgnitionPositions[] = {"Off", "Acc", "Run", "Crank"};
// After a key item's label while its copy runs an older state of the key.
inline constexpr const char* kChangedInKeyMap = " (changed in key map)";

// Run manager information pane.
inline constexpr const char* kTypeSingle = "Single";
inline constexpr const char* kTypeScenario = "Scenario";
inline constexpr const char* kTypeProgressive = "Progressive";
// %4d pads the minutes to four places, so 7 minutes shows as "Running    7 Minutes..".
inline constexpr const char* kLifeCycleRunning = "Running %4d Minutes..";
inline constexpr const char* kLifeCycleWaiting = "Waiting %4d Minutes..";
// There is one label per RunInfoRow, in row order, RUN_INFO_ROWS (20) in all.
inline constexpr const char* kPaneLabels[] = {
    "Key Num :",           "Key Type :",         "Run Count :",         "Can Ch :",
    "Message Name :",      "Message Id :",       "Msg Format :",        "Msg Length :",
    "Msg Data :",          "Periodic Interval :", "Can Frame Delay :",  "Signal Name :",
    "Signal Start Byte :", "Signal Start Bit :", "Signal Length :",     "Signal Type :",
    "Progressive Min :",   "Progressive Max :",  "Progressive Step :",  "Signal Value :"};
// These replace the labels of the three rows from ROW_SIGNAL_NAME on when the pane is in
// life-cycle mode.
inline constexpr const char* kLifeCycleLabels[] = {"LifeCycle Status", "Run Time : ", "Sleep Time :"};
inline constexpr UserText kDeleteQuestion{"선택된 항목을 삭제하시겠습니까?"};

// Scenario group window.
inline constexpr UserText kSelectScenario{"Scenario 번호를 선택해 주세요."};
inline constexpr UserText kRunTimeTooSmall{"Run Time은 1이상 이어야 합니다"};
inline constexpr UserText kRunCountTooSmall{"Run Count는 1이상 이어야 합니다"};
inline constexpr UserText kCheckConnection{"장치와 연결을 확인하세요!!"};
// Each takes the group item's key number as its one %s.
inline constexpr UserText kKeyMissing{"No. %s는 존재하지 않습니다"};
inline constexpr UserText kNotScenario{"No. %s는 시나리오가 아닙니다"};
inline constexpr UserText kOtherScenarioRunning{"다른 시나리오가 실행중입니다."};

} // namespace kivplus::runtext
