// The decoding benches' fixture and measurement: a database of 300 messages
// (eight signals each, a tenth of them multiplexed, some with value names), a
// log of their frames (2 % with identifiers the database lacks) written as a
// kl file and as plain "seconds identifier data" lines for python, and a
// child process measured whole (wall, CPU, peak memory, the machine's pauses).
#pragma once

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
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace logbench {

namespace fs = std::filesystem;

constexpr int kMessages = 300;

// Signal MM_SS is signal SS of message MM (identifier 0x100 + MM); SS 0-3 are
// scaled (0.25, -10) in km/h, SS 2 and 5 are Motorola, SS 7 has value names.
inline std::string databaseText()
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

// Writes bench.dbc, bench.kl (frames, one every 50 µs on channel 1) and
// frames.txt (the first `plain` of them) into folder.
inline void writeFixture(const fs::path& folder, long frames, long plain)
{
    std::ofstream(folder / "bench.dbc") << databaseText();
    std::FILE* file = std::fopen((folder / "bench.kl").c_str(), "wb");
    std::ofstream lines(folder / "frames.txt");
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
        if (i < plain)
            lines << kivplus::secondsText(r) << ' ' << std::hex << id << std::dec << ' ' << hex << '\n';
    }
    writer->finish();
    std::fclose(file);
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
inline Run measure(const std::vector<std::string>& argv, const fs::path& output,
                   const benchsupport::PauseWatcher& watcher)
{
    using Clock = std::chrono::steady_clock;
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

// Debian's python, where the python3-* packages are.
inline std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

} // namespace logbench
