/*
 * Drives the panel's fixed board. Each key button is a Normal or Progressive control whose key
 * number comes from the panel layout. By control type, its clicks, state and texts go either to
 * the key map runner and list or to the progressive runner and list. Sweep buttons only change the
 * direction of a running progressive copy, and dropping a key on a button rebinds its control in
 * the layout.
 */
#include "run/PanelBoard.h"

#include "keymap/CKeyMap.h"
#include "keymap/CPanelLayout.h"
#include "keymap/CProgressive.h"
#include "keymap/KeyDragPayload.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"

namespace kivplus {

// Each entry holds the button text, control type and control number. Normal numbers run 0 to 21
// and Progressive numbers 0 to 3. The array index is the button number dropKey takes, so button 7
// is Progressive control 0.
const std::array<PanelKeyButton, kPanelKeyButtons> kPanelKeys = {{
    {"Crank", PANEL_NORMAL, 0},
    {"Run", PANEL_NORMAL, 1},
    {"Acc", PANEL_NORMAL, 2},
    {"Off", PANEL_NORMAL, 3},
    {"Stop Tx\nPower Mode", PANEL_NORMAL, 4},
    {"Click-Clack\nChime", PANEL_NORMAL, 5},
    {"Key In\nChime", PANEL_NORMAL, 6},
    {"Send", PANEL_PROGRESSIVE, 0},
    {"Open", PANEL_NORMAL, 7},
    {"Close", PANEL_NORMAL, 8},
    {"Send", PANEL_PROGRESSIVE, 1},
    {"Send", PANEL_PROGRESSIVE, 2},
    {"Time of Day", PANEL_NORMAL, 9},
    {"Time of Night", PANEL_NORMAL, 10},
    {"Park", PANEL_NORMAL, 11},
    {"Reverse", PANEL_NORMAL, 12},
    {"Neutral", PANEL_NORMAL, 13},
    {"Drive", PANEL_NORMAL, 14},
    {"Send", PANEL_PROGRESSIVE, 3},
    {"Phone", PANEL_NORMAL, 15},
    {"Mute", PANEL_NORMAL, 16},
    {"Seek+", PANEL_NORMAL, 17},
    {"Seek-", PANEL_NORMAL, 18},
    {"SRC", PANEL_NORMAL, 19},
    {"Vol+", PANEL_NORMAL, 20},
    {"Vol-", PANEL_NORMAL, 21},
}};

// There are two buttons per progressive control, direction 1 (up) then 2 (down). Their control
// numbers 0 to 3 match the Progressive entries of kPanelKeys.
const std::array<PanelSweepButton, kPanelSweepButtons> kPanelSweeps = {{
    {"TEMP+", 0, 1},
    {"TEMP-", 0, 2},
    {"Display+", 1, 1},
    {"Display-", 1, 2},
    {"Interior+", 2, 1},
    {"Interior-", 2, 2},
    {"SCV+", 3, 1},
    {"SCV-", 3, 2},
}};

namespace {

// Any control type other than PANEL_PROGRESSIVE goes to the key map runner; listOf below chooses
// the list the same way.
CKeyMapRun& runnerOf(RunWindowContext& context, int controlType)
{
    if (controlType == PANEL_PROGRESSIVE)
        return context.runners.progressive;
    return context.runners.keyMap;
}

CKeyMap& listOf(RunWindowContext& context, int controlType)
{
    if (controlType == PANEL_PROGRESSIVE)
        return context.progressive;
    return context.keyMap;
}

} // namespace

int PanelBoard::boundKey(int controlType, int controlNumber) const
{
    // Board control types are translated to the layout's own control types before the lookup.
    const int layoutType = controlType == PANEL_PROGRESSIVE ? CPanelLayout::kProgressiveControl
                                                            : CPanelLayout::kNormalControl;
    return context_.panel.getControlKey(layoutType, controlNumber);
}

void PanelBoard::clickKey(int controlType, int controlNumber)
{
    const std::string name = std::to_string(boundKey(controlType, controlNumber));
    CKeyMapRun& runner = runnerOf(context_, controlType);
    // A click on a running key only stops it; the next click loads and starts it again.
    if (runner.isKeyRunning(name) == 1) {
        runner.stopKey(name);
        return;
    }
    const tKeyEntry* entry = listOf(context_, controlType).findKey(name);
    if (!entry)
        return;
    // Only Normal controls are blocked while the group runs; a Scenario key bound to a Progressive
    // control still starts.
    if (entry->type == KEY_TYPE_SCENARIO && controlType != PANEL_PROGRESSIVE && context_.groupRunner.groupRunning())
        return;
    // loadKey reloads an existing copy, so every start plays the list's current state of the key
    // with the copy's switches reset.
    runner.loadKey(*entry);
    runner.startKey(name);
    context_.messages.rebuildTree();
}

void PanelBoard::clickSweep(int controlNumber, int direction)
{
    const std::string name = std::to_string(boundKey(PANEL_PROGRESSIVE, controlNumber));
    CKeyMapRun& runner = context_.runners.progressive;
    if (runner.isKeyRunning(name) == 1) {
        const auto copy = runner.copyOf(name);
        if (copy)
            runner.setDirection(name, copy->runnerStatus.direction == direction ? 0 : direction);
    }
    context_.messages.refresh(2);
}

bool PanelBoard::isKeyRunning(int controlType, int controlNumber) const
{
    const int key = boundKey(controlType, controlNumber);
    // The key >= 0 test keeps an unbound control from querying a copy named "-1".
    return key >= 0 && runnerOf(context_, controlType).isKeyRunning(std::to_string(key)) == 1;
}

bool PanelBoard::isSweepActive(int controlNumber, int direction) const
{
    if (!isKeyRunning(PANEL_PROGRESSIVE, controlNumber))
        return false;
    const auto copy = context_.runners.progressive.copyOf(std::to_string(boundKey(PANEL_PROGRESSIVE, controlNumber)));
    return copy && copy->runnerStatus.direction == direction;
}

std::string PanelBoard::keyFieldText(int controlType, int controlNumber) const
{
    const int key = boundKey(controlType, controlNumber);
    return key < 0 ? std::string() : std::to_string(key);
}

std::string PanelBoard::valueFieldText(int controlNumber) const
{
    if (!isKeyRunning(PANEL_PROGRESSIVE, controlNumber))
        return {};
    const auto copy = context_.runners.progressive.copyOf(std::to_string(boundKey(PANEL_PROGRESSIVE, controlNumber)));
    // Shows the first frame's sweep value; it is empty when the key is idle or its copy has no
    // frames.
    return copy && !copy->frames.empty() ? copy->frames.front().sweepValue : std::string();
}

bool PanelBoard::dropKey(int button, const KeyDragPayload& payload)
{
    if (button < 0 || button >= kPanelKeyButtons)
        return false;
    const PanelKeyButton& target = kPanelKeys[static_cast<std::size_t>(button)];
    // Progressive buttons accept only payload category 2 and Normal buttons only 0. For example, a
    // category 2 key dropped on button 7 passes, but dropped on button 0 it fails.
    const int wantedCategory = target.controlType == PANEL_PROGRESSIVE ? 2 : 0;
    if (payload.itemCategory != wantedCategory)
        return false;
    CKeyMap& list = listOf(context_, target.controlType);
    if (!list.findKey(std::to_string(payload.keyNumber)))
        return false;
    const int layoutType = target.controlType == PANEL_PROGRESSIVE ? CPanelLayout::kProgressiveControl
                                                                   : CPanelLayout::kNormalControl;
    context_.panel.setControlKey(layoutType, target.controlNumber, payload.keyNumber);
    // Only the list the target button draws from is marked modified.
    list.setModified(true);
    return true;
}

} // namespace kivplus
