/*
 * Gathers what a log read or write could not carry over, turns it into lines for the user, and
 * sorts records into the kinds that the stats count. The read report keeps a per-kind count of
 * skipped records, the count of lines that could not be read together with the first such line,
 * and notes without repeats. describeReadReport prints them in that fixed order: CAN FD frames,
 * skipped kinds, unread lines, notes. The writer keeps its own per-kind count, which has no limit,
 * and describeWriteSkips adds the file format's name to each of its lines.
 */
#include "trace/LogReadReport.h"

#include "trace/LogFrame.h"
#include "trace/TraceTexts.h"

#include <algorithm>
#include <cstdio>

namespace kivplus {

namespace {

template <typename... Values>
std::string formatted(const char* format, Values... values)
{
    char text[256];
    // Text longer than 255 characters is cut off rather than overflowing the buffer.
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

void LogReadReport::skip(std::string_view kind)
{
    // A damaged file could name a new kind on every line: past a few dozen
    // kinds the rest are counted together.
    constexpr std::size_t kKindLimit = 32;
    constexpr std::string_view kOtherKinds = "records of other kinds";
    // A kind already counted always goes up, even past the limit. Once 32 names are held, new
    // kinds go to the shared entry, which itself adds one more, so at most 33 entries exist.
    const auto at = skipped.find(kind);
    if (at != skipped.end())
        ++at->second;
    else if (skipped.size() < kKindLimit)
        skipped.emplace(std::string(kind), 1);
    else if (const auto other = skipped.find(kOtherKinds); other != skipped.end())
        ++other->second;
    else
        skipped.emplace(std::string(kOtherKinds), 1);
}

void LogReadReport::unread(std::uint64_t line)
{
    // The post-increment tests the old count, so only the first call keeps its line: unread(12)
    // then unread(40) gives 2 lines, first 12.
    if (unreadLines++ == 0)
        firstUnreadLine = line;
}

void LogReadReport::note(std::string text)
{
    // The linear search keeps notes unique and in the order they first came.
    if (std::find(notes.begin(), notes.end(), text) == notes.end())
        notes.push_back(std::move(text));
}

std::uint64_t LogReadReport::skippedTotal() const
{
    // CAN FD frames are counted apart from the kinds, so the total starts from them.
    std::uint64_t total = fdFrames;
    for (const auto& [kind, count] : skipped)
        total += count;
    return total;
}

void LogWriter::skip(std::string_view kind)
{
    // Unlike the read report there is no kind limit here.
    const auto at = skipped_.find(kind);
    if (at != skipped_.end())
        ++at->second;
    else
        skipped_.emplace(std::string(kind), 1);
}

std::uint64_t LogWriter::skipped() const
{
    std::uint64_t total = 0;
    for (const auto& [kind, count] : skipped_)
        total += count;
    return total;
}

LogRecordKind logRecordKindOf(const CTraceData& record, const sLogExtraInfo* extra)
{
    // The order of the tests decides ties: an "Err" record is an Error even with an identifier,
    // and a record without an identifier is an Event before its extra is looked at. A null extra
    // can only end as Data.
    if (record.directionText() == "Err")
        return LogRecordKind::Error;
    if (record.messageIdLength == 0)
        return LogRecordKind::Event;
    if (extra && extra->statusText() == kRemoteFrameStatus)
        return LogRecordKind::Remote;
    return LogRecordKind::Data;
}

void LogRecordCounts::add(const CTraceData& record, const sLogExtraInfo* extra)
{
    switch (logRecordKindOf(record, extra)) {
    case LogRecordKind::Data: ++data; break;
    case LogRecordKind::Remote: ++remote; break;
    case LogRecordKind::Error: ++error; break;
    case LogRecordKind::Event: ++events; break;
    }
}

std::vector<std::string> describeReadReport(const LogReadReport& report)
{
    std::vector<std::string> lines;
    // The CAN FD line comes first, as the header promises.
    if (report.fdFrames > 0)
        lines.push_back(formatted(tracetext::kFdFramesSkipped, static_cast<unsigned long long>(report.fdFrames)));
    for (const auto& [kind, count] : report.skipped)
        lines.push_back(formatted(tracetext::kRecordsSkipped, static_cast<unsigned long long>(count), kind.c_str()));
    if (report.unreadLines > 0)
        lines.push_back(formatted(tracetext::kLinesNotRead, static_cast<unsigned long long>(report.unreadLines),
                                  static_cast<unsigned long long>(report.firstUnreadLine)));
    // Notes come last and verbatim, after all counted lines.
    lines.insert(lines.end(), report.notes.begin(), report.notes.end());
    return lines;
}

std::vector<std::string> describeWriteSkips(const LogWriter& writer, std::string_view format)
{
    const std::string name(format);
    std::vector<std::string> lines;
    for (const auto& [kind, count] : writer.skippedKinds())
        lines.push_back(formatted(tracetext::kWriteSkipped, static_cast<unsigned long long>(count), kind.c_str(),
                                  name.c_str()));
    return lines;
}

} // namespace kivplus
