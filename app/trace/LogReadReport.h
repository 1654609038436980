#pragma once

#include "trace/CTraceData.h"
#include "trace/LogFormats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivplus {

// The kinds of record a log holds.
enum class LogRecordKind { Data, Remote, Error, Event };

// A record's kind: an event line has no identifier, an error frame the
// direction "Err", a remote frame the remote status in its extra.
LogRecordKind logRecordKindOf(const CTraceData& record, const sLogExtraInfo* extra);

// Records counted by kind, as kivtool log stats prints them.
struct LogRecordCounts {
    std::uint64_t data = 0;
    std::uint64_t remote = 0;
    std::uint64_t error = 0;
    std::uint64_t events = 0;

    void add(const CTraceData& record, const sLogExtraInfo* extra);
};

// One line per thing a read skipped, kept as text or placed otherwise (CAN FD
// frames first); empty when the file was read whole as it is.
std::vector<std::string> describeReadReport(const LogReadReport& report);
// One line per kind of record a writer skipped; format names the file kind ("trc").
std::vector<std::string> describeWriteSkips(const LogWriter& writer, std::string_view format);

} // namespace kivplus
