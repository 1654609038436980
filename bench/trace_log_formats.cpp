// Read and write speed of every log format on 1 000 000 records, beside
// python-can on the same files in the same run, and our ASC reading beside
// can-utils' asc2log on an ASC file written by python-can's ASCWriter.
//
//   trace_log_formats [RECORDS] [--no-python] [FORMAT...]
//
// Without FORMAT every format is measured (kl asc csv blf log trc).
//
// Figures are printed raw and outside the machine's recorded pauses.
#include "PauseWatcher.h"
#include "TraceBenchSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::PauseWatcher;
using benchsupport::Timing;
using benchsupport::timed;

// "write FMT PATH COUNT" writes COUNT frames, "read FMT PATH" reads a file;
// each prints "FMT seconds cpu-seconds count" timed inside python (start-up
// not counted).
constexpr const char* kPythonScript = R"(import sys, time, random
import can
readers = {"asc": can.ASCReader, "blf": can.BLFReader, "log": can.CanutilsLogReader, "trc": can.TRCReader}
writers = {"asc": can.ASCWriter, "blf": can.BLFWriter, "log": can.CanutilsLogWriter, "trc": can.TRCWriter}
op, fmt, path = sys.argv[1:4]
if op == "write":
    count = int(sys.argv[4])
    rnd = random.Random(16)
    msgs = [can.Message(timestamp=1700000000 + i * 0.00025, arbitration_id=0x100 + rnd.randint(0, 1999),
                        data=bytes(rnd.randint(0, 255) for _ in range(8)), is_rx=i % 7 != 0, channel=i % 2)
            for i in range(count)]
    start, cpu = time.perf_counter(), time.process_time()
    w = writers[fmt](path)
    for m in msgs:
        w.on_message_received(m)
    w.stop()
else:
    start, cpu = time.perf_counter(), time.process_time()
    count = sum(1 for _ in readers[fmt](path))
print("%s %.3f %.3f %d" % (fmt, time.perf_counter() - start, time.process_time() - cpu, count))
)";

// Every python command goes through this, so the check for python-can and each measured run use
// the same interpreter: /usr/bin/python3 when it exists, otherwise whatever "python3" the shell
// finds on PATH.
std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

bool havePythonCan()
{
    // std::system gives 0 only when "import can" succeeded; both output streams are discarded, so
    // a missing module prints nothing.
    return std::system((python() + " -c 'import can' >/dev/null 2>&1").c_str()) == 0;
}

// Seconds (wall and CPU) python-can reported for one operation; negative when it failed.
double runPython(const fs::path& script, const std::string& args, long& count, double& cpu)
{
    // The script's stderr is dropped, so a failed run shows only as a missing or short result
    // line, which the fscanf check below turns into -1.
    FILE* pipe = popen((python() + " " + script.string() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char format[16] = {};
    double seconds = -1;
    // The script prints one line "FMT seconds cpu count"; %15s keeps the format word inside the
    // 16-byte buffer, and anything other than four fields read leaves the result at -1.
    if (std::fscanf(pipe, "%15s %lf %lf %ld", format, &seconds, &cpu, &count) != 4)
        seconds = -1;
    pclose(pipe);
    return seconds;
}

// Reads a file record by record as kivtool log stats does; returns the records read.
long streamRead(const std::string& path)
{
    // The format entry is looked up from the path alone; no entry or a file that cannot be opened
    // gives -1 instead of a count.
    const kivplus::LogFormatEntry* format = kivplus::logFormatEntryOfPath(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!format || !file)
        return -1;
    const auto reader = format->makeReader(file);
    kivplus::CTraceData record{};
    kivplus::sLogExtraInfo extra{};
    long count = 0;
    // Record and extra are cleared after each record, so no field from one record carries over
    // into the next read.
    while (reader->next(record, extra)) {
        ++count;
        record = {};
        extra = {};
    }
    std::fclose(file);
    return count;
}

void printTiming(const char* what, const Timing& t, double cpu, long records)
{
    // The rate uses the time outside pauses: 1 000 000 records in 0.5 s outside gives 2000000
    // rec/s.
    std::printf("  %-30s %7.3f s raw %7.3f s outside %3d pauses %7.3f s cpu %11.0f rec/s\n", what, t.raw, t.outside,
                t.pauses, cpu, records / t.outside);
}

// Runs work and returns its timing and the CPU seconds of this process it took.
template <typename Work>
Timing timedWithCpu(const PauseWatcher& watcher, double& cpu, Work&& work)
{
    // The CPU reading brackets the same call as the timing, so both figures cover exactly the same
    // work.
    const double before = tracebench::cpuSeconds();
    const Timing t = timed(watcher, work);
    cpu = tracebench::cpuSeconds() - before;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // figures appear as they are measured
    int records = 1000000;
    bool withPython = true;
    std::vector<std::string> formats;
    // Arguments come in any order: "--no-python" turns python-can off, one starting with a digit
    // sets the record count (the last such wins), and anything else is a format name;
    // "trace_log_formats 5000 blf asc" measures 5000 records in blf, then asc.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-python")
            withPython = false;
        else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0])))
            records = std::stoi(arg);
        else
            formats.push_back(arg);
    }
    if (formats.empty())
        formats = {"kl", "asc", "csv", "blf", "log", "trc"};
    // Python-can is measured only when asked for and "import can" works.
    withPython = withPython && havePythonCan();
    const auto folder = fs::temp_directory_path() / "kivbench-logs";
    fs::create_directories(folder);
    const fs::path script = folder / "bench.py";
    // The script is written once and reused by every runPython call; remove_all at the end deletes
    // it with the folder.
    std::ofstream(script) << kPythonScript;
    PauseWatcher watcher;

    kivplus::CTraceLog log;
    if (!log.allocate(records, false)) {
        std::fprintf(stderr, "cannot allocate %d records\n", records);
        return 1;
    }
    // The log is filled once, so every format writes the same records and the sizes and times
    // compare.
    for (int i = 0; i < records; ++i)
        log.add(tracebench::benchRecord(i, 2000));

    std::printf("%d records per format%s\n", records, withPython ? "" : " (python-can not measured)");
    for (const std::string& formatName : formats) {
        const char* format = formatName.c_str();
        const std::string path = (folder / (std::string("bench.") + format)).string();
        std::printf("%s\n", format);
        int saved = 0;
        double writeCpu = 0, streamCpu = 0, openCpu = 0;
        const Timing write = timedWithCpu(watcher, writeCpu, [&] { saved = log.saveLogFile(path); });
        // saveLogFile must return 1; any other value ends the program with exit code 1.
        if (saved != 1) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        printTiming("write (Save As Log)", write, writeCpu, records);
        long read = 0;
        const Timing stream = timedWithCpu(watcher, streamCpu, [&] { read = streamRead(path); });
        printTiming("read, streamed (kivtool log)", stream, streamCpu, read);
        kivplus::CTraceLog back;
        back.allocate(records + 64, true);
        const Timing open = timedWithCpu(watcher, openCpu, [&] { back.openLogFile(path); });
        printTiming("read into a log (Open Log)", open, openCpu, back.count());
        std::printf("  file %ju bytes\n", std::uintmax_t(fs::file_size(path)));
        // Only these four formats have a python-can reader and writer in the script, so kl and csv
        // skip the comparison.
        if (withPython && std::string("asc blf log trc").find(format) != std::string::npos) {
            long count = 0;
            double pyReadCpu = 0, pyWriteCpu = 0;
            const double pyRead = runPython(script, std::string("read ") + format + " " + path, count, pyReadCpu);
            // Ratios are python's time over ours, so above 1 means ours is faster: python 6 s
            // against ours 1.5 s outside pauses prints 4.0x. A failed python run prints -1 s and a
            // negative ratio.
            std::printf("  python-can read of this file   %7.3f s wall %7.3f s cpu (%ld frames): ours %.1fx faster "
                        "(cpu %.1fx)\n",
                        pyRead, pyReadCpu, count, pyRead / stream.outside, pyReadCpu / streamCpu);
            // Python writes its own file beside ours, and it is removed right after, before the
            // next format.
            const std::string pyPath = path + ".py." + format;
            const double pyWrite = runPython(
                script, std::string("write ") + format + " " + pyPath + " " + std::to_string(records), count, pyWriteCpu);
            std::printf("  python-can write of %ld frames %7.3f s wall %7.3f s cpu: ours %.1fx faster (cpu %.1fx)\n",
                        count, pyWrite, pyWriteCpu, pyWrite / write.outside, pyWriteCpu / writeCpu);
            fs::remove(pyPath);
        }
        fs::remove(path);
    }

    // ASC written by python-can's ASCWriter: our read beside can-utils' asc2log.
    const bool haveAsc2log = std::system("command -v asc2log >/dev/null 2>&1") == 0;
    // This comparison needs python-can to produce the ASCWriter file and asc2log on PATH.
    if (withPython && haveAsc2log) {
        const std::string asc = (folder / "python.asc").string();
        long count = 0;
        double cpu = 0;
        runPython(script, "write asc " + asc + " " + std::to_string(records), count, cpu);
        std::printf("python-can ASCWriter file of %ld frames, %ju bytes; three rounds side by side:\n", count,
                    std::uintmax_t(fs::file_size(asc)));
        // asc2log writes to /dev/null, so its time is reading and converting only, like our
        // streamed read that keeps no records.
        const std::string command = "asc2log -I " + asc + " -O /dev/null 2>/dev/null";
        std::vector<double> ratios;
        for (int round = 1; round <= 3; ++round) {
            long read = 0;
            const double ourCpu = tracebench::cpuSeconds();
            const Timing ours = timed(watcher, [&] { read = streamRead(asc); });
            const double ourCpuUsed = tracebench::cpuSeconds() - ourCpu;
            int status = 0;
            // asc2log runs as a child of std::system, so its CPU comes from RUSAGE_CHILDREN, which
            // counts children already waited for; the difference around the call isolates this
            // run.
            const double theirCpu = tracebench::cpuSeconds(RUSAGE_CHILDREN);
            const Timing theirs = timed(watcher, [&] { status = std::system(command.c_str()); });
            const double theirCpuUsed = tracebench::cpuSeconds(RUSAGE_CHILDREN) - theirCpu;
            // A ratio below 1 means our read was faster than asc2log in this round.
            const double ratio = ours.outside / theirs.outside;
            ratios.push_back(ratio);
            std::printf("  round %d: ours %.3f s (raw %.3f, cpu %.3f, %ld records), asc2log %.3f s (raw %.3f, "
                        "cpu %.3f, status %d): ratio %.3f, cpu ratio %.3f\n",
                        round, ours.outside, ours.raw, ourCpuUsed, read, theirs.outside, theirs.raw, theirCpuUsed,
                        status, ratio, ourCpuUsed / theirCpuUsed);
        }
        // With exactly three rounds, the middle element after sorting is the median: 0.8, 1.1, 0.9
        // sorts to 0.8, 0.9, 1.1 and prints 0.9.
        std::sort(ratios.begin(), ratios.end());
        std::printf("  median ratio ours / asc2log: %.3f\n", ratios[1]);
        fs::remove(asc);
    } else {
        // When asc2log is present the reason given is python-can, which also covers a run started
        // with --no-python.
        std::printf("asc2log comparison skipped (%s)\n", haveAsc2log ? "python-can missing" : "can-utils missing");
    }
    fs::remove_all(folder);
    return 0;
}
