// The panel's rules: key buttons start and stop their keys, sweep buttons
// steer a running progressive key, fields show bindings and sweep values, and
// keys dropped from the editor bind buttons.
#include "keymap/KeyDragPayload.h"
#include "run/PanelBoard.h"

#include "RunWindowFixture.h"

using namespace kivplus;
using namespace runtest;

namespace {

// Every test starts from three bindings. Normal control 7 holds key map key 14 and Normal control
// 8 holds Scenario key 30. Progressive control 0 holds progressive key 0.
class PanelBoardTest : public RunWindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the link points at the runners before any key is started.
        RunWindowTest::SetUp();
        keyMap.appendEntry(periodicSingle("14"));
        keyMap.appendEntry(periodicScenario("30"));
        progressive.appendEntry(progressiveKey("0"));
        // The control's key number is matched against key names in the list, so 14 here finds the
        // entry appended as "14".
        panel.setControlKey(CPanelLayout::kNormalControl, 7, 14);
        panel.setControlKey(CPanelLayout::kNormalControl, 8, 30);
        panel.setControlKey(CPanelLayout::kProgressiveControl, 0, 0);
    }
    // The tests edit keyMap and panel after this point and expect the board to see those edits
    // through the shared context.
    PanelBoard board{context};
};

TEST_F(PanelBoardTest, KeyButtonsStartAndStopTheirKeys)
{
    int rebuilds = 0;
    QObject::connect(&messages, &RunWindowMessages::treeRebuildRequested, [&] { ++rebuilds; });
    EXPECT_EQ(board.keyFieldText(PANEL_NORMAL, 7), "14");
    EXPECT_EQ(board.keyFieldText(PANEL_NORMAL, 0), "");

    // The first click on an idle bound key starts it. A second click on the same control while the
    // key runs stops it.
    board.clickKey(PANEL_NORMAL, 7);
    EXPECT_TRUE(running(runners.keyMap, "14"));
    EXPECT_TRUE(board.isKeyRunning(PANEL_NORMAL, 7));
    EXPECT_EQ(rebuilds, 1);
    board.clickKey(PANEL_NORMAL, 7);
    EXPECT_TRUE(stopped(runners.keyMap, "14"));
    EXPECT_FALSE(board.isKeyRunning(PANEL_NORMAL, 7));

    // Started again from the list: a changed key plays as it is now.
    keyMap.findKey("14")->frames[0].messageId = "0x155";
    board.clickKey(PANEL_NORMAL, 7);
    EXPECT_TRUE(running(runners.keyMap, "14"));
    // The runner's copy carries the edited message ID, so a start loads the key from the list
    // again rather than reusing the copy from the first run.
    EXPECT_EQ(runners.keyMap.copyOf("14")->frames[0].messageId, "0x155");
    board.clickKey(PANEL_NORMAL, 7);
    EXPECT_TRUE(stopped(runners.keyMap, "14"));

    // Unbound controls and keys missing from their list do nothing.
    panel.setControlKey(CPanelLayout::kNormalControl, 9, 77);
    board.clickKey(PANEL_NORMAL, 0);
    board.clickKey(PANEL_NORMAL, 9);
    // Only key 14 was ever loaded, so neither click added a runner copy.
    EXPECT_TRUE(runners.keyMap.keyNames().size() == 1u);
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(PanelBoardTest, ScenarioKeysWaitForTheGroup)
{
    keyMap.appendEntry(periodicScenario("31"));
    group.addItem({0, 0, "31", "0", "5"});
    groupRunner.loadGroup(group);
    // ASSERT because the rest only means something while the group runs its Scenario key 31.
    ASSERT_TRUE(groupRunner.startGroup());
    // While the group runs, clicking the Scenario key on control 8 loads no copy at all. The
    // Single key on control 7 still starts.
    board.clickKey(PANEL_NORMAL, 8);
    EXPECT_FALSE(runners.keyMap.copyOf("30"));
    board.clickKey(PANEL_NORMAL, 7);
    EXPECT_TRUE(running(runners.keyMap, "14"));
}

TEST_F(PanelBoardTest, SweepButtonsToggleTheDirectionOfARunningKey)
{
    int refreshes = 0;
    QObject::connect(&messages, &RunWindowMessages::refreshRequested, [&](int parameter) {
        // Every refresh request names the same parameter, 2.
        EXPECT_EQ(parameter, 2);
        ++refreshes;
    });
    // Sweeping before the key runs creates no copy, and the value field stays empty.
    board.clickSweep(0, 1);
    EXPECT_FALSE(runners.progressive.copyOf("0"));
    EXPECT_EQ(board.valueFieldText(0), "");

    board.clickKey(PANEL_PROGRESSIVE, 0);
    ASSERT_TRUE(running(runners.progressive, "0"));
    const auto direction = [&] { return int(runners.progressive.copyOf("0")->runnerStatus.direction); };
    // Once the key runs, the value field shows the key's current signal value.
    EXPECT_EQ(board.valueFieldText(0), "10");

    board.clickSweep(0, 1);
    EXPECT_EQ(direction(), 1);
    EXPECT_TRUE(board.isSweepActive(0, 1));
    EXPECT_FALSE(board.isSweepActive(0, 2));
    // The field is compared as text, so this waits for a string greater than "20".
    EXPECT_TRUE(eventually([&] { return board.valueFieldText(0) > "20"; }));
    // Clicking the active sweep button again clears the direction back to 0.
    board.clickSweep(0, 1);
    EXPECT_EQ(direction(), 0);
    board.clickSweep(0, 1);
    // A second sweep button replaces the first, leaving direction 2 rather than a mix of both.
    board.clickSweep(0, 2);
    EXPECT_EQ(direction(), 2);
    EXPECT_EQ(refreshes, 5);

    // Stopping the key clears both the active sweep button and the value field.
    board.clickKey(PANEL_PROGRESSIVE, 0);
    EXPECT_TRUE(stopped(runners.progressive, "0"));
    EXPECT_FALSE(board.isSweepActive(0, 2));
    EXPECT_EQ(board.valueFieldText(0), "");
}

TEST_F(PanelBoardTest, DroppedKeysBindButtonsOfTheirKind)
{
    struct Case {
        const char* what;
        int button;
        KeyDragPayload payload;
        bool bound;
    } const cases[] = {
        {"key map key on a Normal button", 0, {0, 30}, true},
        {"progressive key on a Progressive button", 7, {2, 0}, true},
        {"key map key on a Progressive button", 7, {0, 14}, false},
        {"progressive key on a Normal button", 0, {2, 0}, false},
        {"ignition position", 0, {1, 2}, false},
        {"group", 0, {3, 30}, false},
        {"key missing from its list", 0, {0, 55}, false},
        {"no such button", 26, {0, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets Normal control 0 to unbound (-1), Progressive control 0 to key 9 and
        // both modified flags. This way a case's outcome is not left over from the one before.
        panel.setControlKey(CPanelLayout::kNormalControl, 0, -1);
        panel.setControlKey(CPanelLayout::kProgressiveControl, 0, 9);
        keyMap.setModified(false);
        progressive.setModified(false);
        EXPECT_EQ(board.dropKey(c.button, c.payload), c.bound);
        // kPanelKeys maps a button index to its control type and number. Button 26 is past
        // kPanelKeyButtons and gets no target, which only bound cases read.
        const PanelKeyButton* target = c.button < kPanelKeyButtons ? &kPanelKeys[std::size_t(c.button)] : nullptr;
        if (c.bound) {
            EXPECT_EQ(board.boundKey(target->controlType, target->controlNumber), c.payload.keyNumber);
            // A successful drop marks at least one list as modified, since the binding is saved
            // with the lists.
            EXPECT_TRUE(keyMap.modified() || progressive.modified());
        } else {
            // A rejected drop must leave both bindings and both modified flags exactly as reset.
            EXPECT_EQ(board.boundKey(PANEL_NORMAL, 0), -1);
            EXPECT_EQ(board.boundKey(PANEL_PROGRESSIVE, 0), 9);
            EXPECT_FALSE(keyMap.modified() || progressive.modified());
        }
    }
}

} // namespace
