#pragma once

#include "run/RunTree.h"

namespace kivplus {

class CScenarioGroupRun;
class KeyRunners;
class UserPrompt;

// The run manager's commands on the selected item. Items they do not apply
// to are left alone; a key whose copy has gone is harmless to all of them.
class RunManagerCommands {
public:
    RunManagerCommands(KeyRunners& runners, CScenarioGroupRun& group, UserPrompt& prompt)
        : runners_(runners), group_(group), prompt_(prompt)
    {
    }

    // A key item starts on its runner; the group root starts the group. True
    // when the copy took its key's newer state first (the tree is rebuilt).
    bool start(const RunItemRef& item);
    // A key item stops; the group root stops the group and its Scenario keys.
    void stop(const RunItemRef& item);
    // After the user agreed: a key item's copy, a frame of a copy, or the
    // group with the keys it loaded. False when nothing was asked or the
    // user said No (the tree then needs no rebuild).
    bool remove(const RunItemRef& item);
    void setRepeat(const RunItemRef& item, bool repeat);

    // The Up, Down and Auto check boxes as they show.
    struct SweepButtons {
        bool up = false;
        bool down = false;
        bool autoReverse = false;
    };
    enum class SweepButton { Up, Down, Auto };
    // The user toggled one of them (buttons already shows its new state): the
    // key's direction and auto reverse follow, and the returned states are the
    // ones to show.
    SweepButtons sweep(const RunItemRef& item, SweepButton button, SweepButtons buttons);

private:
    KeyRunners& runners_;
    CScenarioGroupRun& group_;
    UserPrompt& prompt_;
};

} // namespace kivplus
