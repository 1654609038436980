#pragma once

#include "kiv/KIVCanRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivplus {

// A CAN frame as a line sends it: data frames only, DLC 0-8.
struct SlcanFrame {
    bool extended = false;
    std::uint32_t id = 0;
    std::uint8_t dlc = 0;
    std::uint8_t data[8] = {};
};

// What the versions command answers: the device's firmware and this program.
struct SlcanVersions {
    bool firmwareKnown = false;
    int firmwareMajor = 0;
    int firmwareMinor = 0;
    int programMajor = 0;
    int programMinor = 0;
};

// What a line asks of the device. Called from SlcanLine::input, on the
// thread that feeds the line.
class SlcanDevice {
public:
    virtual ~SlcanDevice() = default;
    // Sends the frame on the channel (0 CAN 1, 1 CAN 2); false when the
    // device did not take it.
    virtual bool send(int channel, const SlcanFrame& frame) = 0;
    // Runs the channel at the bit rate; false when the device cannot.
    virtual bool setBitRate(int channel, std::uint32_t bitRate) = 0;
    virtual SlcanVersions versions() = 0;
    // True when received frames were lost before they could be sorted to a
    // channel (the library's full store) since the last call for this channel.
    virtual bool takeLostFrames(int channel) = 0;
};

// One channel as a Lawicel SLCAN serial line: the commands a client writes
// (each ending with CR) and the frames the line shows. A command is answered
// with CR (with its text before it, for V, v, N and F) on success and BELL on
// failure; a malformed or overlong command gets BELL and changes nothing.
//
// Plain code without a thread: input() is called from one thread at a time;
// isOpen(), timeStamps() and noteOverrun() may be called from any thread.
class SlcanLine {
public:
    enum class State { Closed, Open, ListenOnly };
    // The longest command: T, 8 identifier digits, DLC, 16 data digits.
    static constexpr std::size_t kLongestCommand = 26;
    // The status flag a dropped frame sets (data overrun).
    static constexpr std::uint8_t kOverrunFlag = 0x08;
    // The rates of S0-S8.
    static constexpr std::uint32_t kBitRates[9] = {10000,  20000,  50000,  100000, 125000,
                                                   250000, 500000, 800000, 1000000};

    SlcanLine(int channel, SlcanDevice& device) : channel_(channel), device_(device) {}

    // Takes bytes the client wrote and appends the answer of each complete
    // command to out as soon as it is handled; an unfinished command waits
    // for the next bytes.
    void input(std::string_view bytes, std::string& out);

    State state() const { return state_.load(); }
    bool isOpen() const { return state_.load() != State::Closed; }
    bool timeStamps() const { return timeStamps_.load(); }
    // A frame for the line was dropped: sets the overrun flag until F reads it.
    void noteOverrun() { flags_.fetch_or(kOverrunFlag); }

private:
    void handle(std::string_view command, std::string& out);
    bool handled(std::string_view command, std::string& out);

    int channel_;
    SlcanDevice& device_;
    std::atomic<State> state_{State::Closed};
    std::atomic<bool> timeStamps_{false};
    std::atomic<std::uint8_t> flags_{0};
    std::string pending_;    // the command being written
    bool overlong_ = false;  // the command being written is too long
};

// Reads a frame command ("tIIILDD..." or "TIIIIIIIILDD...", upper or lower
// case hex, no CR); false when it is malformed.
bool parseSlcanFrame(std::string_view command, SlcanFrame& frame);

// Appends a received frame in line form with its CR: tIIIL and the data
// bytes (TIIIIIIII for an extended identifier), then with time stamps the
// device's milliseconds modulo 60000 as four hex digits.
void appendSlcanFrame(const KIVCommon::tCanRecord& frame, bool timeStamp, std::string& out);

} // namespace kivplus
