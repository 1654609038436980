/*
 * Chooses a log format by the path's extension, through a fixed table matched without regard to
 * case, and sizes a log before it is opened. Text formats are sized by counting lines. Binary
 * formats are read record by record through the entry's reader, with the progress callback able to
 * cancel. A path with no dot, or with an extension not in the table, has no entry and is treated
 * as a line-based file.
 */
#include "trace/LogFormats.h"
#include "trace/LogLineReader.h"

#include <strings.h>

namespace kivplus {

namespace {

// The formats by extension; a new format adds its reader and writer and one line here.
constexpr LogFormatEntry kFormats[] = {
    {"kl", LogFormat::Kl, true, &makeKlReader, &makeKlWriter},
    {"asc", LogFormat::Asc, true, &makeAscReader, &makeAscWriter},
    {"csv", LogFormat::Csv, true, &makeCsvReader, &makeCsvWriter},
    {"blf", LogFormat::Blf, false, &makeBlfReader, &makeBlfWriter},
    {"log", LogFormat::Candump, true, &makeCandumpReader, &makeCandumpWriter},
    {"trc", LogFormat::Trc, true, &makeTrcReader, &makeTrcWriter},
};

} // namespace

const LogFormatEntry* logFormatEntryOfPath(const std::string& path)
{
    // Only the text after the last dot counts, so "a.tar.trc" matches "trc"; a path ending in a
    // dot gives an empty extension that matches no entry.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return nullptr;
    const char* extension = path.c_str() + dot + 1;
    for (const LogFormatEntry& entry : kFormats) {
        if (strcasecmp(extension, entry.extension) == 0)
            return &entry;
    }
    return nullptr;
}

LogFormat logFormatOfPath(const std::string& path)
{
    const LogFormatEntry* entry = logFormatEntryOfPath(path);
    return entry ? entry->format : LogFormat::None;
}

long countLogFileRecords(const std::string& path, const LogProgress& progress)
{
    const LogFormatEntry* entry = logFormatEntryOfPath(path);
    // Unknown extensions fall back to the line count as well.
    if (!entry || entry->lineBased)
        return countLogFileLines(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    // The size is only the progress total; a failed ftell (-1) becomes a total of 0 at the
    // progress call.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const auto reader = entry->makeReader(file);
    long records = 0;
    CTraceData record{};
    sLogExtraInfo extra{};
    bool cancelled = false;
    while (reader->next(record, extra)) {
        // Each reader expects a zero-filled record and extra, so both are cleared before the next
        // read.
        record = {};
        extra = {};
        ++records;
        // Progress is asked only every 4096 records; a false answer stops the read and the count
        // returns -2.
        if (progress && records % 4096 == 0 && !progress(reader->position(), std::uint64_t(size > 0 ? size : 0))) {
            cancelled = true;
            break;
        }
    }
    std::fclose(file);
    if (cancelled)
        return -2;
    // A bad file is reported by the read that follows.
    return records + 1;
}

} // namespace kivplus
