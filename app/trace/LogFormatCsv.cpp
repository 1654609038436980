/*
 * Reads and writes a comma-separated bus traffic log that has a text header of several lines and a
 * fixed column order: Line, absolute and relative seconds, Status, Er, Tx, Description, Network,
 * Node, Arb ID, Remote, Xtd, eight byte columns and a trailing value. The reader keeps every line
 * before the first one starting with "1," as header text. It then turns each data line into a
 * CTraceData record and its extra info, numbering network names as channels in order of first use
 * and copying those names into the log in storeInto. The writer emits either the header kept from
 * a CSV file or a generated one, then one line per record, filling its Network column from two
 * fixed names that prepareLog puts into the log. The node is appended to Description on writing
 * and stripped again on reading, so the column survives being read and written back.
 */
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/LogLineReader.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace kivplus {

namespace {

constexpr const char* kNetwork1 = "HS CAN";
constexpr const char* kNetwork2 = "HS CAN2 (neoVI 3G)";

bool writeText(std::FILE* file, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::string generatedHeader()
{
    // The date is formatted in a "C" locale so that month order and AM/PM do not follow the
    // process locale.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[96];
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    strftime_l(date, sizeof date, "Save Date,%m/%d/%Y\nSave Time,%I:%M:%S %p", &local, c);
    freelocale(c);
    return std::string("Vehicle Spy 3 Bus Traffic File\r\n") + date +
           "\r\nNotes,\r\n\r\n"
           "Network Description,Hardware,Network,Protocol,Baud Rate\r\n"
           "HS CAN,Default,HS CAN,CAN,500000,\r\n"
           "HS CAN2 (neoVI 3G),Default,HS CAN2 (neoVI 3G),CAN,500000,\r\n\r\n"
           "Line,Abs Time(Sec),Rel Time (Sec),Status,Er,Tx,Description,Network,Node,Arb ID,Remote,Xtd,"
           "B1,B2,B3,B4,B5,B6,B7,B8,Value,Trigger,Signals\r\n"
           "Line,Abs Time(Sec),Rel Time (Sec),Status,Er,Tx,Description,Network,Node,PT,Trgt,Src,"
           "B1,B2,B3,B4,B5,B6,B7,B8,Value,Trigger,Signals\r\n";
}

// Only the first character counts: "T", "True" and "t" are true, while anything else, including an
// empty field, is false.
bool startsWithTrue(std::string_view text)
{
    return !text.empty() && (text[0] == 'T' || text[0] == 't');
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::strchr(" \t\r\n", text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.remove_suffix(1);
    return text;
}

// The channel number of a network name: slots are taken in order of first use.
using NetworkNames = char[CTraceLog::kNetworkSlots][20];

// Names are compared after storeText puts them in a 20-byte buffer; when every one of the
// kNetworkSlots slots holds another name, the result is 0.
int channelOfNetwork(NetworkNames& names, std::string_view network)
{
    char stored[20];
    storeText(stored, network);
    for (int slot = 0; slot < CTraceLog::kNetworkSlots; ++slot) {
        if (names[slot][0] == 0) {
            std::memcpy(names[slot], stored, sizeof stored);
            return slot + 1;
        }
        if (std::strcmp(names[slot], stored) == 0)
            return slot + 1;
    }
    return 0;
}

// One data line; the record and extra must be zero-filled.
void readCsvDataLine(std::string_view line, NetworkNames& names, CTraceData& record, sLogExtraInfo& extra)
{
    LineCursor cursor(line);
    cursor.field();   // Line
    char time[18];
    if (timeStampFromSeconds(cursor.field(), time))
        record.setTimeStamp(time);
    cursor.field();   // Rel Time
    extra.setStatus(cursor.field());
    const std::string_view er = cursor.field();
    const std::string_view tx = cursor.field();
    // Er wins over Tx, so a line with both true reads as "Err".
    record.setDirection(startsWithTrue(er) ? "Err" : startsWithTrue(tx) ? "Tx" : "Rx");
    std::string_view description = cursor.field();
    const std::string_view network = cursor.field();
    const std::string_view node = cursor.field();
    // E.g. Description "EngineData ECU1" with Node "ECU1" is stored as the name "EngineData"; a
    // description exactly equal to the node is kept whole.
    extra.setNode(node);
    // The writer puts the node after the name; take it off again so that a file
    // read and written back keeps its Description column.
    if (!node.empty() && description.size() > node.size() &&
        description.substr(description.size() - node.size()) == node &&
        description[description.size() - node.size() - 1] == ' ')
        description.remove_suffix(node.size() + 1);
    if (!description.empty())
        record.setMessageName(description);

    const int channel = channelOfNetwork(names, network);
    // The channel is stored as one digit, so only slots 1 to 9 are set; a later network leaves the
    // channel empty.
    if (channel >= 1 && channel <= 9) {
        const char text[2] = {char('0' + channel), 0};
        record.setChannel(text);
    }
    const std::string_view id = cursor.field();
    // Arb ID is stored with a "0x" prefix, which the writer cuts off again.
    if (!id.empty())
        record.setMessageId(std::string("0x").append(id));
    const bool remote = startsWithTrue(cursor.field());
    // A remote frame is marked by replacing the status with kRemoteFrameStatus, and only when it
    // has an identifier.
    if (remote && !id.empty())
        extra.setStatus(kRemoteFrameStatus);
    // Only an exact "T" marks an extended identifier.
    record.setExtended(cursor.field() == "T" ? "Y" : "N");

    // Eight pairs with seven spaces take 23 characters, so the last zero stays as the terminator.
    char data[24] = {};
    int bytes = 0;
    // Empty byte columns are skipped rather than counted. A one-digit field gets a leading 0 and a
    // longer one keeps its first two characters, so the columns "1" and "AB" give the data "01 AB"
    // and a DLC of 2.
    for (int j = 0; j < 8; ++j) {
        const std::string_view byte = cursor.field();
        if (byte.empty())
            continue;
        char* out = data + 3 * bytes;
        if (bytes)
            out[-1] = ' ';
        out[0] = byte.size() >= 2 ? byte[0] : '0';
        out[1] = byte.size() >= 2 ? byte[1] : byte[0];
        ++bytes;
    }
    record.setDataText(data);
    const char dlc[2] = {char('0' + bytes), 0};
    record.setDlcText(dlc);
    // Everything after the eighth byte column, later commas included, becomes the value.
    extra.setValue(cursor.rest(150));
}

// Header lines beyond this size are not kept.
constexpr std::size_t kHeaderLimit = 1 << 20;

class CsvReader : public LogReader {
public:
    explicit CsvReader(std::FILE* file) : lines_(file) { headerFormat_ = CTraceLog::HeaderFormat::Csv; }

    // The first line whose trimmed text starts with "1," ends the header and is itself read as
    // data; per readCsvDataLine, record and extra must arrive zero-filled.
    bool next(CTraceData& record, sLogExtraInfo& extra) override
    {
        std::string_view line;
        while (lines_.next(line)) {
            if (inHeader_) {
                const std::string_view text = trimmed(line);
                if (text.substr(0, 2) != "1,") {
                    // Header text beyond 1 MiB is dropped line by line; each kept line is trimmed
                    // and then ends in CRLF.
                    if (header_.size() + text.size() <= kHeaderLimit)
                        header_.append(text).append("\r\n");
                    continue;
                }
                inHeader_ = false;
            }
            // Lines of at most two characters, such as a bare CRLF, are skipped.
            if (line.size() <= 2)
                continue;
            readCsvDataLine(line, names_, record, extra);
            return true;
        }
        return false;
    }
    std::uint64_t position() const override { return lines_.consumed(); }
    // Hands the log the network names in the order they were first seen, so the channel numbers
    // read match those names.
    void storeInto(CTraceLog& log) const override
    {
        LogReader::storeInto(log);
        std::memcpy(log.networkNames(), names_, sizeof names_);
    }

private:
    LogLineReader lines_;
    bool inHeader_ = true;
    NetworkNames names_ = {};
};

// Networks are written by channel: channel 1 "HS CAN", channel 2 "HS CAN2 (neoVI 3G)".
class CsvWriter : public LogWriter {
public:
    // Only the first two slots get names, so any other channel gets an empty Network column.
    explicit CsvWriter(std::FILE* file) : file_(file)
    {
        storeText(names_[0], kNetwork1);
        storeText(names_[1], kNetwork2);
    }

    // Network names read from a file are not written back.
    void prepareLog(CTraceLog& log) override { std::memcpy(log.networkNames(), names_, sizeof names_); }

    // The given header is reused only if it came from a CSV file and is not empty; otherwise a new
    // one with the current date is written.
    bool begin(const std::string& header, CTraceLog::HeaderFormat format) override
    {
        ok_ = writeText(file_, format == CTraceLog::HeaderFormat::Csv && !header.empty() ? header : generatedHeader());
        return ok_;
    }

    bool write(const CTraceData& r, const sLogExtraInfo* extra) override
    {
        // The relative time is the gap to the previous record and is "0" on the first one; e.g.
        // 12.500000 followed by 12.750000 gives 0.250000.
        const std::string absolute = secondsText(r);
        const double now = std::strtod(absolute.c_str(), nullptr);
        char relative[40] = "0";
        if (previous_ != 0)
            std::snprintf(relative, sizeof relative, "%.6lf", now - previous_);
        previous_ = now;

        line_ = std::to_string(++lineNumber_);
        line_ += ',';
        line_ += absolute;
        line_ += ',';
        line_ += relative;
        line_ += ',';
        line_ += extra ? extra->statusText() : std::string_view(" ");
        line_ += ',';
        // Er and Tx: an event line is neither.
        const std::string_view direction = r.directionText();
        // Maps the record's direction onto the Er and Tx columns, the reverse of the reader's
        // mapping.
        line_ += direction == "Tx" ? "F,T" : direction == "Err" ? "T,F" : "F,F";
        line_ += ',';
        // The node is added only after a non-empty name, which is the form readCsvDataLine strips
        // again.
        if (r.messageNameLength > 0) {
            line_ += r.messageNameText();
            if (extra && extra->nodeLength > 0) {
                line_ += ' ';
                line_ += extra->nodeText();
            }
        }
        line_ += ',';
        const int channel = std::atoi(r.channel);
        // A missing channel, or one outside 1 to kNetworkSlots, leaves the Network column empty.
        if (r.channelLength > 0 && channel >= 1 && channel <= CTraceLog::kNetworkSlots)
            line_ += names_[channel - 1];
        line_ += ',';
        line_ += extra ? extra->nodeText() : std::string_view(" ");
        line_ += ',';
        // Drops the first two characters, the "0x" that the reader adds.
        if (r.messageIdLength > 2)
            line_ += r.messageIdText().substr(2);
        const bool remote = extra && extra->statusText() == kRemoteFrameStatus;
        line_ += remote ? ",T," : ",F,";
        line_ += r.extendedText() == "Y" ? "T" : "F";
        // The data bytes the record holds (a DLC code above 8 stands for 8 of them).
        const std::string_view data = r.dataTextView();
        // Data bytes sit every three characters, as in "11 22 33", so column b takes the two
        // characters at 3*(b-1); remote frames leave all eight columns empty.
        for (int b = 1; b <= 8; ++b) {
            line_ += ',';
            const std::size_t at = std::size_t(3 * (b - 1));
            if (!remote && at + 1 < data.size())
                line_ += data.substr(at, 2);
        }
        line_ += ',';
        line_ += extra ? extra->valueText() : std::string_view(" ");
        line_ += "\r\n";
        // Returns this line's own result, while ok_ keeps any failure for finish.
        const bool written = writeText(file_, line_);
        ok_ = written && ok_;
        return written;
    }

    bool finish() override { return ok_; }

private:
    std::FILE* file_;
    NetworkNames names_ = {};
    double previous_ = 0;
    long lineNumber_ = 0;
    std::string line_;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<LogReader> makeCsvReader(std::FILE* file)
{
    return std::make_unique<CsvReader>(file);
}

std::unique_ptr<LogWriter> makeCsvWriter(std::FILE* file)
{
    return std::make_unique<CsvWriter>(file);
}

} // namespace kivplus
