// Panel buttons against the virtual device: a key button starts and stops its
// key, sweep buttons move a progressive key's signal, as the device sees it.
#include "RunFixture.h"

#include "keymap/CKeyMap.h"
#include "keymap/CPanelLayout.h"
#include "keymap/CProgressive.h"
#include "keymap/CScenarioGroup.h"
#include "run/CScenarioGroupRun.h"
#include "run/PanelBoard.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"

#include "../run/RunTestSupport.h"

using namespace kivplus;
using namespace runtest;
using namespace std::chrono_literals;

namespace {

// One single key, 14, on id 0x114 and one progressive key, 0, on id 0x130 whose Temp signal is the
// 8 bits of byte 0, ranging from 0 to 200 in steps of 1; panel normal control 11 starts key 14 and
// progressive control 0 starts key 0.
class PanelEndToEnd : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        keyMap.appendEntry(key("14", KEY_TYPE_SINGLE, {frame(0, "0x114", "01", "0", "10")}));
        tKeyEntry sweep = key("0", KEY_TYPE_PROGRESSIVE, {frame(0, "0x130", "10", "0", "10")});
        tKeyFrame& f = sweep.frames[0];
        f.signalName = "Temp";
        f.startByte = "0";
        f.startBit = "0";
        f.signalLength = "8";
        f.signalType = "UNM";
        f.signalEndian = "Intel";
        f.progressiveMin = "0";
        f.progressiveMax = "200";
        f.progressiveStep = "1";
        progressive.appendEntry(sweep);
        panel.setControlKey(CPanelLayout::kNormalControl, 11, 14);
        panel.setControlKey(CPanelLayout::kProgressiveControl, 0, 0);
    }
    void TearDown() override
    {
        // The group runner is stopped and joined before the base fixture's teardown.
        groupRunner.stopGroup();
        groupRunner.joinGroup();
        RunFixture::TearDown();
    }

    // Keeps only the captured wire frames with this identifier, in order.
    std::vector<WireFrame> framesOf(std::uint32_t id) const
    {
        std::vector<WireFrame> out;
        for (const WireFrame& f : wire())
            if (f.can.id == id)
                out.push_back(f);
        return out;
    }

    CKeyMap keyMap;
    CProgressive progressive;
    CScenarioGroup group;
    CPanelLayout panel;
    // Members are built in declaration order, and each of these uses members declared above it:
    // the runner needs keyMap, the context the runners and layouts, the board the context.
    CScenarioGroupRun groupRunner{environment, runners.keyMap, keyMap};
    RunWindowMessages messages{notifier};
    RunWindowContext context{runners, groupRunner, keyMap,   progressive,
                             group,   panel,       prompt,   messages,
                             [this] { return session.isConnected(); }, [] { return DeviceMode::Interface; }};
    PanelBoard board{context};
};

TEST_F(PanelEndToEnd, KeyButtonStartsAndStopsItsKey)
{
    board.clickKey(PANEL_NORMAL, 11);
    ASSERT_TRUE(eventually([&] { return framesOf(0x114).size() >= 5; }));
    board.clickKey(PANEL_NORMAL, 11);
    ASSERT_TRUE(eventually([&] { return runners.keyMap.isKeyRunning("14") == 0; }));
    // After stopping, 50 ms lets any frames still under way arrive; the next 100 ms must add none.
    std::this_thread::sleep_for(50ms);
    const std::size_t afterStop = framesOf(0x114).size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(framesOf(0x114).size(), afterStop);
    // Frames of key 14 carry tag 14 and kind 0; frames from the progressive key carry kind 2.
    EXPECT_EQ(framesOf(0x114).front().tag, 14);
    EXPECT_EQ(framesOf(0x114).front().kind, 0);
}

TEST_F(PanelEndToEnd, SweepButtonsMoveTheSignalOnTheBus)
{
    board.clickKey(PANEL_PROGRESSIVE, 0);
    ASSERT_TRUE(eventually([&] { return framesOf(0x130).size() >= 3; }));
    // A freshly started progressive key holds its initial value 0x10.
    EXPECT_EQ(framesOf(0x130).back().can.data[0], 0x10); // holding

    board.clickSweep(0, 1); // TEMP+
    ASSERT_TRUE(eventually([&] { return framesOf(0x130).back().can.data[0] >= 0x18; }));
    // A second click on the same direction stops the sweep; one further step is allowed for a
    // frame already under way.
    board.clickSweep(0, 1); // TEMP+ again: hold
    std::this_thread::sleep_for(50ms);
    const std::uint8_t held = framesOf(0x130).back().can.data[0];
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(framesOf(0x130).back().can.data[0], held + 1);

    board.clickSweep(0, 2); // TEMP-
    // Direction 2 lowers the signal until it is more than 5 below where it was held.
    ASSERT_TRUE(eventually([&] { return framesOf(0x130).back().can.data[0] + 5 < held; }));
    board.clickKey(PANEL_PROGRESSIVE, 0);
    EXPECT_TRUE(eventually([&] { return runners.progressive.isKeyRunning("0") == 0; }));
    EXPECT_EQ(framesOf(0x130).front().kind, 2);
}

} // namespace
