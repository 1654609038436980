/*
 * Runs the built kivtool binary as a child process and checks its log subcommands: convert between
 * trace formats, stats over a file, and decode of signals against a DBC database. kivtool() runs a
 * command line through the shell and merges standard error into the captured output.
 * kivtoolLimited() forks and execs directly, so it can set resource limits first and read the
 * child's peak resident memory. contentsOf() snapshots a folder, so a failed convert can be
 * checked to leave every file as it was. Each test skips when the binary has not been built and
 * works in its own TempDir.
 */
#include "TestPaths.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Result of one kivtool run: status is the exit code, or -1 when the child was killed by a signal
// or could not be started.
struct ToolRun {
    int status;
    std::string output;
    long peakKilobytes = 0;   // resident, of a kivtoolLimited run
};

// kivtool in a child process with resource limits (RLIMIT_..., bytes): a
// file-size limit makes writes fail (SIGXFSZ ignored, as a shell may). Also
// measures the child's peak memory.
ToolRun kivtoolLimited(const std::vector<std::string>& args, const std::vector<std::pair<int, rlim_t>>& limits)
{
    const std::string tool = (fs::path(KIV_BINARY_DIR) / "bin" / "kivtool").string();
    int out[2];
    if (pipe(out) != 0)
        return {-1, "no pipe"};
    // The child inherits the pipe; standard output and standard error both go to its write end, so
    // the parent reads them as one stream in the order written.
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE fails with an error the tool can
        // report instead of killing the process, which is what the half-way write case checks.
        std::signal(SIGXFSZ, SIG_IGN);
        for (const auto& [resource, bytes] : limits) {
            // Soft and hard limit get the same value, so the tool cannot raise its own limit.
            const rlimit limit{bytes, bytes};
            setrlimit(resource, &limit);
        }
        // argv[0] is the tool path, then each argument as one word with no shell involved; the
        // vector ends with the null execv requires.
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the destructors and stdio flushes the child
        // shares with the parent, and 127 becomes the run's status.
        _exit(127);
    }
    // The parent must close its own write end, otherwise read() would never see end of file after
    // the child exits.
    close(out[1]);
    ToolRun run{-1, {}};
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns its resource usage; ru_maxrss is the peak resident
    // set size, in kilobytes on Linux.
    wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// Every file under a folder with its content.
std::set<std::pair<std::string, std::string>> contentsOf(const fs::path& folder)
{
    // Sorted (path, content) pairs, so two snapshots compare equal only when the same files hold
    // the same bytes.
    std::set<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so the extra check leaves link.asc out rather than
        // counting c.asc's content twice.
        if (entry.is_regular_file() && !entry.is_symlink())
            files.insert({entry.path().string(), tracetest::readFile(entry.path())});
    }
    return files;
}

// Runs "kivtool ARGS" through the shell with 2>&1, so error messages land in output; args is
// pasted into the command line as it is.
ToolRun kivtool(const std::string& args)
{
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    ToolRun run{-1, {}};
    FILE* pipe = popen((tool.string() + " " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    // pclose returns the shell's wait status, decoded with the same macros as waitpid's.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(KivtoolLog, ConvertAndStats)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    // Three records; the middle one, 0x12345 on channel 2, has DLC 0 and no data.
    tracetest::writeFile(dir / "in.kl", "0000:00:01.500000,Rx,1,N,0x7DF,1,02,n,\n"
                                        "0000:00:02.000000,Tx,2,Y,0x12345,0,,n,\n"
                                        "0000:00:03.250000,Rx,1,N,0x7DF,1,03,n,\n");
    const ToolRun convert = kivtool("log convert " + (dir / "in.kl").string() + " " + (dir / "out.Asc").string());
    EXPECT_EQ(convert.status, 0) << convert.output;
    // The .Asc extension is accepted despite its case, and the third record comes out at its own
    // time 3.250000.
    EXPECT_NE(tracetest::readFile(dir / "out.Asc").find("   3.250000 1  7DF             Rx   d 1 03"),
              std::string::npos);

    const ToolRun stats = kivtool("log stats " + (dir / "out.Asc").string());
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.output.find("records: 3\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("first: 0000:00:01.500000\nlast: 0000:00:03.250000\n"), std::string::npos);
    // Per identifier the channel, then the count: 0x7DF on channel 1 appears twice (records 1 and
    // 3), 0x12345 on channel 2 once.
    EXPECT_NE(stats.output.find("0x7DF        1       2\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("0x12345      2       1\n"), std::string::npos) << stats.output;

    const ToolRun missing = kivtool("log convert " + (dir / "none.kl").string() + " " + (dir / "x.kl").string());
    // A missing input fails with exit code 1, not the usage code 2 that the decode test gets for a
    // bad command line.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos);
    // An output extension that is no known format is refused, and no file is created.
    const ToolRun badOut = kivtool("log convert " + (dir / "in.kl").string() + " " + (dir / "x.txt").string());
    EXPECT_EQ(badOut.status, 1);
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

TEST(KivtoolLog, ConvertsEveryFormatAndNamesTheFaultOfABadFile)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    tracetest::writeFile(dir / "in.asc", "date Sat Dec 12 03:41:58 PM 2026\r\nbase hex  timestamps absolute\r\n"
                                         "   1.500000 1  7DF             Rx   d 2 02 10\r\n"
                                         "   2.000000 1  ErrorFrame\r\n"
                                         "   3.250000 2  12345x          Tx   d 1 03\r\n");
    // Each conversion reads the previous output, so the records pass through asc, blf, log, trc
    // and finally kl.
    std::string previous = (dir / "in.asc").string();
    for (const char* format : {"blf", "log", "trc", "kl"}) {
        const std::string out = (dir / (std::string("out.") + format)).string();
        const ToolRun convert = kivtool("log convert " + previous + " " + out);
        EXPECT_EQ(convert.status, 0) << format << ": " << convert.output;
        previous = out;
    }
    // The error frame goes through every format in its own notation.
    const ToolRun stats = kivtool("log stats " + previous);
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.output.find("records: 3\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("0x12345      2       1\n"), std::string::npos) << stats.output;
    // Times come out relative to the first record: 1.5, 2.0 and 3.25 become 0, 0.5 and 1.75. The
    // error frame has channel 1, identifier 0x0 and no data, and the asc identifier 12345x arrives
    // as an extended 0x12345 on channel 2.
    EXPECT_EQ(tracetest::readFile(previous), "0000:00:00.000000,Rx,1,N,0x7DF,2,02 10,,\n"
                                             "0000:00:00.500000,Err,1,N,0x0,0,,,\n"
                                             "0000:00:01.750000,Tx,2,Y,0x12345,1,03,,\n");

    std::string bad = tracetest::readFile(dir / "out.blf");
    // Dropping the last 8 bytes leaves the final object incomplete; stats must name the file, the
    // offset where reading stopped and the reason, and exit 1.
    bad.resize(bad.size() - 8);
    tracetest::writeFile(dir / "cut.blf", bad);
    const ToolRun cut = kivtool("log stats " + (dir / "cut.blf").string());
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("cut.blf: offset 144: the file ends inside an object"), std::string::npos) << cut.output;
    // Converting the same cut file fails too and leaves no partial x.asc behind.
    const ToolRun convertCut = kivtool("log convert " + (dir / "cut.blf").string() + " " + (dir / "x.asc").string());
    EXPECT_EQ(convertCut.status, 1);
    EXPECT_FALSE(fs::exists(dir / "x.asc"));
}

TEST(KivtoolLog, StatsCountKindsAndAFileWithoutFramesConvertsToAValidOne)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    const std::string header = "date Sat Dec 12 03:41:58 PM 2026\r\nbase hex  timestamps absolute\r\n";
    // A CAN FD line; stats count it apart from the records, as a skipped frame.
    const std::string fd = "   1.000000 CANFD   1 Rx 123  0 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B 0 0 1000 0 0\r\n";
    tracetest::writeFile(dir / "kinds.asc", header + "   0.000000 Start of measurement\r\n" + fd +
                                                "   2.000000 1  7DF  Rx  d 2 02 10\r\n"
                                                "   3.000000 1  7DF  Rx  r 8\r\n"
                                                "   4.000000 2  ErrorFrame\r\n");
    const ToolRun stats = kivtool("log stats " + (dir / "kinds.asc").string());
    EXPECT_EQ(stats.status, 0);
    // Four records: the data, remote and error frames plus the Start of measurement event line;
    // the CAN FD frame is counted separately.
    EXPECT_NE(stats.output.find("records: 4\ndata frames: 1\nremote frames: 1\nerror frames: 1\nevent lines: 1\n"
                                "CAN FD frames skipped: 1\n"),
              std::string::npos)
        << stats.output;
    // A .log output cannot hold the event line either, so 4 records less that one give 3 written,
    // with one note per reason naming the file it concerns.
    const ToolRun convert = kivtool("log convert " + (dir / "kinds.asc").string() + " " + (dir / "kinds.log").string());
    EXPECT_EQ(convert.status, 0);
    EXPECT_NE(convert.output.find("kinds.asc: 1 CAN FD frames skipped: the KIV-2xx carries classic CAN\n"),
              std::string::npos)
        << convert.output;
    EXPECT_NE(convert.output.find("kinds.log: 1 event lines without a frame skipped: log files cannot hold them\n"),
              std::string::npos)
        << convert.output;
    EXPECT_NE(convert.output.find("3 records written"), std::string::npos) << convert.output;

    // A log of CAN FD frames only: every format gets a valid file without records.
    tracetest::writeFile(dir / "fd.asc", header + fd + fd);
    // Both frames are CAN FD, so nothing is left to write; each format must still produce a file
    // its own reader accepts with 0 records.
    for (const char* format : {"kl", "asc", "csv", "blf", "log", "trc"}) {
        const std::string out = (dir / (std::string("empty.") + format)).string();
        const ToolRun empty = kivtool("log convert " + (dir / "fd.asc").string() + " " + out);
        EXPECT_EQ(empty.status, 0) << format << ": " << empty.output;
        EXPECT_NE(empty.output.find("2 CAN FD frames skipped"), std::string::npos) << empty.output;
        ASSERT_TRUE(fs::exists(out)) << format;
        const ToolRun back = kivtool("log stats " + out);
        EXPECT_EQ(back.status, 0) << format << ": " << back.output;
        EXPECT_NE(back.output.find("records: 0\n"), std::string::npos) << format << ": " << back.output;
    }
    // An empty asc still closes its trigger block, an empty blf still starts with LOGG, and an
    // empty trc still starts with its version header.
    EXPECT_NE(tracetest::readFile(dir / "empty.asc").find("End TriggerBlock\r\n"), std::string::npos);
    EXPECT_EQ(tracetest::readFile(dir / "empty.blf").substr(0, 4), "LOGG");
    EXPECT_EQ(tracetest::readFile(dir / "empty.trc").rfind(";$FILEVERSION=2.1", 0), 0u);
}

TEST(KivtoolLog, ConvertThatCannotCompleteChangesNothing)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    std::string asc = "date Sat Dec 12 03:41:58 PM 2026\r\nbase hex  timestamps absolute\r\n";
    // 20000 eight-byte frames make the output larger than the 256 KB limit of the half-way case,
    // so that write is cut off part-way.
    for (int i = 0; i < 20000; ++i)
        asc += "   " + std::to_string(i) + ".000000 1  7DF             Rx   d 8 01 02 03 04 05 06 07 08\r\n";
    tracetest::writeFile(dir / "c.asc", asc);
    tracetest::writeFile(dir / "bad.log", "(1.0) can0 100#00\n(2.0) can0 FFF#00\n");
    // Stands for an existing output: every failing case must leave its one record as it is.
    tracetest::writeFile(dir / "old.kl", "0000:00:01.000000,Rx,1,N,0x1,0,,,\n");
    fs::create_symlink(dir / "c.asc", dir / "link.asc");
    tracetest::writeFile(dir / "plain", "a file, not a folder");
    fs::create_directory(dir / "locked");
    // Read and execute only: the folder can be listed, but no file can be created in it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = geteuid() == 0;   // root writes to any folder

    // One convert that must fail: input, output, a file-size limit in bytes where 0 means none,
    // and text the error must contain.
    struct Case {
        const char* what;
        std::string in, out;
        rlim_t fileSizeLimit;
        const char* error;
    };
    // The first four name the input again under another spelling (itself, a link, a ./ path, or
    // the link as input), which the tool must refuse.
    const Case cases[] = {
        {"the same file", dir / "c.asc", dir / "c.asc", 0, "is the input file"},
        {"through a link", dir / "c.asc", dir / "link.asc", 0, "is the input file"},
        {"through ./", dir / "c.asc", (dir.path() / "." / "c.asc").string(), 0, "is the input file"},
        {"a link as the input", dir / "link.asc", dir / "c.asc", 0, "is the input file"},
        {"a folder that is a file", dir / "c.asc", dir / "plain" / "out.kl", 0, "cannot write the file"},
        {"a folder that cannot be written", dir / "c.asc", dir / "locked" / "out.kl", 0, "cannot write the file"},
        {"a write that fails half-way", dir / "c.asc", dir / "old.kl", 256 * 1024, "cannot write the file"},
        {"an input that fails to read", dir / "bad.log", dir / "old.kl", 0, "line 2: expected a standard identifier"},
    };
    for (const Case& c : cases) {
        // Root can create files even in a read-only folder, so that case cannot fail there.
        if (root && std::string(c.what) == "a folder that cannot be written")
            continue;
        // A snapshot for each case, since each run must leave the folder exactly as it found it.
        const auto before = contentsOf(dir.path());
        std::vector<std::pair<int, rlim_t>> limits;
        // Only a nonzero limit is applied; the other cases run unlimited.
        if (c.fileSizeLimit)
            limits.push_back({RLIMIT_FSIZE, c.fileSizeLimit});
        const ToolRun run = kivtoolLimited({"log", "convert", c.in, c.out}, limits);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.error), std::string::npos) << c.what << ": " << run.output;
        // The input, any existing output and the folder as they were: no
        // stray temporary file.
        EXPECT_TRUE(contentsOf(dir.path()) == before) << c.what;
    }
    // Gives the owner write access back, so the TempDir can remove the folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);

    // A complete conversion replaces an existing output whole.
    const ToolRun run = kivtoolLimited({"log", "convert", dir / "link.asc", dir / "old.kl"}, {});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("20000 records written"), std::string::npos) << run.output;
    // The input is read, never rewritten.
    EXPECT_EQ(tracetest::readFile(dir / "c.asc"), asc);
    // Four regular files: c.asc, bad.log, old.kl and plain, since link.asc is a link and locked
    // holds nothing; a fifth would be a leftover temporary file.
    EXPECT_EQ(contentsOf(dir.path()).size(), 4u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;   // the sanitizers' shadow memory counts against the limit
#else
constexpr bool kSanitized = false;
#endif

TEST(KivtoolLog, StatsOfMillionsOfIdentifiersStayInBoundedMemory)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    if (kSanitized)
        GTEST_SKIP() << "a memory limit does not apply under a sanitizer";
    kivtest::TempDir dir;
    // Three million distinct extended identifiers, far more than the stats output lists one by
    // one.
    constexpr int kIdentifiers = 3000000;
    {
        // The five leading lines give 0x123 three records and 0x7FF two, so both are listed before
        // the single-record identifiers. The text lives in an inner block, so its roughly 80 MB
        // are freed once written.
        std::string text = "(0.000000) can0 123#01\n(0.000000) can0 123#02\n(0.000000) can0 7FF#\n"
                           "(0.000000) can0 123#03\n(0.000000) can0 7FF#\n";
        // Each generated line is 26 characters; reserving 27 per line leaves room, so the string
        // grows without reallocating.
        text.reserve(std::size_t(kIdentifiers) * 27 + text.size());
        char line[40];
        for (int i = 0; i < kIdentifiers; ++i) {
            // Identifiers run from 0x10000000 to 0x102DC6BF, all with eight hex digits and hence
            // extended; the time wraps every million lines.
            std::snprintf(line, sizeof line, "(0.%06d) can0 %08X#\n", i % 1000000, 0x10000000 + i);
            text += line;
        }
        tracetest::writeFile(dir / "many.log", text);
    }
    // The program and its libraries take less than 128 MB of address space
    // on their own: 64 MB more is the room for counting.
    const ToolRun run = kivtoolLimited({"log", "stats", dir / "many.log"}, {{RLIMIT_AS, rlim_t(192) << 20}});
    // ASSERT, so a run killed by the cap stops here instead of failing every search below.
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    // ru_maxrss is in kilobytes, so the peak resident set must stay within 64 MiB.
    EXPECT_LE(run.peakKilobytes, 64 * 1024);
    EXPECT_NE(run.output.find("records: 3000005\n"), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find("identifier   channel count\n"
                              "0x123        1       3\n"
                              "0x7FF        1       2\n"
                              "0x10000000   1       1\n"
                              "0x10000001   1       1\n"),
              std::string::npos)
        << run.output.substr(0, 2000);
    // 3000002 identifiers in all. The list holds 1000 of them: 0x123 with 3 records, 0x7FF with 2
    // and 998 with 1, which is 1003 records. That leaves 2999002 identifiers with 3000005 - 1003 =
    // 2999002 records.
    EXPECT_NE(run.output.find("\n... and 2999002 other identifiers with 2999002 records\n"), std::string::npos)
        << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 2000));
}

} // namespace

TEST(KivtoolLog, DecodeWritesOneCsvRowPerSignal)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    // A multiplexed database fixture from the source tree.
    const fs::path database = fs::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures" / "multiplexed.dbc";
    // Records for 0x64 with the multiplexer value 1 and 0, the same message on channel 2, an
    // identifier the database lacks, and 0x200 at one minute.
    tracetest::writeFile(dir / "in.kl", "0000:00:01.500000,Rx,1,N,0x64,8,01 F4 01 07 00 00 00 09,n,\n"
                                        "0000:00:02.000000,Rx,1,N,0x64,8,00 F4 01 07 00 00 00 09,n,\n"
                                        "0000:00:02.250000,Tx,2,N,0x64,8,00 00 00 00 00 00 00 00,n,\n"
                                        "0000:00:03.000000,Rx,1,N,0x99,1,00,n,\n"
                                        "0000:01:00.000001,Rx,1,Y,0x200,3,02 05 06,n,\n");
    const std::string log = (dir / "in.kl").string();
    const std::string out = (dir / "out.csv").string();
    const std::string err = (dir / "err.txt").string();
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    // std::system with separate redirects keeps the CSV on standard output apart from the counts
    // on standard error.
    const int status =
        std::system((tool.string() + " log decode " + log + " --db1 " + database.string() + " >" + out + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // With only --db1, channel 2 has no database and 0x99 has no message, so neither gives rows.
    // Mode 1 brings Pressure and Mode 0 brings Temperature, while Always appears in both.
    // 0000:01:00.000001 becomes 60.000001.
    EXPECT_EQ(tracetest::readFile(out), "time,channel,id,message,signal,value,unit,label\n"
                                        "1.500000,1,0x64,Plain,Mode,1,,Hydraulics\n"
                                        "1.500000,1,0x64,Plain,Always,9,,\n"
                                        "1.500000,1,0x64,Plain,Pressure,250,kPa,\n"
                                        "1.500000,1,0x64,Plain,Counter,7,,\n"
                                        "2.000000,1,0x64,Plain,Mode,0,,Climate\n"
                                        "2.000000,1,0x64,Plain,Always,9,,\n"
                                        "2.000000,1,0x64,Plain,Temperature,10,degC,\n"
                                        "60.000001,1,0x200,Extended,Page,2,,\n"
                                        "60.000001,1,0x200,Extended,Ranged,13,V,\n");
    const std::string counts = tracetest::readFile(err);
    EXPECT_NE(counts.find("1 records on a channel without a database"), std::string::npos) << counts;
    EXPECT_NE(counts.find("1 records with no message in the database"), std::string::npos) << counts;

    // With --db2 the channel 2 record decodes too. --message Plain leaves out 0x200's Extended
    // signals, so Page yields nothing and only the three Mode values are written.
    const ToolRun chosen = kivtool("log decode " + log + " --db1 " + database.string() + " --db2 " +
                                   database.string() + " --signal Mode --signal Page --message Plain");
    EXPECT_EQ(chosen.status, 0);
    // The CSV comes first (standard output is flushed before the counts).
    EXPECT_EQ(chosen.output, "time,channel,id,message,signal,value,unit,label\n"
                             "1.500000,1,0x64,Plain,Mode,1,,Hydraulics\n"
                             "2.000000,1,0x64,Plain,Mode,0,,Climate\n"
                             "2.250000,2,0x64,Plain,Mode,0,,Climate\n"
                             "5 records read, 3 signal values written\n"
                             "1 records with no message in the database\n");

    // Decode without a database is a usage error, exit code 2.
    const ToolRun noDatabase = kivtool("log decode " + log);
    EXPECT_EQ(noDatabase.status, 2);
    EXPECT_NE(noDatabase.output.find("usage: kivtool log decode FILE --db1 DB"), std::string::npos);
    // Passing the log itself as the database is rejected as no database, exit code 1.
    const ToolRun badDatabase = kivtool("log decode " + log + " --db1 " + log);
    EXPECT_EQ(badDatabase.status, 1);
    EXPECT_NE(badDatabase.output.find("not a DBC or ARXML database"), std::string::npos) << badDatabase.output;
}
