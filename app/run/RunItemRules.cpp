/*
 * Decides from a RunItemRef and the runners' and group's live state what the run manager may do
 * with a tree item and whether it is drawn highlighted. runMenuState builds on canControlItem and
 * canStartItem, which share the key-item and group-root tests below. Keys with managedRun 1, and
 * Scenario keys of the key map list while the group plays, are kept out of the user's hands.
 */
#include "run/RunItemRules.h"

#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"

namespace kivplus {

namespace {

bool isKeyItem(const RunItemRef& item)
{
    // Only depth 1 under the KeyMap, Ignition or Progressive root (categories 0 to 2) qualifies;
    // group items, frames and roots do not.
    return item.depth == 1 && item.category >= RUN_CATEGORY_KEYMAP && item.category <= RUN_CATEGORY_PROGRESSIVE;
}

bool isGroupRoot(const RunItemRef& item) { return item.depth == 0 && item.category == RUN_CATEGORY_GROUP; }

// Ignition positions carry the Scenario type too, but only keys of the key
// map list are played by the group.
bool isScenarioKey(const RunItemRef& item, const tRunCopy& copy)
{
    return item.category == RUN_CATEGORY_KEYMAP && copy.type == KEY_TYPE_SCENARIO;
}

} // namespace

CKeyMapRun* runnerForItem(KeyRunners& runners, const RunItemRef& item)
{
    return item.category == RUN_CATEGORY_GROUP ? nullptr : runners.runnerForList(item.category);
}

bool canControlItem(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item)
{
    if (isGroupRoot(item))
        return group.groupRunning() || !runners.keyMap.isScenarioRunning();
    if (!isKeyItem(item))
        return false;
    const auto copy = runnerForItem(runners, item)->copyOf(item.keyName);
    // Control is denied by any of these: a missing copy, a copy with managedRun 1, or a Scenario
    // key of the key map list while the group plays.
    return copy && copy->runnerStatus.managedRun != 1 && !(isScenarioKey(item, *copy) && group.groupRunning());
}

bool canStartItem(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item)
{
    if (isGroupRoot(item))
        return !runners.keyMap.isScenarioRunning();
    if (!isKeyItem(item))
        return false;
    CKeyMapRun* runner = runnerForItem(runners, item);
    if (runner->isKeyRunning(item.keyName) == 1)
        return false;
    const auto copy = runner->copyOf(item.keyName);
    return !(copy && isScenarioKey(item, *copy) && group.groupRunning());
}

RunMenuState runMenuState(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item)
{
    if (!canControlItem(runners, group, item))
        return {};
    // A startable item offers Run and Delete. A controllable item that cannot start, such as a
    // running key, offers Stop only. An uncontrollable item gets all three off.
    if (canStartItem(runners, group, item))
        return {true, false, true};
    return {false, true, false};
}

bool isItemHighlighted(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item)
{
    if (item.category == RUN_CATEGORY_GROUP) {
        // Only depth-1 group items are looked up by their place. The group root gets nullopt here,
        // so it is never highlighted.
        const auto groupItem = item.depth == 1 ? group.item(item.index) : std::nullopt;
        return groupItem && groupItem->itemFlag == 1;
    }
    CKeyMapRun* runner = runnerForItem(runners, item);
    if (!runner)
        return false;
    if (item.depth == 1)
        return runner->isKeyRunning(item.keyName) == 1;
    if (item.depth == 2)
        return runner->isFrameSent(item.keyName, item.index) == 1
               || runner->isFramePeriodicActive(item.keyName, item.index) == 1;
    return false;
}

} // namespace kivplus
