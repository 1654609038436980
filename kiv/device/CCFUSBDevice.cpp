#include "device/CCFUSBDevice.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kiv {

namespace {

constexpr int kWriteWaitMs = 10;
// After the port hung up or failed, reads are retried at this pace until the
// application disconnects.
constexpr int kFailedPortWaitMs = 10;

bool configureLine(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSTOPB | PARENB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B115200) != 0 || cfsetospeed(&tio, B115200) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

CCFUSBDevice::CCFUSBDevice(CMessageStores* stores)
    : mStores(stores)
    , mWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CCFUSBDevice::~CCFUSBDevice()
{
    vStopAndJoin();
    if (mWakeFd >= 0)
        ::close(mWakeFd);
}

void CCFUSBDevice::vWake()
{
    if (mWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(mWakeFd, &one, sizeof one);
    }
}

void CCFUSBDevice::vDrainWake()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(mWakeFd, &count, sizeof count);
}

int CCFUSBDevice::openPort(const char* path, char* why, std::size_t whySize)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(why, whySize, "cannot open %s: %s", path, std::strerror(errno));
        return -1;
    }
    // Not shared: nobody else may open the port while we hold it.
    const char* failed = !isatty(fd)                ? "is not a serial port"
                         : ioctl(fd, TIOCEXCL) != 0 ? "cannot be reserved"
                         : !configureLine(fd)       ? "cannot be configured"
                                                    : nullptr;
    if (failed) {
        std::snprintf(why, whySize, "cannot open %s: it %s (%s)", path, failed, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    tcflush(fd, TCIOFLUSH);
    return fd;
}

std::uint8_t CCFUSBDevice::esConnect(const char* portName)
{
    std::lock_guard guard(mLock);
    if (mPort.load() >= 0)
        return 0;
    char path[kDevicePathSize];
    const std::size_t length = portName ? strnlen(portName, kDevicePathSize) : kDevicePathSize;
    if (length == 0 || length >= kDevicePathSize) {
        mConnected = false;
        setOpenError(!portName || length == 0 ? "no port name was given" : "the port name is too long");
        return 51;
    }
    std::memcpy(path, portName, length + 1);

    char why[kOpenErrorSize];
    const int fd = openPort(path, why, sizeof why);
    if (fd < 0) {
        mConnected = false;
        setOpenError(why);
        return 51;
    }
    setOpenError("");
    {
        std::lock_guard writeGuard(mWriteLock);
        mLastWriteShort = false;
    }
    mPort = fd;
    mConnected = true;
    mRing.vReset();
    esStart();
    return 0;
}

void CCFUSBDevice::setOpenError(const char* text)
{
    std::lock_guard guard(mOpenErrorLock);
    std::snprintf(mOpenError, sizeof mOpenError, "%s", text);
}

std::string CCFUSBDevice::lastOpenError() const
{
    std::lock_guard guard(mOpenErrorLock);
    return mOpenError;
}

std::uint8_t CCFUSBDevice::esDisconnect()
{
    std::lock_guard guard(mLock);
    esStop();
    const int fd = mPort.load();
    if (fd < 0)
        return 51;
    // The receive thread leaves within one read wait; the port must not be
    // closed (and its number reused) under it.
    vJoin();
    ioctl(fd, TIOCNXCL);
    tcflush(fd, TCIOFLUSH);
    std::lock_guard writeGuard(mWriteLock);
    if (::close(fd) != 0 && errno != EINTR)
        return 51;
    mConnected = false;
    mPort = kNoPort;
    // Whoever sleeps on a store looks at the connection again.
    if (mStores) {
        mStores->response.vWake();
        mStores->event.vWake();
    }
    return 0;
}

int CCFUSBDevice::write(const std::uint8_t* bytes, int length)
{
    std::lock_guard guard(mWriteLock);
    const int fd = mPort.load();
    if (!bytes || fd < 0)
        return -1;
    // A short write may have left part of a frame queued: clear it so the
    // device does not glue it to this frame.
    if (mLastWriteShort)
        tcflush(fd, TCOFLUSH);
    int written = 0;
    for (int call = 0; call < kMaxWriteCalls && written < length; ++call) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kWriteWaitMs) <= 0 || !(p.revents & POLLOUT))
            continue;
        const ssize_t n = ::write(fd, bytes + written, static_cast<std::size_t>(length - written));
        if (n > 0)
            written += static_cast<int>(n);
    }
    mLastWriteShort = written < length;
    return written;
}

int CCFUSBDevice::read(std::uint8_t* buffer, std::size_t size, int waitMs)
{
    const int fd = mPort.load();
    if (fd < 0)
        return 0;
    // Without a wake-up descriptor nobody could end an endless wait.
    if (mWakeFd < 0 && (waitMs < 0 || waitMs > kFailedPortWaitMs))
        waitMs = kFailedPortWaitMs;
    pollfd p[2] = {{fd, POLLIN, 0}, {mWakeFd, POLLIN, 0}};
    const int ready = ::poll(p, mWakeFd >= 0 ? 2 : 1, waitMs);
    if (ready <= 0)
        return 0;
    if (p[1].revents & POLLIN)
        vDrainWake();
    if (p[0].revents == 0)
        return 0;
    if (!(p[0].revents & POLLIN)) {
        // Hung up or failed: the port stays readable-looking, so pace the
        // retries instead of spinning, still waking at once when told to stop.
        pollfd wake{mWakeFd, POLLIN, 0};
        if (mWakeFd < 0 || ::poll(&wake, 1, kFailedPortWaitMs) <= 0)
            return 0;
        vDrainWake();
        return 0;
    }
    const ssize_t n = ::read(fd, buffer, size);
    if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(kFailedPortWaitMs));
        return 0;
    }
    return static_cast<int>(n);
}

int CCFUSBDevice::receiveWaitMs(std::chrono::steady_clock::time_point lastBytes) const
{
    if (mRing.size() == 0)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastBytes + kStallTime
                                                                    - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void CCFUSBDevice::vRun()
{
    if (mPort.load() < 0)
        return;
    if (!mStores) {
        vSetRunning(false);
        return;
    }
    mSplitter.vResetStall();
    auto lastBytes = std::chrono::steady_clock::now();
    while (bIsRunning()) {
        std::memset(mReadBuffer, 0, sizeof mReadBuffer);
        const int count = read(mReadBuffer, sizeof mReadBuffer, receiveWaitMs(lastBytes));
        const auto now = std::chrono::steady_clock::now();
        if (count > 0) {
            lastBytes = now;
            for (int i = 0; i < count; ++i)
                mRing.vPush(mReadBuffer[i]);
            mSplitter.extract(mRing, *mStores);
        } else if (mRing.size() > 0 && now - lastBytes >= kStallTime) {
            // A frame start has waited in vain: the bytes after it get a
            // fresh stall time of their own.
            lastBytes = now;
            mSplitter.dropStalledFrame(mRing, *mStores);
        }
    }
}

} // namespace kiv
