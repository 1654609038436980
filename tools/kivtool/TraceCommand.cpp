// kivtool trace: traces a connected KIV-2xx in Interface Mode through the
// application's own pipeline (live log, automatic log files, message names from
// the channel databases). Prints the frame count every second and, at the end
// (--seconds, SIGINT or SIGTERM), the totals with every place a frame was lost.
#include "Command.h"
#include "ConsolePrompt.h"

#include "database/CMsgSignal.h"
#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"
#include "trace/AutoLogFile.h"
#include "trace/DatabaseMessageNamer.h"
#include "trace/TracePipeline.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using Count = unsigned long long;

// Parses the port, an optional duration, the log folder and up to two channel databases, and loads
// each database before the device is touched. It builds the trace pipeline with a message namer
// over those databases, then connects, sends the time and announces Interface Mode, and starts and
// attaches the pipeline before the receive thread runs. A loop with deadlines measured from one
// fixed start prints the reported frame count each second until a stop signal, disconnection or
// the end of the duration. Teardown stops the frame sources before the pipeline and then
// reconciles frames received against records logged plus each drop counter.
constexpr const char* kUsage = "trace --port PATH [--seconds N] [--log-folder DIR] [--db1 FILE] [--db2 FILE]";

// A DBC or ARXML database for one channel; null and a message on failure.
std::unique_ptr<kivplus::CMsgSignal> loadDatabase(const std::string& option, const std::string& path)
{
    // The extension is taken without its dot and lowercased, so "a.DBC" gives "dbc"; a path
    // without an extension gives "" and is rejected.
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != "dbc" && extension != "arxml") {
        std::fprintf(stderr, "kivtool trace: %s wants a .dbc or .arxml file\n", option.c_str());
        return nullptr;
    }
    auto database = std::make_unique<kivplus::CMsgSignal>();
    // The loader is given the lowercased extension to tell DBC from ARXML.
    if (!database->loadDatabase(path, extension)) {
        std::fprintf(stderr, "kivtool trace: cannot load %s: %s\n", path.c_str(), database->lastError().c_str());
        return nullptr;
    }
    return database;
}

// Waits until the deadline or a stop signal; true on the signal.
bool stopSignalBefore(const sigset_t& signals, Clock::time_point deadline)
{
    for (;;) {
        // The remainder is recomputed on every pass, so a wait cut short resumes with only what is
        // left: 1.3 s left gives {1, 300000000}.
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        timespec timeout{static_cast<std::time_t>(left.count() / 1000000000),
                         static_cast<long>(left.count() % 1000000000)};
        if (sigtimedwait(&signals, nullptr, &timeout) > 0)
            return true;
        // EAGAIN (the timeout) and EINTR (another interruption) go round again, and the next pass
        // returns false once the deadline has passed; any other error ends the wait as if the time
        // were up.
        if (errno != EINTR && errno != EAGAIN)
            return false;
    }
}

int runTrace(const kivtool::Args& arguments)
{
    kivtool::Args args = arguments;
    std::string port, secondsText, folder, db1Path, db2Path;
    kivtool::takeOption(args, "--port", port);
    const bool haveSeconds = kivtool::takeOption(args, "--seconds", secondsText);
    kivtool::takeOption(args, "--log-folder", folder);
    const bool haveDb1 = kivtool::takeOption(args, "--db1", db1Path);
    const bool haveDb2 = kivtool::takeOption(args, "--db2", db2Path);
    if (!args.empty() || port.empty()) {
        std::fprintf(stderr, "usage: kivtool %s\n", kUsage);
        return 2;
    }
    double seconds = 0;
    if (haveSeconds) {
        char* end = nullptr;
        seconds = std::strtod(secondsText.c_str(), &end);
        // !(seconds > 0) also rejects "nan", which strtod reads as NaN.
        if (secondsText.empty() || *end != '\0' || !(seconds > 0)) {
            std::fprintf(stderr, "kivtool trace: --seconds wants a positive number\n");
            return 2;
        }
    }
    // A channel without a database keeps a null pointer, which the namer is given as it stands.
    std::unique_ptr<kivplus::CMsgSignal> databases[2];
    // Short-circuits: when --db1 fails, --db2 is not loaded.
    if ((haveDb1 && !(databases[0] = loadDatabase("--db1", db1Path))) ||
        (haveDb2 && !(databases[1] = loadDatabase("--db2", db2Path))))
        return 1;

    // The stop signals are taken by sigtimedwait; every thread started from
    // here on inherits the block.
    const sigset_t stopSignals = kivtool::blockStopSignals();

    kivtool::ConsolePrompt prompt;
    kivplus::DeviceSession session(prompt);
    kivplus::DatabaseMessageNamer namer;
    namer.setDatabase(0, databases[0].get());
    namer.setDatabase(1, databases[1].get());
    kivplus::TracePipeline pipeline(&namer);
    pipeline.liveLog().setBaseFolder(folder);
    // A failed automatic log file is only reported; tracing continues without it.
    pipeline.liveLog().setAutoLogFailureHandler([](const std::string& path) {
        std::fprintf(stderr, "kivtool trace: cannot create the automatic log file %s; tracing goes on\n",
                     path.c_str());
    });

    // Frames the library lost before this trace are not this trace's.
    const Count libraryDroppedBefore = session.libraryDroppedFrames();
    if (!session.connect(port)) {
        std::fprintf(stderr, "kivtool trace: %s\n", session.lastConnectError(port).c_str());
        return 1;
    }
    kivplus::TimeSync().send(session);
    kivplus::ModeAnnouncer announcer(session);
    announcer.setMode(kivplus::DeviceMode::Interface);
    announcer.start();
    // The pipeline runs and is attached before the receive thread starts; frames dispatched with
    // no trace attached are counted as noTrace.
    pipeline.startTracing();
    session.attachTrace(&pipeline);
    if (!session.startReceiveThread()) {
        std::fprintf(stderr, "kivtool trace: cannot start the receive thread\n");
        return 1;
    }
    std::printf("tracing %s in Interface Mode, automatic log files in %s\n", port.c_str(),
                folder.empty() ? kivplus::defaultLogFolder().c_str() : folder.c_str());
    std::fflush(stdout);

    const auto start = Clock::now();
    bool deviceLost = false;
    for (int second = 1;; ++second) {
        // Deadlines are start + n seconds, so the time spent printing does not shift later ticks.
        if (stopSignalBefore(stopSignals, start + std::chrono::seconds(second)))
            break;
        std::printf("%d s: %llu frames\n", second, Count(session.traceHandOver().reported));
        std::fflush(stdout);
        if (!session.isConnected()) {
            deviceLost = true;
            std::fprintf(stderr, "kivtool trace: the device is no longer connected\n");
            break;
        }
        // seconds may be fractional: with 2.5, lines for 1 s and 2 s print, then 3 >= 2.5 ends the
        // loop after the 3 s line.
        if (haveSeconds && second >= seconds)
            break;
    }

    // The receive thread stops before the trace is detached and tracing stops, so no new frames
    // arrive during teardown.
    session.stopReceiveThread();
    announcer.stop();
    session.attachTrace(nullptr);
    pipeline.stopTracing();
    // Read after tracing stops and before shutdown.
    const Count leftQueued = pipeline.queue().count();
    pipeline.shutdown();
    session.disconnect();

    const kivplus::DeviceSession::TraceHandOver handOver = session.traceHandOver();
    const Count libraryDropped = session.libraryDroppedFrames() - libraryDroppedBefore;
    const Count logged = pipeline.recordsLogged();
    // Frames dropped or paused by the pipeline, less those the pipeline counts as unposted.
    const Count notConverted = pipeline.framesDropped() + pipeline.framesPaused() - pipeline.framesUnposted();
    const Count dropped = libraryDropped + handOver.tooLong + handOver.noTrace + notConverted + leftQueued;
    // Every frame seen is either reported to the trace or lost in the library, so these two make
    // up the received total.
    const Count received = libraryDropped + handOver.reported;
    const std::string& runFolder = pipeline.liveLog().runFolder();
    std::printf("frames received: %llu\n", received);
    std::printf("records logged: %llu (automatic log files in %s)\n", logged,
                runFolder.empty() ? "no folder, nothing was logged" : runFolder.c_str());
    std::printf("frames dropped: %llu\n", dropped);
    std::printf("  library, event store full: %llu\n", libraryDropped);
    std::printf("  dispatch, record too long for a trace event: %llu\n", Count(handOver.tooLong));
    std::printf("  dispatch, no trace conversion thread: %llu\n", Count(handOver.noTrace));
    std::printf("  conversion, tracing off or DLC above 8: %llu\n", notConverted);
    std::printf("  distribution, left in the queue: %llu\n", leftQueued);
    // Cast to signed, so a surplus prints as a negative number: received 100, logged 95 and
    // dropped 7 print -2.
    if (received != logged + dropped)
        std::printf("  unaccounted: %lld\n", static_cast<long long>(received - logged - dropped));
    // Only a lost device gives 1; a stop signal or the end of --seconds exits 0.
    return deviceLost ? 1 : 0;
}

kivtool::Registration reg({"trace", kUsage, &runTrace});

} // namespace
