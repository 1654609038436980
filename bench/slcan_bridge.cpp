// kivtool slcan under load: the program runs as a child against the virtual
// device (in this process), both lines open and read by a client thread each.
// First idle (lines open, no traffic): the child's CPU. Then the device sends
// RATE frames/s on each channel (DLC 8; the data carry the channel's running
// number and the device time at sending, in microseconds): frames lost per
// line, the latency from the device's time stamp to the client reading the
// line (median, p99, max; raw and for the frames whose way did not overlap a
// whole-process pause of the machine), and the child's CPU.
//
//   slcan_bridge [SECONDS] [RATE_PER_CHANNEL] [IDLE_SECONDS]
#include "PauseWatcher.h"
#include "Percentile.h"
#include "ProcStat.h"

#include "Simulator.h"

#include "kiv/KIVCanRecord.h"
#include "kiv/KIVMessages.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using benchsupport::percentile;

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

using Clock = std::chrono::steady_clock;

namespace {

void report(const char* title, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("  %-22s no frames\n", title);
        return;
    }
    std::printf("  %-22s frames %7zu  latency ms: median %6.3f  p99 %6.3f  max %7.3f\n", title, values.size(),
                percentile(values, 0.5), percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
}

// CPU seconds (user and system) of another process.
double processCpu(pid_t pid)
{
    // A missing or unreadable stat file, for example of a process that has exited, counts as 0
    // seconds.
    return benchsupport::statCpuSeconds("/proc/" + std::to_string(pid) + "/stat").value_or(0);
}

// CPU seconds of each thread of another process, summed by thread name.
std::map<std::string, double> threadCpu(pid_t pid)
{
    std::map<std::string, double> threads;
    // Each thread of the process has a directory here; its comm file holds the thread's name.
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error_code overload a missing directory ends the loop at once and an empty map is
    // returned, instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // Threads with the same name add up in one entry; a thread whose name cannot be read is
        // left out.
        if (std::getline(comm, name))
            threads[name] += benchsupport::statCpuSeconds(entry.path() / "stat").value_or(0);
    }
    return threads;
}

// Device time truncated to 32 bits, like the stamp the sender writes into each frame; because the
// subtraction is unsigned, a later now minus sentAt stays correct across one wrap of the counter.
std::uint32_t deviceMicros(const kivsim::DeviceClock& clock)
{
    const kivsim::DeviceTime t = clock.now();
    return static_cast<std::uint32_t>(KIVCommon::canTimeMicros(t.milliseconds, t.tick));
}

// Reads one byte at a time, so nothing past the newline is taken from the pipe; the child's later
// output stays there for the summary read at the end. The newline is dropped, and end of file also
// ends the line.
std::string readLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// A client of one line: opens it, reads frames, notes numbers and latencies.
struct Client {
    int fd = -1;
    std::uint64_t received = 0;
    std::uint64_t lost = 0;        // gaps in the running numbers
    std::uint64_t outOfOrder = 0;  // numbers at or below the last one
    // All ones means that no frame has been read yet.
    std::uint32_t last = 0xFFFFFFFFu;
    std::vector<double> raw, outside;
    std::atomic<bool> stop{false};
    std::thread thread;

    // Raw mode passes bytes through without line processing; the line counts as open only if the
    // open command is answered by a single carriage return.
    bool open(const std::string& path)
    {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return false;
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        char answer = 0;
        return write(fd, "O\r", 2) == 2 && read(fd, &answer, 1) == 1 && answer == '\r';
    }

    void run(const kivsim::DeviceClock& clock, const benchsupport::PauseWatcher& pauses)
    {
        std::string pending;
        char bytes[16384];
        while (!stop.load()) {
            // The 100 ms timeout makes the loop check the stop flag even while no data arrives.
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = read(fd, bytes, sizeof bytes);
            // End of file or a read error ends this client's thread.
            if (n <= 0)
                break;
            // Taken once per read, so every record in this chunk gets the same receive time.
            const std::uint32_t now = deviceMicros(clock);
            const Clock::time_point readAt = Clock::now();
            pending.append(bytes, static_cast<std::size_t>(n));
            std::size_t at = 0;
            // Walks the complete records, each ending in a carriage return; a partial record at
            // the end stays in pending for the next read.
            for (std::size_t cr; (cr = pending.find('\r', at)) != std::string::npos; at = cr + 1) {
                // t1008 NNNNNNNN SSSSSSSS
                if (cr - at != 21 || pending[at] != 't')
                    continue;
                // A record is 't', three id digits, the DLC digit and 16 data digits: 21
                // characters. The running number starts at offset 5 and the send time at 13.
                const std::uint32_t number = std::stoul(pending.substr(at + 5, 8), nullptr, 16);
                const std::uint32_t sentAt = std::stoul(pending.substr(at + 13, 8), nullptr, 16);
                // A repeated or lower number counts only as out of order. A jump adds its gap:
                // last 5 and number 9 add 3. Before the first frame, last + 1 wraps to 0, so a
                // first number of 4 adds 4.
                if (last != 0xFFFFFFFFu && number <= last)
                    ++outOfOrder;
                else if (number > last + 1 || (last == 0xFFFFFFFFu && number > 0))
                    lost += number - (last + 1);
                last = number;
                ++received;
                const double ms = double(now - sentAt) / 1000.0;
                raw.push_back(ms);
                // The pause check covers the frame's whole way, from its send moment (read time
                // minus latency) to the read.
                if (!pauses.overlaps(readAt - std::chrono::microseconds(now - sentAt), readAt))
                    outside.push_back(ms);
            }
            // Drops the records already handled and keeps only the bytes after the last carriage
            // return.
            pending.erase(0, at);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Each argument is at least 1; the defaults are 20 s of traffic, 9000 frames/s per channel and
    // 20 s idle.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20;
    const double rate = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 9000;
    const double idleSeconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 20;

    kivsim::Simulator sim;
    benchsupport::PauseWatcher pauses;

    // kivtool is expected next to this executable, found through /proc/self/exe.
    const std::string kivtool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kivtool").string();
    int out[2];
    if (pipe(out) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe and does not keep the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words{kivtool, "slcan", "--port", sim.path()};
    std::vector<char*> args;
    for (auto& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, kivtool.c_str(), &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", kivtool.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so the pipe reads end of file once the child exits; the
    // summary loop at the end relies on this.
    close(out[1]);

    Client clients[2];
    // Each of the child's first two output lines names a line path after ": "; if either is
    // missing or cannot be opened, the child is terminated.
    for (int i = 0; i < 2; ++i) {
        const std::string line = readLine(out[0]);
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || !clients[i].open(line.substr(colon + 2))) {
            std::fprintf(stderr, "no line from kivtool slcan: '%s'\n", line.c_str());
            kill(child, SIGTERM);
            return 1;
        }
    }

    std::printf("kivtool slcan, both lines open and read; load before: ");
    std::fflush(stdout);
    // stdout is flushed first, so the shell's output follows the text above it.
    std::system("cut -d' ' -f1-3 /proc/loadavg");

    // Idle: lines open, no traffic.
    double cpuBefore = processCpu(child);
    const auto idleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    // CPU seconds used divided by wall seconds: 0.02 s over 20 s is 0.1 %.
    std::printf("idle %.0f s: CPU %.3f %% of one core\n", idleWall, 100.0 * (processCpu(child) - cpuBefore) / idleWall);

    // The reading threads start only after the idle phase, which has no traffic to read.
    for (Client& c : clients)
        c.thread = std::thread([&c, &sim, &pauses] { c.run(sim.device().clock(), pauses); });

    // Traffic: both channels, RATE frames/s each, in batches every 0.5 ms.
    std::uint32_t numbers[2] = {0, 0};
    const auto start = Clock::now();
    cpuBefore = processCpu(child);
    const auto threadsBefore = threadCpu(child);
    std::uint64_t due = 0, sent = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        // Frames owed for the elapsed time over both channels: at 9000/s, 0.01 s gives 180, 90 per
        // channel. The whole backlog goes out as one batch, then the loop sleeps 0.5 ms.
        due = static_cast<std::uint64_t>(std::chrono::duration<double>(Clock::now() - start).count() * rate * 2);
        if (due > sent) {
            std::vector<kivsim::Frame> frames;
            // One stamp per batch, written both into the record and into data bytes 4 to 7 of
            // every frame in it.
            const kivsim::DeviceTime stamp = sim.device().clock().now();
            const std::uint32_t micros = static_cast<std::uint32_t>(KIVCommon::canTimeMicros(stamp.milliseconds, stamp.tick));
            for (; sent < due; ++sent) {
                kivsim::CanFrame can;
                // Sends alternate between the channels: even counts go to channel 0, odd to
                // channel 1.
                can.channel = static_cast<std::uint8_t>(sent & 1);
                can.id = 0x100;
                can.dlc = 8;
                const std::uint32_t number = numbers[can.channel]++;
                // Most significant byte first, so the hex text the client parses reads as the
                // plain number and time.
                for (int b = 0; b < 4; ++b) {
                    can.data[b] = static_cast<std::uint8_t>(number >> (24 - 8 * b));
                    can.data[4 + b] = static_cast<std::uint8_t>(micros >> (24 - 8 * b));
                }
                kivsim::Frame frame{KIVCommon::MSG_CAN_RX, {}};
                kivsim::appendCanRecord(frame.payload, can, stamp);
                frames.push_back(std::move(frame));
            }
            sim.device().sendFrames(frames);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processCpu(child) - cpuBefore;
    const auto threadsAfter = threadCpu(child);
    // Gives frames still on their way time to reach the clients before they stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (Client& c : clients) {
        c.stop.store(true);
        c.thread.join();
    }

    std::printf("traffic %.1f s, %.0f frames/s per channel, DLC 8 (%zu pauses of the machine, %.0f ms in all)\n", wall,
                rate, pauses.count(), pauses.totalMilliseconds());
    for (int i = 0; i < 2; ++i) {
        const Client& c = clients[i];
        // Lost in all is sent minus received; "at the end" counts the frames sent after the last
        // one read.
        std::printf("can%d: sent %u, received %llu, lost %llu (gaps %llu, at the end %llu), out of order %llu\n", i + 1,
                    numbers[i], (unsigned long long)c.received,
                    (unsigned long long)(numbers[i] - c.received), (unsigned long long)c.lost,
                    (unsigned long long)(numbers[i] - 1 - c.last), (unsigned long long)c.outOfOrder);
    }
    std::vector<double> raw, outside;
    for (const Client& c : clients) {
        raw.insert(raw.end(), c.raw.begin(), c.raw.end());
        outside.insert(outside.end(), c.outside.begin(), c.outside.end());
    }
    std::printf("latency, device time stamp to the client's read of the line:\n");
    report("raw", raw);
    report("outside pauses", outside);
    std::printf("kivtool slcan CPU under traffic: %.1f %% of one core; by thread:", 100.0 * cpu / wall);
    // Uses the thread list after traffic; a thread new since then counts in full, and one that
    // ended during traffic is not shown.
    for (const auto& [name, seconds] : threadsAfter) {
        const auto before = threadsBefore.find(name);
        const double used = seconds - (before == threadsBefore.end() ? 0 : before->second);
        std::printf(" %s %.1f %%", name.c_str(), 100.0 * used / wall);
    }
    std::printf("\n");

    kill(child, SIGTERM);
    int status = 0;
    // After the child has exited, whatever it wrote after the two line paths is read from the pipe
    // until end of file.
    waitpid(child, &status, 0);
    std::printf("kivtool slcan's own account:\n");
    char text[512];
    FILE* summary = fdopen(out[0], "r");
    while (summary && std::fgets(text, sizeof text, summary))
        std::printf("  %s", text);
    return 0;
}
