// kivtool log decode FILE --db1 DB [--db2 DB] [--signal NAME]... [--message NAME]...
// Streams a log and writes each decoded signal as one CSV row on standard
// output; records that cannot be decoded are counted on standard error.
#include "Command.h"

#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "trace/LogFormats.h"
#include "trace/RecordSignals.h"
#include "trace/TraceMessageLookup.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using kivplus::CMsgSignal;
using kivplus::CTraceData;
using kivplus::MessageIndex;
using kivplus::PhysicalValue;

constexpr const char* kUsage =
    "usage: kivtool log decode FILE --db1 DB [--db2 DB] [--signal NAME]... [--message NAME]...\n";

// Closes the input file when its holder leaves scope, so every early return below releases it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One per CAN channel: element 0 serves channel 1, element 1 channel 2. The index is built over
// the database, so the database must live as long as the index. Both stay null when that channel's
// option is absent, and a null index is what marks a channel without a database.
struct ChannelDatabase {
    std::unique_ptr<CMsgSignal> database;
    std::unique_ptr<MessageIndex> index;
};

// Loads a DBC or ARXML database (by extension); false after saying why.
bool loadDatabase(const std::string& path, ChannelDatabase& channel)
{
    // The text after the last dot picks the loader: "car.dbc" gives "dbc", and a name without a
    // dot gives an empty extension that is rejected before any load.
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    auto database = std::make_unique<CMsgSignal>();
    // A database that loads but holds no messages is refused too, since nothing could be decoded
    // with it.
    if (extension.empty() || !database->loadDatabase(path, extension) || database->messages.empty()) {
        const std::string reason = database->lastError().empty() ? "not a DBC or ARXML database" : database->lastError();
        std::fprintf(stderr, "kivtool log decode: %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    // Skipped statements are reported, but the database is still used.
    if (database->warningCount() > 0)
        std::fprintf(stderr, "kivtool log decode: %s: %zu statements skipped\n", path.c_str(),
                     database->warningCount());
    // The index is made from the object before the move; moving a unique_ptr keeps the object
    // where it is, so the index's reference stays valid.
    channel.index = std::make_unique<MessageIndex>(*database);
    channel.database = std::move(database);
    return true;
}

bool needsQuotes(const std::string& field)
{
    for (char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
void appendField(std::string& out, const std::string& field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    // Quotes inside are doubled: a"b becomes "a""b".
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The CSV fields of a message's names and units, made once per message: a
// frame's rows are then joined from them.
struct SignalFields {
    // Message Engine and signal Rpm give "Engine,Rpm,"; the value follows directly.
    std::string names;   // "message,signal,"
    // Unit rpm gives ",rpm,", so the label comes last in the row.
    std::string unit;    // ",unit,"
};

// Built once per message and kept in made, keyed by the message's address, so the database must
// outlive the map. The entries follow signalList's order, which lets a decoded value find its
// fields by the position of its signal.
const std::vector<SignalFields>& fieldsOf(const kivplus::tDbMessage& message,
                                          std::unordered_map<const kivplus::tDbMessage*, std::vector<SignalFields>>& made)
{
    // try_emplace adds an empty list only the first time; added says whether it still has to be
    // filled.
    auto [entry, added] = made.try_emplace(&message);
    if (added) {
        for (const kivplus::tDbSignal& signal : message.signalList) {
            SignalFields fields;
            appendField(fields.names, message.name);
            fields.names += ',';
            appendField(fields.names, signal.name);
            fields.names += ',';
            fields.unit += ',';
            appendField(fields.unit, signal.unit);
            fields.unit += ',';
            entry->second.push_back(std::move(fields));
        }
    }
    return entry->second;
}

// "seconds.micros,channel,0xID," of a record, the start of each of its rows
// (the time as secondsText writes it, without a format call per frame).
std::size_t rowHead(char (&head)[64], const CTraceData& record, int channel, std::uint32_t id)
{
    // The text is turned into microseconds, then split into whole seconds and a six-digit
    // fraction: 12.5 s is 12500000, written "12.500000".
    const std::int64_t micros = kivplus::microsecondsOfTimeText(record.timeStampText());
    // The seconds take at most 20 characters, well inside the first 24.
    char* p = std::to_chars(head, head + 24, micros / 1000000).ptr;
    *p++ = '.';
    const auto fraction = static_cast<int>(micros % 1000000);
    // Six digits are always written, from the hundred-thousands down: a fraction of 42 gives
    // "000042".
    for (int divisor = 100000; divisor > 0; divisor /= 10)
        *p++ = char('0' + fraction / divisor % 10);
    *p++ = ',';
    *p++ = char('0' + channel);
    *p++ = ',';
    *p++ = '0';
    *p++ = 'x';
    // to_chars writes hex in lower case: 0x1a3 comes out "1a3" and is raised to "1A3" below.
    p = std::to_chars(p, head + 60, id, 16).ptr;
    // Walks back from the last digit and stops on the 'x' written just before the digits.
    for (char* digit = p - 1; *digit != 'x'; --digit) {
        if (*digit >= 'a' && *digit <= 'f')
            *digit = char(*digit - 'a' + 'A');
    }
    *p++ = ',';
    // The head has no terminating null; callers append it by this length.
    return std::size_t(p - head);
}

int runDecode(const kivtool::Args& arguments)
{
    // A copy, because takeOption removes each option it takes and leaves only the positional
    // arguments.
    kivtool::Args args = arguments;
    std::string db1, db2, name;
    const bool haveDb1 = kivtool::takeOption(args, "--db1", db1);
    const bool haveDb2 = kivtool::takeOption(args, "--db2", db2);
    std::set<std::string> signalNames, messageNames;
    // --signal and --message may repeat; the sets drop duplicates, and an empty set means no
    // filter.
    while (kivtool::takeOption(args, "--signal", name))
        signalNames.insert(name);
    while (kivtool::takeOption(args, "--message", name))
        messageNames.insert(name);
    // Exactly one positional argument, the log, must remain, at least one database must be named,
    // and that argument must not be an option no one took.
    if (args.size() != 1 || (!haveDb1 && !haveDb2) || args[0].rfind("--", 0) == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string path = args[0];

    ChannelDatabase channels[2];
    if ((haveDb1 && !loadDatabase(db1, channels[0])) || (haveDb2 && !loadDatabase(db2, channels[1])))
        return 1;
    const kivplus::LogFormatEntry* format = kivplus::logFormatEntryOfPath(path);
    if (!format) {
        std::fprintf(stderr, "kivtool log decode: %s: not a kl, asc, csv, blf, log or trc file\n", path.c_str());
        return 1;
    }
    const std::unique_ptr<std::FILE, FileCloser> input(std::fopen(path.c_str(), "rb"));
    if (!input) {
        std::fprintf(stderr, "kivtool log decode: %s: cannot open the file\n", path.c_str());
        return 1;
    }

    // Rows gather in one buffer written a megabyte at a time.
    constexpr std::size_t kFlushSize = 1 << 20;
    // The CSV header goes first into the same buffer as the rows.
    std::string output = "time,channel,id,message,signal,value,unit,label\n";
    // Room past the flush size, so the rows of the frame that crosses it seldom make the buffer
    // grow.
    output.reserve(kFlushSize + 4096);
    bool writeFailed = false;
    const auto flush = [&] {
        // Once a write fails the flag stays set, but the buffer is still emptied, so reading goes
        // on.
        writeFailed = writeFailed || std::fwrite(output.data(), 1, output.size(), stdout) != output.size();
        output.clear();
    };

    const auto reader = format->makeReader(input.get());
    std::uint64_t records = 0, rows = 0, withoutFrame = 0, withoutDatabase = 0, withoutMessage = 0;
    std::vector<PhysicalValue> values;
    std::unordered_map<const kivplus::tDbMessage*, std::vector<SignalFields>> fields;
    CTraceData record{};
    kivplus::sLogExtraInfo extra{};
    while (reader->next(record, extra)) {
        ++records;
        const std::optional<std::uint32_t> id = kivplus::recordIdentifier(record);
        const std::string_view channelText = record.channelText();
        // Only the channel texts "1" and "2" pick a database; any other record, or one without an
        // identifier, counts as without a frame.
        const int channel = channelText == "1" ? 1 : channelText == "2" ? 2 : 0;
        if (!id || channel == 0) {
            ++withoutFrame;
        } else if (!channels[channel - 1].index) {
            ++withoutDatabase;
        } else if (const kivplus::tDbMessage* message =
                       channels[channel - 1].index->find(*id, record.extendedText() == "Y")) {
            if (messageNames.empty() || messageNames.count(message->name)) {
                std::uint8_t bytes[8] = {};
                // Up to eight data bytes are copied; size is how many the record holds.
                const std::size_t size = kivplus::recordDataBytes(record, bytes);
                values.clear();
                kivplus::decodeMessage(*message, bytes, size, values);
                char head[64];
                const std::size_t headLength = rowHead(head, record, channel, *id);
                const std::vector<SignalFields>& messageFields = fieldsOf(*message, fields);
                for (const PhysicalValue& value : values) {
                    const kivplus::tDbSignal& signal = *value.signal;
                    if (!signalNames.empty() && !signalNames.count(signal.name))
                        continue;
                    // The signal's position in signalList indexes the cached fields, which were
                    // built in that same order.
                    const SignalFields& field = messageFields[std::size_t(value.signal - message->signalList.data())];
                    output.append(head, headLength);
                    output += field.names;
                    // Together with the head, names, unit and label this gives the columns time,
                    // channel, id, message, signal, value, unit, label.
                    output += kivplus::shortestDecimal(value.value);
                    output += field.unit;
                    if (value.label)
                        appendField(output, *value.label);
                    output += '\n';
                    ++rows;
                }
                // The buffer is checked only after a whole frame, so a frame's rows are never
                // split across writes.
                if (output.size() >= kFlushSize)
                    flush();
            }
        } else {
            ++withoutMessage;
        }
        // Each record is read into empty structures.
        record = {};
        extra = {};
    }
    // The rows left in the buffer are written, then stdout is flushed so that a failure in its own
    // buffer is counted too.
    flush();
    writeFailed = std::fflush(stdout) != 0 || writeFailed;
    // A read error is reported after the rows decoded so far have been written.
    const bool failed = !reader->error().empty();
    if (failed)
        std::fprintf(stderr, "kivtool log decode: %s: %s\n", path.c_str(), reader->error().c_str());
    std::fprintf(stderr, "%llu records read, %llu signal values written\n", static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(rows));
    if (withoutDatabase > 0)
        std::fprintf(stderr, "%llu records on a channel without a database\n",
                     static_cast<unsigned long long>(withoutDatabase));
    if (withoutMessage > 0)
        std::fprintf(stderr, "%llu records with no message in the database\n",
                     static_cast<unsigned long long>(withoutMessage));
    if (withoutFrame > 0)
        std::fprintf(stderr, "%llu records without a frame\n", static_cast<unsigned long long>(withoutFrame));
    // A failed write ends with status 1 even when reading succeeded; otherwise the status follows
    // the read.
    if (writeFailed) {
        std::fprintf(stderr, "kivtool log decode: cannot write the output\n");
        return 1;
    }
    return failed ? 1 : 0;
}

kivtool::Registration reg({"log decode",
                           "log decode FILE --db1 DB [--db2 DB] [--signal NAME]... [--message NAME]...   (CSV of "
                           "physical signal values)",
                           &runDecode});

} // namespace
