// kivtool replay: replays a kl, asc or csv log on a connected KIV-2xx (or
// `kivtool sim`) with the window's replay worker: each frame at its recorded
// spacing, each after the device confirmed the one before. Prints the frames
// sent and confirmed; exit 0 when every frame was sent, 1 when the device went
// away or the log could not be read.
#include "Command.h"
#include "ConsolePrompt.h"

#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"
#include "device/SessionReplayLink.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/LogFileCommands.h"
#include "trace/LogFormats.h"
#include "trace/TraceReplay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using Count = unsigned long long;

// Parses the port, the log file and an optional record range, loads the log into a trace log and
// its view, and maps the record range onto view entries. Only then does it connect the session,
// send the time, announce Interface Mode and start the receive thread. The replay worker is
// registered with the link for transmit reports for exactly the span in which it exists. A 50 ms
// wait loop watches for a stop signal, the worker's figures then decide the exit code, and
// teardown stops the receive thread, the announcer and the connection in that order.
constexpr const char* kUsage = "replay --port PATH FILE [--from N] [--to N]";

bool readIndex(const std::string& text, long& value)
{
    // Only a non-empty decimal string read to its end, without a range error and not negative,
    // passes: "12" gives 12, while "12x", "" and "-1" fail. value is written even when the check
    // fails.
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= 0;
}

// View entries whose log records lie in first..last.
bool viewRange(const kivplus::CTraceView& view, long first, long last, int& from, int& to)
{
    // Both start at -1 so the return value can tell whether any entry matched.
    from = -1;
    to = -1;
    // The first matching entry fixes from and every later match moves to: with log indices 3, 4,
    // 7, 9 and the range 4..8, from is 1 and to is 2.
    for (int i = 0; i < view.itemCount(); ++i) {
        const long logIndex = view.itemAt(i)->logIndex;
        if (logIndex < first || logIndex > last)
            continue;
        if (from < 0)
            from = i;
        to = i;
    }
    return from >= 0;
}

int runReplay(const kivtool::Args& arguments)
{
    // takeOption works on this copy; once the three options are taken, exactly one argument, the
    // file, must be left.
    kivtool::Args args = arguments;
    std::string port, fromText, toText;
    kivtool::takeOption(args, "--port", port);
    const bool haveFrom = kivtool::takeOption(args, "--from", fromText);
    const bool haveTo = kivtool::takeOption(args, "--to", toText);
    if (args.size() != 1 || port.empty()) {
        std::fprintf(stderr, "usage: kivtool %s\n", kUsage);
        return 2;
    }
    const std::string file = args.front();
    long first = 0;
    // The largest 32-bit signed value, so without --to every record from first onward is in range.
    long last = 0x7FFFFFFF;
    // Bad record numbers are a usage error (exit 2), unlike an unreadable file (exit 1).
    if ((haveFrom && !readIndex(fromText, first)) || (haveTo && !readIndex(toText, last)) || first > last) {
        std::fprintf(stderr, "kivtool replay: --from and --to want record numbers from 0, --from not above --to\n");
        return 2;
    }
    if (kivplus::logFormatOfPath(file) == kivplus::LogFormat::None) {
        std::fprintf(stderr, "kivtool replay: %s is not a kl, asc or csv file\n", file.c_str());
        return 1;
    }

    kivplus::CTraceLog log;
    kivplus::CTraceView view;
    // 1 means loaded and -1 means too many lines; any other value is reported as a plain read
    // failure.
    const int loaded = kivplus::loadLogIntoSendLog(file, log, view);
    if (loaded != 1) {
        std::fprintf(stderr, "kivtool replay: cannot read %s%s\n", file.c_str(),
                     loaded == -1 ? ": more lines than a log holds" : "");
        return 1;
    }
    // The view is rebuilt before viewRange reads its entries.
    view.rebuild();
    int from = 0;
    int to = 0;
    // A range that matches no entry is not an error and exits 0 before any device is touched.
    if (!viewRange(view, first, last, from, to)) {
        std::printf("no frames to replay in %s\n", file.c_str());
        return 0;
    }

    // Blocked before any thread starts, so the sigtimedwait below can take SIGINT and SIGTERM.
    const sigset_t stopSignals = kivtool::blockStopSignals();

    kivtool::ConsolePrompt prompt;
    kivplus::DeviceSession session(prompt);
    if (!session.connect(port)) {
        std::fprintf(stderr, "kivtool replay: cannot connect to %s\n", port.c_str());
        return 1;
    }
    kivplus::TimeSync().send(session);
    kivplus::ModeAnnouncer announcer(session);
    announcer.setMode(kivplus::DeviceMode::Interface);
    announcer.start();
    if (!session.startReceiveThread()) {
        std::fprintf(stderr, "kivtool replay: cannot start the receive thread\n");
        return 1;
    }

    int result = 0;
    {
        kivplus::SessionReplayLink link(session);
        kivplus::TraceReplay replay(link);
        link.releaseOnReport(&replay);

        // to and from are inclusive view positions: from 1 to 2 is 2 frames.
        std::printf("replaying %d frames of %s on %s\n", to - from + 1, file.c_str(), port.c_str());
        std::fflush(stdout);
        replay.start(view, from, to);
        while (replay.isRunning()) {
            // 0 s and 50,000,000 ns, a 50 ms poll; after a signal the loop still waits for the
            // worker to end.
            timespec pause{0, 50000000};
            if (sigtimedwait(&stopSignals, nullptr, &pause) > 0) {
                replay.stop();
                std::fprintf(stderr, "kivtool replay: stopped\n");
            }
        }
        replay.join();
        const kivplus::TraceReplay::Figures figures = replay.figures();
        std::printf("frames sent: %llu\n", Count(figures.sent));
        std::printf("frames confirmed: %llu\n", Count(figures.confirmed));
        if (figures.skipped)
            std::printf("records without identifier or channel (not sent): %llu\n", Count(figures.skipped));
        if (figures.deviceLost || !session.isConnected()) {
            std::fprintf(stderr, "kivtool replay: the device is no longer connected\n");
            result = 1;
        } else if (figures.sent + figures.skipped != Count(to - from + 1)) {
            result = 1;
        }
        // The worker is unregistered before it is destroyed at the end of the block.
        link.releaseOnReport(nullptr);
    }
    session.stopReceiveThread();
    announcer.stop();
    session.disconnect();
    return result;
}

kivtool::Registration reg({"replay", kUsage, &runReplay});

} // namespace
