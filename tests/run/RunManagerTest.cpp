// The run manager's core: the tree built from the runners, reading an item
// back from its labels, which items may be controlled and started, the
// information pane and the commands.
#include "run/RunItemInfo.h"
#include "run/RunItemRules.h"
#include "run/RunManagerCommands.h"
#include "run/RunTree.h"

#include "RunWindowFixture.h"

using namespace kivplus;
using namespace runtest;

namespace {

// Collects labels in tree order so a whole level can be compared in one expectation.
std::vector<std::string> labels(const std::vector<RunTreeNode>& nodes)
{
    std::vector<std::string> out;
    for (const RunTreeNode& node : nodes)
        out.push_back(node.label);
    return out;
}

// Returns the first root whose label matches exactly, or nullptr if none does.
const RunTreeNode* findRoot(const std::vector<RunTreeNode>& roots, const std::string& label)
{
    for (const RunTreeNode& root : roots)
        if (root.label == label)
            return &root;
    return nullptr;
}

// Depth 1 is the key level, and index -1 means no frame is selected.
RunItemRef keyItem(int category, const std::string& name) { return {category, 1, name, -1}; }
// Depth 0 with no key name selects the whole group.
const RunItemRef kGroupRoot{RUN_CATEGORY_GROUP, 0, "", -1};

using RunManager = RunWindowTest;

TEST_F(RunManager, EmptyRunnersGiveAnEmptyTree)
{
    // With nothing loaded there are no roots at all, not even empty category roots.
    EXPECT_TRUE(buildRunTree(runners, groupRunner).empty());
}

TEST_F(RunManager, TreeListsEveryRunnerInItsOrderWithItsLabels)
{
    tKeyEntry single = periodicSingle("11", " Wiper ");
    tKeyEntry unnamed = periodicSingle("12", "");
    // A Scenario key is labelled "20 Scenario Key" whatever its frames are named, and its frames
    // become its children.
    tKeyEntry scenario = key("20", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "0"), frame(1, "0x2", "02", "0")});
    scenario.frames[0].messageName = " Wiper ";
    scenario.frames[1].messageName = "  ";
    tKeyEntry ignitionRun = key("2", KEY_TYPE_SCENARIO, {frame(0, "0x3", "03", "0")});
    ignitionRun.frames[0].messageName = "Power";
    // Loaded out of order: the tree sorts by key number.
    runners.keyMap.loadKey(scenario);
    runners.keyMap.loadKey(unnamed);
    runners.keyMap.loadKey(single);
    // Only this key is collapsed. Every other node is expanded by default.
    runners.keyMap.setExpanded("20", false);
    // Ignition keys appear under their position name: key 2 is shown as "Run", with its frames as
    // children.
    runners.ignition.loadKey(ignitionRun);
    runners.progressive.loadKey(progressiveKey("3"));
    // Group items read key, repeat count and run time in that order. A nonzero repeat count gives
    // "Repeat Count 3". A zero count with a run time of "5" gives "Run Time 5 Min". Key 15 is
    // listed even though nothing loaded it.
    group.addItem({0, 0, "12", "3", "0"});
    group.addItem({0, 0, "15", "0", "5"});
    groupRunner.loadGroup(group);

    const std::vector<RunTreeNode> roots = buildRunTree(runners, groupRunner);
    // Roots come in a fixed category order, not in load order.
    EXPECT_EQ(labels(roots), (std::vector<std::string>{"Scenario Group", "Ignition", "KeyMap", "Progressive"}));
    for (const RunTreeNode& root : roots)
        EXPECT_TRUE(root.expanded) << root.label;

    EXPECT_EQ(labels(findRoot(roots, "Scenario Group")->children),
              (std::vector<std::string>{"No. 12 : Repeat Count 3", "No. 15 : Run Time 5 Min"}));
    const RunTreeNode& run = findRoot(roots, "Ignition")->children.at(0);
    EXPECT_EQ(run.label, "Run");
    EXPECT_EQ(labels(run.children), (std::vector<std::string>{"Power"}));

    const auto& keys = findRoot(roots, "KeyMap")->children;
    EXPECT_EQ(labels(keys), (std::vector<std::string>{"11  Wiper ", "12 No Message Name", "20 Scenario Key"}));
    EXPECT_TRUE(keys[0].children.empty());
    EXPECT_EQ(labels(keys[2].children), (std::vector<std::string>{"Wiper", "No Message Name"}));
    EXPECT_FALSE(keys[2].expanded);
    EXPECT_TRUE(keys[0].expanded);

    // A progressive key is labelled with its number and message name.
    EXPECT_EQ(labels(findRoot(roots, "Progressive")->children), (std::vector<std::string>{"3 Temp"}));
}

TEST_F(RunManager, ItemsAreReadBackFromTheirLabels)
{
    struct Case {
        std::vector<std::string> path;
        int index;
        RunItemRef expected;
    } const cases[] = {
        {{"Scenario Group"}, -1, {RUN_CATEGORY_GROUP, 0, "", -1}},
        {{"Scenario Group", "No. 12 : Repeat Count 3"}, 1, {RUN_CATEGORY_GROUP, 1, "No.", 1}},
        {{"Ignition", "Crank"}, 0, {RUN_CATEGORY_IGNITION, 1, "3", 0}},
        {{"Ignition", "Acc", "Power"}, 2, {RUN_CATEGORY_IGNITION, 2, "1", 2}},
        {{"KeyMap", "11  Wiper "}, 0, {RUN_CATEGORY_KEYMAP, 1, "11", 0}},
        {{"KeyMap", "20 Scenario Key", "No Message Name"}, 4, {RUN_CATEGORY_KEYMAP, 2, "20", 4}},
        {{"Progressive", "3 Temp"}, 0, {RUN_CATEGORY_PROGRESSIVE, 1, "3", 0}},
        {{"Something"}, -1, {-1, 0, "", -1}},
    };
    for (const Case& c : cases) {
        const RunItemRef ref = readRunItem(c.path, c.index);
        SCOPED_TRACE(c.path.back());
        EXPECT_EQ(ref.category, c.expected.category);
        EXPECT_EQ(ref.depth, c.expected.depth);
        EXPECT_EQ(ref.keyName, c.expected.keyName);
        EXPECT_EQ(ref.index, c.expected.index);
    }
}

TEST_F(RunManager, ControlAndStartFollowTheRunnersState)
{
    // Key 30 exists only in the list. The group loads it later in this test.
    keyMap.appendEntry(periodicScenario("30"));
    runners.keyMap.loadKey(periodicSingle("11"));
    runners.keyMap.loadKey(periodicSingle("12"));
    runners.keyMap.loadKey(periodicScenario("20"));
    runners.keyMap.startKey("12");
    ASSERT_TRUE(running(runners.keyMap, "12"));

    struct Case {
        const char* what;
        RunItemRef item;
        bool control, start;
    };
    // The menu follows from the two rules. Run and Remove need both control and start, and Stop
    // needs control without start. For example, the running key 12 (true, false) shows only Stop.
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(canControlItem(runners, groupRunner, c.item), c.control);
            EXPECT_EQ(canStartItem(runners, groupRunner, c.item), c.start);
            const RunMenuState menu = runMenuState(runners, groupRunner, c.item);
            EXPECT_EQ(menu.run, c.control && c.start);
            EXPECT_EQ(menu.remove, c.control && c.start);
            EXPECT_EQ(menu.stop, c.control && !c.start);
        }
    };
    check({
        {"idle key", keyItem(RUN_CATEGORY_KEYMAP, "11"), true, true},
        {"running key", keyItem(RUN_CATEGORY_KEYMAP, "12"), true, false},
        {"idle Scenario key", keyItem(RUN_CATEGORY_KEYMAP, "20"), true, true},
        {"key without copy", keyItem(RUN_CATEGORY_KEYMAP, "13"), false, true},
        {"frame item", {RUN_CATEGORY_KEYMAP, 2, "20", 0}, false, false},
        {"KeyMap root", {RUN_CATEGORY_KEYMAP, 0, "", -1}, false, false},
        {"group root, nothing running", kGroupRoot, true, true},
        {"group item", {RUN_CATEGORY_GROUP, 1, "No.", 0}, false, false},
    });

    runners.keyMap.startKey("20");
    ASSERT_TRUE(running(runners.keyMap, "20"));
    // A running Scenario key blocks the group root from both control and start.
    check({{"group root while a Scenario key runs", kGroupRoot, false, false}});
    runners.keyMap.stopKey("20");
    ASSERT_TRUE(stopped(runners.keyMap, "20"));

    group.addItem({0, 0, "30", "0", "5"});
    groupRunner.loadGroup(group);
    ASSERT_TRUE(groupRunner.startGroup());
    ASSERT_TRUE(running(runners.keyMap, "30"));
    // While the group runs, its root can only be stopped. The key it manages and any other
    // Scenario key are locked, but Single keys stay free.
    check({
        {"group root while the group runs", kGroupRoot, true, false},
        {"managed key", keyItem(RUN_CATEGORY_KEYMAP, "30"), false, false},
        {"Scenario key while the group runs", keyItem(RUN_CATEGORY_KEYMAP, "20"), false, false},
        {"Single key while the group runs", keyItem(RUN_CATEGORY_KEYMAP, "11"), true, true},
    });
}

TEST_F(RunManager, PaneShowsTheKeyFrameAndPositionOfTheItem)
{
    tKeyEntry single = periodicSingle("11", "Wiper");
    single.frames[0].canCh = "3";
    runners.keyMap.loadKey(single);
    tKeyEntry scenario = key("20", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "0"), frame(1, "0x7FF", "AA BB", "250")});
    runners.keyMap.loadKey(scenario);
    runners.ignition.loadKey(key("2", KEY_TYPE_SCENARIO, {frame(0, "0x3", "03", "40")}));
    runners.progressive.loadKey(progressiveKey("3"));
    runners.progressive.setDirection("3", 1);

    const RunItemInfo singleInfo = runItemInfo(runners, groupRunner, keyItem(RUN_CATEGORY_KEYMAP, "11"));
    EXPECT_EQ(singleInfo.fields[ROW_KEY_NUM], "11");
    EXPECT_EQ(singleInfo.fields[ROW_KEY_TYPE], "Single");
    EXPECT_EQ(singleInfo.fields[ROW_RUN_COUNT], "0");
    EXPECT_EQ(singleInfo.fields[ROW_CAN_CH], "1,2");
    EXPECT_EQ(singleInfo.fields[ROW_MESSAGE_NAME], "Wiper");
    // The Periodic Interval row shows the frame's interval. Frame delay stays empty for a Single
    // key.
    EXPECT_EQ(singleInfo.fields[ROW_PERIODIC_INTERVAL], "10");
    EXPECT_EQ(singleInfo.fields[ROW_CAN_FRAME_DELAY], "");
    EXPECT_EQ(singleInfo.mode, RunInfoMode::Plain);
    // An idle loaded key can be started but not stopped, and repeat starts enabled and checked.
    EXPECT_TRUE(singleInfo.startEnabled);
    EXPECT_FALSE(singleInfo.stopEnabled);
    EXPECT_TRUE(singleInfo.repeatEnabled);
    EXPECT_TRUE(singleInfo.repeatChecked);

    // Depth 2 with index 1 shows the second frame's ID, data and delay. A frame item enables none
    // of the run buttons.
    const RunItemInfo frameInfo = runItemInfo(runners, groupRunner, {RUN_CATEGORY_KEYMAP, 2, "20", 1});
    EXPECT_EQ(frameInfo.fields[ROW_KEY_NUM], "20");
    EXPECT_EQ(frameInfo.fields[ROW_KEY_TYPE], "Scenario");
    EXPECT_EQ(frameInfo.fields[ROW_MESSAGE_ID], "0x7FF");
    EXPECT_EQ(frameInfo.fields[ROW_MSG_DATA], "AA BB");
    EXPECT_EQ(frameInfo.fields[ROW_CAN_FRAME_DELAY], "250");
    EXPECT_FALSE(frameInfo.startEnabled || frameInfo.stopEnabled || frameInfo.repeatEnabled);

    // An ignition key shows its position in the type row, with no key number or run count.
    const RunItemInfo position = runItemInfo(runners, groupRunner, keyItem(RUN_CATEGORY_IGNITION, "2"));
    EXPECT_EQ(position.fields[ROW_KEY_TYPE], "Run");
    EXPECT_EQ(position.fields[ROW_KEY_NUM], "");
    EXPECT_EQ(position.fields[ROW_RUN_COUNT], "");
    const RunItemInfo positionFrame = runItemInfo(runners, groupRunner, {RUN_CATEGORY_IGNITION, 2, "2", 0});
    EXPECT_EQ(positionFrame.fields[ROW_KEY_TYPE], "Run");
    // The delay stays empty for a position's frame even though its frame carries "40".
    EXPECT_EQ(positionFrame.fields[ROW_CAN_FRAME_DELAY], "");
    EXPECT_EQ(positionFrame.fields[ROW_MESSAGE_ID], "0x3");

    const RunItemInfo sweep = runItemInfo(runners, groupRunner, keyItem(RUN_CATEGORY_PROGRESSIVE, "3"));
    EXPECT_EQ(sweep.fields[ROW_KEY_TYPE], "Progressive");
    EXPECT_EQ(sweep.fields[ROW_SIGNAL_NAME], "Temp");
    EXPECT_EQ(sweep.fields[ROW_PROGRESSIVE_MAX], "200");
    EXPECT_EQ(sweep.fields[ROW_SIGNAL_VALUE], "10");
    EXPECT_EQ(sweep.mode, RunInfoMode::Progressive);
    EXPECT_TRUE(sweep.sweepEnabled);
    EXPECT_TRUE(sweep.upChecked);
    EXPECT_FALSE(sweep.downChecked || sweep.autoChecked);

    // A key that is not loaded echoes the number from the item, leaves the rest empty and disables
    // every button.
    const RunItemInfo gone = runItemInfo(runners, groupRunner, keyItem(RUN_CATEGORY_KEYMAP, "55"));
    EXPECT_EQ(gone.fields[ROW_KEY_NUM], "55");
    EXPECT_EQ(gone.fields[ROW_KEY_TYPE], "");
    EXPECT_FALSE(gone.startEnabled || gone.stopEnabled || gone.repeatEnabled);
}

TEST_F(RunManager, LifeCycleKeysShowTheirPhase)
{
    tKeyEntry cycled = periodicSingle("11");
    // A nonzero run time and sleep time put the key in LifeCycle mode.
    cycled.runTime = "2";
    cycled.sleepTime = "1";
    runners.keyMap.loadKey(cycled);
    const RunItemInfo info = runItemInfo(runners, groupRunner, keyItem(RUN_CATEGORY_KEYMAP, "11"));
    EXPECT_EQ(info.mode, RunInfoMode::LifeCycle);
    EXPECT_EQ(info.fields[ROW_SIGNAL_NAME], "");
    // In LifeCycle mode the start byte and start bit rows carry the run time and sleep time. The
    // signal name row carries the status, empty while idle.
    EXPECT_EQ(info.fields[ROW_START_BYTE], "2");
    EXPECT_EQ(info.fields[ROW_START_BIT], "1");
    // Phase 2 reads Waiting and phase 1 reads Running. The minutes are padded so "1" and "12" end
    // in the same column, and phase 0 gives no text.
    EXPECT_EQ(lifeCycleStatusText(2, 1), "Waiting    1 Minutes..");
    EXPECT_EQ(lifeCycleStatusText(1, 12), "Running   12 Minutes..");
    EXPECT_EQ(lifeCycleStatusText(0, 3), "");

    struct Label {
        int row;
        RunInfoMode mode;
        const char* text;
        bool visible;
    } const rows[] = {
        {ROW_SIGNAL_NAME, RunInfoMode::LifeCycle, "LifeCycle Status", true},
        {ROW_START_BYTE, RunInfoMode::LifeCycle, "Run Time : ", true},
        {ROW_START_BIT, RunInfoMode::LifeCycle, "Sleep Time :", true},
        {ROW_SIGNAL_LENGTH, RunInfoMode::LifeCycle, "Signal Length :", false},
        {ROW_SIGNAL_NAME, RunInfoMode::Progressive, "Signal Name :", true},
        {ROW_SIGNAL_VALUE, RunInfoMode::Progressive, "Signal Value :", true},
        {ROW_SIGNAL_NAME, RunInfoMode::Plain, "Signal Name :", false},
        {ROW_CAN_FRAME_DELAY, RunInfoMode::Plain, "Can Frame Delay :", true},
    };
    for (const Label& label : rows) {
        EXPECT_EQ(runInfoLabel(label.row, label.mode), label.text);
        EXPECT_EQ(isRunInfoLabelVisible(label.row, label.mode), label.visible) << label.text;
    }
}

TEST_F(RunManager, RunningItemsAreHighlightedAndTheirStatusFollows)
{
    runners.keyMap.loadKey(periodicSingle("11"));
    runners.progressive.loadKey(progressiveKey("3"));
    EXPECT_FALSE(isItemHighlighted(runners, groupRunner, keyItem(RUN_CATEGORY_KEYMAP, "11")));
    runners.keyMap.startKey("11");
    runners.progressive.setDirection("3", 1);
    runners.progressive.startKey("3");
    ASSERT_TRUE(running(runners.keyMap, "11"));
    // Waits until the runner has made more than three passes, so the status shows values past the
    // starting ones.
    ASSERT_TRUE(eventually([&] { return runners.progressive.copyOf("3")->runnerStatus.passCount > 3; }));
    EXPECT_TRUE(isItemHighlighted(runners, groupRunner, keyItem(RUN_CATEGORY_KEYMAP, "11")));

    // A progressive key reports exactly two live fields, run count then signal value. The value
    // has moved off 10 because direction 1 is set.
    const auto fields = runStatusFields(runners, keyItem(RUN_CATEGORY_PROGRESSIVE, "3"));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].first, ROW_RUN_COUNT);
    EXPECT_GT(std::stoi(fields[0].second), 3);
    EXPECT_EQ(fields[1].first, ROW_SIGNAL_VALUE);
    EXPECT_NE(fields[1].second, "10");
    // A category root reports no live fields.
    EXPECT_TRUE(runStatusFields(runners, {RUN_CATEGORY_PROGRESSIVE, 0, "", -1}).empty());
}

TEST_F(RunManager, SweepButtonsSetDirectionAndAutoReverse)
{
    runners.progressive.loadKey(progressiveKey("3"));
    RunManagerCommands commands(runners, groupRunner, prompt);
    const RunItemRef item = keyItem(RUN_CATEGORY_PROGRESSIVE, "3");
    using B = RunManagerCommands::SweepButton;
    const auto status = [&] { return runners.progressive.copyOf("3")->runnerStatus; };

    // Pressing Auto with no direction set starts the sweep upward: direction 1, auto reverse on,
    // and Up shown checked.
    auto shown = commands.sweep(item, B::Auto, {false, false, true});
    EXPECT_TRUE(shown.up && shown.autoReverse && !shown.down);
    EXPECT_EQ(int(status().direction), 1);
    EXPECT_EQ(int(status().autoReverse), 1);

    // Down wins over a checked Up: Up is cleared and direction becomes 2.
    shown = commands.sweep(item, B::Down, {true, true, true});
    EXPECT_FALSE(shown.up);
    EXPECT_TRUE(shown.down);
    EXPECT_EQ(int(status().direction), 2);

    // Turning Auto off leaves the current direction alone.
    shown = commands.sweep(item, B::Auto, {false, true, false});
    EXPECT_EQ(int(status().autoReverse), 0);
    EXPECT_EQ(int(status().direction), 2);
    // Pressing Down with nothing checked stops the sweep, setting direction 0.
    shown = commands.sweep(item, B::Down, {false, false, false});
    EXPECT_EQ(int(status().direction), 0);
}

TEST_F(RunManager, DeleteAsksFirstAndRemovesKeysFramesAndTheGroup)
{
    runners.keyMap.loadKey(key("20", KEY_TYPE_SCENARIO, {frame(0, "0x1", "01", "0"), frame(1, "0x2", "02", "0")}));
    runners.keyMap.loadKey(periodicSingle("11"));
    RunManagerCommands commands(runners, groupRunner, prompt);

    // One No answer: remove returns false and the key stays. The prompt was shown exactly once
    // with its fixed text.
    prompt.answers = {UserPrompt::Answer::No};
    EXPECT_FALSE(commands.remove(keyItem(RUN_CATEGORY_KEYMAP, "11")));
    EXPECT_TRUE(runners.keyMap.copyOf("11"));
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"선택된 항목을 삭제하시겠습니까?"}));

    // One Yes answer is queued for each of the three removes below, since each remove asks once.
    prompt.answers = {UserPrompt::Answer::Yes, UserPrompt::Answer::Yes, UserPrompt::Answer::Yes};
    EXPECT_TRUE(commands.remove(keyItem(RUN_CATEGORY_KEYMAP, "11")));
    EXPECT_FALSE(runners.keyMap.copyOf("11"));
    EXPECT_TRUE(commands.remove({RUN_CATEGORY_KEYMAP, 2, "20", 0}));
    ASSERT_TRUE(runners.keyMap.copyOf("20"));
    EXPECT_EQ(runners.keyMap.copyOf("20")->frames.size(), 1u);
    EXPECT_TRUE(commands.remove({RUN_CATEGORY_KEYMAP, 2, "20", 0}));
    EXPECT_FALSE(runners.keyMap.copyOf("20"));
    EXPECT_TRUE(buildRunTree(runners, groupRunner).empty());

    // The group takes the keys it loaded for its runs with it, and no others.
    keyMap.appendEntry(periodicScenario("30"));
    runners.keyMap.loadKey(periodicScenario("31"));
    group.addItem({0, 0, "30", "1", "0"});
    group.addItem({0, 0, "31", "1", "0"});
    // Key 32 is in the group but loaded nowhere, and removing the group still succeeds.
    group.addItem({0, 0, "32", "1", "0"});
    groupRunner.loadGroup(group);
    runners.keyMap.loadKeyForManagedRun(periodicScenario("30"), "1", "0");
    prompt.answers = {UserPrompt::Answer::Yes};
    EXPECT_TRUE(commands.remove(kGroupRoot));
    EXPECT_FALSE(runners.keyMap.copyOf("30"));
    EXPECT_TRUE(runners.keyMap.copyOf("31"));
    // Removing the group root also empties the group's item list.
    EXPECT_EQ(groupRunner.itemCount(), 0);
}

TEST_F(RunManager, StartStopAndRepeatReachTheRunners)
{
    keyMap.appendEntry(periodicScenario("30"));
    runners.keyMap.loadKey(periodicSingle("11"));
    RunManagerCommands commands(runners, groupRunner, prompt);

    // Repeat is set on the runner's copy, so it needs a loaded key. It is turned back on before
    // the start.
    commands.setRepeat(keyItem(RUN_CATEGORY_KEYMAP, "11"), false);
    EXPECT_EQ(int(runners.keyMap.copyOf("11")->runnerStatus.repeat), 0);
    commands.setRepeat(keyItem(RUN_CATEGORY_KEYMAP, "11"), true);
    commands.start(keyItem(RUN_CATEGORY_KEYMAP, "11"));
    EXPECT_TRUE(running(runners.keyMap, "11"));
    commands.stop(keyItem(RUN_CATEGORY_KEYMAP, "11"));
    EXPECT_TRUE(stopped(runners.keyMap, "11"));

    group.addItem({0, 0, "30", "0", "5"});
    groupRunner.loadGroup(group);
    // On the group root, repeat, start and stop act on the group runner, which in turn runs key
    // 30.
    commands.setRepeat(kGroupRoot, true);
    EXPECT_TRUE(groupRunner.groupRepeat());
    commands.start(kGroupRoot);
    EXPECT_TRUE(groupRunner.groupRunning());
    ASSERT_TRUE(running(runners.keyMap, "30"));
    // The group item at index 0 is highlighted while the group runs it.
    EXPECT_TRUE(eventually([&] { return isItemHighlighted(runners, groupRunner, {RUN_CATEGORY_GROUP, 1, "No.", 0}); }));
    commands.stop(kGroupRoot);
    EXPECT_FALSE(groupRunner.groupRunning());
    EXPECT_TRUE(stopped(runners.keyMap, "30"));
}

} // namespace
