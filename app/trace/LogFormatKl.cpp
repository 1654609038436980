/*
 * Reads and writes the kl text log, one record per line as eight fields each followed by a comma:
 * time stamp, direction, channel, extended, identifier, DLC, data and name. The writer holds up to
 * ten records and passes them to writeKlRecords, which issues one fwrite per block of ten lines;
 * finish flushes whatever is left. The reader turns each line longer than two characters back into
 * a record through readKlLine.
 */
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/LogLineReader.h"

#include <algorithm>
#include <cstring>

namespace kivplus {

namespace {

// Holds one block of kLinesPerBlock lines, which leaves 180 bytes per line on average.
constexpr std::size_t kBlockSize = 1800;
constexpr int kLinesPerBlock = 10;

// Copies the text and a comma without checking space and returns the position after the comma, so
// the caller's buffer must have room.
char* appendField(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = ',';
    return out;
}

} // namespace

bool writeKlRecords(std::FILE* file, const CTraceData* records, int count)
{
    bool ok = true;
    // Records go out in blocks of ten, each written with one fwrite; a failed block makes the
    // result false, but later blocks are still written.
    for (int first = 0; first < count; first += kLinesPerBlock) {
        char block[kBlockSize] = {};
        char* out = block;
        const int last = std::min(count, first + kLinesPerBlock);
        for (int i = first; i < last; ++i) {
            const CTraceData& r = records[i];
            out = appendField(out, r.timeStampText());
            out = appendField(out, r.directionText());
            out = appendField(out, r.channelText());
            out = appendField(out, r.extendedText());
            out = appendField(out, r.messageIdText());
            out = appendField(out, r.dlcTextView());
            out = appendField(out, r.dataTextView());
            out = appendField(out, r.messageNameText());
            *out++ = '\n';
        }
        const std::size_t size = std::size_t(out - block);
        ok = std::fwrite(block, 1, size, file) == size && ok;
    }
    return ok;
}

void readKlLine(std::string_view line, CTraceData& record)
{
    LineCursor cursor(line);
    record.setTimeStamp(cursor.field());
    record.setDirection(cursor.field());
    record.setChannel(cursor.field());
    record.setExtended(cursor.field());
    record.setMessageId(cursor.field());
    record.setDlcText(cursor.field());
    record.setDataText(cursor.field());
    // The name is the rest of the line with the comma that appendField put after it removed, so
    // "EngineData," gives "EngineData".
    std::string_view name = cursor.rest(150);
    if (!name.empty() && name.back() == ',')
        name.remove_suffix(1);
    record.setMessageName(name);
}

namespace {

class KlReader : public LogReader {
public:
    explicit KlReader(std::FILE* file) : lines_(file) {}

    bool next(CTraceData& record, sLogExtraInfo&) override
    {
        std::string_view line;
        while (lines_.next(line)) {
            if (line.size() <= 2)
                continue;
            readKlLine(line, record);
            return true;
        }
        return false;
    }
    std::uint64_t position() const override { return lines_.consumed(); }

private:
    LogLineReader lines_;
};

// Collects ten records and writes them as one block, as the automatic log does.
class KlWriter : public LogWriter {
public:
    explicit KlWriter(std::FILE* file) : file_(file) {}

    bool begin(const std::string&, CTraceLog::HeaderFormat) override { return true; }
    // A kl line has no mark of a remote frame: one would read back as a data frame.
    bool write(const CTraceData& record, const sLogExtraInfo* extra) override
    {
        if (extra && extra->statusText() == kRemoteFrameStatus) {
            skip("remote frames");
            return true;
        }
        block_[pending_++] = record;
        // Returns true until the tenth pending record, then the result of the flush.
        return pending_ < kLinesPerBlock || flush();
    }
    bool finish() override { return flush(); }

private:
    bool flush()
    {
        // pending_ is cleared before writing, so a block that fails to write is dropped rather
        // than retried; with nothing pending, the result is true.
        const int n = pending_;
        pending_ = 0;
        return n == 0 || writeKlRecords(file_, block_, n);
    }

    std::FILE* file_;
    CTraceData block_[kLinesPerBlock] = {};
    int pending_ = 0;
};

} // namespace

std::unique_ptr<LogReader> makeKlReader(std::FILE* file)
{
    return std::make_unique<KlReader>(file);
}

std::unique_ptr<LogWriter> makeKlWriter(std::FILE* file)
{
    return std::make_unique<KlWriter>(file);
}

} // namespace kivplus
