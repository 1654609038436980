// Plot series over a full live log: 1 500 000 records of four messages, one
// signal of each plotted. Time to extract the four series from the view,
// memory they take, and the repaint of a 1920-pixel-wide plot at full
// zoom-out and at a deep zoom (one second), with the machine's pauses.
//
//   plot_series [RECORDS]
#include "PauseWatcher.h"

#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/SignalSeries.h"
#include "trace/TraceConversion.h"
#include "trace/plot/PlotDrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace kivplus;
using Clock = std::chrono::steady_clock;

namespace {

// CPU time of the calling thread: what the extraction cost, apart from the
// time other programs took the processor.
double threadCpuMilliseconds()
{
    // Reads this thread's CPU clock and converts whole seconds and nanoseconds into one
    // millisecond figure.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall time on the steady clock, so changes to the system clock do not affect it.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of a few repaints.
double repaint(const std::vector<PlotSignal>& plots, double from, double to)
{
    // One image serves all seven runs, so allocating it is not part of any timed repaint.
    QImage image(1920, 1080, QImage::Format_RGB32);
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        // A new painter each run; it ends at the close of the loop body, before the next one
        // starts, and the timing covers only drawPlot.
        QPainter painter(&image);
        const Clock::time_point start = Clock::now();
        drawPlot(painter, image.rect(), plots, from, to);
        times.push_back(millisecondsSince(start));
    }
    // With seven runs the median is element 3 after sorting, so up to three slow runs, for example
    // ones hit by a pause, do not change the result.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object is built, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // A count below 1000, or text that atoi reads as 0, becomes 1000.
    const int records = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1500000;

    CMsgSignal database;
    std::string dbc;
    // Four messages 0x100 to 0x103, each with one signed 16-bit little-endian signal at bit 0 and
    // factor 0.1.
    for (int m = 0; m < 4; ++m)
        dbc += "BO_ " + std::to_string(0x100 + m) + " M" + std::to_string(m) + ": 8 X\n SG_ S" + std::to_string(m) +
               " : 0|16@1- (0.1,0) [0|0] \"u\" X\n";
    database.importDbcBytes(dbc);
    const MessageIndex index(database);

    CTraceLog log;
    if (!log.allocate(records, false))
        return 1;
    for (int i = 0; i < records; ++i) {
        CTraceData r{};
        char time[18];
        formatTraceTime(std::uint64_t(i) * 250, time);   // 4000 frames per second
        r.setTimeStamp(time);
        r.setDirection("Rx");
        r.setChannel("1");
        r.setExtended("N");
        char text[24];
        // The id cycles through the four messages, so each gets a quarter of the records.
        std::snprintf(text, sizeof text, "0x%X", 0x100 + i % 4);
        r.setMessageId(text);
        r.setDlcText("8");
        // A sine of amplitude 1000 whose frequency differs per message, plus a 3000 spike on every
        // 997th record; low byte first, to match the signal. For i = 0 the value is 3000, giving
        // data "B8 0B".
        const int value = int(1000 * std::sin(i * 0.0001 * (1 + i % 4))) + (i % 997 == 0 ? 3000 : 0);
        std::snprintf(text, sizeof text, "%02X %02X 00 00 00 00 00 00", value & 0xFF, (value >> 8) & 0xFF);
        r.setDataText(text);
        log.add(r);
    }
    // The view is sized for every record before the log is attached, and rebuild runs last.
    CTraceView view;
    if (!view.allocateItems(records))
        return 1;
    view.attachLog(&log);
    view.rebuild();

    // Created before the timed section so that it records pauses during extraction.
    benchsupport::PauseWatcher watcher;
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuMilliseconds();
    std::vector<std::unique_ptr<SignalSeries>> series;
    std::vector<SignalSeries*> all;
    for (const tDbMessage& message : database.messages) {
        series.push_back(std::make_unique<SignalSeries>(1, index, message, message.signalList[0]));
        all.push_back(series.back().get());
    }
    // All four series are extracted in this one call, which is the only work between start and
    // end.
    SignalSeries::extendAll(view, all);
    const Clock::time_point end = Clock::now();
    const double extractionCpu = threadCpuMilliseconds() - cpuStart;
    const double extraction = std::chrono::duration<double, std::milli>(end - start).count();
    std::size_t samples = 0;
    std::vector<PlotSignal> plots;
    for (std::size_t i = 0; i < series.size(); ++i) {
        samples += series[i]->values().size();
        plots.push_back({"S" + std::to_string(i), "u", series[i].get(), {}});
    }
    // Estimate: two doubles per sample plus 16 bytes per block of kBlock samples.
    const double bytes = double(samples) * 2 * sizeof(double) + double(samples / SignalSeries::kBlock) * 16;
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d records, 4 signals, %zu samples (load average %.2f %.2f %.2f)\n", records, samples, load[0], load[1],
                load[2]);
    // pausedBetween is multiplied by 1000 here, so its result is taken as seconds.
    std::printf("extract the series: %.1f ms (%.1f ms outside %zu pauses, %.1f ms of CPU); series memory %.1f MB\n",
                extraction, extraction - watcher.pausedBetween(start, end) * 1000, watcher.pauses().size(),
                extractionCpu, bytes / 1e6);
    // At the default count the log spans 1 500 000 × 250 µs, about 375 s; the deep zooms look at
    // 100 s to 101 s and 100 s to 100.01 s.
    const auto [first, last] = plotTimeRange(plots);
    std::printf("repaint 1920x1080, median of 7: full zoom-out (%.0f s) %.2f ms, one second %.2f ms, 10 ms %.2f ms\n",
                last - first, repaint(plots, first, last), repaint(plots, 100, 101), repaint(plots, 100, 100.01));
    std::printf("machine pauses above 10 ms during the run: %zu\n", watcher.pauses().size());
    return 0;
}
