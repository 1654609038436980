/*
 * Moves CAN frames between LogFrame and the trace record's fixed text fields, in both directions.
 * Times are written through compile-time tables of digit pairs, and data bytes through a table of
 * hex pairs. RecordTimes keeps a file's times within the four-digit hour range the record text
 * allows. A reader calls place() before recordFromFrame(), and writers parse records back with
 * frameFromRecord().
 */
#include "trace/LogFrame.h"

#include "trace/TraceTexts.h"

#include <array>
#include <cstring>

namespace kivplus {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// "00" to "99": two digits at a time halve the divisions of the time text.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = char('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

// "00" to "FF" for each byte value.
constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs[std::size_t(2 * i)] = kHex[i >> 4];
        pairs[std::size_t(2 * i + 1)] = kHex[i & 0xF];
    }
    return pairs;
}();

// value must be below 100.
void putPair(char* out, unsigned value)
{
    std::memcpy(out, kDigitPairs.data() + 2 * value, 2);
}

} // namespace

// 3723000123 µs gives hours 1, minutes 2, seconds 3 and fraction 123, so "0001:02:03.000123"; the
// hours take two pairs, which caps them at 9999.
void formatRecordTime(std::uint64_t micros, char (&text)[18])
{
    const std::uint64_t seconds = micros / 1000000;
    const unsigned hours = unsigned(seconds / 3600);
    const unsigned minutes = unsigned(seconds % 3600 / 60);
    const unsigned secs = unsigned(seconds % 60);
    const unsigned fraction = unsigned(micros % 1000000);
    putPair(text, hours / 100);
    putPair(text + 2, hours % 100);
    text[4] = ':';
    putPair(text + 5, minutes);
    text[7] = ':';
    putPair(text + 8, secs);
    text[10] = '.';
    putPair(text + 11, fraction / 10000);
    putPair(text + 13, fraction / 100 % 100);
    putPair(text + 15, fraction % 100);
    text[17] = 0;
}

// The digits are gathered from the lowest up and then copied out in reverse; 0 writes "0", and no
// terminator is added.
char* appendDecimal(char* out, std::uint64_t value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

bool RecordTimes::place(std::uint64_t& micros, LogReadReport& report)
{
    // Only the first time decides the base: a first time past the limit becomes the base, noted
    // once in the report.
    if (!started_) {
        started_ = true;
        if (micros > kMaxRecordMicros) {
            base_ = micros;
            report.note(tracetext::kTimesRelative);
        }
    }
    // With base B, a time of B + 5 s becomes 5000000, and a time before B becomes 0.
    micros = micros > base_ ? micros - base_ : 0;
    return micros <= kMaxRecordMicros;
}

void recordFromFrame(const LogFrame& frame, CTraceData& record, sLogExtraInfo& extra)
{
    // The record is zero-filled, so each text is put in place with its length;
    // this runs once per record of a file and is kept lean. The bound keeps
    // the hours at four digits.
    const std::uint64_t micros = frame.timeMicros > kMaxRecordMicros ? kMaxRecordMicros : frame.timeMicros;
    formatRecordTime(micros, record.timeStamp);
    record.timeStampLength = 17;
    record.timeSeconds = std::int32_t(micros / 1000000);
    const std::string_view direction =
        frame.kind == LogFrame::Kind::Error ? "Err" : frame.kind == LogFrame::Kind::Tx ? "Tx" : "Rx";
    std::memcpy(record.direction, direction.data(), direction.size());
    record.directionLength = std::int32_t(direction.size());
    if (frame.channel >= 1 && frame.channel <= 9) {
        record.channel[0] = char('0' + frame.channel);
        record.channelLength = 1;
    }
    record.extended[0] = frame.extended ? 'Y' : 'N';
    record.extendedLength = 1;
    record.messageId[0] = '0';
    record.messageId[1] = 'x';
    // Hex without leading zeros after "0x", the prefix counted in the length, so id 0x1A gives
    // "0x1A" with length 4.
    record.messageIdLength = std::int32_t(appendHex(record.messageId + 2, frame.id) - record.messageId);
    const int size = frame.size > 8 ? 8 : frame.size;
    // A DLC code of 9 to 15 is kept only with 8 bytes: code 12 with 8 bytes gives 'C', while code
    // 5 with 3 bytes gives '3'.
    const int code = frame.remote ? frame.dlc : frame.dlc > 8 && size == 8 ? frame.dlc : size;
    record.dlcText[0] = "0123456789ABCDEF"[code & 0xF];
    record.dlcLength = 1;
    // A remote frame is marked through the extra's status and gets no data text.
    if (frame.remote) {
        extra.setStatus(kRemoteFrameStatus);
        return;
    }
    char* out = record.dataText;
    for (int i = 0; i < size; ++i) {
        if (i)
            *out++ = ' ';
        std::memcpy(out, kHexPairs.data() + 2 * frame.data[i], 2);
        out += 2;
    }
    record.dataLength = std::int32_t(out - record.dataText);
}

bool frameFromRecord(const CTraceData& record, const sLogExtraInfo* extra, LogFrame& frame)
{
    // The frame is reset first, so its defaults hold for anything the record lacks.
    frame = LogFrame{};
    std::string_view id = record.messageIdText();
    if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))
        id.remove_prefix(2);
    const bool error = record.directionText() == "Err";
    // An empty identifier is a frame only for an error record; more than 8 digits is never one.
    if ((id.empty() && !error) || id.size() > 8)
        return false;
    for (char c : id) {
        const int v = hexValue(c);
        if (v < 0)
            return false;
        frame.id = frame.id << 4 | std::uint32_t(v);
    }
    frame.id &= 0x1FFFFFFF;
    frame.extended = record.extendedText() == "Y" || frame.id > 0x7FF;
    frame.timeMicros = std::uint64_t(microsecondsOfTimeText(record.timeStampText()));
    const std::string_view direction = record.directionText();
    frame.kind = direction == "Tx" ? LogFrame::Kind::Tx : direction == "Err" ? LogFrame::Kind::Error : LogFrame::Kind::Rx;
    // Channel 0 unless the record holds a single digit from 1 to 9.
    frame.channel = record.channelLength == 1 && record.channel[0] >= '1' && record.channel[0] <= '9'
                        ? record.channel[0] - '0'
                        : 0;
    frame.remote = extra && extra->statusText() == kRemoteFrameStatus;
    // -1 when the DLC text is not a single character.
    const int code = record.dlcLength == 1 ? hexValue(record.dlcText[0]) : -1;
    if (frame.remote) {
        frame.dlc = std::uint8_t(code > 0 ? code : 0);
        return true;
    }
    // The data bytes are hexadecimal pairs separated by spaces.
    const std::string_view data = record.dataTextView();
    std::size_t at = 0;
    // Space-separated hex pairs; a lone digit makes a byte of its own, so "1 AB" gives 0x01 and
    // 0xAB. Reading stops at a non-hex character or after 8 bytes.
    while (frame.size < 8 && at < data.size()) {
        while (at < data.size() && data[at] == ' ')
            ++at;
        if (at >= data.size())
            break;
        const int high = hexValue(data[at]);
        const int low = at + 1 < data.size() ? hexValue(data[at + 1]) : -1;
        if (high < 0)
            break;
        if (low < 0) {
            frame.data[frame.size++] = std::uint8_t(high);
            at += 1;
        } else {
            frame.data[frame.size++] = std::uint8_t(high << 4 | low);
            at += 2;
        }
    }
    // Mirrors recordFromFrame: a code of 9 to 15 survives only with 8 bytes, otherwise the byte
    // count is the DLC.
    frame.dlc = code > 8 && frame.size == 8 ? std::uint8_t(code) : frame.size;
    return true;
}

} // namespace kivplus
