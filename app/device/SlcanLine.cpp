/*
 * Parses and answers the text commands of one SLCAN line, and writes received frames in the same
 * text form. SlcanLine::input collects bytes into a pending command until CR. It then passes the
 * command to handled, which checks it against the line's state, calls the SlcanDevice and appends
 * the reply; any refusal becomes BELL. State, the time-stamp switch and the status flags are
 * atomics, so other threads can read them or raise the overrun flag while input runs. pending_ and
 * overlong_ belong to the input thread alone.
 */
#include "device/SlcanLine.h"

#include <algorithm>

namespace kivplus {

namespace {

constexpr char kOk = '\r';
constexpr char kFail = '\a';
constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::uint32_t kTimeStampWrap = 60000;

// Gives 0-15 for 0-9, A-F or a-f and -1 for any other character, so hex is read in either case.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Builds the value four bits per digit, highest first: "7F" gives 0x7, then 0x7F. Fails on any
// non-hex character and on an empty view, so a missing field never reads as 0.
bool parseHex(std::string_view digits, std::uint32_t& value)
{
    value = 0;
    for (char c : digits) {
        const int digit = hexValue(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return !digits.empty();
}

// Writes the low 4*digits bits as uppercase hex, highest nibble first and padded with zeros: 0x1A
// with 3 digits gives "01A".
void appendHex(std::string& out, std::uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

// The value is clamped first so both characters stay digits: 7 gives "07" and 123 gives "99".
void appendDecimal2(std::string& out, int value)
{
    value = std::clamp(value, 0, 99);
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

} // namespace

bool parseSlcanFrame(std::string_view command, SlcanFrame& frame)
{
    if (command.empty() || (command[0] != 't' && command[0] != 'T'))
        return false;
    frame.extended = command[0] == 'T';
    const std::size_t idDigits = frame.extended ? 8 : 3;
    // The shortest accepted command is letter, identifier and DLC: 5 characters for t, 10 for T.
    if (command.size() < 1 + idDigits + 1)
        return false;
    // The identifier's range is checked after parsing: "t8000" fails because 0x800 needs more than
    // 11 bits.
    if (!parseHex(command.substr(1, idDigits), frame.id) || frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu))
        return false;
    const char dlc = command[1 + idDigits];
    if (dlc < '0' || dlc > '8')
        return false;
    frame.dlc = static_cast<std::uint8_t>(dlc - '0');
    const std::string_view data = command.substr(2 + idDigits);
    // Data must be exactly two digits per byte: "t1232AB" has DLC 2 but only two digits, so it
    // fails.
    if (data.size() != 2u * frame.dlc)
        return false;
    // Bytes past the DLC keep byte at 0, so frame.data never holds old values.
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint32_t byte = 0;
        if (i < frame.dlc && !parseHex(data.substr(2 * i, 2), byte))
            return false;
        frame.data[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

void appendSlcanFrame(const KIVCommon::tCanRecord& frame, bool timeStamp, std::string& out)
{
    // A DLC above 8 is written as 8, and only eight data bytes follow.
    const std::uint8_t dlc = std::min<std::uint8_t>(frame.dlc, 8);
    if (frame.extended) {
        out += 'T';
        appendHex(out, frame.id & 0x1FFFFFFFu, 8);
    } else {
        out += 't';
        appendHex(out, frame.id & 0x7FFu, 3);
    }
    out += static_cast<char>('0' + dlc);
    for (std::uint8_t i = 0; i < dlc; ++i)
        appendHex(out, frame.data[i], 2);
    if (timeStamp)
        appendHex(out, frame.milliseconds % kTimeStampWrap, 4);
    out += kOk;
}

void SlcanLine::input(std::string_view bytes, std::string& out)
{
    for (char c : bytes) {
        // CR ends a command. An overlong one gets BELL without being handled, and both the text
        // and the mark are reset for the next command.
        if (c == '\r') {
            if (overlong_)
                out += kFail;
            else
                handle(pending_, out);
            pending_.clear();
            overlong_ = false;
        } else if (c == '\n' && pending_.empty() && !overlong_) {
            // A line feed after the CR of the command before (a terminal's
            // CR LF) is no part of the next command.
        } else if (pending_.size() < kLongestCommand) {
            // Characters past kLongestCommand are dropped and mark the command overlong, so
            // pending_ never grows past 26 characters.
            pending_ += c;
        } else {
            overlong_ = true;
        }
    }
}

void SlcanLine::handle(std::string_view command, std::string& out)
{
    if (!handled(command, out))
        out += kFail;
}

bool SlcanLine::handled(std::string_view command, std::string& out)
{
    if (command.empty())
        return false;
    const char code = command[0];
    const std::string_view rest = command.substr(1);
    // The state is loaded once, and each case tests this copy.
    const State state = state_.load();
    switch (code) {
    case 'O':
    case 'L':
        // O and L are taken only from Closed, so a second open gets BELL.
        if (!rest.empty() || state != State::Closed)
            return false;
        state_.store(code == 'O' ? State::Open : State::ListenOnly);
        break;
    case 'C':
        if (!rest.empty() || state == State::Closed)
            return false;
        state_.store(State::Closed);
        break;
    case 'S': {
        // S and Z are taken only while Closed. The digit indexes kBitRates, so S6 asks for 500000.
        if (rest.size() != 1 || rest[0] < '0' || rest[0] > '8' || state != State::Closed)
            return false;
        if (!device_.setBitRate(channel_, kBitRates[rest[0] - '0']))
            return false;
        break;
    }
    case 't':
    case 'T': {
        SlcanFrame frame;
        // Frames go out only when Open; in ListenOnly a t or T command gets BELL.
        if (!parseSlcanFrame(command, frame) || state != State::Open)
            return false;
        if (!device_.send(channel_, frame))
            return false;
        break;
    }
    case 'Z':
        if (rest.size() != 1 || (rest[0] != '0' && rest[0] != '1') || state != State::Closed)
            return false;
        timeStamps_.store(rest[0] == '1');
        break;
    case 'F': {
        if (!rest.empty() || state == State::Closed)
            return false;
        // exchange(0) reads and clears the flags in one step, so an overrun noted by another
        // thread in between stays for the next F. Lost frames reported by the device add the same
        // bit, giving for example "F08".
        std::uint8_t flags = flags_.exchange(0);
        if (device_.takeLostFrames(channel_))
            flags |= kOverrunFlag;
        out += 'F';
        appendHex(out, flags, 2);
        break;
    }
    case 'V':
    case 'v': {
        if (!rest.empty())
            return false;
        const SlcanVersions versions = device_.versions();
        // V fails while the firmware version is unknown, whereas v answers with the program
        // version.
        if (code == 'V' && !versions.firmwareKnown)
            return false;
        out += code;
        appendDecimal2(out, code == 'V' ? versions.firmwareMajor : versions.programMajor);
        appendDecimal2(out, code == 'V' ? versions.firmwareMinor : versions.programMinor);
        break;
    }
    case 'N':
        if (!rest.empty())
            return false;
        out += "NKIV";
        // Channel 0 answers NKIV1, channel 1 NKIV2.
        out += static_cast<char>('1' + channel_);
        break;
    default:
        // s (bit timing registers), r and R (remote frames: the device sends
        // data frames only) and every other letter.
        return false;
    }
    // Each accepted command ends with CR, after any text its case appended.
    out += kOk;
    return true;
}

} // namespace kivplus
