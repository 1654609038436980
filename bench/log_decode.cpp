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
#include "LogBenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using logbench::kMessages;
using logbench::measure;
using logbench::Run;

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

    logbench::writeFixture(folder, frames, sample);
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

    const std::string python = logbench::python();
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
