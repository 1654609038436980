#pragma once

#include "keymap/CIgnition.h"
#include "keymap/CKeyMap.h"
#include "keymap/CProgressive.h"
#include "keymap/DeviceMode.h"
#include "keymap/KeyDragPayload.h"
#include "keymap/KeyMapDatabases.h"

#include <string>
#include <string_view>
#include <vector>

namespace kivplus {

// The key lists as the editor's key tree shows them.
struct KeyTreeLists {
    CKeyMap& keyMap;
    CIgnition& ignition;
    CProgressive& progressive;

    // 0 key map, 1 ignition, 2 progressive; none for any other category.
    CKeyMap* listFor(int category) const;
};

// One item of the key tree with its children.
struct KeyTreeNode {
    std::string label;
    bool expanded = false;
    std::vector<KeyTreeNode> children;
};

// The roots "KeyMap", "Ignition" and "Progressive", each only when its list
// holds an entry; roots are always expanded, keys as their expanded byte says.
std::vector<KeyTreeNode> buildKeyTree(const KeyTreeLists& lists);
// "%d " + messageName, or + "No Message Name" when that is empty (ignition
// frames drop trailing white space from the name).
std::string frameItemLabel(const tKeyFrame& frame, bool trimName = false);

// The item rules shared with the run manager.
int itemCategory(std::string_view rootLabel);
std::string itemKeyName(int category, std::string_view label);

// A tree item as the rules see it. For a frame item keyName is its key's name
// and frameIndex its place among its siblings (its num).
struct KeyItemRef {
    int category = -1;
    int depth = 0;
    std::string keyName;
    int frameIndex = 0;
};

// The key information panel for a selected item.
struct KeyInformation {
    bool progressiveLabels = false;
    bool upDownVisible = false;
    std::string keyNum;
    std::string keyType;
    std::string canCh;
    std::string messageName;
    std::string messageId;
    std::string messageFormat;
    std::string messageLength;
    std::string messageData;
    std::string periodicInterval;
    std::string field1; // "CanFrame Delay :" or "Signal Name :"
    std::string field2; // "Run Time :" or "Signal SByte :"
    std::string field3; // "Sleep Time :" or "Signal SBit :"
    std::string signalLength;
    std::string signalType;
    std::string signalOrder;
    std::string progressiveMin;
    std::string progressiveMax;
    std::string progressiveStep;
};

KeyInformation keyInformation(const KeyTreeLists& lists, const KeyItemRef& item, DeviceMode mode);

// What the key tree's context menu offers for an item.
struct KeyMenuRules {
    bool open = false; // no menu for a root or no item
    bool runStopPresent = false;
    bool runEnabled = false;
    bool stopEnabled = false;
    bool editEnabled = true;
    bool deleteEnabled = true;
};

struct KeyRunState {
    bool connected = false;
    bool groupRunning = false;
    bool keyRunning = false; // the runner's copy of the key exists and runs
};

KeyMenuRules keyMenuRules(const KeyTreeLists& lists, const KeyItemRef& item, DeviceMode mode,
                          const KeyRunState& run, const KeyMapDatabases& databases);

// Whether the message and signal of a progressive key are in its channel's
// database (what editing it needs).
bool progressiveSignalResolvable(const KeyMapDatabases& databases, const tKeyFrame& frame);

// The drag payload of an item: its category and its key name as a number.
KeyDragPayload dragPayloadFor(const KeyItemRef& item);

} // namespace kivplus
