#pragma once

#include "keymap/CScenarioGroup.h"

#include <string>
#include <vector>

namespace kivplus {

class CScenarioGroupRun;
class KeyRunners;

// Category of a run manager item, from the label of its root.
inline constexpr int RUN_CATEGORY_KEYMAP = 0;
inline constexpr int RUN_CATEGORY_IGNITION = 1;
inline constexpr int RUN_CATEGORY_PROGRESSIVE = 2;
inline constexpr int RUN_CATEGORY_GROUP = 3;

// One item of the run manager's tree: a root, a key or group item, or a frame.
struct RunTreeNode {
    std::string label;
    bool expanded = false;
    std::vector<RunTreeNode> children;
};

// The tree as the runners hold it now: "Scenario Group", "Ignition", "KeyMap"
// and "Progressive", each only when it has content. Key items are expanded
// as their copy's expanded flag says, roots always.
std::vector<RunTreeNode> buildRunTree(KeyRunners& runners, const CScenarioGroupRun& group);

// A group item's label: its run count, or its run time when the count is "0".
std::string groupItemLabel(const tScenarioGroupItem& item);

// What a tree item stands for, read from the tree alone.
struct RunItemRef {
    int category = -1;   // RUN_CATEGORY_*, -1 for an unknown root
    int depth = 0;       // 0 root, 1 key or group item, 2 frame
    std::string keyName; // the key item's (or the frame's parent's) key name
    int index = -1;      // a frame's or group item's place among its siblings
};

int rootCategory(const std::string& rootLabel);
// labels: the root's label, then the key item's, then the frame's, as deep as
// the item is; index: the item's place among its siblings.
RunItemRef readRunItem(const std::vector<std::string>& labels, int index);

} // namespace kivplus
