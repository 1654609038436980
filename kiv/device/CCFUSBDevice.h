// The KIV-2xx's serial port (a USB virtual serial port, or a pseudo-terminal)
// and the receive thread that feeds the frame splitter. The receive thread
// sleeps until bytes arrive or it is told to stop; only while a frame is half
// received does it wake by the clock, to drop the frame once it has made no
// progress for kStallTime.
#pragma once

#include "device/CCFBaseDevice.h"
#include "link/ByteRing.h"
#include "link/FrameSplitter.h"
#include "link/MessageStore.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace kiv {

class CCFUSBDevice : public CCFBaseDevice {
public:
    static constexpr std::size_t kDevicePathSize = 256;  // a port name fits with its terminator
    static constexpr std::size_t kReadBufferSize = 2048;
    static constexpr int kMaxWriteCalls = 6;
    // A frame start with no further byte for this long is dropped and the
    // splitter resynchronises on the bytes after it.
    static constexpr std::chrono::milliseconds kStallTime{100};

    // Received frames are filed in stores; without stores the receive thread
    // ends at once.
    explicit CCFUSBDevice(CMessageStores* stores);
    ~CCFUSBDevice() override;

    void vRun() override;
    // Opens the port (a device path). 0 when open or already open, 51 when
    // the port cannot be opened or configured, or its name is too long.
    std::uint8_t esConnect(const char* portName) override;
    // Why the last esConnect could not open the port, naming the port and
    // the system's reason ("cannot open /dev/ttyACM0: Permission denied");
    // "" after a successful open.
    std::string lastOpenError() const;
    // Stops the receive thread and closes the port: 0, or 51 when no port is
    // open or closing failed.
    std::uint8_t esDisconnect() override;

    // Writes the bytes with up to 6 write calls; returns the count written,
    // -1 without a buffer or an open port.
    int write(const std::uint8_t* bytes, int length);
    // Waits at most waitMs for bytes (-1: until bytes come or the thread is
    // told to stop); returns the count read, 0 when none.
    int read(std::uint8_t* buffer, std::size_t size, int waitMs = 1);

private:
    static constexpr std::size_t kOpenErrorSize = kDevicePathSize + 96;

    // The open, configured port, or -1 with the reason written into why.
    static int openPort(const char* path, char* why, std::size_t whySize);
    void setOpenError(const char* text);
    void vWake() override;
    const char* threadName() const override { return "kiv-receive"; }
    void vDrainWake();
    // How long the receive thread may sleep: for ever with nothing pending,
    // else until the pending frame start has stalled for kStallTime.
    int receiveWaitMs(std::chrono::steady_clock::time_point lastBytes) const;

    CMessageStores* mStores;
    std::mutex mWriteLock;
    bool mLastWriteShort = false;   // guarded by mWriteLock
    CByteRing mRing;
    CFrameSplitter mSplitter;
    std::uint8_t mReadBuffer[kReadBufferSize]{};
    int mWakeFd = -1;   // an eventfd the receive thread polls beside the port
    mutable std::mutex mOpenErrorLock;
    char mOpenError[kOpenErrorSize]{};   // guarded by mOpenErrorLock
};

} // namespace kiv
