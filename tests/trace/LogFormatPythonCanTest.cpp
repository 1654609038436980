// The log formats python-can also reads and writes (asc, blf, candump log, trc)
// against it, both ways: files python-can writes from a fixed seed read by us
// give its frames, and files we write read by python-can give ours.
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"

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

// "gen FORMAT PATH SEED COUNT [BLF-COMPRESSION]" writes random classic data
// frames and, where python-can writes them in that format, every 50 frames an
// error frame, a remote frame, a CAN FD frame and (asc, blf) a data frame with
// DLC code 13. "read FORMAT PATH" prints what it reads after a "== PATH" line:
// microseconds after the first message, then for a data frame the channel as
// we number it, identifier, extended, direction, DLC code and data; for a
// remote frame the same with R and its DLC; "Err" for an error frame; the
// number of CAN FD frames last.
constexpr const char* kScript = R"(import sys, random
import can
from can.util import len2dlc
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
            kind = i % 50 if fmt != "trc" and i > 0 else -1
            ident = rnd.randint(0, 0x1FFFFFFF if ext else 0x7FF)
            stamp = 1700000000 + t / 1e6
            rx = rnd.random() < 0.7
            ch = 0 if i == 0 else rnd.randint(0, 1)
            if kind == 7:
                m = can.Message(timestamp=stamp, is_error_frame=True, channel=ch)
            elif kind == 13:
                m = can.Message(timestamp=stamp, arbitration_id=ident, is_extended_id=ext, is_remote_frame=True,
                                dlc=rnd.randint(0, 8), is_rx=rx, channel=ch)
            elif kind == 21:
                m = can.Message(timestamp=stamp, arbitration_id=ident, is_extended_id=ext, is_fd=True,
                                data=bytes(range(12)), is_rx=rx, channel=ch)
            elif kind == 33 and fmt in ("asc", "blf"):
                m = can.Message(timestamp=stamp, arbitration_id=ident, is_extended_id=ext, dlc=13,
                                data=bytes(range(8)), is_rx=rx, channel=ch)
            else:
                data = bytes(rnd.randint(0, 255) for _ in range(rnd.randint(0, 8)))
                m = can.Message(timestamp=stamp, arbitration_id=ident, is_extended_id=ext, data=data, is_rx=rx,
                                channel=ch)
            w.on_message_received(m)
        w.stop()
        continue
    args = args[3:]
    print("== " + path)
    names, t0, fd = {}, None, 0
    for m in readers[fmt](path):
        if m.is_fd:
            fd += 1
            continue
        if t0 is None:
            t0 = m.timestamp
        time = round((m.timestamp - t0) * 1e6)
        if m.is_error_frame:
            print("%d|Err" % time)
            continue
        ch = m.channel
        if fmt in ("asc", "blf"):
            ch = (ch or 0) + 1
        elif fmt == "log":
            ch = names.setdefault(ch, len(names) + 1)
        code = len2dlc(m.dlc) if fmt == "asc" and m.dlc > 8 else m.dlc
        print("%d|%s|%X|%s|%s|%s%X|%s" % (time, ch, m.arbitration_id, "Y" if m.is_extended_id else "N",
              "Rx" if m.is_rx else "Tx", "R" if m.is_remote_frame else "", code,
              "" if m.is_remote_frame else " ".join("%02X" % b for b in m.data)))
    if fd:
        print("FD|%d" % fd)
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

// Our records of a log in the script's line form, and the CAN FD frames the read skipped.
std::vector<std::string> ourFrames(const CTraceLog& log)
{
    std::vector<std::string> frames;
    std::int64_t first = -1;
    for (int i = 0; i < log.count(); ++i) {
        const auto& r = log.recordAt(i);
        const auto* extra = log.extraAt(i);
        const bool error = r.directionText() == "Err";
        if (r.messageIdLength == 0 && !error)
            continue;
        const std::int64_t time = kivplus::microsecondsOfTimeText(r.timeStampText());
        if (first < 0)
            first = time;
        if (error) {
            frames.push_back(std::to_string(time - first) + "|Err");
            continue;
        }
        const bool remote = extra && extra->statusText() == kivplus::kRemoteFrameStatus;
        frames.push_back(std::to_string(time - first) + "|" + std::string(r.channelText()) + "|" +
                         std::string(r.messageIdText().substr(2)) + "|" + std::string(r.extendedText()) + "|" +
                         std::string(r.directionText()) + "|" + (remote ? "R" : "") + std::string(r.dlcTextView()) +
                         "|" + std::string(r.dataTextView()));
    }
    const std::string fd = " CAN FD frames skipped";
    for (const std::string& note : log.lastReadNotes()) {
        if (note.find(fd) != std::string::npos)
            frames.push_back("FD|" + note.substr(0, note.find(' ')));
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
        // Every frame but the CAN FD ones, and their count.
        const std::size_t expected = f.format == "trc" ? 3000u : 3000u - 60u + 1u;
        ASSERT_EQ(reference[f.path].size(), expected) << f.path << (reference[f.path].empty() ? "" : reference[f.path][0]);
        EXPECT_EQ(ours[f.path], reference[f.path]) << "reading python-can's " << f.path;
        const std::string out = f.path + ".ours." + f.format;
        ASSERT_EQ(log.saveLogFile(out), 1) << out;
        readBack.insert(readBack.end(), {"read", f.format, out});
    }
    // The CAN FD frames were not read, so they are not written back.
    auto back = runScript(readBack, dir.path());
    for (const File& f : generated) {
        auto expected = ours[f.path];
        if (!expected.empty() && expected.back().rfind("FD|", 0) == 0)
            expected.pop_back();
        EXPECT_EQ(back[f.path + ".ours." + f.format], expected) << "python-can reading our " << f.format;
    }
}

} // namespace
