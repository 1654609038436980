// can-utils' candump log: "(1700000000.123456) can0 123#DEADBEEF", one frame a
// line, an optional " T" or " R" for the direction; "_D" after 8 data bytes
// keeps a DLC code of 9 to 15, "##" starts a CAN FD frame.
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/LogLineReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace kivplus {

namespace {

// Flag bits inside an eight-digit identifier: the reader masks them off, and the writer writes
// kErrorFlag with kBusError for every error frame.
constexpr std::uint32_t kRemoteFlag = 0x40000000;
constexpr std::uint32_t kErrorFlag = 0x20000000;
constexpr std::uint32_t kBusError = 0x00000080;
constexpr int kMaxChannels = 9;

// "(seconds.fraction)" in microseconds; false when it is not one.
bool parseTime(std::string_view text, std::uint64_t& micros)
{
    // Rejects anything not wrapped in parentheses with at least one character between them, so
    // "()" is not a time.
    if (text.size() < 3 || text.front() != '(' || text.back() != ')')
        return false;
    return parseScaledDecimal(text.substr(1, text.size() - 2), 6, 100000000000ULL, micros);
}

class CandumpReader : public LogReader {
public:
    explicit CandumpReader(std::FILE* file) : lines_(file) {}

    // Returns one classic frame per call, skipping blank lines and CAN FD frames. Once fail() has
    // set error_, this call and every later one return false.
    bool next(CTraceData& record, sLogExtraInfo& extra) override
    {
        std::string_view line;
        while (error_.empty() && lines_.next(line)) {
            ++lineNumber_;
            LineCursor cursor(line);
            const std::string_view time = cursor.token();
            // A line with no first token is blank and is skipped without an error.
            if (time.empty())
                continue;
            const std::string_view interface = cursor.token();
            const std::string_view frameText = cursor.token();
            const std::string_view direction = cursor.token();
            // A fifth token makes the line invalid, while a missing direction is allowed.
            if (!cursor.atEnd())
                return fail("more fields than time, interface, frame and direction");
            LogFrame frame;
            std::uint64_t micros = 0;
            if (!parseTime(time, micros))
                return fail("expected a time such as (1700000000.123456)");
            if (interface.empty() || frameText.empty())
                return fail("expected an interface name and a frame such as 123#DEADBEEF");
            // T marks a transmitted frame; R, or no direction at all, leaves the frame's default
            // kind.
            if (direction == "T" || direction == "t")
                frame.kind = LogFrame::Kind::Tx;
            else if (!direction.empty() && direction != "R" && direction != "r")
                return fail("expected R or T after the frame");
            const int result = parseFrame(frameText, frame);
            if (result < 0)
                return false;
            // CAN FD frames are counted in report_.fdFrames and skipped, so they neither set the
            // time base nor take a channel.
            if (result == 0) {
                ++report_.fdFrames;
                continue;
            }
            // The first kept frame sets the time base, later times become offsets from it, and
            // earlier times clamp to 0. E.g. a base of (1700000000.123456) and a line at
            // (1700000001.000000) give a timeMicros of 876544.
            if (!haveBase_) {
                base_ = micros;
                haveBase_ = true;
            }
            frame.timeMicros = micros > base_ ? micros - base_ : 0;
            if (frame.timeMicros > kMaxRecordMicros)
                return fail("expected a time less than 9999 hours after the first frame's");
            // This is checked last, so a line that fails an earlier check never claims a channel
            // slot.
            frame.channel = channelOf(interface);
            if (frame.channel == 0)
                return fail("more than 9 interfaces");
            recordFromFrame(frame, record, extra);
            // The interface name is kept as the node, which the writer prints back in place of
            // can<n>.
            extra.setNode(interface);
            return true;
        }
        return false;
    }
    std::uint64_t position() const override { return lines_.consumed(); }

private:
    // Prefixes the message with the 1-based line count and always returns false, so callers can
    // return its result directly.
    bool fail(const char* what)
    {
        error_ = "line " + std::to_string(lineNumber_) + ": " + what;
        return false;
    }

    int failFrame(const char* what)
    {
        fail(what);
        return -1;
    }

    // 1 a classic frame, 0 a frame of a kind the records cannot hold (CAN FD),
    // -1 a bad frame (error_ set).
    int parseFrame(std::string_view text, LogFrame& frame)
    {
        // The '#' must follow exactly 3 digits (a standard identifier) or 8 (an extended one,
        // possibly with flag bits). E.g. "123#DEADBEEF" gives id 0x123 with 4 data bytes and a dlc
        // of 4.
        const std::size_t hash = text.find('#');
        if (hash == std::string_view::npos || (hash != 3 && hash != 8))
            return failFrame("expected 3 or 8 hexadecimal digits and # in the frame");
        std::uint32_t id = 0;
        for (std::size_t i = 0; i < hash; ++i) {
            const int v = hexValue(text[i]);
            if (v < 0)
                return failFrame("the identifier is not hexadecimal");
            id = id << 4 | std::uint32_t(v);
        }
        if (hash == 3 && id > 0x7FF)
            return failFrame("expected a standard identifier of 000 to 7FF");
        std::string_view data = text.substr(hash + 1);
        // "##" after the identifier marks CAN FD, and its data are not checked.
        if (!data.empty() && data[0] == '#')
            return 0;
        frame.extended = hash == 8;
        // The error flag wins over the remote flag; error frames are stored as not extended but
        // keep 29 identifier bits.
        if (id & kErrorFlag) {
            frame.kind = LogFrame::Kind::Error;
            frame.extended = false;
        } else if (id & kRemoteFlag) {
            frame.remote = true;
        }
        // Masking drops the flag bits, keeping 29 bits for extended and error frames and 11 for
        // standard ones.
        frame.id = id & (frame.extended ? 0x1FFFFFFFu : (frame.kind == LogFrame::Kind::Error ? 0x1FFFFFFFu : 0x7FFu));
        // "R" alone gives a dlc of 0 and "R5" a dlc of 5, while "R9" and "R12" fail.
        if (!data.empty() && (data[0] == 'R' || data[0] == 'r')) {
            frame.remote = true;
            if (data.size() > 2 || (data.size() == 2 && !(data[1] >= '0' && data[1] <= '8')))
                return failFrame("expected a length 0 to 8 after R");
            frame.dlc = data.size() == 2 ? std::uint8_t(data[1] - '0') : 0;
            return 1;
        }
        // "_" and one hexadecimal digit 9 to F after 8 bytes: the DLC code.
        int code = -1;
        // E.g. "0102030405060708_C" gives 8 bytes with a dlc of 12; hexValue of a non-hex
        // character is below 9 too, so "_G" fails.
        if (data.size() >= 2 && data[data.size() - 2] == '_') {
            code = hexValue(data.back());
            if (code < 9)
                return failFrame("expected a DLC code 9 to F after _");
            data.remove_suffix(2);
        }
        // Dots between bytes are skipped, so "DE.AD.BE.EF" reads as four bytes; a single digit
        // left at the end gets a low half of -1.
        for (std::size_t at = 0; at < data.size();) {
            if (data[at] == '.') {
                ++at;
                continue;
            }
            const int high = hexValue(data[at]);
            const int low = at + 1 < data.size() ? hexValue(data[at + 1]) : -1;
            // The OR of two ints is negative when either one is, so a single test catches a bad
            // digit in either half.
            if ((high | low) < 0)
                return failFrame("the data are not pairs of hexadecimal digits");
            if (frame.size == 8)
                return failFrame("more than 8 data bytes in a classic frame");
            frame.data[frame.size++] = std::uint8_t(high << 4 | low);
            at += 2;
        }
        if (code >= 0 && frame.size != 8)
            return failFrame("expected 8 data bytes before a DLC code");
        // Without a code, the DLC is the byte count, from 0 to 8.
        frame.dlc = code >= 0 ? std::uint8_t(code) : frame.size;
        return 1;
    }

    // Interfaces are numbered 1, 2, ... by first appearance; 0 past the ninth.
    int channelOf(std::string_view interface)
    {
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            if (interfaces_[i] == interface)
                return int(i) + 1;
        }
        if (interfaces_.size() == kMaxChannels)
            return 0;
        interfaces_.emplace_back(interface);
        return int(interfaces_.size());
    }

    LogLineReader lines_;
    long lineNumber_ = 0;
    // The absolute time of the first kept frame, valid only once haveBase_ is set.
    std::uint64_t base_ = 0;
    bool haveBase_ = false;
    std::vector<std::string> interfaces_;
};

// Channel n is written as the interface it was read from, or can<n-1>.
class CandumpWriter : public LogWriter {
public:
    explicit CandumpWriter(std::FILE* file) : file_(file) {}

    bool begin(const std::string&, CTraceLog::HeaderFormat) override { return true; }

    // Records that frameFromRecord cannot turn into a frame are counted as skipped and do not fail
    // the write.
    bool write(const CTraceData& record, const sLogExtraInfo* extra) override
    {
        LogFrame frame;
        if (!frameFromRecord(record, extra, frame)) {
            skip("event lines without a frame");
            return true;
        }
        char line[128];
        char* out = line;
        *out++ = '(';
        // Seconds are zero-padded to at least ten digits and the fraction to six, so a timeMicros
        // of 876544 is written as "(0000000000.876544)".
        const std::uint64_t seconds = frame.timeMicros / 1000000;
        char digits[24];
        const int n = int(appendDecimal(digits, seconds) - digits);
        for (int i = n; i < 10; ++i)
            *out++ = '0';
        std::memcpy(out, digits, std::size_t(n));
        out += n;
        *out++ = '.';
        out = appendDecimal6(out, frame.timeMicros % 1000000);
        *out++ = ')';
        *out++ = ' ';
        // A node containing whitespace would split the line into more tokens than the reader
        // accepts, so such nodes fall back to can<n-1>; channel 0 also gives can0.
        const std::string_view node = extra ? extra->nodeText() : std::string_view();
        if (!node.empty() && node.find_first_of(" \t\r\n") == std::string_view::npos) {
            std::memcpy(out, node.data(), node.size());
            out += node.size();
        } else {
            std::memcpy(out, "can", 3);
            out += 3;
            out = appendDecimal(out, std::uint64_t(frame.channel > 0 ? frame.channel - 1 : 0));
        }
        *out++ = ' ';
        // Error frames are written with a fixed identifier made of the two flags, not with
        // frame.id, so every error frame reads back with the same identifier bits.
        if (frame.kind == LogFrame::Kind::Error) {
            out = appendHexDigits(out, kErrorFlag | kBusError, 8);
        } else {
            // Standard identifiers get 3 digits and extended ones 8, the only two lengths the
            // reader accepts.
            out = frame.extended ? appendHexDigits(out, frame.id, 8) : appendHexDigits(out, frame.id, 3);
        }
        *out++ = '#';
        if (frame.remote) {
            *out++ = 'R';
            if (frame.dlc > 0)
                *out++ = char('0' + frame.dlc);
        } else {
            for (int i = 0; i < frame.size; ++i)
                out = appendHexDigits(out, frame.data[i], 2);
            // The "_" code is written only when there are exactly 8 bytes, the one case in which
            // the reader accepts it.
            if (frame.dlc > 8 && frame.size == 8) {
                *out++ = '_';
                *out++ = "0123456789ABCDEF"[frame.dlc & 0xF];
            }
        }
        // Received frames carry no direction token, and the reader treats that the same as R.
        if (frame.kind == LogFrame::Kind::Tx) {
            *out++ = ' ';
            *out++ = 'T';
        }
        *out++ = '\n';
        const std::size_t size = std::size_t(out - line);
        // ok_ is sticky: after one failed fwrite, this write, every later one and finish all
        // return false, though later lines are still attempted.
        ok_ = std::fwrite(line, 1, size, file_) == size && ok_;
        return ok_;
    }

    bool finish() override { return ok_; }

private:
    // Writes exactly six digits with the least significant last, so 42 becomes "000042"; any
    // higher digits of value are dropped.
    static char* appendDecimal6(char* out, std::uint64_t value)
    {
        for (int i = 5; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        return out + 6;
    }

    std::FILE* file_;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<LogReader> makeCandumpReader(std::FILE* file)
{
    return std::make_unique<CandumpReader>(file);
}

std::unique_ptr<LogWriter> makeCandumpWriter(std::FILE* file)
{
    return std::make_unique<CandumpWriter>(file);
}

} // namespace kivplus
