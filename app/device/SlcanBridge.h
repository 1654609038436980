#pragma once

#include "device/DeviceSession.h"
#include "device/SlcanLine.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kivplus {

class ModeAnnouncer;

// The two CAN channels of a connected device as SLCAN lines, one
// pseudo-terminal each. Frames the device receives on a channel go to its
// line while the line is open; frames a client writes go out through the
// session. Each line has its own thread, so a slow command (a bit rate
// change) or a client that stops reading holds up neither the other line nor
// the session's receive thread: a line whose client does not read keeps at
// most kLineBuffer bytes, then drops frames, counts them and sets the
// line's overrun flag.
//
// start(), stop() and the accessors are called from one thread (the
// program's); the session's receive thread calls in as its receive observer.
class SlcanBridge : private DeviceSession::ReceiveObserver {
public:
    static constexpr std::size_t kLineBuffer = 64 * 1024;
    // Received frames go to the terminal when the session's store runs
    // empty, or sooner once this much waits.
    static constexpr std::size_t kWriteAt = 4096;
    // MSG_CAN_TX sender kind of the frames a line sends: a kind of its own,
    // so that no runner or replay takes their transmit reports.
    static constexpr int kSenderKind = 12;

    struct LineCounts {
        std::uint64_t forwarded = 0;    // received frames written to the line
        std::uint64_t whileClosed = 0;  // received while the line was closed
        std::uint64_t lineFull = 0;     // dropped: the line was full
        std::uint64_t sent = 0;         // frames the client sent that the device took
    };

    // The session must be connected with its receive thread running; the
    // announcer (may be null) is stopped around device settings work.
    SlcanBridge(DeviceSession& session, ModeAnnouncer* announcer, SlcanVersions programVersion);
    ~SlcanBridge() override;
    SlcanBridge(const SlcanBridge&) = delete;
    SlcanBridge& operator=(const SlcanBridge&) = delete;

    // Asks the device for its firmware version, opens the pseudo-terminals
    // and starts the lines. False with the reason in error.
    bool start(std::string& error);
    // Detaches from the session, ends the lines and closes the terminals.
    void stop();

    // The terminal a client opens for the channel (0 CAN 1, 1 CAN 2).
    const std::string& linePath(int channel) const;
    LineCounts counts(int channel) const;
    // Received records that were no readable CAN frame of channel 0 or 1.
    std::uint64_t unreadable() const { return unreadable_.load(); }

private:
    struct Line;
    class Device;

    void frameReceived(const std::uint8_t* record, std::size_t size) override;
    void burstEnded() override;
    // Writes what waits unless the line's thread waits to write it; wakes
    // that thread when the terminal takes not all of it. Line lock held.
    static void writeOrHandOver(Line& line);
    void serve(Line& line);
    void feed(Line& line, const char* bytes, std::size_t size);
    // Writes what the line holds; true when all of it went. Line lock held.
    static bool flush(Line& line);
    static void wake(Line& line);

    DeviceSession& session_;
    std::unique_ptr<Device> device_;
    std::array<std::unique_ptr<Line>, 2> lines_;
    std::atomic<std::uint64_t> unreadable_{0};
    bool started_ = false;
};

} // namespace kivplus
