#pragma once

#include "run/RunTree.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kivplus {

class CScenarioGroupRun;
class KeyRunners;

// The rows of the run manager's information pane, 0-based.
enum RunInfoRow : int {
    ROW_KEY_NUM,
    ROW_KEY_TYPE,
    ROW_RUN_COUNT,
    ROW_CAN_CH,
    ROW_MESSAGE_NAME,
    ROW_MESSAGE_ID,
    ROW_MSG_FORMAT,
    ROW_MSG_LENGTH,
    ROW_MSG_DATA,
    ROW_PERIODIC_INTERVAL,
    ROW_CAN_FRAME_DELAY,
    ROW_SIGNAL_NAME, // or the life-cycle status
    ROW_START_BYTE,  // or the run time
    ROW_START_BIT,   // or the sleep time
    ROW_SIGNAL_LENGTH,
    ROW_SIGNAL_TYPE,
    ROW_PROGRESSIVE_MIN,
    ROW_PROGRESSIVE_MAX,
    ROW_PROGRESSIVE_STEP,
    ROW_SIGNAL_VALUE,
    RUN_INFO_ROWS
};

// Which labels of rows 12-20 and which sweep buttons show.
enum class RunInfoMode { Plain, Progressive, LifeCycle };

// Everything the pane and the buttons show for one item.
struct RunItemInfo {
    std::array<std::string, RUN_INFO_ROWS> fields;
    RunInfoMode mode = RunInfoMode::Plain;
    bool startEnabled = false;
    bool stopEnabled = false;
    bool repeatEnabled = false;
    bool repeatChecked = false;
    bool sweepEnabled = false; // Up, Down and Auto
    bool upChecked = false;
    bool downChecked = false;
    bool autoChecked = false;
};

RunItemInfo runItemInfo(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item);

// The live fields of a running key item (run count, sweep value, life-cycle
// status); empty for any other item.
std::vector<std::pair<int, std::string>> runStatusFields(KeyRunners& runners, const RunItemRef& item);

// "Running %4d Minutes.." in phase 1, "Waiting %4d Minutes.." in phase 2,
// empty otherwise.
std::string lifeCycleStatusText(int phase, int minutes);

// A row's label in a display mode, and whether it shows.
std::string runInfoLabel(int row, RunInfoMode mode);
bool isRunInfoLabelVisible(int row, RunInfoMode mode);

} // namespace kivplus
