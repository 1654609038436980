// The scenario group window's Add and Start checks and their messages.
#include "run/RunTree.h"
#include "run/ScenarioGroupCommands.h"

#include "RunWindowFixture.h"

using namespace kivplus;
using namespace runtest;

namespace {

using ScenarioGroupWindow = RunWindowTest;

TEST_F(ScenarioGroupWindow, AddChecksTheInputAndLabelsTheItem)
{
    // Each case gives a GroupItemInput as scenario number, run-time flag, run count text and run
    // time text; {"12", true, "3", "5"} is accepted and labelled "No. 12 : Run Time 5 Min", and
    // the count 3 plays no part in that label.
    struct Case {
        GroupItemInput input;
        const char* message; // nullptr when the item is added
        const char* label;
    } const cases[] = {
        {{"", false, "3", ""}, "Scenario 번호를 선택해 주세요.", nullptr},
        {{"12", false, "", ""}, "Run Count는 1이상 이어야 합니다", nullptr},
        {{"12", false, "0", "5"}, "Run Count는 1이상 이어야 합니다", nullptr},
        {{"12", true, "3", ""}, "Run Time은 1이상 이어야 합니다", nullptr},
        {{"12", true, "3", "00"}, "Run Time은 1이상 이어야 합니다", nullptr},
        {{"12", false, "3", "7"}, nullptr, "No. 12 : Repeat Count 3"},
        {{"12", true, "3", "5"}, nullptr, "No. 12 : Run Time 5 Min"},
    };
    // Every case starts from an empty group and no shown prompts, so an item or message from one
    // case cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : c.label);
        group.clearItems();
        prompt.shown.clear();
        EXPECT_EQ(addGroupItem(context, c.input), c.message == nullptr);
        // A refused item shows exactly one message; Run Time "00" is refused like an empty one, so
        // the check reads the number and not just whether text was typed.
        if (c.message) {
            EXPECT_EQ(prompt.texts(), (std::vector<std::string>{c.message}));
            EXPECT_EQ(group.count(), 0);
        } else {
            EXPECT_TRUE(prompt.shown.empty());
            ASSERT_EQ(group.count(), 1);
            EXPECT_EQ(groupItemLabel(group.item(0)), c.label);
            // Whichever value the flag does not select is stored as "0": {"12", false, "3", "7"}
            // keeps run count "3" but stores run time "0" although "7" was typed.
            EXPECT_EQ(group.item(0).runCount == "0", c.input.runTimeSelected);
            EXPECT_EQ(group.item(0).runTimeText == "0", !c.input.runTimeSelected);
        }
    }
}

// Each step removes one reason for refusal, so the next check is reached: Configuration mode
// refuses silently, then a lost connection, then bad items, then another running scenario.
TEST_F(ScenarioGroupWindow, StartRefusesWithTheReason)
{
    keyMap.appendEntry(periodicScenario("30"));
    keyMap.appendEntry(periodicSingle("11"));
    group.addItem({0, 0, "30", "0", "5"});

    mode = DeviceMode::Configuration;
    EXPECT_FALSE(startScenarioGroup(context, false));
    EXPECT_TRUE(prompt.shown.empty());

    mode = DeviceMode::Interface;
    connected = false;
    EXPECT_FALSE(startScenarioGroup(context, false));
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"장치와 연결을 확인하세요!!"}));

    connected = true;
    prompt.shown.clear();
    group.addItem({0, 0, "11", "1", "0"});
    group.addItem({0, 0, "44", "1", "0"});
    EXPECT_FALSE(startScenarioGroup(context, false));
    // Both bad items are reported, in group order: "11" exists but is a periodic single, and "44"
    // is not in the key map at all.
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"No. 11는 시나리오가 아닙니다", "No. 44는 존재하지 않습니다"}));
    EXPECT_FALSE(groupRunner.groupRunning());

    // Removing index 2 before 1 keeps index 1 pointing at the right item, which leaves only the
    // "30" scenario.
    group.removeItem(2);
    group.removeItem(1);
    // The other scenario is loaded into the runner's own key map, not the edited list, and that
    // alone blocks the start.
    runners.keyMap.loadKey(periodicScenario("20"));
    runners.keyMap.startKey("20");
    ASSERT_TRUE(running(runners.keyMap, "20"));
    prompt.shown.clear();
    EXPECT_FALSE(startScenarioGroup(context, false));
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"다른 시나리오가 실행중입니다."}));
    runners.keyMap.stopKey("20");
    ASSERT_TRUE(stopped(runners.keyMap, "20"));

    prompt.shown.clear();
    // Passing true for the start is what groupRepeat reports afterwards.
    EXPECT_TRUE(startScenarioGroup(context, true));
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(groupRunner.groupRunning());
    EXPECT_TRUE(groupRunner.groupRepeat());
    EXPECT_TRUE(running(runners.keyMap, "30"));
    EXPECT_EQ(int(runners.keyMap.copyOf("30")->runnerStatus.managedRun), 1);
}

// With no items the start is refused even with true passed, and nothing runs.
TEST_F(ScenarioGroupWindow, AnEmptyGroupIsNotStarted)
{
    EXPECT_FALSE(startScenarioGroup(context, true));
    EXPECT_FALSE(groupRunner.groupRunning());
}

} // namespace
