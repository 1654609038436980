// kivtool log plot against matplotlib: the log_decode fixture (300 messages,
// 1 000 000 frames), four signals of it (scaled, Motorola, unscaled, with
// value names) drawn one lane each into a 1920x1080 PNG. kivtool log plot runs
// as a whole process; beside it bench/matplotlib_plot.py decodes the same
// frames with canmatrix and draws the same signals with matplotlib (Agg).
// Wall time, CPU and peak memory of each, with the machine's pauses, and the
// ratio. The python side is skipped, with the reason, when canmatrix or
// matplotlib is missing.
//
//   log_plot [FRAMES]
#include "LogBenchSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using logbench::measure;
using logbench::Run;

const std::vector<std::string> kSignals = {"M1_S0", "M2_S2", "M3_S4", "M4_S7"};

// Width x height from a PNG's header, or "none".
std::string pngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return "none";
    const auto big = [&](int at) {
        return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
               (std::uint32_t(header[at + 2]) << 8) | header[at + 3];
    };
    return std::to_string(big(16)) + "x" + std::to_string(big(20));
}

// The lines of a file joined by "; ".
std::string fileLines(const fs::path& path)
{
    std::ifstream in(path);
    std::string text;
    std::string line;
    while (std::getline(in, line))
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

void print(const char* who, const Run& run, const fs::path& png)
{
    std::printf("%s: %.2f s wall (%.2f s outside %zu pauses), %.2f s CPU (%.2f s in the kernel), peak %.1f MB, "
                "PNG %s, status %d\n",
                who, run.wall, run.wall - run.paused, run.pauses, run.cpu, run.system,
                double(run.peakKilobytes) / 1024, pngSize(png).c_str(), run.status);
}

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000L;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path kivtool = self.parent_path() / "kivtool";
    const fs::path script = fs::path(KIV_BENCH_SOURCE_DIR) / "bench" / "matplotlib_plot.py";
    const fs::path folder = fs::temp_directory_path() / ("log_plot." + std::to_string(getpid()));
    fs::create_directories(folder);
    logbench::writeFixture(folder, frames, frames);
    std::printf("database: %d messages of 8 signals; log: %ld frames, %.1f MB (kl); signals:", logbench::kMessages,
                frames, double(fs::file_size(folder / "bench.kl")) / 1e6);
    for (const auto& name : kSignals)
        std::printf(" %s", name.c_str());
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nload average before: %.2f %.2f %.2f, %ld processors\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    benchsupport::PauseWatcher watcher;
    std::vector<std::string> ourCommand = {kivtool.string(), "log", "plot", (folder / "bench.kl").string(), "--db1",
                                           (folder / "bench.dbc").string()};
    for (const auto& name : kSignals) {
        ourCommand.push_back("--signal");
        ourCommand.push_back(name);
    }
    ourCommand.insert(ourCommand.end(), {"-o", (folder / "ours.png").string(), "--size", "1920x1080"});
    const Run ours = measure(ourCommand, folder / "ours.txt", watcher);
    print("kivtool log plot", ours, folder / "ours.png");
    std::printf("  %s\n", fileLines(folder / "ours.txt").c_str());
    std::fflush(stdout);

    const std::string python = logbench::python();
    const Run probe = measure({python, "-c", "import canmatrix.formats, matplotlib"}, folder / "probe.txt", watcher);
    if (probe.status != 0) {
        std::printf("matplotlib: not run: %s cannot import canmatrix or matplotlib (python3-canmatrix, "
                    "python3-matplotlib)\n",
                    python.c_str());
    } else {
        std::vector<std::string> theirCommand = {python,
                                                 script.string(),
                                                 (folder / "bench.dbc").string(),
                                                 (folder / "frames.txt").string(),
                                                 (folder / "theirs.png").string(),
                                                 "1920x1080"};
        theirCommand.insert(theirCommand.end(), kSignals.begin(), kSignals.end());
        const Run theirs = measure(theirCommand, folder / "theirs.txt", watcher);
        print("canmatrix + matplotlib", theirs, folder / "theirs.png");
        std::printf("  %s\n", fileLines(folder / "theirs.txt").c_str());
        if (theirs.status == 0 && ours.status == 0)
            std::printf("ratio canmatrix + matplotlib / kivtool: %.1f wall, %.1f CPU, %.1f peak memory\n",
                        theirs.wall / ours.wall, theirs.cpu / ours.cpu,
                        double(theirs.peakKilobytes) / double(ours.peakKilobytes));
    }
    fs::remove_all(folder);
    return 0;
}
