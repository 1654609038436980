// kivtool log plot FILE --db1 DB [--db2 DB] --signal NAME [--signal NAME]... -o OUT.png
//                  [--size WxH] [--from SECONDS] [--to SECONDS]
// Streams a log, takes the samples of the named signals and draws them
// offscreen, one lane per signal, into a PNG.
#include "Command.h"

#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "trace/LogFormats.h"
#include "trace/SignalSeries.h"
#include "trace/plot/PlotDrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using kivplus::CMsgSignal;
using kivplus::MessageIndex;

// Printed, with status 2, whenever the arguments do not parse.
constexpr const char* kUsage = "usage: kivtool log plot FILE --db1 DB [--db2 DB] --signal NAME [--signal NAME]... -o "
                               "OUT.png [--size WxH] [--from SECONDS] [--to SECONDS]\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Element 0 serves channel 1 and element 1 channel 2; the index refers to the database beside it,
// and the series made later refer to both.
struct ChannelDatabase {
    std::unique_ptr<CMsgSignal> database;
    std::unique_ptr<MessageIndex> index;
};

// Returns false so that loadDatabase can return its result directly; other callers ignore it and
// return 1.
bool fail(const std::string& what)
{
    std::fprintf(stderr, "kivtool log plot: %s\n", what.c_str());
    return false;
}

bool loadDatabase(const std::string& path, ChannelDatabase& channel)
{
    // Unlike the decode command, skipped statements are not reported here.
    const auto dot = path.rfind('.');
    auto database = std::make_unique<CMsgSignal>();
    if (dot == std::string::npos || !database->loadDatabase(path, path.substr(dot + 1)) || database->messages.empty())
        return fail(path + ": " + (database->lastError().empty() ? "not a DBC or ARXML database" : database->lastError()));
    channel.index = std::make_unique<MessageIndex>(*database);
    channel.database = std::move(database);
    return true;
}

// The first signal of that name ("SIGNAL" or "MESSAGE.SIGNAL") in the
// database of channel 1, then of channel 2.
std::unique_ptr<kivplus::SignalSeries> findSignal(const std::string& name, ChannelDatabase (&channels)[2],
                                                  kivplus::PlotSignal& plot)
{
    // The split is at the first dot: "Engine.Rpm" looks only in message Engine, while "Rpm" alone
    // leaves the message name empty and matches any message.
    const auto dot = name.find('.');
    const std::string messageName = dot == std::string::npos ? "" : name.substr(0, dot);
    const std::string signalName = dot == std::string::npos ? name : name.substr(dot + 1);
    // Channel 1's database is searched first, so when both hold the name, channel 1 wins.
    for (int channel = 0; channel < 2; ++channel) {
        if (!channels[channel].database)
            continue;
        for (const auto& message : channels[channel].database->messages) {
            if (!messageName.empty() && message.name != messageName)
                continue;
            for (const auto& signal : message.signalList) {
                if (signal.name != signalName)
                    continue;
                plot.name = name;
                plot.unit = signal.unit;
                plot.valueNames = kivplus::valueNames(signal);
                // The series refers to the message and signal inside the database, so the channels
                // must outlive it.
                return std::make_unique<kivplus::SignalSeries>(channel + 1, *channels[channel].index, message, signal);
            }
        }
    }
    return nullptr;
}

// The whole text must be a number: "1.5" passes, while "1.5s" fails because parsing stops at the
// s, and an empty text fails.
bool readNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

int runPlot(const kivtool::Args& arguments)
{
    kivtool::Args args = arguments;
    std::string db1, db2, out, size = "1200x800", fromText, toText, name;
    const bool haveDb1 = kivtool::takeOption(args, "--db1", db1);
    const bool haveDb2 = kivtool::takeOption(args, "--db2", db2);
    const bool haveOut = kivtool::takeOption(args, "-o", out);
    // The size is optional; without it the default 1200x800 stays.
    kivtool::takeOption(args, "--size", size);
    const bool haveFrom = kivtool::takeOption(args, "--from", fromText);
    const bool haveTo = kivtool::takeOption(args, "--to", toText);
    std::vector<std::string> names;
    while (kivtool::takeOption(args, "--signal", name))
        names.push_back(name);
    int width = 0, height = 0;
    double from = 0, to = 0;
    // Width and height must each lie between 100 and 16384 pixels.
    if (args.size() != 1 || (!haveDb1 && !haveDb2) || !haveOut || names.empty() ||
        std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 100 || height < 100 || width > 16384 ||
        height > 16384 || (haveFrom && !readNumber(fromText, from)) || (haveTo && !readNumber(toText, to))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string path = args[0];
    ChannelDatabase channels[2];
    if ((haveDb1 && !loadDatabase(db1, channels[0])) || (haveDb2 && !loadDatabase(db2, channels[1])))
        return 1;
    std::vector<std::unique_ptr<kivplus::SignalSeries>> series;
    // One plot per name, each pointing at the series at the same position, which owns the samples.
    std::vector<kivplus::PlotSignal> plots(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        series.push_back(findSignal(names[i], channels, plots[i]));
        if (!series.back()) {
            fail("no signal " + names[i] + " in the databases");
            return 1;
        }
        plots[i].series = series.back().get();
    }
    const kivplus::LogFormatEntry* format = kivplus::logFormatEntryOfPath(path);
    if (!format) {
        fail(path + ": not a kl, asc, csv, blf, log or trc file");
        return 1;
    }
    const std::unique_ptr<std::FILE, FileCloser> input(std::fopen(path.c_str(), "rb"));
    if (!input) {
        fail(path + ": cannot open the file");
        return 1;
    }
    const auto reader = format->makeReader(input.get());
    kivplus::CTraceData record{};
    kivplus::sLogExtraInfo extra{};
    // Every record is offered to each series; take itself decides whether the record belongs to
    // its signal.
    while (reader->next(record, extra)) {
        for (const auto& s : series)
            s->take(record);
        record = {};
        extra = {};
    }
    if (!reader->error().empty()) {
        fail(path + ": " + reader->error());
        return 1;
    }

    // Text needs a font database: an offscreen application serves it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv, so they are locals that outlive the application
    // object.
    int argc = 1;
    char programName[] = "kivtool";
    char* argv[] = {programName, nullptr};
    QGuiApplication application(argc, argv);
    // The range of the taken samples fills whichever bound was not given.
    const auto [first, last] = kivplus::plotTimeRange(plots);
    if (!haveFrom)
        from = first;
    if (!haveTo)
        to = last;
    // Written as a negation, this also rejects NaN bounds and an empty range where first equals
    // last.
    if (!(to > from)) {
        fail("--to must be later than --from");
        return 1;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope, so it has finished with the image before the save.
        QPainter painter(&image);
        kivplus::drawPlot(painter, image.rect(), plots, from, to);
    }
    if (!image.save(QString::fromStdString(out), "PNG")) {
        fail(out + ": cannot write the file");
        return 1;
    }
    // series[i] belongs to names[i], since both were filled in the same loop.
    for (std::size_t i = 0; i < plots.size(); ++i)
        std::printf("%s: %zu samples\n", names[i].c_str(), series[i]->values().size());
    return 0;
}

kivtool::Registration reg({"log plot",
                           "log plot FILE --db1 DB [--db2 DB] --signal NAME [--signal NAME]... -o OUT.png [--size WxH] "
                           "[--from SECONDS] [--to SECONDS]   (PNG, one lane per signal)",
                           &runPlot});

} // namespace
