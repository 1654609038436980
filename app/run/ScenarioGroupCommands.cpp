/*
 * Validates the scenario group window's input before the group is edited or played. addGroupItem
 * checks a new item and appends it. startScenarioGroup checks the device, the group and every key
 * it names, then loads and starts the group runner. Every refusal tells the user why through a
 * message box, except Configuration mode and an empty group.
 */
#include "run/ScenarioGroupCommands.h"

#include "keymap/CKeyMap.h"
#include "keymap/CScenarioGroup.h"
#include "keymap/KeyFields.h"
#include "platform/UserPrompt.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunTexts.h"
#include "run/RunWindowContext.h"

#include <cstdio>

namespace kivplus {

namespace {

std::string withNumber(const char* format, const std::string& number)
{
    const int size = std::snprintf(nullptr, 0, format, number.c_str());
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, number.c_str());
    text.resize(static_cast<std::size_t>(size));
    return text;
}

} // namespace

bool addGroupItem(RunWindowContext& context, const GroupItemInput& input)
{
    if (input.scenarioNumber.empty()) {
        context.prompt.information(runtext::kSelectScenario);
        return false;
    }
    tScenarioGroupItem item;
    if (input.runTimeSelected) {
        // A run time that parses to 0 is refused. Time-based items store run count "0", which
        // groupItemLabel reads as the time case.
        if (parseDecimal(input.runTimeText) == 0) {
            context.prompt.information(runtext::kRunTimeTooSmall);
            return false;
        }
        item.runCount = "0";
        item.runTimeText = input.runTimeText;
    } else {
        if (parseDecimal(input.runCountText) == 0) {
            context.prompt.information(runtext::kRunCountTooSmall);
            return false;
        }
        item.runCount = input.runCountText;
        item.runTimeText = "0";
    }
    item.itemKind = 0;
    // itemFlag 1 is what isItemHighlighted draws as being played, so new items start unmarked.
    item.itemFlag = 0;
    item.keyNumber = input.scenarioNumber;
    context.scenarioGroup.addItem(item);
    return true;
}

bool startScenarioGroup(RunWindowContext& context, bool repeat)
{
    if (context.mode() == DeviceMode::Configuration)
        return false;
    if (!context.connected()) {
        context.prompt.information(runtext::kCheckConnection);
        return false;
    }
    // An empty group has nothing to play, and repeated it would spin.
    if (context.scenarioGroup.count() == 0)
        return false;
    bool failed = false;
    // The loop goes on after a failure, so every missing or non-Scenario key gets its own message
    // before the start is refused.
    for (const tScenarioGroupItem& item : context.scenarioGroup.items()) {
        const tKeyEntry* key = context.keyMap.findKey(item.keyNumber);
        if (!key) {
            context.prompt.information(withNumber(runtext::kKeyMissing.c_str(), item.keyNumber));
            failed = true;
        } else if (key->type != KEY_TYPE_SCENARIO) {
            context.prompt.information(withNumber(runtext::kNotScenario.c_str(), item.keyNumber));
            failed = true;
        }
    }
    if (failed)
        return false;
    if (context.groupRunner.groupRunning() || context.runners.keyMap.isScenarioRunning()) {
        context.prompt.information(runtext::kOtherScenarioRunning);
        return false;
    }
    context.groupRunner.setGroupRepeat(repeat);
    // Repeat is set before loading, and startGroup runs only when loadGroup succeeds.
    return context.groupRunner.loadGroup(context.scenarioGroup) && context.groupRunner.startGroup();
}

} // namespace kivplus
