// The window program under trace load: the virtual device floods both
// channels at 20 000 frames/s into the application's pipeline with the three
// live trace windows shown and the signal graph open on one signal. A 1 ms
// timer on the user-interface thread measures its own lateness (the event
// loop's delay): p99 and max, raw and outside the machine's whole-process
// pauses, with the CPU of the whole process and the slowest event deliveries. Then the live log is filled to
// 1 500 000 records and the peak memory is read.
//
// With "signals" both channels get a database for the traffic's messages
// (eight signals each) and the windows decode their rows into the Signals
// column; with "hidden" the same databases are loaded and the column hidden.
//
//   trace_windows_latency [SECONDS] [RATE] [signals|hidden]
#include "PauseWatcher.h"
#include "Percentile.h"
#include "TraceBenchSupport.h"

#include "database/CMsgSignal.h"
#include "database/DatabaseChannels.h"
#include "platform/IniSettings.h"
#include "platform/UserPrompt.h"
#include "shell/CKIVPlusApp.h"
#include "shell/ui/CKIVPlusDlg.h"
#include "trace/ui/CTraceDlg.h"
#include "trace/ui/CTraceGraphDlg.h"

#include "Simulator.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using benchsupport::percentile;

using namespace kivplus;
using Clock = std::chrono::steady_clock;

namespace {

// Times every event the application delivers while `measuring`, so that the
// report can name what held the event loop longest.
struct TimedApplication : QApplication {
    using QApplication::QApplication;

    struct SlowEvent {
        double ms;
        int type;
        std::string receiver;
    };
    bool measuring = false;
    std::vector<SlowEvent> slow;   // deliveries above 4 ms

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!measuring)
            return QApplication::notify(receiver, event);
        const Clock::time_point start = Clock::now();
        const int type = event->type();
        const std::string name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms > 4)
            slow.push_back({ms, type, name});
        return handled;
    }

    void reportSlowest() const
    {
        std::vector<SlowEvent> sorted = slow;
        std::sort(sorted.begin(), sorted.end(), [](const SlowEvent& a, const SlowEvent& b) { return a.ms > b.ms; });
        std::printf("event deliveries above 4 ms: %zu; slowest:", sorted.size());
        for (std::size_t i = 0; i < sorted.size() && i < 5; ++i)
            std::printf(" %.1f ms (event %d to %s)", sorted[i].ms, sorted[i].type, sorted[i].receiver.c_str());
        std::printf("\n");
    }
};

long statusKilobytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Runs the event loop for `seconds`, sleeping while no event is due.
void runEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for `seconds`, timing a 1 ms timer's lateness.
void measureLateness(double seconds, const benchsupport::PauseWatcher& watcher, std::vector<double>& raw,
                     std::vector<double>& outside)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    Clock::time_point last = Clock::now();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double late = std::chrono::duration<double, std::milli>(now - last).count() - 1.0;
        raw.push_back(std::max(0.0, late));
        if (!watcher.overlaps(last, now))
            outside.push_back(std::max(0.0, late));
        last = now;
    });
    timer.start();
    runEventLoop(seconds);
    timer.stop();
}

void report(const char* title, const std::vector<double>& values)
{
    if (values.empty())
        return;
    std::printf("%-34s samples %6zu  delay ms: median %6.3f  p99 %7.3f  max %8.3f\n", title, values.size(),
                percentile(values, 0.5), percentile(values, 0.99),
                *std::max_element(values.begin(), values.end()));
}

// The traffic's message of a channel (identifier 0x100 + channel index) with
// eight signals: scaled, signed, Motorola and one with value names.
std::unique_ptr<CMsgSignal> trafficDatabase(int channel)
{
    auto database = std::make_unique<CMsgSignal>();
    tDbMessage message;
    message.name = "Traffic" + std::to_string(channel + 1);
    message.id = 0x100u + std::uint32_t(channel);
    message.dlc = 8;
    for (int i = 0; i < 8; ++i) {
        tDbSignal signal;
        signal.name = "Signal" + std::to_string(i);
        signal.startByte = i;
        signal.length = 8;
        signal.byteOrder = i % 3 == 2 ? 0 : 1;
        signal.startBit = signal.byteOrder == 0 ? 7 : 0;
        signal.rawSigned = i % 2 == 1;
        signal.factor = i < 4 ? 0.25 : 1.0;
        signal.offset = i == 1 ? -40.0 : 0.0;
        signal.unit = i < 4 ? "km/h" : "";
        if (i == 7)
            signal.valueTable = {{"Idle", 0xA7}, {"Run", 1}};
        message.signalList.push_back(signal);
    }
    database->messages.push_back(std::move(message));
    return database;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 10.0;
    const double rate = argc > 2 ? std::max(100.0, std::atof(argv[2])) : 20000.0;
    const std::string signalsMode = argc > 3 ? argv[3] : "";

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("trace_windows_latency." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        IniSettings ini((folder / "KivPlus.ini").string());
        if (signalsMode == "hidden") {
            for (int kind : {kCanAllWindow, kCan1Window, kCan2Window})
                ini.setValue("TraceColumns", "Signals" + std::to_string(kind), "0");
        }
        ScriptedPrompt prompt;
        kivsim::Simulator sim;
        CKIVPlusApp app(prompt, ini, CKIV::getInstance(), false);
        app.setLogFolder((folder / "logs").string());
        app.setLogSizeChoice(3);   // 1 500 000 records
        if (!signalsMode.empty()) {
            for (int channel = 0; channel < DatabaseChannels::kChannels; ++channel)
                app.databases().channel(channel).database = trafficDatabase(channel);
        }
        CKIVPlusDlg window(app);
        window.show();
        app.switchMode(DeviceMode::Interface);
        if (!app.connectPort(sim.path())) {
            std::fprintf(stderr, "cannot connect to the virtual device\n");
            return 1;
        }
        for (ShellWindow shown : {ShellWindow::TraceAll, ShellWindow::Trace1, ShellWindow::Trace2})
            window.showWindow(shown);

        // The graph on the low byte of the running number of CAN 1's frames.
        tDbMessage message;
        message.name = "Traffic";
        message.id = 0x100;
        message.dlc = 8;
        tDbSignal signal;
        signal.name = "Counter";
        signal.startByte = 3;
        signal.length = 8;
        signal.byteOrder = 1;
        message.signalList.push_back(signal);
        CTraceData record = tracebench::benchRecord(0, 1);
        record.setChannel("1");
        record.setMessageId("0x100");
        TracePipeline& pipeline = app.tracePipeline();
        pipeline.setGraphSetUp(true);
        auto* graph = new CTraceGraphDlg(message, signal, record, &pipeline.liveLog(), kCanAllWindow, pipeline.capacity(),
                                         &window);
        graph->attachPipeline(&pipeline);
        pipeline.setGraphSetUp(false);
        graph->show();

        sim.traffic().start({rate, 8, 3});
        runEventLoop(1.0);

        double load[3] = {};
        getloadavg(load, 3);
        std::printf("%.0f frames/s for %.0f s, three live trace windows and a graph, Signals column %s (load average "
                    "%.2f %.2f %.2f, %ld processors)\n",
                    rate, seconds,
                    signalsMode.empty() ? "without databases" : signalsMode == "hidden" ? "hidden" : "shown",
                    load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
        std::fflush(stdout);
        benchsupport::PauseWatcher watcher;
        const std::uint64_t loggedBefore = pipeline.recordsLogged();
        const double cpuBefore = tracebench::cpuSeconds();
        const Clock::time_point start = Clock::now();
        std::vector<double> raw, outside;
        application.measuring = true;
        measureLateness(seconds, watcher, raw, outside);
        application.measuring = false;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = tracebench::cpuSeconds() - cpuBefore;
        const std::uint64_t logged = pipeline.recordsLogged() - loggedBefore;
        sim.traffic().stop();

        report("event loop delay, raw", raw);
        report("event loop delay, outside pauses", outside);
        std::printf("machine pauses above 10 ms: %zu\n", watcher.pauses().size());
        application.reportSlowest();
        std::printf("records traced %llu (%.0f/s), graph samples %d, CPU of the process %.0f %% of one processor\n",
                    (unsigned long long)logged, double(logged) / wall, graph->traceView().itemCount(),
                    100.0 * cpu / wall);
        std::fflush(stdout);

        // Fill the live log to its capacity through the distribution, as tracing would.
        app.disconnectButton();
        const int capacity = pipeline.capacity();
        for (int i = pipeline.liveLog().count(); i < capacity; ++i) {
            pipeline.queue().push(std::make_unique<CTraceData>(tracebench::benchRecord(i, 400)));
            if (i % 20000 == 0)
                pipeline.distributeOnce();
        }
        pipeline.distributeOnce();
        QCoreApplication::processEvents();
        std::printf("live log %d records, views %d / %d / %d entries: resident %ld MB, peak %ld MB\n",
                    pipeline.liveLog().count(), window.traceWindow(kCanAllWindow)->traceView().itemCount(),
                    window.traceWindow(kCan1Window)->traceView().itemCount(),
                    window.traceWindow(kCan2Window)->traceView().itemCount(), statusKilobytes("VmRSS:") / 1024,
                    statusKilobytes("VmHWM:") / 1024);
        window.close();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
