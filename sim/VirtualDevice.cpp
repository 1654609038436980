/*
 * Serves the device end of a pseudo-terminal. The constructor opens a raw master and slave pair
 * and an inotify watch on the slave path. start() runs a reader thread that polls the master, a
 * stop eventfd and that watch. Received bytes collect in mInput, and parseInput cuts them into
 * type, two-byte length and payload frames, records each, wakes waiters and calls the handler
 * registered for the type. Every write goes through writeAll under mWriteLock, which also
 * serialises the transcript and the closing of the master by hangUp and the destructor.
 */
#include "VirtualDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace kivsim {

namespace {

// Three header bytes plus 4189 payload bytes fill 4192; a larger length cannot start a frame, so
// parseInput moves on by one byte to find the next frame start.
constexpr std::size_t kMaxPayload = 4189;   // the PC builds frames in 4192 bytes
constexpr int kPollMs = 5;
constexpr int kWriteTimeoutMs = 1000;

} // namespace

VirtualDevice::VirtualDevice()
{
    // The master is non-blocking, so the reader and writeAll never stall inside read or write;
    // they wait in poll instead.
    mMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) {
        if (mMaster >= 0)
            ::close(mMaster);
        throw std::runtime_error("kivsim: cannot open a pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(mMaster, name, sizeof name) != 0) {
        ::close(mMaster);
        throw std::runtime_error("kivsim: no pseudo-terminal name");
    }
    mPath = name;
    mSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios tio{};
    if (mSlave < 0 || tcgetattr(mSlave, &tio) != 0) {
        if (mSlave >= 0)
            ::close(mSlave);
        ::close(mMaster);
        throw std::runtime_error("kivsim: cannot set up " + mPath);
    }
    // Raw mode passes bytes through unchanged, with no echo, line editing or newline translation.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(mSlave, TCSANOW, &tio);
    // Opened after the device's own descriptor, so only the PC's count.
    mOpenWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If the watch cannot be added, the descriptor is dropped; poll ignores the negative entry,
    // and portOpenByPc then reports true.
    if (mOpenWatch >= 0 && inotify_add_watch(mOpenWatch, name, IN_OPEN | IN_CLOSE) < 0) {
        ::close(mOpenWatch);
        mOpenWatch = -1;
    }
}

VirtualDevice::~VirtualDevice()
{
    // The reader thread is stopped first so it no longer polls or reads mMaster when the
    // descriptor is closed.
    stop();
    std::lock_guard guard(mWriteLock);
    if (mMaster >= 0)
        ::close(mMaster);
    if (mSlave >= 0)
        ::close(mSlave);
    if (mOpenWatch >= 0)
        ::close(mOpenWatch);
}

void VirtualDevice::start()
{
    // A second start while running is ignored, and a hung-up device stays down because its master
    // is closed.
    if (mReader.joinable() || mHungUp)
        return;
    mStop = false;
    // If eventfd fails, mStopFd stays -1, poll ignores it and the reader falls back to kPollMs
    // time-outs.
    mStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mReader = std::thread([this] { readerLoop(); });
}

void VirtualDevice::stop()
{
    mStop = true;
    if (mStopFd >= 0) {
        const std::uint64_t one = 1;
        // Raising the eventfd counter wakes the reader's unbounded poll; mStop is already set, so
        // the write's result does not matter.
        [[maybe_unused]] const ssize_t n = ::write(mStopFd, &one, sizeof one);
    }
    // On the reader thread itself, as when a handler calls hangUp, a thread cannot join itself, so
    // only the flag and wake-up are set; parseInput checks mStop and the loop then ends.
    if (mReader.joinable() && mReader.get_id() != std::this_thread::get_id()) {
        mReader.join();
        if (mStopFd >= 0) {
            ::close(mStopFd);
            mStopFd = -1;
        }
    }
}

void VirtualDevice::setHandler(std::uint8_t type, Handler handler)
{
    std::lock_guard guard(mHandlerLock);
    mHandlers[type] = std::move(handler);
}

bool VirtualDevice::openTranscript(const std::string& path)
{
    std::lock_guard guard(mWriteLock);
    mTranscript.open(path, std::ios::out | std::ios::trunc);
    return mTranscript.is_open();
}

void VirtualDevice::appendFrame(std::vector<std::uint8_t>& out, std::uint8_t type,
                                const std::vector<std::uint8_t>& payload)
{
    out.push_back(type);
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

bool VirtualDevice::sendFrame(std::uint8_t type, const std::vector<std::uint8_t>& payload)
{
    return sendFrames({Frame{type, payload}});
}

bool VirtualDevice::sendFrames(const std::vector<Frame>& frames)
{
    std::vector<std::uint8_t> bytes;
    // The bytes are built before taking the lock, and all frames go out in one writeAll, so frames
    // from another thread cannot land between them.
    for (const Frame& frame : frames)
        appendFrame(bytes, frame.type, frame.payload);
    std::lock_guard guard(mWriteLock);
    if (mTranscript.is_open()) {
        for (const Frame& frame : frames)
            logTranscript("dev->pc", frame.type, frame.payload.data(), frame.payload.size(),
                          static_cast<std::uint16_t>(frame.payload.size()));
    }
    return writeAll(bytes.data(), bytes.size());
}

bool VirtualDevice::sendGarbage(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard guard(mWriteLock);
    if (mTranscript.is_open())
        mTranscript << mClock.now().milliseconds << " dev->pc garbage " << bytes.size() << " bytes\n";
    return writeAll(bytes.data(), bytes.size());
}

bool VirtualDevice::sendCutFrame(std::uint8_t type, std::uint16_t declaredLength,
                                 const std::vector<std::uint8_t>& payload)
{
    // The header carries the caller's length rather than payload.size(), so the declared and
    // actual lengths can differ.
    std::vector<std::uint8_t> bytes{type, static_cast<std::uint8_t>(declaredLength >> 8),
                                    static_cast<std::uint8_t>(declaredLength)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    std::lock_guard guard(mWriteLock);
    if (mTranscript.is_open())
        logTranscript("dev->pc cut", type, payload.data(), payload.size(), declaredLength);
    return writeAll(bytes.data(), bytes.size());
}

bool VirtualDevice::writeAll(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    // The loop ends when every byte is written, when hangUp has closed the master, or after one
    // second. A reader that stops draining fills the terminal buffer, and the call then returns
    // false with part of the bytes already written.
    while (done < size && mMaster >= 0 && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::write(mMaster, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN, EINTR and a zero-byte write retry after a short wait for POLLOUT; any other
        // error fails at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{mMaster, POLLOUT, 0};
        ::poll(&p, 1, kPollMs);
    }
    return done == size;
}

void VirtualDevice::hangUp()
{
    mHungUp = true;
    stop();
    std::lock_guard guard(mWriteLock);
    if (mMaster >= 0) {
        ::close(mMaster);
        mMaster = -1;
    }
}

void VirtualDevice::logTranscript(const char* direction, std::uint8_t type, const std::uint8_t* payload,
                                  std::size_t size, std::uint16_t declaredLength)
{
    char head[64];
    // Each line holds the device milliseconds, the direction, the type in hex and the declared
    // length, followed by the payload bytes in hex.
    std::snprintf(head, sizeof head, "%u %s %02X %u", mClock.now().milliseconds, direction, type, declaredLength);
    mTranscript << head;
    for (std::size_t i = 0; i < size; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", payload[i]);
        mTranscript << hex;
    }
    mTranscript << '\n';
}

void VirtualDevice::readerLoop()
{
    std::uint8_t buffer[4096];
    // Sleeps until the PC writes or stop() is called; without a stop
    // descriptor it looks at the flag every kPollMs.
    while (!mStop) {
        pollfd p[3] = {{mMaster, POLLIN, 0}, {mStopFd, POLLIN, 0}, {mOpenWatch, POLLIN, 0}};
        // The wait has no time-out only when the stop eventfd exists to end it.
        const int ready = ::poll(p, 3, mStopFd >= 0 ? -1 : kPollMs);
        if (ready > 0 && (p[2].revents & POLLIN))
            readOpenEvents();
        if (ready <= 0 || !(p[0].revents & POLLIN)) {
            // An event other than POLLIN, such as POLLHUP or POLLERR, makes poll return at once,
            // so this sleep keeps the loop from spinning.
            if (ready > 0 && p[0].revents)
                ::poll(nullptr, 0, kPollMs);   // an error on the terminal: pace the retries
            continue;
        }
        const ssize_t n = ::read(mMaster, buffer, sizeof buffer);
        // The descriptor is non-blocking, so a read with nothing ready or an error just goes back
        // to poll.
        if (n <= 0)
            continue;
        mInput.insert(mInput.end(), buffer, buffer + n);
        parseInput();
    }
}

void VirtualDevice::readOpenEvents()
{
    alignas(inotify_event) char events[4096];
    ssize_t n;
    // The loop drains every pending event, because the non-blocking watch's read fails once it is
    // empty.
    while ((n = ::read(mOpenWatch, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & IN_OPEN)
                mPcOpens.fetch_add(1, std::memory_order_relaxed);
            else if (event->mask & IN_CLOSE)
                mPcOpens.fetch_sub(1, std::memory_order_relaxed);
            // Each record is the fixed struct followed by len name bytes, so this steps to the
            // next event.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void VirtualDevice::parseInput()
{
    const auto time = std::chrono::steady_clock::now();
    std::size_t at = 0;
    while (!mStop && mInput.size() - at >= 3) {
        // The length is big-endian: 05 00 02 AA BB is a type 05 frame with payload AA BB, and at
        // advances by 5.
        const std::size_t length = std::size_t(mInput[at + 1]) << 8 | mInput[at + 2];
        if (length > kMaxPayload) {
            ++at;   // not a frame start
            continue;
        }
        // An incomplete frame stays in mInput until a later read brings the rest.
        if (mInput.size() - at < 3 + length)
            break;
        ReceivedFrame received{Frame{mInput[at], std::vector<std::uint8_t>(mInput.begin() + at + 3,
                                                                          mInput.begin() + at + 3 + length)},
                               time, mClock.at(time)};
        at += 3 + length;
        {
            std::lock_guard guard(mWriteLock);
            if (mTranscript.is_open())
                logTranscript("pc->dev", received.frame.type, received.frame.payload.data(),
                              received.frame.payload.size(), static_cast<std::uint16_t>(length));
        }
        {
            std::lock_guard guard(mReceivedLock);
            mReceived.push_back(received);
        }
        mReceivedChanged.notify_all();
        // The handler is copied under mHandlerLock and called after the lock is released. A
        // handler may therefore call setHandler, and it can send frames because mWriteLock is not
        // held here.
        Handler handler;
        {
            std::lock_guard guard(mHandlerLock);
            auto it = mHandlers.find(received.frame.type);
            if (it != mHandlers.end())
                handler = it->second;
        }
        if (handler)
            handler(*this, received);
    }
    // Only consumed bytes are removed; a partial frame, or fewer than three trailing bytes, stays
    // at the front.
    mInput.erase(mInput.begin(), mInput.begin() + static_cast<std::ptrdiff_t>(std::min(at, mInput.size())));
}

std::vector<ReceivedFrame> VirtualDevice::received() const
{
    std::lock_guard guard(mReceivedLock);
    return mReceived;
}

std::size_t VirtualDevice::receivedCount(std::uint8_t type) const
{
    std::lock_guard guard(mReceivedLock);
    return static_cast<std::size_t>(std::count_if(mReceived.begin(), mReceived.end(),
                                                  [type](const ReceivedFrame& r) { return r.frame.type == type; }));
}

bool VirtualDevice::waitForFrames(std::uint8_t type, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mReceivedLock);
    // The count is checked once on entry and again after each notify from parseInput, so frames
    // already recorded count at once.
    return mReceivedChanged.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(mReceived.begin(), mReceived.end(), [type](const ReceivedFrame& r) {
                   return r.frame.type == type;
               })) >= count;
    });
}

void VirtualDevice::clearReceived()
{
    std::lock_guard guard(mReceivedLock);
    mReceived.clear();
}

} // namespace kivsim
