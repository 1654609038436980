// PEAK's trace file (".trc"): versions 1.0 to 1.3 and 2.0 and 2.1 are read,
// 2.1 is written. Comment lines start with ";"; ";$FILEVERSION=" and
// ";$COLUMNS=" say how the message lines are laid out.
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/LogLineReader.h"

#include <cstring>
#include <ctime>
#include <string>

namespace kivplus {

namespace {

// Accepts ASCII digits only.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Time offset in milliseconds with up to three decimals, as microseconds.
bool parseOffset(std::string_view text, std::uint64_t& micros)
{
    // "12.3456" gives whole 12 and fraction 345 (the fourth decimal is dropped), so 12345
    // microseconds.
    return parseScaledDecimal(text, 3, 100000000000000ULL, micros);
}

// Streams message lines one by one. Comment lines before the first message give the version and
// columns, and the first message line fixes the column layout. Each message line is parsed into a
// LogFrame, its time is placed in range, and it is turned into a record.
class TrcReader : public LogReader {
public:
    explicit TrcReader(std::FILE* file) : lines_(file) {}

    bool next(CTraceData& record, sLogExtraInfo& extra) override
    {
        std::string_view line;
        // Once error_ is set, every later call returns false without reading.
        while (error_.empty() && lines_.next(line)) {
            ++lineNumber_;
            const std::size_t start = line.find_first_not_of(" \t");
            // Blank lines and lines of only spaces or a line end are skipped.
            if (start == std::string_view::npos || line[start] == '\r' || line[start] == '\n')
                continue;
            // The line end stays on: every field stops at it.
            const std::string_view rest = line.substr(start);
            // Header lines count until the first message line; later comments are skipped.
            if (rest[0] == ';') {
                // An empty columns_ means no message line has come yet, so only then are comment
                // lines read as header lines.
                if (columns_.empty())
                    readHeaderLine(LineCursor(rest).restFromHere(LogLineReader::kLineSize));
                continue;
            }
            // An unsupported version or a bad column list stops the read on the first message
            // line, with error_ set.
            if (columns_.empty() && !chooseColumns())
                return false;
            LogFrame frame;
            const int result = readMessage(rest, frame);
            if (result < 0)
                return false;
            // A result of 0 is a line counted in the report but not handed out as a record.
            if (result == 0)
                continue;
            // The first message decides whether times stay absolute or are taken relative to it; a
            // later time beyond the record's range ends the read.
            if (!times_.place(frame.timeMicros, report_))
                return fail("expected a time offset less than 9999 hours after the first message's");
            recordFromFrame(frame, record, extra);
            return true;
        }
        return false;
    }
    // Bytes taken by the line reader, used as the progress position.
    std::uint64_t position() const override { return lines_.consumed(); }

private:
    bool fail(const std::string& what)
    {
        error_ = "line " + std::to_string(lineNumber_) + ": " + what;
        return false;
    }
    int failMessage(const std::string& what)
    {
        fail(what);
        return -1;
    }

    // The line comes without its line end. The key must start the line exactly, and only the first
    // token of the value is kept, so ";$FILEVERSION=2.1 x" gives "2.1".
    void readHeaderLine(std::string_view line)
    {
        const auto value = [&](std::string_view key) {
            return line.substr(0, key.size()) == key ? line.substr(key.size()) : std::string_view();
        };
        if (const auto v = value(";$FILEVERSION="); !v.empty())
            version_ = std::string(LineCursor(v).token());
        if (const auto v = value(";$COLUMNS="); !v.empty())
            declaredColumns_ = std::string(LineCursor(v).token());
    }

    // The columns of the message lines: N number, O offset, T type, B bus,
    // I identifier, d direction, R reserved, L length code, l length, D data.
    bool chooseColumns()
    {
        std::string layout;
        // A file without a version line is read with the 1.0 layout.
        if (version_.empty() || version_ == "1.0")
            layout = "NOILD";
        else if (version_ == "1.1")
            layout = "NOTILD";
        else if (version_ == "1.2")
            layout = "NOBTILD";
        else if (version_ == "1.3")
            layout = "NOBTIRLD";
        else if (version_ == "2.0" || version_ == "2.1")
            layout = version_ == "2.0" ? "NOTIdlD" : "NOTBIdRLD";
        else
            return fail("file version " + version_ + " is not supported (1.0 to 1.3, 2.0 and 2.1 are)");
        // A declared column list replaces the layout only for 2.x files; its commas are dropped,
        // so "N,O,T,B,I,d,R,L,D" gives "NOTBIdRLD".
        if (!declaredColumns_.empty() && version_.substr(0, 1) == "2") {
            layout.clear();
            for (char c : declaredColumns_) {
                if (c != ',')
                    layout += c;
            }
        }
        // readMessage stops at the first D and reads the data bytes from there, so D must come
        // last; the offset and identifier must be present too.
        if (layout.find('O') == std::string::npos || layout.find('I') == std::string::npos ||
            layout.find('D') == std::string::npos || layout.back() != 'D' || layout.size() > 16)
            return fail("the columns must hold the time offset, the identifier and the data, data last");
        columns_ = layout;
        return true;
    }

    // Counts a line that is no frame of the record model: CAN FD frames apart,
    // the others by their type. Returns 0.
    int skipLine(std::string_view type)
    {
        // Frames of these types go to fdFrames; every other type is counted in the report under a
        // kind name, and an unknown type's name is cut to 8 characters.
        if (type == "FD" || type == "FB" || type == "FE" || type == "BI")
            ++report_.fdFrames;
        else if (type == "ST" || type == "bus")
            report_.skip("status lines (ST)");
        else if (type == "EC")
            report_.skip("error counter lines (EC)");
        else if (type == "EV")
            report_.skip("event lines (EV)");
        else if (type == "Warng" || type == "WR")
            report_.skip("warning lines (WR)");
        else
            report_.skip("lines of type " + std::string(type.substr(0, 8)));
        return 0;
    }

    // 1 a frame, 0 a line of a kind the records do not hold (counted), -1 a bad line.
    int readMessage(std::string_view line, LogFrame& frame)
    {
        // Takes one token per column in layout order, up to the data column.
        LineCursor cursor(line);
        // Layouts without a T column read every line as a data frame.
        std::string_view type = "DT";
        const auto isError = [&type] { return type == "ER" || type == "Error"; };
        for (char column : columns_) {
            if (column == 'D')
                break;
            // A copy of the cursor at this token, so an error frame can hand the token back to the
            // next column.
            const LineCursor atToken = cursor;
            const std::string_view token = cursor.token();
            if (token.empty())
                return failMessage(std::string("the line ends before column ") + column);
            switch (column) {
            case 'O':
                if (!parseOffset(token, frame.timeMicros))
                    return failMessage("expected a time offset in milliseconds");
                break;
            case 'T':
                type = token;
                // The line is skipped as soon as its type is known; columns after T are not
                // checked.
                if (type != "DT" && type != "Rx" && type != "Tx" && type != "RR" && !isError())
                    return skipLine(type);
                break;
            case 'B':
                if (token.size() != 1 || token[0] < '1' || token[0] > '9')
                    return failMessage("expected a bus number 1 to 9");
                frame.channel = token[0] - '0';
                break;
            case 'I':
                // Version 1.0 marks bus status lines with this identifier.
                if (columns_ == "NOILD" && token == "FFFFFFFF")
                    return skipLine("bus");
                // A "-" identifier leaves the id at 0.
                if (token == "-")
                    break;
                if (token.size() > 8)
                    return failMessage("the identifier has more than 8 digits");
                for (char c : token) {
                    const int v = hexValue(c);
                    // With a non-hex character in an error frame, the cursor goes back so the same
                    // token is read for the next column.
                    if (v < 0 && isError()) {
                        // An error frame may leave its identifier column empty.
                        cursor = atToken;
                        frame.id = 0;
                        break;
                    }
                    if (v < 0)
                        return failMessage("the identifier is not hexadecimal");
                    frame.id = frame.id << 4 | std::uint32_t(v);
                }
                // The digit count also marks a frame as extended, so "00000123" is extended while
                // "123" is not.
                frame.extended = token.size() > 4 || frame.id > 0x7FF;
                // Keeps only the low 29 bits of the identifier.
                frame.id &= 0x1FFFFFFFu;
                break;
            case 'd': frame.kind = token == "Tx" ? LogFrame::Kind::Tx : LogFrame::Kind::Rx; break;
            case 'L':
            case 'l':
                // One or two decimal digits, so "12" gives 12; anything else is a bad line.
                if (token.size() > 2 || !isDigit(token[0]) || (token.size() == 2 && !isDigit(token[1])))
                    return failMessage("expected a data length");
                frame.dlc = std::uint8_t(token.size() == 2 ? (token[0] - '0') * 10 + (token[1] - '0') : token[0] - '0');
                break;
            default: break;
            }
        }
        // The type column wins over the direction column; an error frame is never marked extended.
        if (type == "Rx" || type == "Tx") {
            frame.kind = type == "Tx" ? LogFrame::Kind::Tx : LogFrame::Kind::Rx;
        } else if (type == "RR") {
            frame.remote = true;
        } else if (isError()) {
            frame.kind = LogFrame::Kind::Error;
            frame.extended = false;
        }
        // Data frames may carry a DLC code up to 15, error frames at most 8.
        if (frame.dlc > 15 || (frame.dlc > 8 && frame.kind == LogFrame::Kind::Error))
            return failMessage("expected a data length of 0 to 8 (a DLC code up to 15)");
        // Looks at the token after the columns through a copy, so the cursor stays before the
        // data.
        const std::string_view first = LineCursor(cursor).token();
        if (first == "RTR") {
            frame.remote = true;
        }
        // Remote frames read no data bytes.
        if (frame.remote)
            return 1;
        // A DLC code of 9 to 15 of a classic frame means 8 bytes.
        const std::uint8_t bytes = frame.dlc > 8 ? 8 : frame.dlc;
        // Exactly that many hex bytes must follow; fewer make the line bad, and any tokens after
        // them are ignored.
        for (; frame.size < bytes; ++frame.size) {
            if (!cursor.hexByte(frame.data[frame.size]))
                return failMessage("expected " + std::to_string(bytes) + " data bytes in hexadecimal");
        }
        return 1;
    }

    LogLineReader lines_;
    long lineNumber_ = 0;
    std::string version_;
    std::string declaredColumns_;
    std::string columns_;
    RecordTimes times_;
};

// Writes version 2.1 with a fixed header from begin(), then one numbered line per frame record.
// The header handed to begin() is not used.
class TrcWriter : public LogWriter {
public:
    explicit TrcWriter(std::FILE* file) : file_(file) {}

    bool begin(const std::string&, CTraceLog::HeaderFormat) override
    {
        // The start time counts days since 30 December 1899, as PEAK's tools do.
        const double days = double(std::time(nullptr)) / 86400.0 + 25569.0;
        char header[1024];
        std::snprintf(header, sizeof header,
                      ";$FILEVERSION=2.1\r\n"
                      ";$STARTTIME=%.10f\r\n"
                      ";$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
                      ";\r\n"
                      ";   Written by KivPlus\r\n"
                      ";\r\n"
                      ";   Message   Time    Type    ID     Rx/Tx\r\n"
                      ";   Number    Offset  |  Bus  [hex]  |  Reserved\r\n"
                      ";   |         [ms]    |  |    |      |  |  Data Length Code\r\n"
                      ";   |         |       |  |    |      |  |  |    Data [hex] ...\r\n"
                      ";   |         |       |  |    |      |  |  |    |\r\n"
                      ";---+-- ------+------ +- +- --+----- +- +- +--- +- -- -- -- -- -- -- --\r\n",
                      days);
        ok_ = std::fputs(header, file_) >= 0;
        return ok_;
    }

    bool write(const CTraceData& record, const sLogExtraInfo* extra) override
    {
        LogFrame frame;
        // A record that is not a frame is counted by kind and skipped; the write still counts as a
        // success.
        if (!frameFromRecord(record, extra, frame)) {
            skip("event lines without a frame");
            return true;
        }
        // Starts as "-" with its terminator, which error frames write as their identifier.
        char id[10] = "-";
        const bool error = frame.kind == LogFrame::Kind::Error;
        if (!error)
            *(frame.extended ? appendHexDigits(id, frame.id, 8) : appendHexDigits(id, frame.id, 4)) = 0;
        // Zero-filled so the text stays terminated; 8 bytes take 23 characters.
        char data[32] = {};
        char* out = data;
        for (int i = 0; i < (frame.remote ? 0 : frame.size); ++i) {
            if (i)
                *out++ = ' ';
            out = appendHexDigits(out, frame.data[i], 2);
        }
        char time[32];
        *appendDecimal(time, frame.timeMicros / 1000) = 0;
        char line[160];
        // The columns are number, offset, type, bus, identifier, direction, a reserved "-", the
        // DLC and the data; a channel of 0 is written as bus 1.
        std::snprintf(line, sizeof line, "%7llu %9s.%03u %s %2d %8s %2s -  %-4d %s\r\n",
                      static_cast<unsigned long long>(++number_), time, unsigned(frame.timeMicros % 1000),
                      error ? "ER" : frame.remote ? "RR" : "DT", frame.channel > 0 ? frame.channel : 1, id,
                      frame.kind == LogFrame::Kind::Tx ? "Tx" : "Rx", frame.dlc, data);
        // Once a write fails, ok_ stays false for every later write and for finish().
        ok_ = std::fputs(line, file_) >= 0 && ok_;
        return ok_;
    }

    bool finish() override { return ok_; }

private:
    std::FILE* file_;
    std::uint64_t number_ = 0;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<LogReader> makeTrcReader(std::FILE* file)
{
    return std::make_unique<TrcReader>(file);
}

std::unique_ptr<LogWriter> makeTrcWriter(std::FILE* file)
{
    return std::make_unique<TrcWriter>(file);
}

} // namespace kivplus
