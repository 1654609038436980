// Log replay timing on the virtual device: a log whose frames are spaced
// 0.2 ms to 500 ms apart, replayed through the session by the replay worker.
// For every frame: its offset at the device's receive side from its recorded
// spacing (receive time minus the first frame's, minus the recorded time minus
// the first frame's). Prints median, p99 and max, raw and for the frames whose
// wait did not overlap a whole-process pause of the machine (a watcher thread
// records every gap above 10 ms).
//
//   replay_timing [FRAMES]
#include "PauseWatcher.h"
#include "Percentile.h"

#include "device/DeviceSession.h"
#include "device/SessionReplayLink.h"
#include "platform/UserPrompt.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/TraceConversion.h"
#include "trace/TraceReplay.h"

#include "Simulator.h"

#include "kiv/KIVMessages.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using benchsupport::percentile;

using namespace kivplus;
using Clock = std::chrono::steady_clock;

namespace {

void report(const char* title, const std::vector<double>& offsets)
{
    if (offsets.empty()) {
        std::printf("%-28s no frames\n", title);
        return;
    }
    std::printf("%-28s frames %5zu  offset ms: median %7.3f  p99 %7.3f  max %8.3f  min %7.3f\n", title, offsets.size(),
                percentile(offsets, 0.5), percentile(offsets, 0.99),
                *std::max_element(offsets.begin(), offsets.end()), *std::min_element(offsets.begin(), offsets.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    const double spacings[] = {0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 500, 0.2, 3, 0.7, 250};
    const std::size_t spacingCount = sizeof spacings / sizeof spacings[0];

    CTraceLog log;
    if (!log.allocate(frames, true))
        return 1;
    std::vector<double> recorded;
    double at = 0;
    for (int i = 0; i < frames; ++i) {
        CTraceData r{};
        char time[18];
        formatTraceTime(std::uint64_t(at * 1000.0 + 0.5), time);
        r.setTimeStamp(time);
        r.setDirection("Rx");
        r.setChannel(i % 2 ? "2" : "1");
        r.setExtended("N");
        char id[8];
        std::snprintf(id, sizeof id, "0x%X", 0x100 + i % 16);
        r.setMessageId(id);
        r.setDlcText("8");
        r.setDataText("01 02 03 04 05 06 07 08");
        log.add(r);
        recorded.push_back(double(std::int64_t(at * 1000.0 + 0.5)) / 1000.0);
        at += spacings[std::size_t(i) % spacingCount];
    }
    CTraceView view;
    view.allocateItems(frames);
    view.attachLog(&log);
    view.rebuild();

    kivsim::Simulator sim;
    ScriptedPrompt prompt;
    DeviceSession session(prompt, CKIV::getInstance(), false);
    if (!session.connect(sim.path()) || !session.startReceiveThread()) {
        std::fprintf(stderr, "cannot connect to the virtual device\n");
        return 1;
    }
    sim.device().clearReceived();
    SessionReplayLink link(session);
    TraceReplay replay(link);
    link.releaseOnReport(&replay);

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("replaying %d frames over %.1f s (load average %.2f %.2f %.2f, %ld processors)\n", frames, at / 1000.0,
                load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    benchsupport::PauseWatcher watcher;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    replay.start(view, 0, frames - 1);
    replay.join();
    link.releaseOnReport(nullptr);
    session.stopReceiveThread();
    session.disconnect();

    std::vector<Clock::time_point> received;
    for (const kivsim::ReceivedFrame& frame : sim.device().received())
        if (frame.frame.type == KIVCommon::MSG_CAN_TX)
            received.push_back(frame.time);
    const TraceReplay::Figures figures = replay.figures();
    std::printf("sent %llu, confirmed %llu, received by the device %zu\n", (unsigned long long)figures.sent,
                (unsigned long long)figures.confirmed, received.size());
    if (received.size() < 2)
        return 1;
    std::vector<double> raw, outside;
    const std::size_t n = std::min(received.size(), recorded.size());
    for (std::size_t i = 1; i < n; ++i) {
        const double offset = std::chrono::duration<double, std::milli>(received[i] - received[0]).count() -
                              (recorded[i] - recorded[0]);
        raw.push_back(offset);
        // The frame's wait ran from its predecessor's send to its own receipt.
        if (!watcher.overlaps(received[i - 1], received[i]))
            outside.push_back(offset);
    }
    const auto pauses = watcher.pauses();
    double paused = 0;
    for (const auto& pause : pauses)
        paused += std::chrono::duration<double, std::milli>(pause.end - pause.start).count();
    std::printf("machine pauses above 10 ms: %zu, %.1f ms in all\n", pauses.size(), paused);
    report("raw", raw);
    report("outside the pauses", outside);
    return 0;
}
