// kivtool run: plays a key (or a scenario group) of a key map file on a
// connected KIV-2xx in Interface Mode, printing the pass count once a second,
// until the given seconds are over, the run ends by itself, or SIGINT.
#include "Command.h"

#include "keymap/CScenarioGroup.h"
#include "keymap/KeyMapFile.h"
#include "keymap/KeyMapLists.h"
#include "platform/UserPrompt.h"
#include "run/CScenarioGroupRun.h"
#include "run/KeyRunners.h"
#include "run/ProgressiveSweep.h"
#include "run/RunEnvironment.h"
#include "run/RunNotifier.h"
#include "run/SessionRunLink.h"
#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// Parses the options, loads the key map file in Interface Mode into the key map, ignition and
// progressive lists, and looks up the key in the chosen list. It then connects, sends the time,
// announces Interface Mode and starts the receive thread. Each of the three key runners gets a
// counting wrapper that the session's transmit reports pass through. Either one key is started on
// its list's runner or a parsed scenario group is started on a group runner. A one-second loop
// prints the pass count until the run ends, the device disconnects, the seconds are over or a stop
// signal arrives. Afterwards the runners are stopped and joined and the wrappers unregistered
// before the totals are printed.
constexpr const char* kUsage =
    "run --port PATH --keymap FILE.kiv (--key NAME [--list keymap|ignition|progressive] "
    "[--direction up|down|hold] [--auto-reverse] | --group KEY:COUNT,KEY:tMINUTES,...) [--seconds N]";

class ConsolePrompt : public kivplus::UserPrompt {
public:
    void information(const std::string& text) override { std::printf("%s\n", text.c_str()); }
    void error(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    Answer question(const std::string& text) override
    {
        // Each question is echoed with "[yes]" and answered yes without waiting for input.
        std::printf("%s [yes]\n", text.c_str());
        return Answer::Yes;
    }
    std::string chooseOpenFile(const std::string&, const std::string&) override { return {}; }
    std::string chooseSaveFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&, const std::string&) override { return {}; }
    void setBusy(bool) override {}
};

// Counts the transmit reports of one sender kind on their way to its runner.
class CountingConfirmation : public kivplus::TransmitConfirmation {
public:
    // Keeps a reference only, so the runner must outlive this wrapper.
    explicit CountingConfirmation(kivplus::TransmitConfirmation& runner) : runner_(runner) {}
    void confirmFrame(const std::string& keyNumber) override
    {
        // Counted before forwarding, so a frame is counted even when the runner's handling of it
        // does nothing further.
        ++count;
        runner_.confirmFrame(keyNumber);
    }
    // Atomic, and read with load() when the totals are summed.
    std::atomic<long> count{0};

private:
    kivplus::TransmitConfirmation& runner_;
};

// "12:3,15:t5": key 12 three times, key 15 for five minutes.
std::optional<std::vector<kivplus::tScenarioGroupItem>> parseGroup(const std::string& text)
{
    std::vector<kivplus::tScenarioGroupItem> items;
    std::size_t at = 0;
    // Runs while at <= size, so a trailing comma leaves an empty last part that fails the colon
    // test: "12:3," and "" both give nullopt.
    while (at <= text.size()) {
        // find gives npos when no comma follows, and min clamps that to the end; the last part
        // then ends the loop with at = size + 1.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        const std::size_t colon = part.find(':');
        // A colon at 0 means an empty key number.
        if (colon == std::string::npos || colon == 0)
            return std::nullopt;
        std::string amount = part.substr(colon + 1);
        // A leading 't' marks minutes: "t5" becomes 5 minutes, while "t" alone fails below as an
        // empty amount.
        const bool minutes = !amount.empty() && amount.front() == 't';
        if (minutes)
            amount.erase(0, 1);
        char* end = nullptr;
        const long value = std::strtol(amount.c_str(), &end, 10);
        // The amount must be read to its end and be above 0, so "12:0" and "12:3x" are rejected.
        if (amount.empty() || *end != '\0' || value <= 0)
            return std::nullopt;
        kivplus::tScenarioGroupItem item;
        item.keyNumber = part.substr(0, colon);
        // Count and time are kept as text, with "0" in the unused one: "15:t5" gives count "0" and
        // time "5", and "12:3" gives count "3" and time "0".
        item.runCount = minutes ? "0" : std::to_string(value);
        item.runTimeText = minutes ? std::to_string(value) : "0";
        items.push_back(item);
        at = comma + 1;
    }
    return items;
}

// With why null, only the usage line is printed; always returns the usage exit code 2.
int usage(const char* why)
{
    if (why)
        std::fprintf(stderr, "kivtool run: %s\n", why);
    std::fprintf(stderr, "usage: kivtool %s\n", kUsage);
    return 2;
}

int runRun(const kivtool::Args& arguments)
{
    kivtool::Args args = arguments;
    // Defaults: the key map list and direction hold.
    std::string port, keyMapPath, keyName, listName = "keymap", directionText = "hold", groupText, secondsText;
    const bool autoReverse = kivtool::takeFlag(args, "--auto-reverse");
    if (!kivtool::takeOption(args, "--port", port) || !kivtool::takeOption(args, "--keymap", keyMapPath))
        return usage("--port and --keymap are needed");
    const bool haveKey = kivtool::takeOption(args, "--key", keyName);
    const bool haveGroup = kivtool::takeOption(args, "--group", groupText);
    kivtool::takeOption(args, "--list", listName);
    kivtool::takeOption(args, "--direction", directionText);
    const bool haveSeconds = kivtool::takeOption(args, "--seconds", secondsText);
    // haveKey == haveGroup is true for both or neither, and exactly one is required; leftover
    // arguments are reported first.
    if (!args.empty() || haveKey == haveGroup)
        return usage(args.empty() ? "give --key or --group" : "unexpected arguments");

    // 0, 1 and 2 index lists[] below and are handed to runnerForList; with --group the value stays
    // 0 unless --list is given.
    const int listIndex = listName == "keymap" ? 0 : listName == "ignition" ? 1 : listName == "progressive" ? 2 : -1;
    if (listIndex < 0)
        return usage("--list is keymap, ignition or progressive");
    // Any other text maps to -1 and is rejected.
    const int direction = directionText == "up"     ? kivplus::DIRECTION_UP
                          : directionText == "down" ? kivplus::DIRECTION_DOWN
                          : directionText == "hold" ? kivplus::DIRECTION_HOLD
                                                    : -1;
    if (direction < 0)
        return usage("--direction is up, down or hold");
    long seconds = 0;
    if (haveSeconds) {
        char* end = nullptr;
        seconds = std::strtol(secondsText.c_str(), &end, 10);
        // Must be a whole number read to its end and above 0: "10" passes, while "10s" and "0"
        // fail.
        if (secondsText.empty() || *end != '\0' || seconds <= 0)
            return usage("--seconds wants a whole number above 0");
    }
    std::optional<std::vector<kivplus::tScenarioGroupItem>> groupItems;
    // The group is parsed only when --group was given, and the result is stored in the same test.
    if (haveGroup && !(groupItems = parseGroup(groupText)))
        return usage("--group wants KEY:COUNT or KEY:tMINUTES items separated by commas");

    ConsolePrompt prompt;
    kivplus::CKeyMap keyMap;
    kivplus::CIgnition ignition;
    kivplus::CProgressive progressive;
    kivplus::CPanelLayout panel;
    kivplus::ChannelDatabaseNames names;
    if (!kivplus::loadKeyMapFile(keyMapPath, kivplus::DeviceMode::Interface, {keyMap, ignition, progressive, panel},
                                 names, nullptr, prompt))
        return 1;
    // Ordered as listIndex counts: key map, ignition, progressive.
    const kivplus::CKeyMap* lists[] = {&keyMap, &ignition, &progressive};
    // Looked up only for --key; with a group, entry stays null and is never used.
    const kivplus::tKeyEntry* entry = haveKey ? lists[listIndex]->findKey(keyName) : nullptr;
    if (haveKey && !entry) {
        std::fprintf(stderr, "kivtool run: no key %s in the %s list of %s\n", keyName.c_str(), listName.c_str(),
                     keyMapPath.c_str());
        return 1;
    }

    // SIGINT and SIGTERM are taken by the waits below; every thread started
    // from here on inherits the block.
    const sigset_t stopSignals = kivtool::blockStopSignals();

    kivplus::DeviceSession session(prompt);
    if (!session.connect(port)) {
        std::fprintf(stderr, "kivtool run: %s\n", session.lastConnectError(port).c_str());
        return 1;
    }
    // What the window does after connecting in Interface Mode.
    kivplus::TimeSync().send(session);
    kivplus::ModeAnnouncer announcer(session);
    announcer.setMode(kivplus::DeviceMode::Interface);
    announcer.start();
    session.startReceiveThread();

    kivplus::SessionRunLink link(session);
    kivplus::RunNotifier notifier;
    kivplus::RunEnvironment environment(link, notifier);
    int result = 0;
    {
        kivplus::KeyRunners runners(environment);
        // Wrappers in runner-kind order 0..2, matching the setRunner calls below, so every
        // transmit report of a kind is counted and then handed to that kind's runner.
        CountingConfirmation counters[] = {CountingConfirmation(runners.keyMap), CountingConfirmation(runners.ignition),
                                           CountingConfirmation(runners.progressive)};
        for (int kind = 0; kind < 3; ++kind)
            session.transmitReports().setRunner(kind, &counters[kind]);
        // Built over the key map runner and the key map list.
        kivplus::CScenarioGroupRun groupRunner(environment, runners.keyMap, keyMap);

        kivplus::CKeyMapRun* runner = runners.runnerForList(listIndex);
        std::string shownKey = keyName;
        if (haveKey) {
            runner->loadKey(*entry);
            // Direction and auto-reverse are set only for the progressive list (index 2);
            // otherwise --direction and --auto-reverse are parsed but not applied.
            if (listIndex == 2) {
                runner->setDirection(keyName, direction);
                runner->setAutoReverse(keyName, autoReverse);
            }
            runner->startKey(keyName);
        } else {
            kivplus::CScenarioGroup group;
            for (const auto& item : *groupItems)
                group.addItem(item);
            groupRunner.loadGroup(group);
            groupRunner.startGroup();
        }

        // With a group, shownKey becomes the key number of the last item whose itemFlag is set;
        // the pass count is read from a copy of that key's state in runner, and 0 when there is no
        // copy.
        const auto passes = [&] {
            if (haveGroup)
                for (int i = 0; i < groupRunner.itemCount(); ++i)
                    if (const auto item = groupRunner.item(i); item && item->itemFlag)
                        shownKey = item->keyNumber;
            const auto copy = runner->copyOf(shownKey);
            return copy ? copy->runnerStatus.passCount.load() : 0;
        };
        // A group asks the group runner; a single key asks its own runner.
        const auto stillRunning = [&] { return haveGroup ? groupRunner.groupRunning() : runner->isKeyRunning(keyName); };
        // elapsed counts one-second waits: with --seconds 3, lines for 1 s, 2 s and 3 s are
        // printed and the test fails at elapsed 3.
        for (long elapsed = 0; stillRunning() && session.isConnected() && (!haveSeconds || elapsed < seconds);
             ++elapsed) {
            const timespec oneSecond{1, 0};
            // sigtimedwait returns the signal number on a signal and -1 when the second passes, so
            // only a stop signal breaks out.
            if (sigtimedwait(&stopSignals, nullptr, &oneSecond) > 0)
                break;
            std::printf("%lds key %s passes %d\n", elapsed + 1, shownKey.c_str(), passes());
            std::fflush(stdout);
        }
        // The group is stopped first, then the key runners are stopped and joined, then the group
        // runner is joined.
        groupRunner.stopGroup();
        runners.stopAndJoin();
        groupRunner.joinGroup();
        // Unregistered before the wrappers leave scope at the end of this block, so no report
        // reaches a destroyed wrapper.
        for (int kind = 0; kind < 3; ++kind)
            session.transmitReports().setRunner(kind, nullptr);
        long confirmed = 0;
        for (const CountingConfirmation& counter : counters)
            confirmed += counter.count.load();
        // The final pass count is read after every runner has been joined.
        std::printf("passes: %d\nframes confirmed: %ld\n", passes(), confirmed);
        // Only a lost device gives exit 1; a stop signal or the end of --seconds leaves 0.
        if (!session.isConnected())
            result = 1;
    }
    announcer.stop();
    session.stopReceiveThread();
    session.disconnect();
    return result;
}

kivtool::Registration reg({"run", kUsage, &runRun});

} // namespace
