#pragma once

#include "trace/CTraceData.h"
#include "trace/HexDigits.h"
#include "trace/LogFormats.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivplus {

// A CAN frame as the binary and frame-per-line log formats hold it, between
// their file layout and the trace record's texts.
struct LogFrame {
    enum class Kind { Rx, Tx, Error };

    std::uint64_t timeMicros = 0;   // since the start of the log
    std::uint32_t id = 0;           // without the extended flag
    bool extended = false;
    bool remote = false;
    Kind kind = Kind::Rx;
    int channel = 1;                // 1 to 9; 0 when the record has none
    std::uint8_t dlc = 0;           // the DLC code 0 to 15: 9 to 15 of a data frame mean 8 bytes
    std::uint8_t size = 0;          // data bytes held, at most 8
    std::uint8_t data[8] = {};
};

// Kept in sLogExtraInfo::status of a remote frame, which has no data but a length.
inline constexpr std::string_view kRemoteFrameStatus = "Remote";

// The largest time a record holds: 9999:59:59.999999.
inline constexpr std::uint64_t kMaxRecordMicros = 9999ULL * 3600 * 1000000 + 3599999999ULL;

// Places the times of one file in the record's range: as they are when the
// file's first record fits it, otherwise relative to that first record (said
// once in the report). False for a time that fits neither way.
class RecordTimes {
public:
    bool place(std::uint64_t& micros, LogReadReport& report);

private:
    bool started_ = false;
    std::uint64_t base_ = 0;
};

// "HHHH:MM:SS.uuuuuu" of a time the record holds.
void formatRecordTime(std::uint64_t micros, char (&text)[18]);

// Fills a record, which must be zero-filled, and its extra from a frame whose
// time the record holds (a reader places it first). A DLC code of 9 to 15
// with 8 data bytes is kept as its hexadecimal digit.
void recordFromFrame(const LogFrame& frame, CTraceData& record, sLogExtraInfo& extra);
// The frame of a record; false when the record is not a frame (an event line
// without an identifier that is no error frame either).
bool frameFromRecord(const CTraceData& record, const sLogExtraInfo* extra, LogFrame& frame);

// Writes value as exactly `digits` upper-case hexadecimal digits; returns the end.
inline char* appendHexDigits(char* out, std::uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
    return out;
}
// Writes value as upper-case hexadecimal without leading zeros; returns the end.
inline char* appendHex(char* out, std::uint32_t value)
{
    int digits = 1;
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    return appendHexDigits(out, value, digits);
}
// Writes value in decimal; returns the end.
char* appendDecimal(char* out, std::uint64_t value);

} // namespace kivplus
