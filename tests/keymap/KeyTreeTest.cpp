/*
 * Tests the functions that turn the key map, ignition and progressive lists into a tree of
 * labelled nodes, and that derive key information, context-menu rules and drag payloads from a
 * selected item. The fixture holds one list of each kind, empty at the start of every test.
 * lists() bundles the three on each call, so entries appended before a call are part of its
 * result. In these tests a selection is a brace list with the item category first, 1 second for a
 * key or 2 for a frame of it, then the key name and a frame index.
 */
#include "FakeDatabases.h"
#include "KeyListFixtures.h"
#include "keymap/KeyTree.h"

#include <gtest/gtest.h>

using namespace kivplus;
using keymaptest::key;

namespace {

class KeyTreeTest : public testing::Test {
protected:
    // Built again on every call, so tests append entries first and call this afterwards.
    KeyTreeLists lists() { return {keyMap, ignition, progressive}; }

    CKeyMap keyMap;
    CIgnition ignition;
    CProgressive progressive;
};

// Only the ignition list has an entry, so it is the only root. Its key "1" is labelled "Acc", a
// position name taken from the key number and not from a message name.
TEST_F(KeyTreeTest, RootsOnlyForListsWithEntries)
{
    ignition.appendEntry(key("1", KEY_TYPE_SCENARIO, 1));
    const auto roots = buildKeyTree(lists());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].label, "Ignition");
    EXPECT_TRUE(roots[0].expanded);
    ASSERT_EQ(roots[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].label, "Acc");
}

// Key "20" is appended before "15", yet "15" comes first, so children are ordered by key number. A
// scenario key without a message name reads "Scenario Key" and a single key reads "No Message
// Name".
TEST_F(KeyTreeTest, LabelsAndExpansion)
{
    tKeyEntry scenario = key("20", KEY_TYPE_SCENARIO, 4);
    scenario.frames[2].messageName = "ENGINE_1";
    // makeStopFrame gives the stop frame its own number, so num is set again afterwards: frame
    // labels start with num, as "3 Stop Periodic Message" shows.
    scenario.frames[3] = makeStopFrame(1, "1");
    scenario.frames[3].num = 3;
    // A key node's expanded flag follows runnerStatus.expanded; key "15" keeps the default and
    // stays collapsed.
    scenario.runnerStatus.expanded = 1;
    tKeyEntry single = key("15", KEY_TYPE_SINGLE, 1);
    keyMap.appendEntry(scenario);
    keyMap.appendEntry(single);
    tKeyEntry off = key("0", KEY_TYPE_SCENARIO, 1);
    // The trailing blanks are dropped in the label, which reads "0 IGN".
    off.frames[0].messageName = "IGN  ";
    ignition.appendEntry(off);
    tKeyEntry sweep = key("3", KEY_TYPE_PROGRESSIVE, 1);
    sweep.frames[0].messageName = "SPEED";
    progressive.appendEntry(sweep);

    const auto roots = buildKeyTree(lists());
    ASSERT_EQ(roots.size(), 3u);
    const KeyTreeNode& keys = roots[0];
    ASSERT_EQ(keys.children.size(), 2u);
    EXPECT_EQ(keys.children[0].label, "15 No Message Name"); // ascending key numbers
    EXPECT_EQ(keys.children[1].label, "20 Scenario Key");
    EXPECT_TRUE(keys.children[1].expanded);
    EXPECT_FALSE(keys.children[0].expanded);
    EXPECT_EQ(keys.children[1].children[2].label, "2 ENGINE_1");
    EXPECT_EQ(keys.children[1].children[3].label, "3 Stop Periodic Message");
    EXPECT_EQ(roots[1].children[0].children[0].label, "0 IGN");
    EXPECT_EQ(roots[2].label, "Progressive");
    EXPECT_EQ(roots[2].children[0].label, "3 SPEED");
}

TEST(KeyTreeRules, ItemCategoryAndKeyName)
{
    // The match is case-sensitive, so "keymap" gives -1.
    EXPECT_EQ(itemCategory("KeyMap"), 0);
    EXPECT_EQ(itemCategory("Ignition"), 1);
    EXPECT_EQ(itemCategory("Progressive"), 2);
    EXPECT_EQ(itemCategory("Scenario Group"), 3);
    EXPECT_EQ(itemCategory("keymap"), -1);
    // For key-map items the key name is the number in front of the label. For ignition items a
    // position name maps to its number ("Crank" gives "3"), and an unknown name is passed through
    // unchanged.
    EXPECT_EQ(itemKeyName(0, "20 Scenario Key"), "20");
    EXPECT_EQ(itemKeyName(1, "Crank"), "3");
    EXPECT_EQ(itemKeyName(0, "Crank"), "Crank");
    EXPECT_EQ(itemKeyName(1, "Other"), "Other");
}

TEST_F(KeyTreeTest, KeyInformationPerSelection)
{
    tKeyEntry scenario = key("20", KEY_TYPE_SCENARIO, 2, "100");
    scenario.runTime = "7";
    keyMap.appendEntry(scenario);
    tKeyEntry sweep = key("3", KEY_TYPE_PROGRESSIVE, 1);
    sweep.frames[0].signalName = "SPEED";
    sweep.frames[0].startByte = "1";
    sweep.frames[0].progressiveMin = "F6";
    sweep.frames[0].canCh = "3";
    progressive.appendEntry(sweep);

    // Key-level selection: the key type is named, field2 carries the entry's runTime "7", and
    // there is no message id or up/down control.
    KeyInformation info = keyInformation(lists(), {0, 1, "20", 0}, DeviceMode::Interface);
    EXPECT_EQ(info.keyType, "Scenario");
    EXPECT_EQ(info.field2, "7");
    EXPECT_EQ(info.messageId, "");
    EXPECT_FALSE(info.upDownVisible);

    info = keyInformation(lists(), {0, 2, "20", 1}, DeviceMode::Interface);
    EXPECT_EQ(info.messageId, "0x101");
    EXPECT_EQ(info.periodicInterval, "100");
    EXPECT_EQ(info.field1, "10");
    EXPECT_TRUE(info.upDownVisible);
    EXPECT_EQ(keyInformation(lists(), {0, 2, "20", 1}, DeviceMode::Configuration).periodicInterval, "");

    // For a progressive frame, field1 holds the signal name and field2 the start byte. A channel
    // value of "3" is shown as "1,2".
    info = keyInformation(lists(), {2, 1, "3", 0}, DeviceMode::Interface);
    EXPECT_TRUE(info.progressiveLabels);
    EXPECT_EQ(info.field1, "SPEED");
    EXPECT_EQ(info.field2, "1");
    EXPECT_EQ(info.progressiveMin, "F6");
    EXPECT_EQ(info.canCh, "1,2");
    // The progressive root itself, with no key selected, already switches to the progressive
    // labels.
    EXPECT_TRUE(keyInformation(lists(), {2, 0, "", 0}, DeviceMode::Interface).progressiveLabels);
}

TEST_F(KeyTreeTest, ContextMenuRules)
{
    keyMap.appendEntry(key("20", KEY_TYPE_SCENARIO, 2));
    keyMap.appendEntry(key("15", KEY_TYPE_SINGLE, 1));
    tKeyEntry sweep = key("3", KEY_TYPE_PROGRESSIVE, 1);
    sweep.frames[0].startByte = "1";
    sweep.frames[0].startBit = "0";
    progressive.appendEntry(sweep);
    keymaptest::FakeDatabases databases;

    // No key is selected, so no menu opens.
    EXPECT_FALSE(keyMenuRules(lists(), {0, 0, "", 0}, DeviceMode::Interface, {}, databases).open);

    // The fourth argument holds state flags for the run. The results below show how they enable
    // Run and Stop. Configuration mode leaves out Run/Stop altogether.
    KeyMenuRules rules = keyMenuRules(lists(), {0, 1, "15", 0}, DeviceMode::Configuration, {true}, databases);
    EXPECT_TRUE(rules.open);
    EXPECT_FALSE(rules.runStopPresent);

    rules = keyMenuRules(lists(), {0, 1, "15", 0}, DeviceMode::Interface, {false}, databases);
    EXPECT_TRUE(rules.runStopPresent);
    EXPECT_FALSE(rules.runEnabled);
    EXPECT_FALSE(rules.stopEnabled);

    rules = keyMenuRules(lists(), {0, 1, "15", 0}, DeviceMode::Interface, {true, false, true}, databases);
    EXPECT_FALSE(rules.runEnabled);
    EXPECT_TRUE(rules.stopEnabled);

    // A Scenario key belongs to the running scenario group: not run from here.
    EXPECT_FALSE(keyMenuRules(lists(), {0, 1, "20", 0}, DeviceMode::Interface, {true, true}, databases).runStopPresent);
    // The same holds when one of the scenario key's frames is selected.
    EXPECT_FALSE(keyMenuRules(lists(), {0, 2, "20", 1}, DeviceMode::Interface, {true}, databases).runStopPresent);

    // A progressive key is edited only when its signal is in the database.
    EXPECT_FALSE(keyMenuRules(lists(), {2, 1, "3", 0}, DeviceMode::Interface, {}, databases).editEnabled);
    // A message and a signal whose start byte 1 and bit 0 match the sweep frame let the
    // progressive key be edited.
    databases.addMessage(1, 0x100, false, "M");
    databases.addSignal(1, 0x100, false, 1, 0, {"S", "", 1});
    EXPECT_TRUE(keyMenuRules(lists(), {2, 1, "3", 0}, DeviceMode::Interface, {}, databases).editEnabled);
}

TEST(KeyTreeRules, DragPayloadOfAnItem)
{
    // The category and a numeric key number are taken from the selection. The payload survives a
    // round trip through toBytes and fromBytes, which returns an empty result on failure.
    const KeyDragPayload acc = dragPayloadFor({1, 1, "1", 0});
    EXPECT_EQ(acc.itemCategory, 1);
    EXPECT_EQ(acc.keyNumber, 1);
    const auto bytes = dragPayloadFor({0, 1, "42", 0}).toBytes();
    const auto back = KeyDragPayload::fromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->itemCategory, 0);
    EXPECT_EQ(back->keyNumber, 42);
}

} // namespace
