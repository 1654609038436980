// kivtool log convert IN OUT | kivtool log stats FILE
// Both stream the file record by record, so memory stays small whatever its size.
#include "Command.h"

#include "trace/LogFormats.h"
#include "trace/LogOutputFile.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

int convert(const std::string& in, const std::string& out)
{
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
    CTraceData record{};
    sLogExtraInfo extra{};
    bool have = reader->next(record, extra);
    long written = 0;
    // An empty log makes no file, as saving one does.
    if (have) {
        kivplus::LogOutputFile output(out);
        if (!output.get()) {
            std::fprintf(stderr, "kivtool log: %s: cannot write the file\n", out.c_str());
            return 1;
        }
        const auto writer = outFormat->makeWriter(output.get());
        bool ok = writer->begin(reader->header(), reader->headerFormat());
        while (have) {
            ok = writer->write(record, &extra) && ok;
            ++written;
            record = {};
            extra = {};
            have = reader->next(record, extra);
        }
        ok = writer->finish() && ok;
        if (readFailed(in, *reader)) {
            std::remove(out.c_str());
            return 1;
        }
        if (!ok || !output.close()) {
            std::fprintf(stderr, "kivtool log: %s: cannot write the file\n", out.c_str());
            return 1;
        }
        written -= long(writer->skipped());
        if (writer->skipped() > 0)
            std::printf("%llu records without a frame skipped (the format holds frames only)\n",
                        static_cast<unsigned long long>(writer->skipped()));
    } else if (readFailed(in, *reader)) {
        return 1;
    }
    if (reader->skipped() > 0)
        std::printf("%llu objects of other kinds skipped in %s\n", static_cast<unsigned long long>(reader->skipped()),
                    in.c_str());
    std::printf("%ld records written to %s\n", written, out.c_str());
    return 0;
}

int stats(const std::string& path)
{
    const LogFormatEntry* format = formatOf(path);
    if (!format)
        return 1;
    const File input = openInput(path);
    if (!input)
        return 1;
    const auto reader = format->makeReader(input.get());
    long count = 0;
    std::string first, last;
    std::map<std::pair<std::string, std::string>, long> perId;
    CTraceData record{};
    sLogExtraInfo extra{};
    while (reader->next(record, extra)) {
        if (count++ == 0)
            first = record.timeStamp;
        last = record.timeStamp;
        ++perId[{std::string(record.messageIdText()), std::string(record.channelText())}];
        record = {};
        extra = {};
    }
    if (readFailed(path, *reader))
        return 1;
    std::printf("records: %ld\n", count);
    if (reader->skipped() > 0)
        std::printf("skipped: %llu objects of other kinds\n", static_cast<unsigned long long>(reader->skipped()));
    if (count == 0)
        return 0;
    std::printf("first: %s\n", first.c_str());
    std::printf("last: %s\n", last.c_str());
    std::printf("%-12s %-7s %s\n", "identifier", "channel", "count");
    for (const auto& [key, n] : perId) {
        std::printf("%-12s %-7s %ld\n", key.first.empty() ? "-" : key.first.c_str(),
                    key.second.empty() ? "-" : key.second.c_str(), n);
    }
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
