/*
 * Turns the key map, ignition and progressive lists into the editor's key tree. It also works out
 * what a selected tree item shows in the information panel and offers in its context menu.
 * buildKeyTree makes labels from the entries, and itemCategory and itemKeyName map a clicked label
 * back to a list and a key name. Together with the depth and the frame num, these form a
 * KeyItemRef. keyInformation, keyMenuRules and dragPayloadFor then look the key up again through
 * KeyTreeLists::listFor. Labels and lookups must therefore stay in step: ignition items are
 * labelled by position word but stored under "0" to "3".
 */
#include "keymap/KeyTree.h"

#include "keymap/KeyEditTexts.h"
#include "keymap/KeyFields.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kivplus {

namespace {

// Indexed by ignition position 0 to 3. buildKeyTree and keyInformation map positions to labels
// with it, and itemKeyName maps labels back.
constexpr std::array<const char*, 4> kIgnitionNames = {"Off", "Acc", "Run", "Crank"};

// A scenario key is labelled with its name plus the scenario text. Any other key shows its first
// stored frame's message name, or the no-name text when there is no frame or the name is empty.
std::string keyItemLabel(const tKeyEntry& entry)
{
    if (entry.type == KEY_TYPE_SCENARIO)
        return entry.name + " " + edittext::kScenarioKey;
    const std::string& name = entry.frames.empty() ? std::string() : entry.frames.front().messageName;
    return entry.name + " " + (name.empty() ? std::string(edittext::kNoMessageName) : name);
}

// Looks up frames by num from 0 to numberOfCanFrame - 1, so children follow num order, not storage
// order. Stored nums 2, 0, 1 with a count of 3 give children "0 …", "1 …", "2 …". A missing num is
// skipped, and a frame whose num is at or above the count is not shown.
void addFrameItems(KeyTreeNode& node, const tKeyEntry& entry, bool trimNames)
{
    for (int num = 0; num < entry.numberOfCanFrame; ++num) {
        const auto it = std::find_if(entry.frames.begin(), entry.frames.end(),
                                     [num](const tKeyFrame& frame) { return frame.num == num; });
        if (it != entry.frames.end())
            node.children.push_back({frameItemLabel(*it, trimNames), false, {}});
    }
}

// Copies the frame fields shared by every category. The channel is turned into display text by
// channelMaskToText rather than copied.
void fillFrameFields(KeyInformation& info, const tKeyFrame& frame)
{
    info.canCh = channelMaskToText(frame.canCh);
    info.messageName = frame.messageName;
    info.messageId = frame.messageId;
    info.messageFormat = frame.messageFormat;
    info.messageLength = frame.messageLength;
    info.messageData = frame.messageData;
    info.periodicInterval = frame.periodicInterval;
}

// Returns the first frame whose num matches, or nullptr. Callers pass the tree item's frameIndex,
// which is the num and not a vector position.
const tKeyFrame* frameAt(const tKeyEntry& entry, int num)
{
    const auto it =
        std::find_if(entry.frames.begin(), entry.frames.end(), [num](const tKeyFrame& f) { return f.num == num; });
    return it == entry.frames.end() ? nullptr : &*it;
}

} // namespace

// The const method hands out non-const pointers because the members are references to lists owned
// elsewhere.
CKeyMap* KeyTreeLists::listFor(int category) const
{
    switch (category) {
    case 0:
        return &keyMap;
    case 1:
        return &ignition;
    case 2:
        return &progressive;
    default:
        return nullptr;
    }
}

std::string frameItemLabel(const tKeyFrame& frame, bool trimName)
{
    std::string name = frame.messageName;
    // Removes only trailing space, tab, CR and LF; leading white space stays. A name made only of
    // white space ends up empty and gets the no-name text.
    if (trimName) {
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' || name.back() == '\n'))
            name.pop_back();
    }
    return std::to_string(frame.num) + " " + (name.empty() ? std::string(edittext::kNoMessageName) : name);
}

// Keys are found by probing decimal names, so only names that match a probed number appear, in
// numeric order. The key map probes "10" to "99", ignition "0" to "3" and progressive "0" to "99".
// Only scenario keys and ignition positions get frame children; ignition frame labels are trimmed,
// and progressive keys never have children or expand.
std::vector<KeyTreeNode> buildKeyTree(const KeyTreeLists& lists)
{
    std::vector<KeyTreeNode> roots;
    if (lists.keyMap.count() > 0) {
        KeyTreeNode root{"KeyMap", true, {}};
        for (int number = 10; number <= 99; ++number) {
            const tKeyEntry* entry = lists.keyMap.findKey(std::to_string(number));
            if (!entry)
                continue;
            // A key starts expanded only when its runner status expanded byte is exactly 1.
            KeyTreeNode node{keyItemLabel(*entry), entry->runnerStatus.expanded.load() == 1, {}};
            if (entry->type == KEY_TYPE_SCENARIO)
                addFrameItems(node, *entry, false);
            root.children.push_back(std::move(node));
        }
        roots.push_back(std::move(root));
    }
    if (lists.ignition.count() > 0) {
        KeyTreeNode root{"Ignition", true, {}};
        for (int position = 0; position < 4; ++position) {
            const tKeyEntry* entry = lists.ignition.findKey(std::to_string(position));
            if (!entry)
                continue;
            KeyTreeNode node{kIgnitionNames[static_cast<std::size_t>(position)],
                             entry->runnerStatus.expanded.load() == 1, {}};
            addFrameItems(node, *entry, true);
            root.children.push_back(std::move(node));
        }
        roots.push_back(std::move(root));
    }
    if (lists.progressive.count() > 0) {
        KeyTreeNode root{"Progressive", true, {}};
        for (int number = 0; number <= 99; ++number) {
            const tKeyEntry* entry = lists.progressive.findKey(std::to_string(number));
            if (!entry)
                continue;
            const std::string& name = entry->frames.empty() ? std::string() : entry->frames.front().messageName;
            root.children.push_back(
                {entry->name + " " + (name.empty() ? std::string(edittext::kNoMessageName) : name), false, {}});
        }
        roots.push_back(std::move(root));
    }
    return roots;
}

// Returns 3 for "Scenario Group". listFor has no list for 3, so the other rules treat such items
// as having no key. Any unknown label gives -1.
int itemCategory(std::string_view rootLabel)
{
    if (rootLabel == "Scenario Group")
        return 3;
    if (rootLabel == "KeyMap")
        return 0;
    if (rootLabel == "Ignition")
        return 1;
    if (rootLabel == "Progressive")
        return 2;
    return -1;
}

// Takes the label's first word, or the whole label when it has no space: "12 EngineStart" gives
// "12". For ignition the position word is turned back into its index, so "Acc" gives "1"; an
// unmatched word is returned unchanged.
std::string itemKeyName(int category, std::string_view label)
{
    std::string word(label.substr(0, label.find(' ')));
    if (category == 1) {
        for (std::size_t i = 0; i < kIgnitionNames.size(); ++i) {
            if (word == kIgnitionNames[i])
                return std::to_string(i);
        }
    }
    return word;
}

// A root item, an unknown category or a missing key gives a panel with only progressiveLabels set.
// The mode matters only for key map frames.
KeyInformation keyInformation(const KeyTreeLists& lists, const KeyItemRef& item, DeviceMode mode)
{
    KeyInformation info;
    info.progressiveLabels = item.category == 2;
    const CKeyMap* list = lists.listFor(item.category);
    if (!list || item.depth == 0)
        return info;
    const tKeyEntry* entry = list->findKey(item.keyName);
    if (!entry)
        return info;
    if (item.category == 0) {
        info.keyNum = entry->name;
        const bool scenario = entry->type == KEY_TYPE_SCENARIO;
        info.keyType = scenario ? "Scenario" : "Single";
        // At key depth, field2 and field3 show the run and sleep times. A single key also shows
        // its first frame, while a scenario key shows no frame fields.
        if (item.depth == 1) {
            info.field2 = entry->runTime;
            info.field3 = entry->sleepTime;
            if (!scenario && !entry->frames.empty())
                fillFrameFields(info, entry->frames.front());
            return info;
        }
        const tKeyFrame* frame = frameAt(*entry, item.frameIndex);
        if (!frame)
            return info;
        fillFrameFields(info, *frame);
        info.field1 = frame->canFrameDelay;
        // Outside Interface mode, key map frames show no periodic interval.
        if (mode != DeviceMode::Interface)
            info.periodicInterval.clear();
        info.upDownVisible = scenario;
        return info;
    }
    // The type shows the position word only when the name parses to 0 to 3. Frame fields appear
    // only for a frame item at depth 2.
    if (item.category == 1) {
        const int position = parseDecimal(entry->name);
        if (position >= 0 && position < 4)
            info.keyType = kIgnitionNames[static_cast<std::size_t>(position)];
        if (item.depth == 2) {
            if (const tKeyFrame* frame = frameAt(*entry, item.frameIndex)) {
                fillFrameFields(info, *frame);
                info.field1 = frame->canFrameDelay;
            }
        }
        return info;
    }
    // Only the progressive category reaches here, because listFor returns nullptr for the other
    // categories. The first frame supplies the fields, and field1 to field3 hold the signal name,
    // start byte and start bit.
    info.keyNum = entry->name;
    info.keyType = "Progressive";
    if (entry->frames.empty())
        return info;
    const tKeyFrame& frame = entry->frames.front();
    fillFrameFields(info, frame);
    info.field1 = frame.signalName;
    info.field2 = frame.startByte;
    info.field3 = frame.startBit;
    info.signalLength = frame.signalLength;
    info.signalType = frame.signalType;
    info.signalOrder = frame.signalEndian;
    info.progressiveMin = frame.progressiveMin;
    info.progressiveMax = frame.progressiveMax;
    info.progressiveStep = frame.progressiveStep;
    return info;
}

bool progressiveSignalResolvable(const KeyMapDatabases& databases, const tKeyFrame& frame)
{
    // The frame's channel text is used directly as the channel number. The message is searched as
    // extended for any format other than "Standard". The signal is matched by start byte and start
    // bit.
    const int channel = parseDecimal(frame.canCh);
    if (!databases.isLoaded(channel))
        return false;
    return databases
        .findSignal(channel, parseHex(frame.messageId), frame.messageFormat != "Standard",
                    parseDecimal(frame.startByte), parseDecimal(frame.startBit))
        .has_value();
}

// Without a list or at root depth, the rules keep their defaults with open false. Edit stays
// enabled except for a progressive key, which needs its first frame's signal to resolve in a
// loaded database.
KeyMenuRules keyMenuRules(const KeyTreeLists& lists, const KeyItemRef& item, DeviceMode mode,
                          const KeyRunState& run, const KeyMapDatabases& databases)
{
    KeyMenuRules rules;
    const CKeyMap* list = lists.listFor(item.category);
    if (item.depth == 0 || !list)
        return rules;
    rules.open = true;
    const tKeyEntry* entry = list->findKey(item.keyName);
    if (item.category == 2 && item.depth == 1)
        rules.editEnabled = entry && !entry->frames.empty() && progressiveSignalResolvable(databases, entry->frames.front());
    // A scenario key gets no Run/Stop while its group runs.
    const bool scenarioInGroup =
        item.category == 0 && entry && entry->type == KEY_TYPE_SCENARIO && run.groupRunning;
    rules.runStopPresent = item.depth == 1 && mode == DeviceMode::Interface && !scenarioInGroup;
    // Run/Stop is shown but left disabled while disconnected. When connected, exactly one of the
    // two is enabled, depending on keyRunning.
    if (rules.runStopPresent && run.connected) {
        rules.runEnabled = !run.keyRunning;
        rules.stopEnabled = run.keyRunning;
    }
    return rules;
}

KeyDragPayload dragPayloadFor(const KeyItemRef& item)
{
    KeyDragPayload payload;
    payload.itemCategory = item.category;
    // The key name is parsed as decimal. For ignition this is the position digit that itemKeyName
    // produced, not the label.
    payload.keyNumber = parseDecimal(item.keyName);
    return payload;
}

} // namespace kivplus
