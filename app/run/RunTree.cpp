/*
 * Turns the runners' copies and the scenario group into the labelled tree the run manager shows,
 * and reads a selected item back from its labels alone. buildRunTree fills up to four roots in a
 * fixed order, skipping any without children. readRunItem recovers category, depth and key name by
 * parsing those same labels, so the two must agree on layout. A key item's label starts with its
 * key name and a space; ignition items start with the position name instead.
 */
#include "run/RunTree.h"

#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunTexts.h"

#include <array>
#include <cstdio>

namespace kivplus {

namespace {

std::string formatTwo(const char* format, const std::string& first, const std::string& second)
{
    // The first call only measures. One extra byte holds snprintf's terminator, which resize then
    // drops.
    const int size = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str());
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    text.resize(static_cast<std::size_t>(size));
    return text;
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // Example: "  Foo\r" gives "Foo". An all-blank name gives empty, which frameLabel replaces by
    // the placeholder.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string frameLabel(const tKeyFrame& frame)
{
    std::string label = trimmed(frame.messageName);
    return label.empty() ? runtext::kNoMessageName : label;
}

// Frame 0's name as stored, or the placeholder when it is empty or missing.
std::string firstMessageName(const tRunCopy& copy)
{
    // Unlike frame labels, this name is not trimmed.
    if (copy.frames.empty() || copy.frames.front().messageName.empty())
        return runtext::kNoMessageName;
    return copy.frames.front().messageName;
}

void addFrames(RunTreeNode& keyItem, const tRunCopy& copy)
{
    for (const tKeyFrame& frame : copy.frames)
        keyItem.children.push_back({frameLabel(frame), false, {}});
}

RunTreeNode root(const char* label) { return {label, true, {}}; }

std::string keyItemLabel(const CKeyMapRun& runner, const std::string& name, std::string label)
{
    if (runner.isChangedInKeyMap(name))
        label += runtext::kChangedInKeyMap;
    return label;
}

} // namespace

std::string groupItemLabel(const tScenarioGroupItem& item)
{
    // A runCount of "0" marks a time-based item: key "12" with run time "5" gives "No. 12 : Run
    // Time 5 Min".
    if (item.runCount != "0")
        return formatTwo(runtext::kGroupItemCount, item.keyNumber, item.runCount);
    return formatTwo(runtext::kGroupItemTime, item.keyNumber, item.runTimeText);
}

std::vector<RunTreeNode> buildRunTree(KeyRunners& runners, const CScenarioGroupRun& group)
{
    std::vector<RunTreeNode> roots;

    RunTreeNode groupRoot = root(runtext::kRootScenarioGroup);
    for (int i = 0; i < group.itemCount(); ++i)
        if (const auto item = group.item(i))
            groupRoot.children.push_back({groupItemLabel(*item), false, {}});
    if (!groupRoot.children.empty())
        roots.push_back(std::move(groupRoot));

    RunTreeNode ignition = root(runtext::kRootIgnition);
    // Ignition copies are looked up under "0" to "3" and labelled by their position name.
    for (int position = 0; position < 4; ++position) {
        const auto copy = runners.ignition.copyOf(std::to_string(position));
        if (!copy)
            continue;
        RunTreeNode keyItem{keyItemLabel(runners.ignition, copy->name, runtext::kIgnitionPositions[position]),
                            copy->runnerStatus.expanded == 1,
                            {}};
        addFrames(keyItem, *copy);
        ignition.children.push_back(std::move(keyItem));
    }
    if (!ignition.children.empty())
        roots.push_back(std::move(ignition));

    RunTreeNode keyMap = root(runtext::kRootKeyMap);
    // Key map keys are numbered 10 to 99. Single keys show their first message name and get no
    // frame children. Other types show the Scenario key text and list their frames.
    for (int number = 10; number <= 99; ++number) {
        const auto copy = runners.keyMap.copyOf(std::to_string(number));
        if (!copy)
            continue;
        const bool single = copy->type == KEY_TYPE_SINGLE;
        const std::string label = copy->name + " " + (single ? firstMessageName(*copy) : runtext::kScenarioKeyLabel);
        RunTreeNode keyItem{keyItemLabel(runners.keyMap, copy->name, label),
                            copy->runnerStatus.expanded == 1,
                            {}};
        if (!single)
            addFrames(keyItem, *copy);
        keyMap.children.push_back(std::move(keyItem));
    }
    if (!keyMap.children.empty())
        roots.push_back(std::move(keyMap));

    RunTreeNode progressive = root(runtext::kRootProgressive);
    // Progressive keys 0 to 99 are listed without frame children.
    for (int number = 0; number <= 99; ++number) {
        const auto copy = runners.progressive.copyOf(std::to_string(number));
        if (copy)
            progressive.children.push_back(
                {keyItemLabel(runners.progressive, copy->name, copy->name + " " + firstMessageName(*copy)),
                 copy->runnerStatus.expanded == 1,
                 {}});
    }
    if (!progressive.children.empty())
        roots.push_back(std::move(progressive));
    return roots;
}

int rootCategory(const std::string& rootLabel)
{
    if (rootLabel == runtext::kRootScenarioGroup)
        return RUN_CATEGORY_GROUP;
    if (rootLabel == runtext::kRootKeyMap)
        return RUN_CATEGORY_KEYMAP;
    if (rootLabel == runtext::kRootIgnition)
        return RUN_CATEGORY_IGNITION;
    if (rootLabel == runtext::kRootProgressive)
        return RUN_CATEGORY_PROGRESSIVE;
    // Any other label gives -1, which isKeyItem rejects.
    return -1;
}

RunItemRef readRunItem(const std::vector<std::string>& labels, int index)
{
    RunItemRef ref;
    if (labels.empty())
        return ref;
    // Example: {"KeyMap", "12 Scenario Key", "Foo"} with index 0 gives category 0, depth 2, key
    // "12" and index 0.
    ref.category = rootCategory(labels.front());
    ref.depth = static_cast<int>(labels.size()) - 1;
    if (ref.depth >= 1) {
        const std::string& keyLabel = labels[1];
        // The key name is the label up to its first space, so "12 Scenario Key" gives "12". A
        // group item's label gives "No.", so group items are told apart by index instead.
        ref.keyName = keyLabel.substr(0, keyLabel.find(' '));
        // Ignition labels start with a position name, which is mapped back to the key name: "Acc
        // (changed in key map)" gives "Acc", then "1".
        for (int position = 0; ref.category == RUN_CATEGORY_IGNITION && position < 4; ++position)
            if (ref.keyName == runtext::kIgnitionPositions[position])
                ref.keyName = std::to_string(position);
        ref.index = index;
    }
    return ref;
}

} // namespace kivplus
