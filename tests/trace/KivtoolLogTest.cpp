#include "TestPaths.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string output;
};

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
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(KivtoolLog, ConvertAndStats)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    tracetest::writeFile(dir / "in.kl", "0000:00:01.500000,Rx,1,N,0x7DF,1,02,n,\n"
                                        "0000:00:02.000000,Tx,2,Y,0x12345,0,,n,\n"
                                        "0000:00:03.250000,Rx,1,N,0x7DF,1,03,n,\n");
    const ToolRun convert = kivtool("log convert " + (dir / "in.kl").string() + " " + (dir / "out.Asc").string());
    EXPECT_EQ(convert.status, 0) << convert.output;
    EXPECT_NE(tracetest::readFile(dir / "out.Asc").find("   3.250000 1  7DF             Rx   d 1 03"),
              std::string::npos);

    const ToolRun stats = kivtool("log stats " + (dir / "out.Asc").string());
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.output.find("records: 3\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("first: 0000:00:01.500000\nlast: 0000:00:03.250000\n"), std::string::npos);
    EXPECT_NE(stats.output.find("0x7DF        1       2\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("0x12345      2       1\n"), std::string::npos) << stats.output;

    const ToolRun missing = kivtool("log convert " + (dir / "none.kl").string() + " " + (dir / "x.kl").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos);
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
    std::string previous = (dir / "in.asc").string();
    for (const char* format : {"blf", "log", "trc", "kl"}) {
        const std::string out = (dir / (std::string("out.") + format)).string();
        const ToolRun convert = kivtool("log convert " + previous + " " + out);
        EXPECT_EQ(convert.status, 0) << format << ": " << convert.output;
        previous = out;
    }
    // The event line holds no frame: the first frame-only format leaves it out.
    const ToolRun stats = kivtool("log stats " + previous);
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.output.find("records: 2\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("0x12345      2       1\n"), std::string::npos) << stats.output;
    EXPECT_EQ(tracetest::readFile(previous), "0000:00:00.000000,Rx,1,N,0x7DF,2,02 10,,\n"
                                             "0000:00:01.750000,Tx,2,Y,0x12345,1,03,,\n");

    std::string bad = tracetest::readFile(dir / "out.blf");
    bad.resize(bad.size() - 8);
    tracetest::writeFile(dir / "cut.blf", bad);
    const ToolRun cut = kivtool("log stats " + (dir / "cut.blf").string());
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("cut.blf: offset 144: the file ends inside an object"), std::string::npos) << cut.output;
    const ToolRun convertCut = kivtool("log convert " + (dir / "cut.blf").string() + " " + (dir / "x.asc").string());
    EXPECT_EQ(convertCut.status, 1);
    EXPECT_FALSE(fs::exists(dir / "x.asc"));
}

} // namespace


TEST(KivtoolLog, DecodeWritesOneCsvRowPerSignal)
{
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    const fs::path database = fs::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures" / "multiplexed.dbc";
    tracetest::writeFile(dir / "in.kl", "0000:00:01.500000,Rx,1,N,0x64,8,01 F4 01 07 00 00 00 09,n,\n"
                                        "0000:00:02.000000,Rx,1,N,0x64,8,00 F4 01 07 00 00 00 09,n,\n"
                                        "0000:00:02.250000,Tx,2,N,0x64,8,00 00 00 00 00 00 00 00,n,\n"
                                        "0000:00:03.000000,Rx,1,N,0x99,1,00,n,\n"
                                        "0000:01:00.000001,Rx,1,Y,0x200,3,02 05 06,n,\n");
    const std::string log = (dir / "in.kl").string();
    const std::string out = (dir / "out.csv").string();
    const std::string err = (dir / "err.txt").string();
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    const int status =
        std::system((tool.string() + " log decode " + log + " --db1 " + database.string() + " >" + out + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

    const ToolRun noDatabase = kivtool("log decode " + log);
    EXPECT_EQ(noDatabase.status, 2);
    EXPECT_NE(noDatabase.output.find("usage: kivtool log decode FILE --db1 DB"), std::string::npos);
    const ToolRun badDatabase = kivtool("log decode " + log + " --db1 " + log);
    EXPECT_EQ(badDatabase.status, 1);
    EXPECT_NE(badDatabase.output.find("not a DBC or ARXML database"), std::string::npos) << badDatabase.output;
}
