// Timing of a played key with and without the run windows on screen: the
// demo key map's Single key 10 repeating every 10 ms on the virtual device,
// first with every run window hidden, then with the run manager (the key
// selected, so its pane follows every pass) and the panel (the key bound to a
// button) shown and redrawing. For each: the time between the key's frames
// where the device receives them (median, p99, max), and the lateness
// of a 1 ms timer on the user-interface thread (the event loop's delay).
// A watcher thread records the machine's whole-process pauses; every figure
// is given raw and outside those pauses.
//
//   run_windows_timing [SECONDS]      (default 20 per phase; offscreen)
#include "keymap/CPanelLayout.h"
#include "platform/IniSettings.h"
#include "platform/UserPrompt.h"
#include "run/KeyRunners.h"
#include "run/ui/CRunManagerDlg.h"
#include "shell/CKIVPlusApp.h"
#include "shell/DemoSetup.h"
#include "shell/ui/CKIVPlusDlg.h"

#include "PauseWatcher.h"
#include "Percentile.h"
#include "Simulator.h"

#include "kiv/KIVMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using benchsupport::percentile;

using namespace kivplus;
using benchsupport::PauseWatcher;
using Clock = PauseWatcher::Clock;

namespace {

// The virtual device behind the "KIV-2xx Simulator" entry, kept reachable so
// that its receive times can be read.
class BenchDevice : public VirtualDeviceHost {
public:
    std::string start() override { return sim.path(); }
    void stop() override {}
    kivsim::Simulator sim;
};

struct Sample {
    Clock::time_point at;
    double value;
};

void printFigures(const char* what, const std::vector<Sample>& samples, const PauseWatcher& watcher)
{
    std::vector<double> raw, outside;
    for (const Sample& sample : samples) {
        raw.push_back(sample.value);
        // In a pause or in the 10 ms after one (held-up work catches up then).
        if (!watcher.overlaps(sample.at - std::chrono::milliseconds(10), sample.at))
            outside.push_back(sample.value);
    }
    if (raw.empty())
        return;
    std::printf("  %-22s n %6zu  raw: median %7.3f  p99 %7.3f  max %8.3f | outside pauses (n %6zu): median %7.3f  "
                "p99 %7.3f  max %8.3f\n",
                what, raw.size(), percentile(raw, 0.5), percentile(raw, 0.99),
                *std::max_element(raw.begin(), raw.end()), outside.size(), percentile(outside, 0.5),
                percentile(outside, 0.99), outside.empty() ? 0.0 : *std::max_element(outside.begin(), outside.end()));
}

void measure(const char* title, CKIVPlusApp& app, BenchDevice& device, const PauseWatcher& watcher, int seconds)
{
    device.sim.device().clearReceived();
    std::vector<Sample> loopDelays;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        loopDelays.push_back({Clock::now(), std::max(0.0, static_cast<double>(now - last) / 1e6 - 1.0)});
        last = now;
    });

    const Clock::time_point from = Clock::now();
    app.runners().keyMap.startKey("10");
    clock.start();
    tick.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    app.runners().keyMap.stopKey("10");
    app.runners().keyMap.joinThreads();
    const Clock::time_point to = Clock::now();

    // The runner keeps its passes on the grid of the first one, catching up
    // after a stall, so the offset of a frame from a due time depends on how
    // stalls are counted; the time from one frame to the next (due: 10 ms)
    // does not, and shows every late frame and every catch-up.
    std::vector<Sample> intervals;
    Clock::time_point previous{};
    std::size_t frames = 0;
    for (const kivsim::ReceivedFrame& frame : device.sim.device().received()) {
        if (frame.frame.type != KIVCommon::MSG_CAN_TX || frame.frame.payload.size() < 2 || frame.frame.payload[1] != 10)
            continue;
        if (frames++ > 0)
            intervals.push_back({frame.time, std::chrono::duration<double, std::milli>(frame.time - previous).count()});
        previous = frame.time;
    }
    std::printf("%s (%d s, %zu frames, %d machine pauses of 10 ms or more)\n", title, seconds, frames,
                watcher.pausesBetween(from, to));
    printFigures("frame interval ms", intervals, watcher);
    if (loopDelays.size() > 1)
        printFigures("event-loop delay ms", std::vector<Sample>(loopDelays.begin() + 1, loopDelays.end()), watcher);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;

    QTemporaryDir folder;
    IniSettings ini(folder.filePath(QStringLiteral("KivPlus.ini")).toStdString());
    ScriptedPrompt prompt;
    BenchDevice device;
    CKIVPlusApp app(prompt, ini, CKIV::getInstance(), false);
    app.setVirtualDevice(&device);
    CKIVPlusDlg window(app);
    window.show();
    if (!startDemo(app, std::filesystem::path(KIV_BENCH_SOURCE_DIR) / "examples")) {
        std::fprintf(stderr, "the demo did not start\n");
        return 1;
    }
    tKeyEntry key = *app.keyMap().findKey("10");
    key.frames.front().periodicInterval = "10";
    app.runners().keyMap.loadKey(key);
    app.panelLayout().setControlKey(CPanelLayout::kNormalControl, 11, 10);
    for (ShellWindow shown : {ShellWindow::RunManager, ShellWindow::Panel, ShellWindow::ScenarioGroup, ShellWindow::Editor})
        window.hideWindow(shown);
    QCoreApplication::processEvents();

    const PauseWatcher watcher;
    measure("Single key 10 every 10 ms, run windows hidden", app, device, watcher, seconds);

    window.showWindow(ShellWindow::RunManager);
    window.showWindow(ShellWindow::Panel);
    QCoreApplication::processEvents();
    auto* manager = static_cast<CRunManagerDlg*>(window.window(ShellWindow::RunManager));
    const auto items = manager->tree()->findItems(QStringLiteral("10 Gear_Status"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!items.isEmpty())
        manager->tree()->setCurrentItem(items.front());
    measure("Single key 10 every 10 ms, run manager and panel shown", app, device, watcher, seconds);
    return 0;
}
