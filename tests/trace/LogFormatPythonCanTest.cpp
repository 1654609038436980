// The log formats python-can also reads and writes (asc, blf, candump log, trc)
// against it, both ways: files python-can writes from a fixed seed read by us
// give its frames, and files we write read by python-can give ours.
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kivplus::CTraceLog;

// "gen FORMAT PATH SEED COUNT [BLF-COMPRESSION]" writes random classic frames;
// "read FORMAT PATH" prints its classic data frames after a "== PATH" line:
// microseconds after the first frame, channel as we number it, identifier,
// extended, direction, DLC, data.
constexpr const char* kScript = R"(import sys, random
import can
readers = {"asc": can.ASCReader, "blf": can.BLFReader, "log": can.CanutilsLogReader, "trc": can.TRCReader}
writers = {"asc": can.ASCWriter, "blf": can.BLFWriter, "log": can.CanutilsLogWriter, "trc": can.TRCWriter}
args = sys.argv[1:]
while args:
    op, fmt, path = args[0], args[1], args[2]
    if op == "gen":
        seed, count, level = int(args[3]), int(args[4]), args[5]
        args = args[6:]
        rnd = random.Random(seed)
        w = writers[fmt](path, compression_level=int(level)) if fmt == "blf" else writers[fmt](path)
        t = 0
        for i in range(count):
            t += rnd.randint(1, 5000)
            ext = rnd.random() < 0.3
            data = bytes(rnd.randint(0, 255) for _ in range(rnd.randint(0, 8)))
            w.on_message_received(can.Message(timestamp=1700000000 + t / 1e6,
                arbitration_id=rnd.randint(0, 0x1FFFFFFF if ext else 0x7FF), is_extended_id=ext, data=data,
                is_rx=rnd.random() < 0.7, channel=0 if i == 0 else rnd.randint(0, 1)))
        w.stop()
        continue
    args = args[3:]
    print("== " + path)
    names, t0 = {}, None
    for m in readers[fmt](path):
        if m.is_error_frame or m.is_remote_frame or m.is_fd:
            continue
        if t0 is None:
            t0 = m.timestamp
        ch = m.channel
        if fmt in ("asc", "blf"):
            ch = (ch or 0) + 1
        elif fmt == "log":
            ch = names.setdefault(ch, len(names) + 1)
        print("%d|%s|%X|%s|%s|%d|%s" % (round((m.timestamp - t0) * 1e6), ch, m.arbitration_id,
              "Y" if m.is_extended_id else "N", "Rx" if m.is_rx else "Tx", m.dlc,
              " ".join("%02X" % b for b in m.data)))
)";

std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

bool havePythonCan()
{
    return std::system((python() + " -c 'import can' >/dev/null 2>&1").c_str()) == 0;
}

// Runs the script; returns path -> frame lines of the "read" operations.
std::map<std::string, std::vector<std::string>> runScript(const std::vector<std::string>& args, const fs::path& scratch)
{
    const fs::path script = scratch / "frames.py";
    std::ofstream(script) << kScript;
    std::string command = python() + " " + script.string();
    for (const auto& a : args)
        command += " '" + a + "'";
    std::map<std::string, std::vector<std::string>> frames;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return frames;
    std::string current;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (text.rfind("== ", 0) == 0)
            current = text.substr(3);
        else
            frames[current].push_back(text);
    }
    pclose(pipe);
    return frames;
}

// Our classic data frames of a log in the script's line form.
std::vector<std::string> ourFrames(const CTraceLog& log)
{
    std::vector<std::string> frames;
    std::int64_t first = -1;
    for (int i = 0; i < log.count(); ++i) {
        const auto& r = log.recordAt(i);
        const auto* extra = log.extraAt(i);
        if (r.messageIdLength == 0 || r.directionText() == "Err" || (extra && extra->statusLength > 0))
            continue;
        const std::int64_t time = kivplus::microsecondsOfTimeText(r.timeStampText());
        if (first < 0)
            first = time;
        frames.push_back(std::to_string(time - first) + "|" + std::string(r.channelText()) + "|" +
                         std::string(r.messageIdText().substr(2)) + "|" + std::string(r.extendedText()) + "|" +
                         std::string(r.directionText()) + "|" + std::string(r.dlcTextView()) + "|" +
                         std::string(r.dataTextView()));
    }
    return frames;
}

TEST(LogFormatPythonCan, FramesMatchBothWays)
{
    if (!havePythonCan())
        GTEST_SKIP() << "python3-can is not installed";
    kivtest::TempDir dir;
    struct File {
        std::string format, path, level;
    };
    const std::vector<File> generated = {
        {"asc", dir / "py.asc", "-1"},         {"blf", dir / "py.blf", "-1"},
        {"blf", dir / "py-stored.blf", "0"},   {"log", dir / "py.log", "-1"},
        {"trc", dir / "py.trc", "-1"},
    };
    std::vector<std::string> args;
    for (const File& f : generated) {
        args.insert(args.end(), {"gen", f.format, f.path, "20261212", "3000", f.level});
        args.insert(args.end(), {"read", f.format, f.path});
    }
    auto reference = runScript(args, dir.path());

    // Ours reading python-can's files, then python-can reading ours written back.
    std::vector<std::string> readBack;
    std::map<std::string, std::vector<std::string>> ours;
    for (const File& f : generated) {
        CTraceLog log;
        log.allocate(4000, true);
        ASSERT_EQ(log.openLogFile(f.path), 1) << f.path << ": " << log.lastReadError();
        ours[f.path] = ourFrames(log);
        ASSERT_EQ(reference[f.path].size(), 3000u) << f.path << (reference[f.path].empty() ? "" : reference[f.path][0]);
        EXPECT_EQ(ours[f.path], reference[f.path]) << "reading python-can's " << f.path;
        const std::string out = f.path + ".ours." + f.format;
        ASSERT_EQ(log.saveLogFile(out), 1) << out;
        readBack.insert(readBack.end(), {"read", f.format, out});
    }
    auto back = runScript(readBack, dir.path());
    for (const File& f : generated)
        EXPECT_EQ(back[f.path + ".ours." + f.format], ours[f.path]) << "python-can reading our " << f.format;
}

} // namespace
