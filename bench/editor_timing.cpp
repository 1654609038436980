// How quickly the basic key map editor answers with a large database and a
// full key map: showing the window, filtering the message list per keystroke,
// selecting a message and adding a key (OK in "Input Key Map" up to the
// rebuilt key tree).
//   build/default/bin/editor_timing [ROUNDS]
// Uses ../shared/testdata/dbc/opendbc/ford_lincoln_base_pt.dbc; says so and stops when
// it is absent. A watcher thread notes whole-process pauses of the machine
// (10-60 ms wake-up gaps); figures are given raw, without the samples that
// overlap such a pause, and as processor time of the user-interface thread
// (which other programs on a busy machine do not stretch).
#include "PauseWatcher.h"
#include "database/MessageBrowser.h"
#include "editors/CBasicKeyMapDlg.h"
#include "editors/CInputBasicKeyMapDlg.h"
#include "editors/SearchHintEdit.h"
#include "keymap/KeyInputRules.h"
#include "platform/IniSettings.h"
#include "platform/UserPrompt.h"
#include "shell/CKIVPlusApp.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Each sample adds to raw and cpu, so those two always hold the same count; quiet holds only the
// wall times that no recorded pause overlaps, so it can be shorter.
struct Samples {
    const char* name;
    std::vector<double> raw;
    std::vector<double> quiet;
    std::vector<double> cpu; // processor time of the user-interface thread
};

// Processor time of the calling thread from CLOCK_THREAD_CPUTIME_ID, in milliseconds: 2 s and
// 500000000 ns give 2500.0. Only differences between two readings mean anything.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A sample counts as quiet when no machine pause overlaps it.
template <typename Work>
void measure(Samples& samples, const benchsupport::PauseWatcher& watcher, Work&& work)
{
    const double cpuStart = threadCpuMilliseconds();
    const Clock::time_point start = Clock::now();
    work();
    // Runs the events that the work queued, such as layout and repaints, so that they count in the
    // sample; without it, showing the window would end before anything was drawn.
    QApplication::processEvents();
    const Clock::time_point end = Clock::now();
    samples.cpu.push_back(threadCpuMilliseconds() - cpuStart);
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    samples.raw.push_back(ms);
    // The sample is pushed to quiet only when no pause recorded so far touches [start, end]; the
    // watcher records a pause after it wakes.
    if (!watcher.overlaps(start, end))
        samples.quiet.push_back(ms);
}

// Takes values by copy, so sorting leaves the caller's order alone; an empty set prints "no
// samples" instead of indexing.
void report(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("  %-8s no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    // Index q*(n-1), truncated: with n=20 the median is index 9 (from 9.5) and p95 is index 18
    // (from 18.05).
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    std::printf("  %-8s n=%-4zu median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", what, values.size(), at(0.5), at(0.95),
                values.back());
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dbc =
        fs::path(KIV_BENCH_SOURCE_DIR) / ".." / "shared" / "testdata" / "dbc" / "opendbc" / "ford_lincoln_base_pt.dbc";
    // A missing fixture ends with status 0, not as a failure.
    if (!fs::exists(dbc)) {
        std::printf("editor_timing: %s is absent, nothing measured\n", dbc.string().c_str());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Chooses offscreen unless the caller set a platform; this has to happen before QApplication
    // is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // The folder is named by process id, so runs side by side keep separate ini files; it is
    // removed at the end.
    const fs::path folder = fs::temp_directory_path() / ("editor_timing_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    kivplus::ScriptedPrompt prompt;
    kivplus::IniSettings ini((folder / "KivPlus.ini").string());
    kivplus::CKIVPlusApp app(prompt, ini, CKIV::getInstance(), false);
    app.switchMode(kivplus::DeviceMode::Interface);
    if (!app.openDatabaseFile(0, dbc.string())) {
        std::printf("editor_timing: the database did not load\n");
        return 1;
    }
    const kivplus::CMsgSignal& database = *app.databases().database(0);
    std::size_t signalCount = 0;
    for (const auto& message : database.messages)
        signalCount += message.signalList.size();

    // 90 Scenario keys of 50 frames, the frames taken from the database's messages.
    for (int number = 10; number < 100; ++number) {
        kivplus::tKeyEntry entry;
        entry.type = kivplus::KEY_TYPE_SCENARIO;
        entry.name = std::to_string(number);
        for (int frame = 0; frame < 50; ++frame) {
            // Frames cycle through the messages: key 10, frame 0 takes message 500 modulo the
            // message count.
            const auto& message = database.messages[static_cast<std::size_t>(number * 50 + frame) % database.messages.size()];
            const kivplus::MessagePrefill prefill = kivplus::prefillFromMessage(database, message);
            kivplus::tKeyFrame keyFrame;
            keyFrame.canCh = "1";
            keyFrame.messageName = prefill.messageName;
            // The key frame keeps the identifier with a "0x" put in front of prefill's text.
            keyFrame.messageId = "0x" + prefill.messageId;
            keyFrame.messageFormat = prefill.format;
            keyFrame.messageLength = prefill.length;
            keyFrame.messageData = prefill.data;
            keyFrame.canFrameDelay = "10";
            keyFrame.periodicInterval = "0";
            entry.frames.push_back(keyFrame);
        }
        app.keyMap().appendEntry(entry);
    }
    std::printf("editor_timing: %u messages, %zu signals on CAN 1; %d keys, %d frames each; %d rounds\n",
                database.messageCount(), signalCount, app.keyMap().count(), 50, rounds);

    // Pause recording starts here, so pauses during loading and key building do not count.
    benchsupport::PauseWatcher watcher;
    Samples show{"show window", {}, {}, {}};
    Samples keystroke{"filter per keystroke", {}, {}, {}};
    Samples select{"select a message", {}, {}, {}};
    Samples add{"add a key", {}, {}, {}};
    const char* typed = "engine";
    for (int round = 0; round < rounds; ++round) {
        // A new editor each round, so "show window" includes building the dialog; it is deleted at
        // the end of the round.
        kivplus::CBasicKeyMapDlg* editor = nullptr;
        measure(show, watcher, [&] {
            editor = new kivplus::CBasicKeyMapDlg(app);
            editor->setChannel(0);
            editor->refresh();
            editor->show();
        });
        // Cleared before typing, so each round filters from empty text; "engine" gives six
        // keystroke samples per round.
        editor->searchBox()->setFocus();
        editor->searchBox()->clear();
        for (const char* c = typed; *c; ++c)
            measure(keystroke, watcher, [&] { editor->searchBox()->insert(QString(QChar(*c))); });
        // Cleared again so the list shows every message before rows are picked.
        editor->searchBox()->clear();
        QListWidget* list = editor->messageList();
        for (int i = 0; i < 20; ++i) {
            // Steps of 7 spread the picks over the list: round 1, i 3 gives 23*7 = 161 modulo the
            // row count.
            const int row = (round * 20 + i) * 7 % list->count();
            measure(select, watcher, [&] { list->setCurrentRow(row); });
        }
        measure(add, watcher, [&] {
            kivplus::FrameBlockValues given = kivplus::frameBlockFrom("M", "100", "Standard", "8", "", "1");
            given.periodicInterval = "0";
            kivplus::CInputBasicKeyMapDlg dialog(app.keyMap(), app.mode(), prompt, given, editor);
            // Key number 10 + round % 90 is always one of the keys 10..99 built above.
            dialog.keyNumberBox()->setCurrentText(QString::number(10 + round % 90));
            // The key tree is rebuilt only when the dialog was accepted and applyInputBasicKey
            // succeeded.
            dialog.accept();
            if (dialog.result() == QDialog::Accepted
                && kivplus::applyInputBasicKey(app.keyMap(), dialog.keyResult(), app.mode()))
                editor->rebuildKeyTree();
        });
        delete editor;
    }
    for (Samples* samples : {&show, &keystroke, &select, &add}) {
        std::printf("%s\n", samples->name);
        report("raw", samples->raw);
        report("quiet", samples->quiet);
        report("cpu", samples->cpu);
    }
    // Counts every pause seen since the watcher started, including pauses between samples.
    std::printf("machine pauses of 10 ms or more seen: %zu\n", watcher.count());
    fs::remove_all(folder);
    return 0;
}
