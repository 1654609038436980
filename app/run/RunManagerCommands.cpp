/*
 * Carries out the run manager's Run, Stop, Delete, Repeat and sweep commands on a RunItemRef. The
 * group root goes to the group runner and key items go to their category's key runner. Only remove
 * reaches frames; start, stop, repeat and sweep act on depth-1 items and ignore anything deeper.
 */
#include "run/RunManagerCommands.h"

#include "platform/UserPrompt.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunItemRules.h"
#include "run/RunTexts.h"

namespace kivplus {

namespace {

bool isGroupRoot(const RunItemRef& item) { return item.depth == 0 && item.category == RUN_CATEGORY_GROUP; }

} // namespace

bool RunManagerCommands::start(const RunItemRef& item)
{
    if (isGroupRoot(item)) {
        group_.startGroup();
        return false;
    }
    CKeyMapRun* runner = item.depth == 1 ? runnerForItem(runners_, item) : nullptr;
    if (!runner)
        return false;
    // This is read before startKey, so the result tells whether the copy was out of date at the
    // moment Run was chosen.
    const bool changed = runner->isChangedInKeyMap(item.keyName);
    runner->startKey(item.keyName);
    return changed;
}

void RunManagerCommands::stop(const RunItemRef& item)
{
    if (isGroupRoot(item)) {
        group_.stopGroup();
        return;
    }
    if (CKeyMapRun* runner = item.depth == 1 ? runnerForItem(runners_, item) : nullptr)
        runner->stopKey(item.keyName);
}

bool RunManagerCommands::remove(const RunItemRef& item)
{
    // The question is asked only for the group root or an item whose category has a runner, so no
    // other item ever prompts.
    const bool applies = isGroupRoot(item) || (item.depth >= 1 && runnerForItem(runners_, item));
    if (!applies || prompt_.question(runtext::kDeleteQuestion) == UserPrompt::Answer::No)
        return false;
    if (isGroupRoot(item)) {
        for (int i = 0; i < group_.itemCount(); ++i) {
            const auto groupItem = group_.item(i);
            const auto copy = groupItem ? runners_.keyMap.copyOf(groupItem->keyNumber) : std::nullopt;
            // Only copies with managedRun 1 are removed along with the group. Any other copy of
            // the same key stays loaded.
            if (copy && copy->runnerStatus.managedRun == 1)
                runners_.keyMap.removeKey(groupItem->keyNumber);
        }
        group_.clearGroup();
        return true;
    }
    CKeyMapRun* runner = runnerForItem(runners_, item);
    if (item.depth == 1)
        runner->removeKey(item.keyName);
    else
        runner->removeRunFrame(item.keyName, item.index);
    return true;
}

void RunManagerCommands::setRepeat(const RunItemRef& item, bool repeat)
{
    if (isGroupRoot(item))
        group_.setGroupRepeat(repeat);
    else if (CKeyMapRun* runner = item.depth == 1 ? runnerForItem(runners_, item) : nullptr)
        runner->setRepeat(item.keyName, repeat);
}

RunManagerCommands::SweepButtons RunManagerCommands::sweep(const RunItemRef& item, SweepButton button,
                                                           SweepButtons buttons)
{
    CKeyMapRun* runner = item.depth == 1 ? runnerForItem(runners_, item) : nullptr;
    const auto copy = runner ? runner->copyOf(item.keyName) : std::nullopt;
    if (!copy)
        return buttons;
    const std::string& name = item.keyName;
    switch (button) {
    case SweepButton::Up:
        // Up and Down exclude each other; direction 1 is up, 2 is down and 0 is stopped. Example:
        // Down is checked and the user checks Up, so Down clears, direction becomes 1, and {up,
        // not down} is returned.
        if (buttons.up)
            buttons.down = false;
        runner->setDirection(name, buttons.up ? 1 : 0);
        break;
    case SweepButton::Down:
        if (buttons.down)
            buttons.up = false;
        runner->setDirection(name, buttons.down ? 2 : 0);
        break;
    case SweepButton::Auto:
        // Turning auto reverse on while the key's direction is 0 starts it upward and checks Up.
        // The copy is the state read before this call.
        if (buttons.autoReverse && copy->runnerStatus.direction == 0) {
            runner->setDirection(name, 1);
            buttons.up = true;
        }
        runner->setAutoReverse(name, buttons.autoReverse);
        break;
    }
    return buttons;
}

} // namespace kivplus
