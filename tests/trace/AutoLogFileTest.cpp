/*
 * Checks the naming of automatic log files and how CTraceLog logs traced records into them as they
 * arrive. The name helpers turn a time into a run folder YYYYMMDD_HHMMSS under the base folder and
 * a file KIVLog_HHMMSS.kl, where a file index above 1 adds _n; AutoLogFile takes a different name
 * when the same second's name is already in use. A CTraceLog with a base folder creates its run
 * folder only at the tenth record and writes records to a hidden file in blocks of ten. The next
 * allocate writes the rest and gives the file its final name. When the file cannot be created, the
 * failure handler hears of it once while records keep collecting in memory.
 */
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/AutoLogFile.h"
#include "trace/CTraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace kivplus;
using tracetest::makeRecord;
using tracetest::readFile;

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Sorted, so the order does not depend on directory iteration and front() is always the same
    // file.
    std::sort(files.begin(), files.end());
    return files;
}

long linesIn(const fs::path& file)
{
    const std::string text = readFile(file);
    // One line per record, so the newline count is the number of records written.
    return long(std::count(text.begin(), text.end(), '\n'));
}

CTraceData numbered(int i)
{
    // The records differ only in their identifier, so their order in a written file can be
    // checked.
    return makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x" + std::to_string(i), "0", "");
}

TEST(AutoLogFile, Names)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, which the expected folder name reflects.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(runFolderName("/logs", t), "/logs/20260102_030405");
    EXPECT_EQ(autoLogFileName("/logs/run", t, 1), "/logs/run/KIVLog_030405.kl");
    // Index 1 has no suffix, while index 3 gets "_3".
    EXPECT_EQ(autoLogFileName("/logs/run", t, 3), "/logs/run/KIVLog_030405_3.kl");
}

TEST(AutoLogFile, FilesInTheSameSecondGetDistinctNames)
{
    kivtest::TempDir dir;
    AutoLogFile a, b;
    ASSERT_TRUE(a.open(dir.path() / "base"));
    const std::string first = a.path();
    // A second log of the same run folder: both files opened now.
    ASSERT_TRUE(b.open(dir.path() / "base"));
    // Reopening a while b holds the second name moves a to a third name in the same folder, and
    // the earlier file stays, giving three files.
    ASSERT_TRUE(a.open(dir.path() / "base"));
    EXPECT_NE(a.path(), first);
    EXPECT_EQ(fs::path(a.path()).parent_path(), fs::path(first).parent_path());
    a.close();
    b.close();
    EXPECT_EQ(filesIn(dir.path()).size(), 3u);
}

TEST(LiveLog, WritesBlocksOfTenAndTheRestOnClose)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.setBaseFolder(dir.path() / "nested" / "logs");
    log.allocate(100, false);
    // Nine records are too few for a block, so no run folder or file exists yet.
    for (int i = 0; i < 9; ++i)
        log.addAndLog(numbered(i));
    EXPECT_TRUE(log.runFolder().empty());
    log.addAndLog(numbered(9));
    ASSERT_FALSE(log.runFolder().empty());
    EXPECT_EQ(fs::path(log.runFolder()).parent_path(), dir.path() / "nested" / "logs");
    const fs::path first = log.autoLogPath();
    // Until it closes, the file is a hidden one beside its name.
    EXPECT_FALSE(fs::exists(first));
    ASSERT_EQ(filesIn(log.runFolder()).size(), 1u);
    const fs::path writing = filesIn(log.runFolder()).front();
    // The hidden file's name starts with a dot, the final name and another dot.
    EXPECT_EQ(writing.filename().string().rfind("." + first.filename().string() + ".", 0), 0u) << writing;
    EXPECT_EQ(linesIn(writing), 10);   // flushed with the block
    // Thirteen more records make 23, but only two full blocks, 20 records, reach the file; the
    // last 3 wait.
    for (int i = 10; i < 23; ++i)
        log.addAndLog(numbered(i));
    EXPECT_EQ(linesIn(writing), 20);
    EXPECT_EQ(log.writtenCount(), 20);

    // Roll-over: the rest is written and the file takes its name, the next
    // file starts with the next ten records.
    log.allocate(100, false);
    EXPECT_FALSE(fs::exists(writing));
    EXPECT_EQ(linesIn(first), 23);
    // The file holds comma-separated records, the first being record 0 (identifier 0x0).
    EXPECT_EQ(readFile(first).substr(0, 32), "0000:00:01.000000,Rx,1,N,0x0,0,,");
    for (int i = 0; i < 10; ++i)
        log.addAndLog(numbered(100 + i));
    // The next file appears only once its first block of ten is complete, and it lands in the same
    // run folder.
    EXPECT_NE(fs::path(log.autoLogPath()), first);
    EXPECT_EQ(fs::path(log.autoLogPath()).parent_path(), first.parent_path());
    log.close();
    EXPECT_EQ(filesIn(dir.path()).size(), 2u);
}

TEST(LiveLog, FileThatCannotBeCreatedIsReportedOnceAndTracingGoesOn)
{
    kivtest::TempDir dir;
    // A plain file where the base folder should be makes creating the run folder fail.
    tracetest::writeFile(dir / "plain", "a file, not a folder");
    CTraceLog log;
    log.setBaseFolder(dir / "plain");
    std::vector<std::string> reports;
    log.setAutoLogFailureHandler([&](const std::string& path) { reports.push_back(path); });
    log.allocate(100, false);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 25; ++i)
            log.addAndLog(numbered(i));
        // Each round still holds all 25 records in memory, so a failed file does not stop tracing.
        EXPECT_EQ(log.count(), 25);
        log.allocate(100, false);
    }
    // Three rounds of failures bring a single report, and nothing besides the plain file is
    // created.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

} // namespace
