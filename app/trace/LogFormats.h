#pragma once

#include "trace/CTraceData.h"
#include "trace/CTraceLog.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivplus {

enum class LogFormat { None, Kl, Asc, Csv, Blf, Candump, Trc };

// Reports how far a long read has come (bytes of the file done, bytes in all);
// returning false cancels the read.
using LogProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// What a reader met besides the records it handed out.
struct LogReadReport {
    // CAN FD frames, which the records cannot hold.
    std::uint64_t fdFrames = 0;
    // Other records of the file that are not frames of the record model, by
    // kind ("status lines (ST)"), in the order of the names.
    std::map<std::string, std::uint64_t, std::less<>> skipped;
    // Lines of a known layout but unknown content, kept as event lines.
    std::uint64_t unreadLines = 0;
    std::uint64_t firstUnreadLine = 0;
    // Said once each: how the reader placed what the record cannot hold as it is.
    std::vector<std::string> notes;

    void skip(std::string_view kind);
    void unread(std::uint64_t line);
    void note(std::string text);
    std::uint64_t skippedTotal() const;
};

// Reads the records of one log file in order, one at a time, so that a file of
// any size can be streamed. Every reader bounds every read of its input.
class LogReader {
public:
    virtual ~LogReader() = default;

    // The next record into a zero-filled record and extra; false at the end of
    // the file or when the file is bad (error() then says what and where).
    virtual bool next(CTraceData& record, sLogExtraInfo& extra) = 0;
    // Bytes of the file taken so far.
    virtual std::uint64_t position() const = 0;
    // Hands the header (and anything else a writer of the same format puts
    // back) to a log; complete once the first record was read.
    virtual void storeInto(CTraceLog& log) const { log.setHeader(header_, headerFormat_); }

    const std::string& header() const { return header_; }
    CTraceLog::HeaderFormat headerFormat() const { return headerFormat_; }
    // Empty unless reading stopped on a bad or truncated file.
    const std::string& error() const { return error_; }
    const LogReadReport& report() const { return report_; }

protected:
    std::string header_;
    CTraceLog::HeaderFormat headerFormat_ = CTraceLog::HeaderFormat::None;
    std::string error_;
    LogReadReport report_;
};

// Writes records to one file as they come. begin() once, write() per record,
// finish() once; each returns false when the file could not be written.
class LogWriter {
public:
    virtual ~LogWriter() = default;

    // The header read from a file is written back when it came from this format.
    virtual bool begin(const std::string& header, CTraceLog::HeaderFormat headerFormat) = 0;
    // extra is null for a log that keeps none. A record the format cannot hold
    // (an event line without an identifier) is skipped and counted by kind.
    virtual bool write(const CTraceData& record, const sLogExtraInfo* extra) = 0;
    virtual bool finish() = 0;
    // Called before begin() when a whole log is saved.
    virtual void prepareLog(CTraceLog& log) { (void)log; }

    // Records skipped by kind ("event lines without a frame").
    const std::map<std::string, std::uint64_t, std::less<>>& skippedKinds() const { return skipped_; }
    std::uint64_t skipped() const;

protected:
    void skip(std::string_view kind);

    std::map<std::string, std::uint64_t, std::less<>> skipped_;
};

// One entry of the table that chooses a format by extension.
struct LogFormatEntry {
    const char* extension;
    LogFormat format;
    // Text formats hold at most one record per line; binary ones must be read
    // to know how many records they hold.
    bool lineBased;
    std::unique_ptr<LogReader> (*makeReader)(std::FILE* file);
    std::unique_ptr<LogWriter> (*makeWriter)(std::FILE* file);
};

// The format named by the text after the last "." of the path, in any case.
LogFormat logFormatOfPath(const std::string& path);
// The table entry for that format; null for none.
const LogFormatEntry* logFormatEntryOfPath(const std::string& path);

// Records a log needs room for to open the file: the line count (as the Open
// Log command counts it) for text formats, 1 + the frames read for binary ones.
// 0 when the file cannot be opened; -2 when progress cancelled.
long countLogFileRecords(const std::string& path, const LogProgress& progress = {});

std::unique_ptr<LogReader> makeKlReader(std::FILE* file);
std::unique_ptr<LogWriter> makeKlWriter(std::FILE* file);
std::unique_ptr<LogReader> makeAscReader(std::FILE* file);
std::unique_ptr<LogWriter> makeAscWriter(std::FILE* file);
std::unique_ptr<LogReader> makeCsvReader(std::FILE* file);
std::unique_ptr<LogWriter> makeCsvWriter(std::FILE* file);
std::unique_ptr<LogReader> makeBlfReader(std::FILE* file);
std::unique_ptr<LogWriter> makeBlfWriter(std::FILE* file);
std::unique_ptr<LogReader> makeCandumpReader(std::FILE* file);
std::unique_ptr<LogWriter> makeCandumpWriter(std::FILE* file);
std::unique_ptr<LogReader> makeTrcReader(std::FILE* file);
std::unique_ptr<LogWriter> makeTrcWriter(std::FILE* file);

// Own format ("kl"): one line per record, assembled ten at a time and written
// with one call per block.
bool writeKlRecords(std::FILE* file, const CTraceData* records, int count);
// One own-format line (longer than 2 bytes with its line end) into a record.
void readKlLine(std::string_view line, CTraceData& record);

// CANoe ASCII ("asc").
// "s.uuuuuu" of a record's time: whole seconds without leading zeros.
std::string secondsText(const CTraceData& record);
// "HHHH:MM:SS.uuuuuu" from a seconds text such as 83.123456; false when the
// hours do not fit four digits.
bool timeStampFromSeconds(std::string_view seconds, char (&text)[18]);

} // namespace kivplus
