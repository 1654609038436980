// kivtool log decode against canmatrix: a database of 300 messages (eight
// signals each, a tenth of them multiplexed, some with value names) and a log
// of 1 000 000 frames of them (2 % with identifiers the database lacks), both
// written here. kivtool decodes the whole log to CSV; canmatrix decodes the
// same frames to the same CSV (all of them, or the first SAMPLE: then its
// time after loading the database, measured by a run over no frame, is
// scaled to the whole log). Wall time, CPU and peak memory of each, with the
// machine's pauses during each run.
//
//   log_decode [FRAMES] [SAMPLE]
#include "PauseWatcher.h"

#include "trace/CTraceData.h"
#include "trace/LogFormats.h"
#include "trace/TraceConversion.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 300;

std::string databaseText()
{
    std::string text = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n";
    std::string values;
    for (int m = 0; m < kMessages; ++m) {
        const unsigned id = 0x100u + unsigned(m);
        text += "BO_ " + std::to_string(id) + " Message" + std::to_string(m) + ": 8 ECU\n";
        const bool multiplexed = m % 10 == 0;
        for (int s = 0; s < 8; ++s) {
            const std::string name = "M" + std::to_string(m) + "_S" + std::to_string(s);
            std::string mux;
            if (multiplexed)
                mux = s == 0 ? " M" : " m" + std::to_string(s % 2);
            const bool motorola = s % 3 == 2;
            const int start = motorola ? s * 8 + 7 : s * 8;
            const char* sign = s % 2 ? "-" : "+";
            const char* scale = s < 4 ? "(0.25,-10)" : "(1,0)";
            text += " SG_ " + name + mux + " : " + std::to_string(start) + "|8@" + (motorola ? "0" : "1") + sign + " " +
                    scale + " [0|0] \"" + (s < 4 ? "km/h" : "") + "\" ECU\n";
            if (s == 7)
                values += "VAL_ " + std::to_string(id) + " " + name + " 0 \"Off\" 1 \"On\" 2 \"Error\" ;\n";
        }
        text += "\n";
    }
    return text + values;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    double system = 0;   // of cpu, in the kernel
    long peakKilobytes = 0;
    int status = -1;
    std::size_t pauses = 0;
    double paused = 0;
};

// Runs a program with stdout to a file, and measures it.
Run measure(const std::vector<std::string>& argv, const fs::path& output, const benchsupport::PauseWatcher& watcher)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run run;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const Clock::time_point end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    run.wall = std::chrono::duration<double>(end - start).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.system = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& pause : watcher.pauses()) {
        if (pause.start <= end && pause.end >= start)
            ++run.pauses;
    }
    run.paused = watcher.pausedBetween(start, end);
    return run;
}

std::size_t lineCount(const fs::path& path)
{
    std::ifstream in(path);
    std::size_t lines = 0;
    std::string line;
    while (std::getline(in, line))
        ++lines;
    return lines;
}

constexpr const char* kCanmatrixScript = R"(import sys
import canmatrix
import canmatrix.formats
db = canmatrix.formats.loadp_flat(sys.argv[1])
frames = {}
out = sys.stdout
out.write("time,channel,id,message,signal,value,unit,label\n")
for line in open(sys.argv[2]):
    time, ident, data = line.split()
    number = int(ident, 16)
    frame = frames.get(number)
    if frame is None:
        frame = frames[number] = db.frame_by_id(canmatrix.ArbitrationId(number, extended=False)) or False
    if not frame:
        continue
    for name, value in frame.decode(bytearray.fromhex(data)).items():
        label = value.named_value if value.signal.values else ""
        out.write("%s,1,0x%X,%s,%s,%r,%s,%s\n" % (time, number, frame.name, name, float(value.phys_value),
                  value.signal.unit, label if isinstance(label, str) else ""))
)";

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000L;
    const long sample = argc > 2 ? std::max(1000L, std::min(frames, std::atol(argv[2]))) : frames;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path kivtool = self.parent_path() / "kivtool";
    const fs::path folder = fs::temp_directory_path() / ("log_decode." + std::to_string(getpid()));
    fs::create_directories(folder);

    std::ofstream(folder / "bench.dbc") << databaseText();
    {
        std::FILE* file = std::fopen((folder / "bench.kl").c_str(), "wb");
        std::ofstream plain(folder / "frames.txt");
        auto writer = kivplus::makeKlWriter(file);
        writer->begin({}, kivplus::CTraceLog::HeaderFormat::None);
        std::mt19937 random(26);
        for (long i = 0; i < frames; ++i) {
            kivplus::CTraceData r{};
            char time[18];
            kivplus::formatTraceTime(std::uint64_t(i) * 50, time);
            r.setTimeStamp(time);
            r.setDirection("Rx");
            r.setChannel("1");
            r.setExtended("N");
            const unsigned draw = random();
            const unsigned id = draw % 50 == 0 ? 0x700u + draw % 16 : 0x100u + draw % kMessages;
            char text[32];
            std::snprintf(text, sizeof text, "0x%X", id);
            r.setMessageId(text);
            r.setDlcText("8");
            char data[24];
            char hex[17];
            for (int b = 0; b < 8; ++b) {
                const unsigned byte = random() & 0xFF;
                std::snprintf(data + 3 * b, 4, b < 7 ? "%02X " : "%02X", byte);
                std::snprintf(hex + 2 * b, 3, "%02X", byte);
            }
            r.setDataText(data);
            writer->write(r, nullptr);
            if (i < sample)
                plain << kivplus::secondsText(r) << ' ' << std::hex << id << std::dec << ' ' << hex << '\n';
        }
        writer->finish();
        std::fclose(file);
    }
    std::ofstream(folder / "decode.py") << kCanmatrixScript;
    std::printf("database: %d messages of 8 signals; log: %ld frames, %.1f MB (kl)\n", kMessages, frames,
                double(fs::file_size(folder / "bench.kl")) / 1e6);
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load average before: %.2f %.2f %.2f, %ld processors\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    benchsupport::PauseWatcher watcher;
    const Run ours = measure({kivtool.string(), "log", "decode", (folder / "bench.kl").string(), "--db1",
                              (folder / "bench.dbc").string()},
                             folder / "ours.csv", watcher);
    // What reading the log alone costs.
    const Run reading = measure({kivtool.string(), "log", "stats", (folder / "bench.kl").string()},
                                folder / "stats.txt", watcher);
    const std::size_t ourRows = lineCount(folder / "ours.csv");
    std::printf("kivtool log decode: %ld frames in %.2f s wall (%.2f s outside %zu pauses), %.2f s CPU (%.2f s in the "
                "kernel), peak %.1f MB, %zu CSV lines (%.0f MB), status %d\n",
                frames, ours.wall, ours.wall - ours.paused, ours.pauses, ours.cpu, ours.system,
                double(ours.peakKilobytes) / 1024, ourRows, double(fs::file_size(folder / "ours.csv")) / 1e6, ours.status);
    std::printf("kivtool log stats (reading the log alone): %.2f s wall, %.2f s CPU\n", reading.wall, reading.cpu);
    std::fflush(stdout);

    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::ofstream(folder / "none.txt").close();
    const Run loading = measure({python, (folder / "decode.py").string(), (folder / "bench.dbc").string(),
                              (folder / "none.txt").string()},
                             folder / "theirs.csv", watcher);
    const Run theirs = measure({python, (folder / "decode.py").string(), (folder / "bench.dbc").string(),
                                (folder / "frames.txt").string()},
                               folder / "theirs.csv", watcher);
    if (loading.status != 0 || theirs.status != 0) {
        std::printf("canmatrix: not run (python3-canmatrix missing?), status %d\n", theirs.status);
    } else {
        const double scale = double(frames) / double(sample);
        const double wall = loading.wall + (theirs.wall - loading.wall) * scale;
        const double cpu = loading.cpu + (theirs.cpu - loading.cpu) * scale;
        std::printf("canmatrix: %ld frames in %.2f s wall (%.2f s outside %zu pauses; %.2f s of it loading the "
                    "database), %.2f s CPU, peak %.1f MB, %zu CSV lines\n",
                    sample, theirs.wall, theirs.wall - theirs.paused, theirs.pauses, loading.wall, theirs.cpu,
                    double(theirs.peakKilobytes) / 1024, lineCount(folder / "theirs.csv"));
        if (sample < frames)
            std::printf("canmatrix scaled to %ld frames: %.1f s wall, %.1f s CPU\n", frames, wall, cpu);
        std::printf("kivtool is %.0f times faster (wall; %.0f times on CPU)\n", wall / ours.wall, cpu / ours.cpu);
    }
    fs::remove_all(folder);
    return 0;
}
