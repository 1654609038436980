#pragma once

#include <string>

namespace kivplus {

struct RunWindowContext;

// What the scenario group window's controls hold when Add is clicked.
struct GroupItemInput {
    std::string scenarioNumber; // empty when none is selected
    bool runTimeSelected = false;
    std::string runCountText;
    std::string runTimeText;
};

// Checks the input and appends the item to the scenario group; false, with
// the message shown, when it is refused.
bool addGroupItem(RunWindowContext& context, const GroupItemInput& input);

// Checks every item against the key map list and the runners and starts the
// group with the window's repeat flag; false, with the message shown, when it
// is refused (silently in Configuration Mode and for an empty group).
bool startScenarioGroup(RunWindowContext& context, bool repeat);

} // namespace kivplus
