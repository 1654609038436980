/*
 * Keeps a log of trace records in ZeroedArray storage, with count_ published after each record is
 * copied so readers below count() see only complete records. The live log appends through
 * addAndLog(), which hands blocks to the AutoLogFile through writePending(). writtenCount_ marks
 * how far the records have been handed on. The send log is filled by add() or, from a file, by
 * openLogFile() via appendRead(); both keep writtenCount_ equal to count(), so nothing reaches the
 * automatic file. finishFile() runs before storage changes, closes the file and resets the count.
 */
#include "trace/CTraceLog.h"

#include "trace/LogFormats.h"
#include "trace/LogLineReader.h"
#include "trace/LogOutputFile.h"
#include "trace/LogReadReport.h"

#include <cstdio>

#include <cstring>

namespace kivplus {

int traceCapacityForSetting(int setting)
{
    // Setting 0 gives 100000 records, 1 gives 400000, 2 gives 800000, and any other value,
    // negative ones included, gives 1500000.
    switch (setting) {
    case 0: return 100000;
    case 1: return 400000;
    case 2: return 800000;
    default: return 1500000;
    }
}

CTraceLog::~CTraceLog()
{
    close();
}

bool CTraceLog::allocate(int capacity, bool withExtras)
{
    // Unwritten live records reach the automatic file and it is closed before the storage may
    // change.
    finishFile();
    capacity = capacity > 0 ? capacity : kDefaultCapacity;
    // The same shape keeps its storage, so that readers never see it vanish.
    if (records_ && capacity_ == capacity && bool(extras_) == withExtras)
        return true;
    // Old storage goes first, so the old and new arrays are never held at once.
    records_ = {};
    extras_ = {};
    capacity_ = capacity;
    records_ = ZeroedArray<CTraceData>(std::size_t(capacity_));
    if (withExtras && records_) {
        extras_ = ZeroedArray<sLogExtraInfo>(std::size_t(capacity_));
        if (!extras_)
            records_ = {};
    }
    return bool(records_);
}

void CTraceLog::addAndLog(const CTraceData& record)
{
    const int n = count();
    if (!records_ || n >= capacity_)
        return;
    records_[std::size_t(n)] = record;
    count_.store(n + 1, std::memory_order_release);
    // With writtenCount_ at 0, the tenth record (n = 9) writes records 0 to 9 as one block.
    if (n + 1 - writtenCount_ >= 10)
        writePending();
}

void CTraceLog::add(const CTraceData& record)
{
    const int n = count();
    if (!records_ || n >= capacity_)
        return;
    records_[std::size_t(n)] = record;
    if (extras_)
        std::memset(&extras_[std::size_t(n)], 0, sizeof(sLogExtraInfo));
    count_.store(n + 1, std::memory_order_release);
    writtenCount_ = n + 1;
}

bool CTraceLog::appendRead(const CTraceData& record, const sLogExtraInfo& extra)
{
    const int n = count();
    if (!records_ || n >= capacity_)
        return false;
    records_[std::size_t(n)] = record;
    if (extras_)
        extras_[std::size_t(n)] = extra;
    count_.store(n + 1, std::memory_order_release);
    writtenCount_ = n + 1;
    return true;
}

// Writes the records not yet in the automatic log file, opening a new file for
// the first block. Without a file they count as written, so tracing goes on.
void CTraceLog::writePending()
{
    const int n = count();
    // writtenCount_ is 0 only for the first block after finishFile(), which is when a new file
    // starts.
    if (writtenCount_ == 0) {
        autoFileFailed_ = !autoFile_.open(baseFolder_);
        // failureReported_ keeps one report per run of failures; a successful open clears it.
        if (autoFileFailed_ && !failureReported_) {
            failureReported_ = true;
            if (autoLogFailed_)
                autoLogFailed_(autoFile_.path());
        } else if (!autoFileFailed_) {
            failureReported_ = false;
        }
    }
    if (autoFile_.isOpen())
        autoFile_.write(&records_[std::size_t(writtenCount_)], n - writtenCount_);
    writtenCount_ = n;
}

void CTraceLog::finishFile()
{
    if (records_ && count() != 0 && count() > writtenCount_)
        writePending();
    autoFile_.close();
    // Storage is kept; only the count goes back to zero.
    count_.store(0, std::memory_order_release);
    writtenCount_ = 0;
}

void CTraceLog::close()
{
    finishFile();
    records_ = {};
    extras_ = {};
}

int CTraceLog::openLogFile(const std::string& path, const LogProgress& progress)
{
    lastError_.clear();
    lastReadNotes_.clear();
    const LogFormatEntry* format = logFormatEntryOfPath(path);
    if (!format || !records_)
        return 0;
    if (format->lineBased) {
        const long lines = countLogFileLines(path.c_str());
        if (lines == 0)
            return 0;
        // A line-based file may have one line more than the capacity.
        if (lines > long(capacity_) + 1)
            return -1;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    // The file size is only the progress total; a failed ftell reports a total of 0.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    count_.store(0, std::memory_order_release);
    writtenCount_ = 0;
    header_.clear();
    headerFormat_ = HeaderFormat::None;
    const auto reader = format->makeReader(file);
    int result = 1;
    CTraceData record{};
    sLogExtraInfo extra{};
    while (count() < capacity_ && reader->next(record, extra)) {
        appendRead(record, extra);
        record = {};
        extra = {};
        // Progress is asked every 4096 records.
        if (progress && count() % 4096 == 0 && !progress(reader->position(), std::uint64_t(size > 0 ? size : 0))) {
            result = -2;
            break;
        }
    }
    // A binary file holds no line count to size the log by: a record that
    // finds the log full is a file too large for it.
    if (result == 1 && !format->lineBased && count() == capacity_ && reader->next(record, extra))
        result = -1;
    if (result == 1 && !reader->error().empty()) {
        lastError_ = reader->error();
        result = 0;
    }
    // The reader's state is stored even after a failure or cancel.
    reader->storeInto(*this);
    lastReadNotes_ = describeReadReport(reader->report());
    std::fclose(file);
    if (result != 1)
        return result;
    fromFile_ = true;
    return 1;
}

int CTraceLog::saveLogFile(const std::string& path)
{
    lastWriteNotes_.clear();
    if (count() == 0)
        return 1;
    LogOutputFile file(path);
    if (!file.get())
        return 0;
    const LogFormatEntry* format = logFormatEntryOfPath(path);
    bool written = false;
    if (format) {
        const auto writer = format->makeWriter(file.get());
        writer->prepareLog(*this);
        written = writer->begin(header_, headerFormat_);
        const int n = count();
        for (int i = 0; i < n; ++i)
            written = writer->write(recordAt(i), extraAt(i)) && written;
        written = writer->finish() && written;
        lastWriteNotes_ = describeWriteSkips(*writer, format->extension);
    }
    // commit() runs only when all writing succeeded.
    return written && file.commit() ? 1 : 0;
}

} // namespace kivplus
