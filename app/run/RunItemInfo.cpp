/*
 * Builds what the run window's info pane shows for a selected run tree item: the text of each row,
 * the pane mode, and the state of the Start, Stop, Repeat and sweep controls. runItemInfo picks
 * the runner for the item's category and fills rows from a copy of the run copy or of one of its
 * frames. runStatusFields returns only the rows that change while a key runs, for refreshing a
 * shown item. runInfoLabel and isRunInfoLabelVisible give each row's label and visibility per
 * mode.
 */
#include "run/RunItemInfo.h"

#include "keymap/KeyFields.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunItemRules.h"
#include "run/RunTexts.h"

#include <cstdio>

namespace kivplus {

namespace {

bool hasLifeCycle(const RunItemRef& item, const tRunCopy& copy)
{
    // Only copies in the key map category with a run time that parses non-zero show a life cycle;
    // for example, run time "5" does and "0" does not.
    return item.category == RUN_CATEGORY_KEYMAP && parseDecimal(copy.runTime) != 0;
}

std::string lifeCycleStatus(const tRunCopy& copy)
{
    return lifeCycleStatusText(copy.runnerStatus.phase, copy.runnerStatus.phaseMinutes);
}

std::string passCountText(const tRunCopy& copy)
{
    // The count shows as its low 32 bits read unsigned, so a stored -1 reads as 4294967295.
    return std::to_string(static_cast<std::uint32_t>(static_cast<std::int32_t>(copy.runnerStatus.passCount)));
}

void fillMessageRows(RunItemInfo& info, const tKeyFrame& frame)
{
    info.fields[ROW_MESSAGE_NAME] = frame.messageName;
    info.fields[ROW_MESSAGE_ID] = frame.messageId;
    info.fields[ROW_MSG_FORMAT] = frame.messageFormat;
    info.fields[ROW_MSG_LENGTH] = frame.messageLength;
    info.fields[ROW_MSG_DATA] = frame.messageData;
    info.fields[ROW_PERIODIC_INTERVAL] = frame.periodicInterval;
    info.fields[ROW_CAN_CH] = channelMaskToText(frame.canCh);
}

void fillSignalRows(RunItemInfo& info, const tKeyFrame& frame)
{
    info.fields[ROW_SIGNAL_NAME] = frame.signalName;
    info.fields[ROW_START_BYTE] = frame.startByte;
    info.fields[ROW_START_BIT] = frame.startBit;
    info.fields[ROW_SIGNAL_LENGTH] = frame.signalLength;
    info.fields[ROW_SIGNAL_TYPE] = frame.signalType;
    info.fields[ROW_PROGRESSIVE_MIN] = frame.progressiveMin;
    info.fields[ROW_PROGRESSIVE_MAX] = frame.progressiveMax;
    info.fields[ROW_PROGRESSIVE_STEP] = frame.progressiveStep;
    info.fields[ROW_SIGNAL_VALUE] = frame.sweepValue;
}

void fillKeyItem(RunItemInfo& info, const RunItemRef& item, const tRunCopy& copy, bool controllable)
{
    const tRunnerStatus& status = copy.runnerStatus;
    if (hasLifeCycle(item, copy)) {
        // In life cycle mode, the signal name, start byte and start bit rows carry the status, run
        // time and sleep time instead. A Progressive copy later overwrites those rows and the
        // mode.
        info.mode = RunInfoMode::LifeCycle;
        info.fields[ROW_SIGNAL_NAME] = lifeCycleStatus(copy);
        info.fields[ROW_START_BYTE] = copy.runTime;
        info.fields[ROW_START_BIT] = copy.sleepTime;
    }
    info.fields[ROW_RUN_COUNT] = passCountText(copy);
    const tKeyFrame* first = copy.frames.empty() ? nullptr : &copy.frames.front();
    if (copy.type == KEY_TYPE_SINGLE) {
        info.fields[ROW_KEY_TYPE] = runtext::kTypeSingle;
        if (first)
            fillMessageRows(info, *first);
    } else if (copy.type == KEY_TYPE_SCENARIO) {
        info.fields[ROW_KEY_TYPE] = runtext::kTypeScenario;
    } else if (copy.type == KEY_TYPE_PROGRESSIVE) {
        info.fields[ROW_KEY_TYPE] = runtext::kTypeProgressive;
        if (first) {
            fillMessageRows(info, *first);
            fillSignalRows(info, *first);
        }
        info.mode = RunInfoMode::Progressive;
        info.upChecked = status.direction == 1;
        info.downChecked = status.direction == 2;
        info.autoChecked = status.autoReverse == 1;
        info.sweepEnabled = true;
    }
    // Only controllable items get Start, Stop and Repeat set; Start and Stop are exclusive on the
    // running word.
    if (controllable) {
        info.stopEnabled = status.running == 1;
        info.startEnabled = status.running != 1;
        info.repeatEnabled = true;
        info.repeatChecked = status.repeat == 1;
    }
}

} // namespace

std::string lifeCycleStatusText(int phase, int minutes)
{
    if (phase != 1 && phase != 2)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, phase == 1 ? runtext::kLifeCycleRunning : runtext::kLifeCycleWaiting, minutes);
    return text;
}

RunItemInfo runItemInfo(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item)
{
    RunItemInfo info;
    const bool controllable = canControlItem(runners, group, item);
    if (item.category == RUN_CATEGORY_GROUP) {
        // Only the group's top item carries the group's controls; deeper group items get an empty
        // pane.
        if (item.depth == 0 && controllable) {
            info.stopEnabled = group.groupRunning();
            info.startEnabled = !group.groupRunning();
            info.repeatEnabled = true;
            info.repeatChecked = group.groupRepeat();
        }
        return info;
    }
    CKeyMapRun* runner = runnerForItem(runners, item);
    // A category item at depth 0, or an item whose category has no runner, gets an empty pane.
    if (!runner || item.depth == 0)
        return info;

    info.fields[ROW_KEY_NUM] = item.keyName;
    if (item.depth == 1) {
        if (const auto copy = runner->copyOf(item.keyName))
            fillKeyItem(info, item, *copy, controllable);
    } else if (item.category != RUN_CATEGORY_PROGRESSIVE) {
        if (const auto frame = runner->findRunFrame(item.keyName, item.index)) {
            info.fields[ROW_KEY_TYPE] = runtext::kTypeScenario;
            fillMessageRows(info, *frame);
            info.fields[ROW_CAN_FRAME_DELAY] = frame->canFrameDelay;
        }
    }
    if (item.category == RUN_CATEGORY_IGNITION) {
        // Ignition keys are named by position. For example, key "2" shows the third ignition
        // position label, while a number outside 0 to 3 gives an empty type.
        const int position = parseDecimal(item.keyName);
        info.fields[ROW_KEY_TYPE] = position >= 0 && position < 4 ? runtext::kIgnitionPositions[position] : "";
        info.fields[ROW_KEY_NUM].clear();
        info.fields[ROW_CAN_FRAME_DELAY].clear();
        info.fields[ROW_RUN_COUNT].clear();
    }
    if (!controllable) {
        info.startEnabled = info.stopEnabled = info.repeatEnabled = info.repeatChecked = false;
    }
    return info;
}

std::vector<std::pair<int, std::string>> runStatusFields(KeyRunners& runners, const RunItemRef& item)
{
    std::vector<std::pair<int, std::string>> fields;
    // Only key rows at depth 1 have changing status; every other item gets an empty list.
    CKeyMapRun* runner = item.depth == 1 ? runnerForItem(runners, item) : nullptr;
    const auto copy = runner ? runner->copyOf(item.keyName) : std::nullopt;
    if (!copy)
        return fields;
    fields.emplace_back(ROW_RUN_COUNT, passCountText(*copy));
    if (item.category == RUN_CATEGORY_PROGRESSIVE && !copy->frames.empty())
        fields.emplace_back(ROW_SIGNAL_VALUE, copy->frames.front().sweepValue);
    if (hasLifeCycle(item, *copy)) {
        fields.emplace_back(ROW_SIGNAL_NAME, lifeCycleStatus(*copy));
        fields.emplace_back(ROW_START_BYTE, copy->runTime);
        fields.emplace_back(ROW_START_BIT, copy->sleepTime);
    }
    return fields;
}

std::string runInfoLabel(int row, RunInfoMode mode)
{
    if (row < 0 || row >= RUN_INFO_ROWS)
        return {};
    // Life cycle mode relabels the three rows from ROW_SIGNAL_NAME to ROW_START_BIT from its own
    // table, indexed from ROW_SIGNAL_NAME.
    if (mode == RunInfoMode::LifeCycle && row >= ROW_SIGNAL_NAME && row <= ROW_START_BIT)
        return runtext::kLifeCycleLabels[row - ROW_SIGNAL_NAME];
    return runtext::kPaneLabels[row];
}

bool isRunInfoLabelVisible(int row, RunInfoMode mode)
{
    // Rows before ROW_SIGNAL_NAME show in every mode. Beyond them, Progressive shows all rows,
    // LifeCycle shows up to ROW_START_BIT, and Plain shows none.
    if (row < ROW_SIGNAL_NAME)
        return true;
    switch (mode) {
    case RunInfoMode::Progressive:
        return true;
    case RunInfoMode::LifeCycle:
        return row <= ROW_START_BIT;
    case RunInfoMode::Plain:
        break;
    }
    return false;
}

} // namespace kivplus
