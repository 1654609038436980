#pragma once

#include "keymap/DeviceMode.h"

#include <functional>

namespace kivplus {

class CKeyMap;
class CPanelLayout;
class CProgressive;
class CScenarioGroup;
class CScenarioGroupRun;
class KeyRunners;
class RunWindowMessages;
class UserPrompt;

// What the run manager, the scenario group window and the panel work on: the
// runners, the lists keys are started from, the group being edited, the panel
// bindings, the user's message boxes, the main window's run messages and the
// device state. Everything is owned by the main controller.
struct RunWindowContext {
    KeyRunners& runners;
    CScenarioGroupRun& groupRunner;
    CKeyMap& keyMap;
    CProgressive& progressive;
    CScenarioGroup& scenarioGroup;
    CPanelLayout& panel;
    UserPrompt& prompt;
    RunWindowMessages& messages;
    std::function<bool()> connected;
    std::function<DeviceMode()> mode;
};

} // namespace kivplus
