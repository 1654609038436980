#pragma once

#include "run/RunTree.h"

namespace kivplus {

class CKeyMapRun;
class CScenarioGroupRun;
class KeyRunners;

// The runner of a key item's category (key map, ignition or progressive);
// none for the group and unknown roots.
CKeyMapRun* runnerForItem(KeyRunners& runners, const RunItemRef& item);

// Whether the run manager may start, stop or delete the item at all: the
// group root unless a Scenario key runs outside the group; a key item whose
// copy exists, is not played by the group and is not a Scenario key while
// the group runs. Nothing else.
bool canControlItem(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item);
// Whether it may be started now: the group root when no Scenario key runs; a
// key item that does not run and is not a Scenario key while the group runs.
bool canStartItem(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item);

// The tree's context menu: which of Run, Stop and Delete can be chosen.
struct RunMenuState {
    bool run = false;
    bool stop = false;
    bool remove = false;
};
RunMenuState runMenuState(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item);

// Whether the item is drawn red: a running key, a frame sent or repeating
// now, a group item being played.
bool isItemHighlighted(KeyRunners& runners, const CScenarioGroupRun& group, const RunItemRef& item);

} // namespace kivplus
