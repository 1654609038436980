// kivtool log convert IN OUT | kivtool log stats FILE
// Both stream the file record by record, so memory stays small whatever its size.
#include "Command.h"

#include "trace/IdentifierCounts.h"
#include "trace/LogFormats.h"
#include "trace/LogOutputFile.h"
#include "trace/LogReadReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kivplus::CTraceData;
using kivplus::LogFormatEntry;
using kivplus::sLogExtraInfo;

constexpr const char* kFormats = "kl, asc, csv, blf, log or trc";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const LogFormatEntry* formatOf(const std::string& path)
{
    const LogFormatEntry* format = kivplus::logFormatEntryOfPath(path);
    if (!format)
        std::fprintf(stderr, "kivtool log: %s: not a %s file\n", path.c_str(), kFormats);
    return format;
}

File openInput(const std::string& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        std::fprintf(stderr, "kivtool log: %s: cannot open the file\n", path.c_str());
    return file;
}

bool readFailed(const std::string& path, const kivplus::LogReader& reader)
{
    if (reader.error().empty())
        return false;
    std::fprintf(stderr, "kivtool log: %s: %s\n", path.c_str(), reader.error().c_str());
    return true;
}

// True (and said) when out names the file in: the same file through any
// path, or, when out does not exist yet, the same path once resolved.
bool isTheInput(const std::string& in, const std::string& out)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    bool same = false;
    if (fs::exists(out, ec))
        same = fs::equivalent(in, out, ec);
    else
        same = fs::weakly_canonical(in, ec) == fs::weakly_canonical(out, ec) && !ec;
    if (same)
        std::fprintf(stderr, "kivtool log: %s: is the input file; choose another output\n", out.c_str());
    return same;
}

// Each line to standard error, after the program's name and the file.
void printNotes(const std::string& path, const std::vector<std::string>& notes)
{
    for (const std::string& note : notes)
        std::fprintf(stderr, "kivtool log: %s: %s\n", path.c_str(), note.c_str());
}

int convert(const std::string& in, const std::string& out)
{
    if (isTheInput(in, out))
        return 1;
    const LogFormatEntry* inFormat = formatOf(in);
    if (!inFormat)
        return 1;
    const File input = openInput(in);
    if (!input)
        return 1;
    const LogFormatEntry* outFormat = formatOf(out);
    if (!outFormat)
        return 1;
    const auto reader = inFormat->makeReader(input.get());
    // Written beside the output and put in its place only when whole; a file
    // without frames still gives a valid file of the output format.
    kivplus::LogOutputFile output(out);
    if (!output.get()) {
        std::fprintf(stderr, "kivtool log: %s: cannot write the file\n", out.c_str());
        return 1;
    }
    const auto writer = outFormat->makeWriter(output.get());
    CTraceData record{};
    sLogExtraInfo extra{};
    bool have = reader->next(record, extra);
    // The header is complete once the first record was read.
    bool ok = writer->begin(reader->header(), reader->headerFormat());
    long written = 0;
    while (have) {
        ok = writer->write(record, &extra) && ok;
        ++written;
        record = {};
        extra = {};
        have = reader->next(record, extra);
    }
    ok = writer->finish() && ok;
    if (readFailed(in, *reader))
        return 1;
    if (!ok || !output.commit()) {
        std::fprintf(stderr, "kivtool log: %s: cannot write the file\n", out.c_str());
        return 1;
    }
    written -= long(writer->skipped());
    printNotes(in, kivplus::describeReadReport(reader->report()));
    printNotes(out, kivplus::describeWriteSkips(*writer, outFormat->extension));
    std::printf("%ld records written to %s\n", written, out.c_str());
    return 0;
}

// Pairs listed by count when there are more than the table holds.
constexpr std::size_t kMostFrequentShown = 1000;

struct PairCount {
    std::string id;
    std::string channel;
    std::uint64_t count;
};

// Fewer first: the front of a heap of these is the least frequent kept.
bool moreFrequent(const PairCount& a, const PairCount& b)
{
    if (a.count != b.count)
        return a.count > b.count;
    return a.id != b.id ? a.id < b.id : a.channel < b.channel;
}

void printPair(std::string_view id, std::string_view channel, std::uint64_t count)
{
    std::printf("%-12.*s %-7.*s %llu\n", int(id.empty() ? 1 : id.size()), id.empty() ? "-" : id.data(),
                int(channel.empty() ? 1 : channel.size()), channel.empty() ? "-" : channel.data(),
                static_cast<unsigned long long>(count));
}

// Counts records per identifier and channel in memory of a fixed size: when
// the pairs do not fit the table, the file is read again, once per group of
// pairs (by hash), and the most frequent pairs are kept from each group.
int stats(const std::string& path)
{
    const LogFormatEntry* format = formatOf(path);
    if (!format)
        return 1;
    const File input = openInput(path);
    if (!input)
        return 1;
    std::fseek(input.get(), 0, SEEK_END);
    const long size = std::ftell(input.get());

    kivplus::IdentifierCounts counts;
    kivplus::LogRecordCounts kinds;
    std::vector<PairCount> mostFrequent;   // a heap by moreFrequent
    std::uint64_t otherPairs = 0, otherRecords = 0;
    long count = 0;
    std::string first, last;
    kivplus::LogReadReport report;
    std::uint64_t groups = 1;
    for (std::uint64_t group = 0; group < groups; ++group) {
        std::rewind(input.get());
        const auto reader = format->makeReader(input.get());
        count = 0;
        kinds = {};
        bool full = false;
        CTraceData record{};
        sLogExtraInfo extra{};
        while (reader->next(record, extra)) {
            if (count++ == 0)
                first = record.timeStamp;
            last = record.timeStamp;
            kinds.add(record, &extra);
            const std::uint64_t hash = kivplus::IdentifierCounts::hashOf(record);
            if ((hash >> 32) % groups == group && !counts.add(record, hash)) {
                full = true;
                break;
            }
            record = {};
            extra = {};
        }
        if (full) {
            // More groups, from the share of the file read before the table
            // filled, with room to spare; then start over.
            const double share = double(std::max<std::uint64_t>(reader->position(), 1)) / double(std::max(size, 1L));
            groups = groups * std::max<std::uint64_t>(2, std::uint64_t(1.5 / share) + 1);
            group = std::uint64_t(-1);
            counts.clear();
            mostFrequent.clear();
            otherPairs = otherRecords = 0;
            continue;
        }
        if (readFailed(path, *reader))
            return 1;
        report = reader->report();
        if (groups == 1)
            break;
        counts.drainSorted([&](std::string_view id, std::string_view channel, std::uint64_t n) {
            mostFrequent.push_back({std::string(id), std::string(channel), n});
            std::push_heap(mostFrequent.begin(), mostFrequent.end(), moreFrequent);
            if (mostFrequent.size() > kMostFrequentShown) {
                std::pop_heap(mostFrequent.begin(), mostFrequent.end(), moreFrequent);
                ++otherPairs;
                otherRecords += mostFrequent.back().count;
                mostFrequent.pop_back();
            }
        });
    }
    std::printf("records: %ld\n", count);
    const auto printKind = [](const char* kind, std::uint64_t n) {
        std::printf("%s: %llu\n", kind, static_cast<unsigned long long>(n));
    };
    printKind("data frames", kinds.data);
    printKind("remote frames", kinds.remote);
    printKind("error frames", kinds.error);
    printKind("event lines", kinds.events);
    printKind("CAN FD frames skipped", report.fdFrames);
    for (const auto& [kind, n] : report.skipped)
        std::printf("%s skipped: %llu\n", kind.c_str(), static_cast<unsigned long long>(n));
    if (report.unreadLines > 0)
        std::printf("lines not read as frames: %llu (the first is line %llu)\n",
                    static_cast<unsigned long long>(report.unreadLines),
                    static_cast<unsigned long long>(report.firstUnreadLine));
    for (const std::string& note : report.notes)
        std::printf("%s\n", note.c_str());
    if (count == 0)
        return 0;
    std::printf("first: %s\n", first.c_str());
    std::printf("last: %s\n", last.c_str());
    std::printf("%-12s %-7s %s\n", "identifier", "channel", "count");
    if (groups == 1) {
        counts.drainSorted(printPair);
        return 0;
    }
    std::sort_heap(mostFrequent.begin(), mostFrequent.end(), moreFrequent);
    for (const PairCount& pair : mostFrequent)
        printPair(pair.id, pair.channel, pair.count);
    std::printf("... and %llu other identifiers with %llu records\n", static_cast<unsigned long long>(otherPairs),
                static_cast<unsigned long long>(otherRecords));
    return 0;
}

int runLog(const kivtool::Args& args)
{
    if (args.size() == 3 && args[0] == "convert")
        return convert(args[1], args[2]);
    if (args.size() == 2 && args[0] == "stats")
        return stats(args[1]);
    std::fprintf(stderr, "usage: kivtool log convert IN OUT | kivtool log stats FILE\n");
    return 2;
}

kivtool::Registration reg({"log", "log convert IN OUT | log stats FILE   (kl, asc, csv, blf, log or trc by extension)",
                           &runLog});

} // namespace
