// kivtool slcan: each CAN channel of a connected KIV-2xx as an SLCAN serial
// line on a pseudo-terminal, for slcand (SocketCAN) and python-can. Prints the
// two terminals first, then nothing per frame; runs until SIGINT, SIGTERM or
// the device goes away, then prints what went where and what was dropped.
#include "Command.h"

#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"
#include "device/SlcanBridge.h"
#include "platform/UserPrompt.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using Count = unsigned long long;

constexpr const char* kUsage = "slcan --port PATH [--link1 PATH] [--link2 PATH]";
constexpr const char* kLineNames[2] = {"can1", "can2"};

// The device settings messages of a bit rate change, on stderr: standard
// output carries the terminals only.
class ErrorStreamPrompt : public kivplus::UserPrompt {
public:
    void information(const std::string& text) override { std::fprintf(stderr, "kivtool slcan: %s\n", text.c_str()); }
    void error(const std::string& text) override { std::fprintf(stderr, "kivtool slcan: %s\n", text.c_str()); }
    Answer question(const std::string&) override { return Answer::No; }
    std::string chooseOpenFile(const std::string&, const std::string&) override { return {}; }
    std::string chooseSaveFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&, const std::string&) override { return {}; }
    void setBusy(bool) override {}
};

// A symbolic link at path to target, replacing an earlier link (never a file).
bool makeLink(const std::string& path, const std::string& target)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        std::fprintf(stderr, "kivtool slcan: %s exists and is no symbolic link\n", path.c_str());
        return false;
    }
    if (fs::is_symlink(status))
        fs::remove(path, ec);
    fs::create_symlink(target, path, ec);
    if (ec) {
        std::fprintf(stderr, "kivtool slcan: cannot make the link %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Removes the link when it still points at target.
void removeLink(const std::string& path, const std::string& target)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec) && std::filesystem::read_symlink(path, ec).string() == target)
        std::filesystem::remove(path, ec);
}

// Waits for a stop signal or until the device is gone; true on the signal.
// The link keeps its port through a hang-up, so the device counts as gone
// when the system has removed its port (a USB device unplugged, a virtual
// device ended).
bool waitForStop(const sigset_t& signals, kivplus::DeviceSession& session, const std::string& port)
{
    const timespec tick{0, 200 * 1000 * 1000};
    for (;;) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0)
            return true;
        if (errno != EINTR && errno != EAGAIN)
            return false;
        std::error_code ec;
        if (!session.isConnected() || !session.isReceiveThreadRunning() || !std::filesystem::exists(port, ec))
            return false;
    }
}

int runSlcan(const kivtool::Args& arguments)
{
    kivtool::Args args = arguments;
    std::string port;
    std::string links[2];
    kivtool::takeOption(args, "--port", port);
    kivtool::takeOption(args, "--link1", links[0]);
    kivtool::takeOption(args, "--link2", links[1]);
    if (!args.empty() || port.empty()) {
        std::fprintf(stderr, "usage: kivtool %s\n", kUsage);
        return 2;
    }

    // The stop signals are taken by sigtimedwait; every thread started from
    // here on inherits the block.
    const sigset_t stopSignals = kivtool::blockStopSignals();

    ErrorStreamPrompt prompt;
    kivplus::DeviceSession session(prompt);
    // Frames the library lost before this run are not this run's.
    const Count libraryDroppedBefore = session.libraryDroppedFrames();
    if (!session.connect(port)) {
        std::fprintf(stderr, "kivtool slcan: %s\n", session.lastConnectError(port).c_str());
        return 1;
    }
    kivplus::TimeSync().send(session);
    kivplus::ModeAnnouncer announcer(session);
    announcer.setMode(kivplus::DeviceMode::Interface);
    announcer.start();
    if (!session.startReceiveThread()) {
        std::fprintf(stderr, "kivtool slcan: cannot start the receive thread\n");
        return 1;
    }
    kivplus::SlcanVersions program;
    program.programMajor = KIVPLUS_VERSION_MAJOR;
    program.programMinor = KIVPLUS_VERSION_MINOR;
    kivplus::SlcanBridge bridge(session, &announcer, program);
    std::string error;
    if (!bridge.start(error)) {
        std::fprintf(stderr, "kivtool slcan: %s\n", error.c_str());
        return 1;
    }
    for (int channel = 0; channel < 2; ++channel)
        std::printf("%s: %s\n", kLineNames[channel], bridge.linePath(channel).c_str());
    std::fflush(stdout);

    bool linked = true;
    for (int channel = 0; channel < 2 && linked; ++channel)
        linked = links[channel].empty() || makeLink(links[channel], bridge.linePath(channel));
    const bool stopped = linked && waitForStop(stopSignals, session, port);
    const bool deviceLost = linked && !stopped;
    if (deviceLost)
        std::fprintf(stderr, "kivtool slcan: the device is no longer connected\n");

    for (int channel = 0; channel < 2; ++channel) {
        if (!links[channel].empty())
            removeLink(links[channel], bridge.linePath(channel));
    }
    bridge.stop();
    session.stopReceiveThread();
    announcer.stop();
    session.disconnect();

    const Count libraryDropped = session.libraryDroppedFrames() - libraryDroppedBefore;
    const kivplus::SlcanBridge::LineCounts counts[2] = {bridge.counts(0), bridge.counts(1)};
    Count received = libraryDropped + bridge.unreadable();
    Count dropped = libraryDropped + bridge.unreadable();
    for (const auto& c : counts) {
        received += c.forwarded + c.whileClosed + c.lineFull;
        dropped += c.lineFull;
    }
    std::printf("frames received: %llu\n", received);
    for (int channel = 0; channel < 2; ++channel)
        std::printf("  to the %s line: %llu, while it was closed: %llu\n", kLineNames[channel],
                    Count(counts[channel].forwarded), Count(counts[channel].whileClosed));
    std::printf("frames sent from the lines: %s %llu, %s %llu\n", kLineNames[0], Count(counts[0].sent),
                kLineNames[1], Count(counts[1].sent));
    std::printf("frames dropped: %llu\n", dropped);
    std::printf("  library, event store full: %llu\n", libraryDropped);
    for (int channel = 0; channel < 2; ++channel)
        std::printf("  %s line full (its client did not read): %llu\n", kLineNames[channel],
                    Count(counts[channel].lineFull));
    std::printf("  record unreadable: %llu\n", Count(bridge.unreadable()));
    return stopped ? 0 : 1;
}

kivtool::Registration reg({"slcan", kUsage, &runSlcan});

} // namespace
