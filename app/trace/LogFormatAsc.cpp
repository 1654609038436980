#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/LogLineReader.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace kivplus {

namespace {

constexpr std::size_t kValueLimit = 150;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An identifier token: 1 to 8 hexadecimal digits, "x" after an extended one.
bool isIdentifierToken(std::string_view token)
{
    if (!token.empty() && token.back() == 'x')
        token.remove_suffix(1);
    if (token.empty() || token.size() > 8)
        return false;
    for (char c : token) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// Seconds as ASC writes them: digits, and a fraction after a point.
bool isSecondsText(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return false;
    for (const std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (!isDigit(c))
                return false;
        }
    }
    return true;
}

// The value of at most 8 hexadecimal digits.
std::uint32_t identifierValue(std::string_view digits)
{
    std::uint32_t value = 0;
    for (char c : digits)
        value = value << 4 | std::uint32_t(hexValue(c));
    return value;
}

int decimalValue(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (!isDigit(c) || value > 1000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool writeText(std::FILE* file, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::string generatedHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[96];
    // Day and month names are English whatever the user's locale.
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    strftime_l(date, sizeof date, "date %a %b %d %I:%M:%S %p %Y\r\n", &local, c);
    freelocale(c);
    return std::string(date) +
           "base hex  timestamps absolute\r\ninternal events logged\r\n// version 8.2.0\r\nBegin TriggerBlock\r\n";
}

} // namespace

std::string secondsText(const CTraceData& record)
{
    const std::int64_t micros = microsecondsOfTimeText(record.timeStampText());
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    return text;
}

bool timeStampFromSeconds(std::string_view seconds, char (&text)[18])
{
    std::size_t pos = 0;
    std::uint64_t whole = 0;
    while (pos < seconds.size() && isDigit(seconds[pos])) {
        if (whole > 100000000000ULL)
            return false;
        whole = whole * 10 + std::uint64_t(seconds[pos] - '0');
        ++pos;
    }
    // The fraction is the first up to six digits after the point, padded with zeros.
    char fraction[7] = "000000";
    if (pos < seconds.size() && seconds[pos] == '.') {
        ++pos;
        for (int i = 0; i < 6 && pos < seconds.size() && isDigit(seconds[pos]); ++i, ++pos)
            fraction[i] = seconds[pos];
    }
    const std::uint64_t hours = whole / 3600;
    if (hours > 9999)
        return false;
    const unsigned minutes = unsigned(whole % 3600 / 60);
    const unsigned secs = unsigned(whole % 60);
    const unsigned h = unsigned(hours);
    const char formatted[18] = {char('0' + h / 1000), char('0' + h / 100 % 10), char('0' + h / 10 % 10),
                                char('0' + h % 10),   ':',                      char('0' + minutes / 10),
                                char('0' + minutes % 10), ':',                  char('0' + secs / 10),
                                char('0' + secs % 10), '.',                     fraction[0],
                                fraction[1],          fraction[2],              fraction[3],
                                fraction[4],          fraction[5],              0};
    std::memcpy(text, formatted, sizeof formatted);
    return true;
}

namespace {

constexpr std::uint32_t kFdFlagEdl = 0x1000;
constexpr std::uint32_t kFdFlagRemote = 0x10;

// Header lines beyond this size are not kept (a file without data lines would
// otherwise be held whole).
constexpr std::size_t kHeaderLimit = 1 << 20;

// The value of a token of at most 8 hexadecimal digits; false for anything else.
bool hexToken(std::string_view token, std::uint32_t& value)
{
    if (token.empty() || token.size() > 8)
        return false;
    for (char c : token) {
        if (!isHexDigit(c))
            return false;
    }
    value = identifierValue(token);
    return true;
}

// Reads the lines of a CANoe/CANalyzer ASCII log: data, remote and error
// frames of classic CAN become records; CANFD lines without the FD flag are
// classic frames too, FD frames are counted; lines of other kinds are kept as
// event lines, those with a channel but an unknown layout also counted.
class AscReader : public LogReader {
public:
    explicit AscReader(std::FILE* file) : lines_(file) { headerFormat_ = CTraceLog::HeaderFormat::Asc; }

    bool next(CTraceData& record, sLogExtraInfo& extra) override
    {
        std::string_view line;
        while (error_.empty() && lines_.next(line)) {
            ++lineNumber_;
            if (inHeader_) {
                if (line.empty() || !(isDigit(line[0]) || line[0] == ' ')) {
                    if (header_.size() + line.size() <= kHeaderLimit)
                        header_.append(line);
                    continue;
                }
                inHeader_ = false;
            }
            if (line.size() <= 2 || line[0] == 'E')
                continue;
            const Line result = readLine(line, record, extra);
            if (result.fault) {
                error_ = "line " + std::to_string(lineNumber_) + ": " + result.fault;
                return false;
            }
            if (result.record)
                return true;
            record = {};
            extra = {};
        }
        return false;
    }
    std::uint64_t position() const override { return lines_.consumed(); }

private:
    struct Line {
        const char* fault = nullptr;   // what was expected when the line is malformed
        bool record = true;            // false: nothing to hand out (a CAN FD frame)
    };

    Line readLine(std::string_view line, CTraceData& record, sLogExtraInfo& extra)
    {
        LineCursor cursor(line);
        const std::string_view seconds = cursor.token();
        // A line that starts with a number starts with its time; a time the
        // record cannot hold is refused rather than cut to one it can.
        const bool numeric = !seconds.empty() && (isDigit(seconds[0]) || std::strchr("+-.", seconds[0]));
        std::uint64_t micros = 0;
        if (numeric && (!isSecondsText(seconds) || !parseScaledDecimal(seconds, 6, 100000000000ULL, micros) ||
                        !times_.place(micros, report_)))
            return {"expected a time in seconds below 10000 hours, such as 1.000000"};
        if (numeric) {
            // Put in place directly: this runs for every line of a file.
            formatRecordTime(micros, record.timeStamp);
            record.timeStampLength = 17;
            record.timeSeconds = std::int32_t(micros / 1000000);
        }

        cursor.skipSpaces();
        const LineCursor atChannel = cursor;
        const std::string_view channel = cursor.token();
        if (channel == "CANFD")
            return readFdLine(cursor, atChannel, micros, record, extra);
        // Event lines without a channel; a channel number that does not fit the
        // record keeps the line as an event too.
        if (channel.empty() || !isDigit(channel[0])) {
            extra.setValue(atChannel.restFromHere(kValueLimit));
            return {};
        }
        if (channel.size() > 1) {
            report_.unread(lineNumber_);
            extra.setValue(atChannel.restFromHere(kValueLimit));
            return {};
        }
        record.setChannel(channel);

        cursor.skipSpaces();
        const LineCursor atIdentifier = cursor;
        const std::string_view id = cursor.token();
        if (id == "ErrorFrame") {
            record.setDirection("Err");
            extra.setValue(cursor.rest(kValueLimit));
            return {};
        }
        const std::string_view direction = cursor.token();
        const std::string_view kind = cursor.token();
        const LineCursor afterKind = cursor;
        const std::string_view dlcToken = cursor.token();
        // The DLC is one hexadecimal digit; 9 to F of a classic frame mean 8 bytes.
        const int dlc = dlcToken.size() == 1 ? hexValue(dlcToken[0]) : -1;
        const bool frame = isIdentifierToken(id) && (direction == "Tx" || direction == "Rx");
        const bool remote = frame && kind == "r";
        if (!frame || (!remote && (kind != "d" || dlc < 0))) {
            if (!(id == "Statistic:" || id == "Status:"))
                report_.unread(lineNumber_);
            extra.setValue(atIdentifier.restFromHere(kValueLimit));
            return {};
        }

        const bool extendedId = id.back() == 'x';
        const std::uint32_t idValue = identifierValue(extendedId ? id.substr(0, id.size() - 1) : id);
        if (!extendedId && idValue > 0x7FF)
            return {"expected a standard identifier of 0 to 7FF (an extended one ends in x)"};
        if (idValue > 0x1FFFFFFF)
            return {"expected an extended identifier of 0 to 1FFFFFFF"};
        record.setMessageId(std::string("0x").append(extendedId ? id.substr(0, id.size() - 1) : id));
        record.setExtended(extendedId ? "Y" : "N");
        record.setDirection(direction == "Tx" ? "Tx" : "Rx");
        if (remote) {
            // The requested length is optional; details such as "Length = 1" may follow at once.
            const char dlcText[2] = {dlc > 0 ? char(std::toupper(dlcToken[0])) : '0', 0};
            record.setDlcText(dlcText);
            extra.setStatus(kRemoteFrameStatus);
            if (dlc < 0)
                cursor = afterKind;
            extra.setValue(cursor.rest(kValueLimit));
            return {};
        }

        char data[24] = {};
        int bytes = 0;
        for (; bytes < (dlc > 8 ? 8 : dlc); ++bytes) {
            LineCursor next = cursor;
            const std::string_view token = next.token();
            if (token.empty() || token.size() > 2 || !isHexDigit(token[0]) || !isHexDigit(token.back()))
                break;
            cursor = next;
            char* out = data + 3 * bytes;
            if (bytes)
                out[-1] = ' ';
            out[0] = token.size() == 2 ? token[0] : '0';
            out[1] = token.back();
        }
        // A line with fewer data bytes than its DLC keeps the bytes it has; a
        // DLC code above 8 with its 8 bytes is kept as it is.
        const char dlcText[2] = {dlc > 8 && bytes == 8 ? char(std::toupper(dlcToken[0])) : char('0' + bytes), 0};
        record.setDlcText(dlcText);
        record.setDataText(data);
        extra.setValue(cursor.rest(kValueLimit));
        return {};
    }

    // "CANFD <channel> <Rx|Tx> <id> [<name>] <brs> <esi> <dlc> <length> <data>
    // <duration> <bits> <flags> ..." or "CANFD <channel> <Rx|Tx> ErrorFrame ...".
    Line readFdLine(LineCursor cursor, const LineCursor& atChannel, std::uint64_t micros, CTraceData& record,
                    sLogExtraInfo& extra)
    {
        const auto unread = [&] {
            report_.unread(lineNumber_);
            extra.setValue(atChannel.restFromHere(kValueLimit));
            return Line{};
        };
        LogFrame frame;
        frame.timeMicros = micros;
        const std::string_view channel = cursor.token();
        const std::string_view direction = cursor.token();
        if (channel.size() != 1 || channel[0] < '1' || channel[0] > '9' || (direction != "Rx" && direction != "Tx"))
            return unread();
        frame.channel = channel[0] - '0';
        frame.kind = direction == "Tx" ? LogFrame::Kind::Tx : LogFrame::Kind::Rx;
        std::string_view id = cursor.token();
        if (id == "ErrorFrame") {
            record.setChannel(channel);
            record.setDirection("Err");
            extra.setValue(cursor.rest(kValueLimit));
            return {};
        }
        frame.extended = !id.empty() && id.back() == 'x';
        if (frame.extended)
            id.remove_suffix(1);
        std::string_view brs = cursor.token();
        if (!brs.empty() && !isDigit(brs[0]))
            brs = cursor.token();   // a symbolic name stood before it
        const std::string_view esi = cursor.token();
        const std::string_view dlcToken = cursor.token();
        const std::string_view lengthToken = cursor.token();
        std::uint32_t length = 0;
        if (!hexToken(id, frame.id) || frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu) || brs.empty() ||
            esi.empty() || dlcToken.size() != 1 || hexValue(dlcToken[0]) < 0 || lengthToken.empty() ||
            lengthToken.size() > 2 || !isDigit(lengthToken[0]) || !isDigit(lengthToken.back()))
            return unread();
        length = std::uint32_t(decimalValue(lengthToken));
        std::uint8_t data[64];
        for (std::uint32_t i = 0; i < length && i < 64; ++i) {
            if (!cursor.hexByte(data[i]))
                return unread();
        }
        cursor.token();   // message duration
        cursor.token();   // message length in bits
        std::uint32_t flags = 0;
        // Without its flags a CANFD line cannot say it holds a classic frame.
        if (!hexToken(cursor.token(), flags) || (flags & kFdFlagEdl) || length > 8) {
            ++report_.fdFrames;
            return {nullptr, false};
        }
        frame.dlc = std::uint8_t(hexValue(dlcToken[0]));
        frame.remote = flags & kFdFlagRemote;
        if (!frame.remote) {
            frame.size = std::uint8_t(length);
            std::memcpy(frame.data, data, length);
            if (frame.dlc <= 8 || frame.size != 8)
                frame.dlc = frame.size;
        }
        recordFromFrame(frame, record, extra);
        return {};
    }

    LogLineReader lines_;
    std::uint64_t lineNumber_ = 0;
    bool inHeader_ = true;
    RecordTimes times_;
};

class AscWriter : public LogWriter {
public:
    explicit AscWriter(std::FILE* file) : file_(file) {}

    bool begin(const std::string& header, CTraceLog::HeaderFormat format) override
    {
        ok_ = writeText(file_, format == CTraceLog::HeaderFormat::Asc && !header.empty() ? header
                                                                                         : generatedHeader());
        return ok_;
    }

    bool write(const CTraceData& r, const sLogExtraInfo* extra) override
    {
        const std::string value(extra ? extra->valueText() : std::string_view());
        // An ASC line names its channel, and an event line its text: without
        // them the line would be a bare time.
        if (r.channelLength == 0 && r.directionText() != "Err" && (r.messageIdLength > 0 || value.empty())) {
            skip(r.messageIdLength > 0 ? "frames without a channel" : "event lines without text");
            return true;
        }
        const std::string time = secondsText(r);
        char text[512];
        if (r.directionText() == "Err") {
            // An error frame keeps what its line said after the word.
            std::snprintf(text, sizeof text, "%11s %s  ErrorFrame%s%s\r\n", time.c_str(),
                          r.channelLength > 0 ? r.channel : "1", value.empty() ? "" : " ", value.c_str());
        } else if (r.channelLength == 0) {
            std::snprintf(text, sizeof text, "%11s %s\r\n", time.c_str(), value.c_str());
        } else if (r.messageIdLength == 0) {
            std::snprintf(text, sizeof text, "%11s %s  %s\r\n", time.c_str(), r.channel, value.c_str());
        } else {
            std::string id(r.messageIdText().substr(r.messageIdLength >= 2 ? 2 : 0));
            // An identifier above 7FF is extended whatever the record says, as
            // the other formats take it: without its x the line would not read back.
            if (r.extendedText() == "Y" || (isIdentifierToken(id) && identifierValue(id) > 0x7FF))
                id += 'x';
            const char* direction = r.directionText() == "Rx" ? "Rx" : "Tx";
            const bool remote = extra && extra->statusText() == kRemoteFrameStatus;
            if (remote)
                std::snprintf(text, sizeof text, "%11s %-2s %-10s      %2s   r %s%s%s\r\n", time.c_str(), r.channel,
                              id.c_str(), direction, r.dlcText, value.empty() ? "" : "  ", value.c_str());
            else if (extra)
                std::snprintf(text, sizeof text, "%11s %-2s %-10s      %2s   d %s %s  %s\r\n", time.c_str(),
                              r.channel, id.c_str(), direction, r.dlcText, r.dataText, value.c_str());
            else
                std::snprintf(text, sizeof text, "%11s %-2s %-10s      %2s   d %s %s\r\n", time.c_str(), r.channel,
                              id.c_str(), direction, r.dlcText, r.dataText);
        }
        const bool written = writeText(file_, text);
        ok_ = written && ok_;
        return written;
    }

    bool finish() override { return writeText(file_, "End TriggerBlock\r\n") && ok_; }

private:
    std::FILE* file_;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<LogReader> makeAscReader(std::FILE* file)
{
    return std::make_unique<AscReader>(file);
}

std::unique_ptr<LogWriter> makeAscWriter(std::FILE* file)
{
    return std::make_unique<AscWriter>(file);
}

} // namespace kivplus
