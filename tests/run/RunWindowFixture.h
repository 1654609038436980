// The run windows' core over the three key runners, the scenario group runner
// and the lists, on a stand-in device that confirms every frame to the runner
// of its sender kind.
#pragma once

#include "keymap/CKeyMap.h"
#include "keymap/CPanelLayout.h"
#include "keymap/CProgressive.h"
#include "keymap/CScenarioGroup.h"
#include "platform/UserPrompt.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/RunLink.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"

#include "RunTestSupport.h"

#include <gtest/gtest.h>

namespace runtest {

// Acts as the device: each sent frame is counted and then confirmed, with its tag as text, to the
// runner chosen by the sender kind. With no runners set, or no runner for that kind, the frame is
// only counted. The fields are atomic because sends may come from runner threads, which TearDown
// joins.
class ConfirmingLink : public kivplus::RunLink {
public:
    // Reads this link's own flag, which is separate from the fixture's connected field that the
    // context reads.
    bool isConnected() override { return connected.load(); }
    std::uint8_t sendCanFrame(int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, int kind,
                              int tag) override
    {
        sent.fetch_add(1);
        if (kivplus::KeyRunners* target = runners.load())
            if (kivplus::CKeyMapRun* runner = target->runnerForList(kind))
                runner->confirmFrame(std::to_string(tag));
        return 0;
    }

    std::atomic<bool> connected{true};
    std::atomic<int> sent{0};
    std::atomic<kivplus::KeyRunners*> runners{nullptr};
};

class RunWindowTest : public testing::Test {
protected:
    // Gives the link the runners so its confirmations reach them. Derived fixtures must call this
    // before loading keys.
    void SetUp() override { link.runners = &runners; }
    void TearDown() override
    {
        // The group is stopped and joined before the key runners it drives through runners.keyMap.
        groupRunner.stopGroup();
        groupRunner.joinGroup();
        runners.stopAndJoin();
    }

    // A Single key that repeats every interval until stopped.
    static kivplus::tKeyEntry periodicSingle(const std::string& name, const std::string& messageName = "Frame")
    {
        // The last frame argument is the period ("10"), which the pane shows as the Periodic
        // Interval.
        kivplus::tKeyEntry entry = key(name, kivplus::KEY_TYPE_SINGLE, {frame(0, "0x100", "01", "0", "10")});
        entry.frames[0].messageName = messageName;
        return entry;
    }
    // A Scenario key whose one frame repeats every 10 ms.
    static kivplus::tKeyEntry periodicScenario(const std::string& name)
    {
        return key(name, kivplus::KEY_TYPE_SCENARIO, {frame(0, "0x200", "02", "0", "10")});
    }
    static kivplus::tKeyEntry progressiveKey(const std::string& name)
    {
        // An 8-bit unsigned Intel signal at byte 0, bit 0, swept from 0 to 200 in steps of 1.
        kivplus::tKeyEntry entry = key(name, kivplus::KEY_TYPE_PROGRESSIVE, {frame(0, "0x300", "10 00", "0", "10")});
        kivplus::tKeyFrame& f = entry.frames[0];
        f.messageName = "Temp";
        f.signalName = "Temp";
        f.startByte = "0";
        f.startBit = "0";
        f.signalLength = "8";
        f.signalType = "UNM";
        f.signalEndian = "Intel";
        f.progressiveMin = "0";
        f.progressiveMax = "200";
        f.progressiveStep = "1";
        return entry;
    }

    bool running(kivplus::CKeyMapRun& runner, const std::string& name)
    {
        // Polls with eventually because runners change state on their own threads. Only 1 counts
        // as running and only 0 as stopped.
        return eventually([&] { return runner.isKeyRunning(name) == 1; });
    }
    bool stopped(kivplus::CKeyMapRun& runner, const std::string& name)
    {
        return eventually([&] { return runner.isKeyRunning(name) == 0; });
    }

    ConfirmingLink link;
    kivplus::RunNotifier notifier;
    // Members are built in declaration order. The link and notifier come before environment, which
    // comes before runners, and groupRunner comes after runners and keyMap.
    kivplus::RunEnvironment environment{link, notifier};
    kivplus::KeyRunners runners{environment};
    kivplus::CKeyMap keyMap;
    kivplus::CProgressive progressive;
    kivplus::CScenarioGroup group;
    kivplus::CPanelLayout panel;
    kivplus::CScenarioGroupRun groupRunner{environment, runners.keyMap, keyMap};
    kivplus::ScriptedPrompt prompt;
    kivplus::RunWindowMessages messages{notifier};
    bool connected = true;
    kivplus::DeviceMode mode = kivplus::DeviceMode::Interface;
    // The two lambdas read connected and mode on each call, so a test can change them after the
    // context is built.
    kivplus::RunWindowContext context{runners, groupRunner, keyMap,   progressive,
                                      group,   panel,       prompt,   messages,
                                      [this] { return connected; }, [this] { return mode; }};
};

} // namespace runtest
