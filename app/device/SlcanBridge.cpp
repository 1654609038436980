/*
 * Serves the device's two CAN channels as SLCAN pseudo-terminals. Received records arrive on the
 * session's receive thread through frameReceived. Each one is formatted into its line's output
 * under the line lock and written to the terminal, either at once or by the line's thread once the
 * terminal takes data again. Each line's thread polls the terminal and an eventfd, passes client
 * commands one at a time to its SlcanLine and queues the answers. Client frames and bit rate
 * changes go through the Device class. Settings and version exchanges there are serialized by its
 * mutex.
 */
#include "device/SlcanBridge.h"

#include "device/DeviceSession.h"
#include "device/DeviceSettings.h"
#include "device/ModeAnnouncer.h"
#include "device/SlcanTexts.h"

#include "platform/ThreadName.h"

#include "kiv/KIVMessages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

using namespace KIVCommon;

namespace kivplus {

namespace {

void closeFd(int& fd)
{
    // Setting -1 makes a second call a no-op, since stop() and ~Line both close the same
    // descriptors.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string systemReason(const char* what)
{
    // This reads errno, so it must be called right after the failing system call.
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

// The device as the lines see it: frames go out through the session, bit
// rates through the device settings (one exchange at a time).
class SlcanBridge::Device : public SlcanDevice {
public:
    Device(DeviceSession& session, ModeAnnouncer* announcer, SlcanVersions versions)
        : session_(session), announcer_(announcer), versions_(versions)
    {
        // This is the baseline for takeLostFrames, so drops from before the bridge existed are not
        // reported.
        const std::uint64_t dropped = session.libraryDroppedFrames();
        for (auto& seen : droppedSeen_)
            seen.store(dropped);
    }

    bool send(int channel, const SlcanFrame& frame) override
    {
        std::uint32_t low = 0, high = 0;
        for (int i = 0; i < 4; ++i) {
            low |= std::uint32_t(frame.data[i]) << (8 * i);
            high |= std::uint32_t(frame.data[4 + i]) << (8 * i);
        }
        // The extended flag travels in bit 31 of the id; the channel number serves as the sender
        // tag.
        const std::uint32_t id = frame.id | (frame.extended ? 0x80000000u : 0u);
        if (session_.sendCanFrame(channel, id, frame.dlc, low, high, kSenderKind, channel) != KIV_OK)
            return false;
        sent_[static_cast<std::size_t>(channel)].fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    std::uint64_t sent(int channel) const { return sent_[static_cast<std::size_t>(channel)].load(); }

    bool setBitRate(int channel, std::uint32_t bitRate) override
    {
        // Unlisted rates are rejected before any device exchange.
        if (std::find(kBitRates.begin(), kBitRates.end(), bitRate) == kBitRates.end())
            return false;
        std::lock_guard guard(settingsLock_);
        DeviceSettings settings;
        // The whole settings record is read and written back, so the other channel's settings stay
        // as they are.
        if (!readDeviceSettings(session_, announcer_, settings))
            return false;
        ChannelSetting& setting = settings.channels[static_cast<std::size_t>(channel)];
        if (!isBitRateSelectable(setting.wireType, bitRate))
            return false;
        // An unchanged rate succeeds without a write.
        if (setting.bitRate == bitRate)
            return true;
        setting.bitRate = bitRate;
        return writeDeviceSettings(session_, announcer_, settings);
    }

    SlcanVersions versions() override
    {
        std::lock_guard guard(settingsLock_);
        return versions_;
    }

    bool takeLostFrames(int channel) override
    {
        const std::uint64_t dropped = session_.libraryDroppedFrames();
        // The library's drop counter is not kept per channel. Each channel compares it with the
        // value it last saw, so one drop is reported once on each channel.
        return droppedSeen_[static_cast<std::size_t>(channel)].exchange(dropped) != dropped;
    }

    // Asks the device for its firmware version (versions() answers it).
    void readFirmwareVersion()
    {
        std::lock_guard guard(settingsLock_);
        // The announcer is stopped so that its control message cannot interleave with the
        // exchange. Draining the store keeps waitFrame from taking a stale answer.
        if (announcer_)
            announcer_->stop();
        session_.drainStore(MESSAGE_STORE_RESPONSE);
        const std::uint8_t purpose = 0;
        session_.sendCommand(MSG_VERSION_CHECK, &purpose, 1, true, 40);
        const tKIVNGMessageData answer = session_.waitFrame(answerCode(MSG_VERSION_CHECK));
        const auto [payload, length] = framePayload(answer);
        // Without a matching answer of at least two bytes, versions_ keeps the values given at
        // construction.
        if (frameType(answer) == answerCode(MSG_VERSION_CHECK) && length >= 2) {
            versions_.firmwareKnown = true;
            versions_.firmwareMajor = payload[0];
            versions_.firmwareMinor = payload[1];
        }
        if (announcer_)
            announcer_->start();
    }

private:
    DeviceSession& session_;
    ModeAnnouncer* announcer_;
    std::mutex settingsLock_;   // one device settings exchange at a time
    SlcanVersions versions_;
    std::array<std::atomic<std::uint64_t>, 2> droppedSeen_;
    std::array<std::atomic<std::uint64_t>, 2> sent_{};
};

// One line: its protocol, its pseudo-terminal and what waits to be written
// to it. The lock guards output and the published state (open, timeStamps);
// the line's thread alone calls protocol.input().
struct SlcanBridge::Line {
    Line(int channel, SlcanDevice& device) : protocol(channel, device) {}
    ~Line()
    {
        closeFd(master);
        closeFd(slave);
        closeFd(wakeFd);
    }

    SlcanLine protocol;
    int master = -1;
    int slave = -1;   // held open so the terminal keeps its settings between clients
    int wakeFd = -1;  // an eventfd: output waits, or stop
    std::string path;
    std::thread thread;
    std::atomic<bool> stop{false};

    std::mutex lock;
    std::string output;
    bool open = false;         // the protocol's state once its answer is in output
    bool timeStamps = false;
    bool writerPolls = false;  // the line's thread writes what waits once the terminal takes it

    std::atomic<std::uint64_t> forwarded{0};
    std::atomic<std::uint64_t> whileClosed{0};
    std::atomic<std::uint64_t> lineFull{0};
};

SlcanBridge::SlcanBridge(DeviceSession& session, ModeAnnouncer* announcer, SlcanVersions programVersion)
    : session_(session)
    , device_(std::make_unique<Device>(session, announcer, programVersion))
{
    // Both lines exist from construction on, but their terminals are opened only by start().
    for (int channel = 0; channel < 2; ++channel)
        lines_[static_cast<std::size_t>(channel)] = std::make_unique<Line>(channel, *device_);
}

SlcanBridge::~SlcanBridge() { stop(); }

const std::string& SlcanBridge::linePath(int channel) const { return lines_[static_cast<std::size_t>(channel)]->path; }

SlcanBridge::LineCounts SlcanBridge::counts(int channel) const
{
    const Line& line = *lines_[static_cast<std::size_t>(channel)];
    return {line.forwarded.load(), line.whileClosed.load(), line.lineFull.load(), device_->sent(channel)};
}

bool SlcanBridge::start(std::string& error)
{
    // The version is read before any line thread exists, so no client can query versions() first.
    device_->readFirmwareVersion();
    for (auto& line : lines_) {
        // The master is non-blocking, so a write to a client that does not read returns at once
        // instead of stalling the receive thread.
        line->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[256] = {};
        if (line->master < 0 || ::grantpt(line->master) != 0 || ::unlockpt(line->master) != 0 ||
            ::ptsname_r(line->master, name, sizeof name) != 0) {
            error = systemReason(slcantext::kNoPseudoTerminal);
            return false;
        }
        line->path = name;
        line->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (line->slave < 0 || ::tcgetattr(line->slave, &settings) != 0) {
            error = systemReason(slcantext::kNoPseudoTerminal);
            return false;
        }
        ::cfmakeraw(&settings);
        ::tcsetattr(line->slave, TCSANOW, &settings);
        line->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (line->wakeFd < 0) {
            error = systemReason(slcantext::kNoPseudoTerminal);
            return false;
        }
    }
    // Frames can arrive from here on; lines are still closed, so they are only counted in
    // whileClosed.
    session_.setReceiveObserver(this);
    // started_ is set before the threads, so the stop() on a failed thread start joins any line
    // already running.
    started_ = true;
    for (auto& line : lines_) {
        try {
            // The Line is captured by reference; its unique_ptr lives as long as the bridge.
            line->thread = std::thread([this, &line = *line] {
                nameThisThread("slcan-line");
                serve(line);
            });
        } catch (const std::system_error&) {
            error = slcantext::kNoThread;
            stop();
            return false;
        }
    }
    return true;
}

void SlcanBridge::stop()
{
    if (!started_)
        return;
    started_ = false;
    // Detaching first stops the receive thread from calling into lines that are about to close.
    session_.setReceiveObserver(nullptr);
    for (auto& line : lines_) {
        line->stop.store(true);
        // The wake makes each thread's blocking poll return, so it sees the stop flag.
        wake(*line);
    }
    for (auto& line : lines_) {
        if (line->thread.joinable())
            line->thread.join();
        closeFd(line->master);
        closeFd(line->slave);
    }
}

void SlcanBridge::frameReceived(const std::uint8_t* record, std::size_t size)
{
    tCanRecord frame{};
    if (!parseCanRecord(record, size, frame) || frame.channel > 1) {
        unreadable_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Line& line = *lines_[frame.channel];
    std::lock_guard guard(line.lock);
    if (!line.open) {
        line.whileClosed.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::size_t before = line.output.size();
    appendSlcanFrame(frame, line.timeStamps, line.output);
    // The partial append is undone, so output never exceeds kLineBuffer (65536 bytes) through
    // received frames.
    if (line.output.size() > kLineBuffer) {
        line.output.resize(before);
        line.lineFull.fetch_add(1, std::memory_order_relaxed);
        line.protocol.noteOverrun();
        return;
    }
    line.forwarded.fetch_add(1, std::memory_order_relaxed);
    // Fewer than 4096 waiting bytes wait for burstEnded, which writes them once the session's
    // store runs empty.
    if (line.output.size() >= kWriteAt)
        writeOrHandOver(line);
}

void SlcanBridge::burstEnded()
{
    for (auto& line : lines_) {
        std::lock_guard guard(line->lock);
        if (!line->output.empty())
            writeOrHandOver(*line);
    }
}

void SlcanBridge::writeOrHandOver(Line& line)
{
    // While the line's thread waits to write, its POLLOUT handles the output. Otherwise this
    // writes now and wakes the thread for any remainder, which makes it poll for POLLOUT.
    if (!line.writerPolls && !flush(line)) {
        line.writerPolls = true;
        wake(line);
    }
}

bool SlcanBridge::flush(Line& line)
{
    std::size_t written = 0;
    while (written < line.output.size()) {
        const ssize_t n = ::write(line.master, line.output.data() + written, line.output.size() - written);
        // On the non-blocking master, a full terminal ends the loop (EAGAIN) and leaves the rest
        // in output.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Only the written prefix is removed, so the order of unsent bytes is kept.
    line.output.erase(0, written);
    return line.output.empty();
}

void SlcanBridge::wake(Line& line)
{
    const std::uint64_t one = 1;
    // Each write adds 1 to the eventfd counter. A failed write is ignored, because a counter that
    // is already nonzero still wakes the poll.
    [[maybe_unused]] const ssize_t n = ::write(line.wakeFd, &one, sizeof one);
}

void SlcanBridge::serve(Line& line)
{
    char bytes[4096];
    while (!line.stop.load()) {
        bool waiting = false;
        {
            std::lock_guard guard(line.lock);
            waiting = !line.output.empty();
            // writerPolls is published under the lock, so writeOrHandOver knows whether this
            // thread is about to write.
            line.writerPolls = waiting;
        }
        // POLLOUT is requested only while output waits; otherwise poll would return at once on
        // every writable terminal.
        pollfd fds[2] = {{line.master, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0},
                         {line.wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the eventfd counter, so the next poll blocks again.
            [[maybe_unused]] const ssize_t n = ::read(line.wakeFd, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(line.master, bytes, sizeof bytes);
            if (n > 0)
                feed(line, bytes, static_cast<std::size_t>(n));
        }
        if (fds[0].revents & POLLOUT) {
            std::lock_guard guard(line.lock);
            // writerPolls is cleared here; the next loop iteration sets it again if output still
            // waits.
            flush(line);
            line.writerPolls = false;
        }
    }
}

void SlcanBridge::feed(Line& line, const char* bytes, std::size_t size)
{
    // One command at a time, so that the answer of each is on the line, and
    // the line's state published, before the next is handled: frames follow
    // the answer of O and stop with the answer of C.
    std::string answers;
    while (size > 0) {
        const char* end = static_cast<const char*>(std::memchr(bytes, '\r', size));
        // The piece taken includes its '\r': "O\rt1230\r" is handled as "O\r", then "t1230\r". A
        // tail without '\r' is passed on as it stands.
        const std::size_t take = end ? static_cast<std::size_t>(end - bytes) + 1 : size;
        answers.clear();
        line.protocol.input(std::string_view(bytes, take), answers);
        // The lock is taken only after input(), so a slow command does not hold up frameReceived
        // on the receive thread.
        std::lock_guard guard(line.lock);
        // A client that writes commands and never reads loses their answers
        // beyond this, never the bridge its memory.
        if (line.output.size() < 2 * kLineBuffer)
            line.output += answers;
        // The state is published under the same lock as the answer, so frames appended after O's
        // answer follow it, and none follow C's answer.
        line.open = line.protocol.isOpen();
        line.timeStamps = line.protocol.timeStamps();
        // Whatever the terminal does not take here stays in output. The next loop iteration then
        // polls for POLLOUT.
        flush(line);
        bytes += take;
        size -= take;
    }
}

} // namespace kivplus
