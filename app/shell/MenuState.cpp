/*
 * Derives which main-window menu items are enabled, and which mode is checked, from the mode, the
 * connection, empty key lists and a running replay. Both mode items need empty lists and no
 * connection.
 */
#include "shell/MenuState.h"

namespace kivplus {

MenuState MenuState::compute(DeviceMode mode, bool connected, bool listsEmpty, bool replayRunning)
{
    const bool interface = mode == DeviceMode::Interface;
    const bool configuration = mode == DeviceMode::Configuration;
    MenuState state;
    state.saveKeyMap = !listsEmpty;
    state.saveAsKeyMap = !listsEmpty;
    state.openLog = !replayRunning;
    state.getKeyMap = connected && configuration;
    state.setKeyMap = connected && configuration;
    state.modeConfiguration = listsEmpty && !connected;
    state.modeInterface = listsEmpty && !connected;
    state.configurationChecked = configuration;
    state.interfaceChecked = interface;
    state.scenarioGroup = interface;
    state.runManager = interface;
    state.panel = interface;
    state.trace = interface;
    state.updateFirmware = configuration;
    return state;
}

} // namespace kivplus
