// Every record kind of every log format: data frames with any DLC code,
// remote and error frames, CAN FD frames and the status and event lines of
// each format, read into records or counted by kind, and written back in each
// format's own notation.
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"
#include "trace/TraceReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kivplus;
using tracetest::ReadLog;
using tracetest::readFile;
using tracetest::writeFile;

namespace {

// One file content per case, with the expected records as produced by ReadLog::records(true) and
// the notes the reader reports, in order.
struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
    std::vector<std::string> notes;
};

// All cases of a format reuse one path whose extension selects the reader. Each case overwrites
// the file, so cases do not see each other's records.
void checkCases(const std::vector<Case>& cases, const char* extension)
{
    kivtest::TempDir dir;
    const std::string path = dir / (std::string("in.") + extension);
    for (const Case& c : cases) {
        writeFile(path, c.text);
        // A capacity of 100 is more than any case holds, so no read stops because the log is full.
        ReadLog in(path, 100);
        ASSERT_EQ(in.result, 1) << c.name << ": " << in.log.lastReadError();
        // records(true) gives ten '|' fields per record, where the ninth is "Remote" for remote
        // frames and the last is the extra value.
        EXPECT_EQ(in.records(true), c.records) << c.name;
        EXPECT_EQ(in.log.lastReadNotes(), c.notes) << c.name;
    }
}

const std::string kAscHeader = "date Sat Sep 30 15:06:13.191 2017\r\nbase hex  timestamps absolute\r\n"
                               "Begin Triggerblock Sat Sep 30 15:06:13.191 2017\r\n";

// DLC codes above 8 are kept as hex digits, and "f" is read as "F". The data holds at most eight
// bytes.
TEST(LogRecordKinds, AscReadsEveryLineKind)
{
    checkCases(
        {
            {"DLC code above 8",
             kAscHeader + "   1.000000 1  3FF  Tx  d D 55 AA 01 02 03 04 05 06\r\n"
                          "   1.100000 2  12x  Rx  d f 01 02 03 04 05 06 07 08  Length = 3\r\n",
             {"0000:00:01.000000|Tx|1|N|0x3FF|D|55 AA 01 02 03 04 05 06|||",
              "0000:00:01.100000|Rx|2|Y|0x12|F|01 02 03 04 05 06 07 08|||Length = 3"},
             {}},
            {"remote frames",
             kAscHeader + "   2.000000 2  100  Tx  r\r\n   2.100000 1  1ABx  Rx  r 4\r\n"
                          "   2.200000 1  200  Tx  r Length = 1704000 BitCount = 145\r\n",
             {"0000:00:02.000000|Tx|2|N|0x100|0|||Remote|", "0000:00:02.100000|Rx|1|Y|0x1AB|4|||Remote|",
              "0000:00:02.200000|Tx|1|N|0x200|0|||Remote|Length = 1704000 BitCount = 145"},
             {}},
            {"error frames in their three forms",
             kAscHeader + "   3.000000 1  ErrorFrame\r\n"
                          "   3.100000 2  ErrorFrame ECC: 10100010\r\n"
                          "   3.200000 1  ErrorFrame Flags = 0xe CodeExt = 0x20a2 Code = 0x82 ID = 0 DLC = 0\r\n",
             {"0000:00:03.000000|Err|1|||||||",
              "0000:00:03.100000|Err|2|||||||ECC: 10100010",
              "0000:00:03.200000|Err|1|||||||Flags = 0xe CodeExt = 0x20a2 Code = 0x82 ID = 0 DLC = 0"},
             {}},
            {"CANFD lines with and without the FD flag",
             kAscHeader +
                 "   4.000000 CANFD   1 Rx      123  Name 0 0 8  8 01 02 03 04 05 06 07 08   0    0        0 0 0 0 0 0\r\n"
                 "   4.100000 CANFD   2 Tx  1ABCDEx  1 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B 0 0 3000 0 0 0 0 0\r\n"
                 "   4.200000 CANFD   1 Rx      7FF     0 0 3  0   0    0       10 0 0 0 0 0\r\n"
                 "   4.300000 CANFD   1 Rx      456     1 0 2  2 AA BB   0    0     1000 0 0 0 0 0\r\n"
                 "   4.400000 CANFD   2 Rx ErrorFrame 0 0 0\r\n",
             {"0000:00:04.000000|Rx|1|N|0x123|8|01 02 03 04 05 06 07 08|||",
              "0000:00:04.200000|Rx|1|N|0x7FF|3|||Remote|", "0000:00:04.400000|Err|2|||||||0 0 0"},
             {"2 CAN FD frames skipped: the KIV-2xx carries classic CAN"}},
            {"events kept, unknown lines counted",
             kAscHeader + "   0.000000 Start of measurement\r\n"
                          "   1.000000 1  Statistic: D 0 R 0\r\n"
                          "   2.000000 1  123 Rx x 8\r\n"
                          "   3.000000 12  6F9  Rx   d 1 05\r\n",
             {"0000:00:00.000000|||||||||Start of measurement", "0000:00:01.000000||1|||||||Statistic: D 0 R 0",
              "0000:00:02.000000||1|||||||123 Rx x 8", "0000:00:03.000000|||||||||12  6F9  Rx   d 1 05"},
             {"2 lines could not be read as frames (the first is line 6); they are kept as event lines"}},
            {"times beyond 9999 hours",
             kAscHeader + "40000000.000000 1  7DF  Rx  d 1 01\r\n40000001.500000 1  7DF  Rx  d 1 02\r\n",
             {"0000:00:00.000000|Rx|1|N|0x7DF|1|01|||", "0000:00:01.500000|Rx|1|N|0x7DF|1|02|||"},
             {"times beyond 9999 hours: read relative to the file's first record"}},
        },
        "asc");
}

// trc times are milliseconds, so 1000 becomes 0000:00:01.000000 and 1000.500 becomes
// 0000:00:01.000500. Lines that are not frames are either kept as Err or remote records or counted
// in a note per kind.
TEST(LogRecordKinds, TrcReadsStatusAndErrorLinesOfEveryVersion)
{
    // The record that the first data line of every version must produce.
    const std::string frame = "0000:00:01.000000|Rx|1|N|0x300|2|01 02|||";
    const std::vector<std::string> statusOnly = {"1 status lines (ST) skipped"};
    checkCases(
        {
            {"1.0",
             "     1)      1000  0300  2  01 02\r\n     2)      1001  FFFFFFFF  4  00 00 00 08\r\n",
             {frame},
             statusOnly},
            {"1.1",
             ";$FILEVERSION=1.1\r\n"
             "     1)      1000.0  Rx         0300  2  01 02\r\n"
             "     2)      1001.0  Warng  FFFFFFFF  4  00 00 00 08 BUSHEAVY\r\n"
             "     3)      1002.0  Error  00000000  0\r\n",
             {frame, "0000:00:01.002000|Err|1|N|0x0|0||||"},
             {"1 warning lines (WR) skipped"}},
            {"1.2",
             ";$FILEVERSION=1.2\r\n"
             "     1)      1000.0 1  Rx         0300  2  01 02\r\n"
             "     2)      1001.0 1  Warng  FFFFFFFF  4  00 00 00 08 BUSHEAVY\r\n",
             {frame},
             {"1 warning lines (WR) skipped"}},
            {"1.3",
             ";$FILEVERSION=1.3\r\n"
             "     1)      1000.0 1  Rx         0300 -  2  01 02\r\n"
             "     2)      1001.0 1  Rx         0301 -  13 01 02 03 04 05 06 07 08\r\n",
             {frame, "0000:00:01.001000|Rx|1|N|0x301|D|01 02 03 04 05 06 07 08|||"},
             {}},
            {"2.0 with a status line without identifier",
             ";$FILEVERSION=2.0\r\n;$COLUMNS=N,O,T,I,d,l,D\r\n"
             "      1      1000.000 DT     0300 Rx 2  01 02\r\n"
             "      2      1001.000 ST          Rx 4  00 00 00 08\r\n"
             "      3      1002.000 ER          Rx 5  04 00 08 00 00\r\n"
             "      4      1003.000 EC          Rx 2  00 80\r\n",
             {frame, "0000:00:01.002000|Err|1|N|0x0|5|04 00 08 00 00|||"},
             {"1 error counter lines (EC) skipped", "1 status lines (ST) skipped"}},
            {"2.1 with every type",
             ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
             "      1      1000.000 DT 1      0300 Rx -  2    01 02\r\n"
             "      2      1000.500 DT 2      0301 Tx -  13   01 02 03 04 05 06 07 08\r\n"
             "      3      1001.000 ST 1         - Rx -  4    00 00 00 08\r\n"
             "      4      1002.000 EC 1         - Rx -  2    00 80\r\n"
             "      5      1003.000 ER 2         - Rx -  5    04 00 08 00 00\r\n"
             "      6      1004.000 FB 1      0302 Rx -  9    00 01 02 03 04 05 06 07 08 09 0A 0B\r\n"
             "      7      1005.000 EV 1         - Rx -  0\r\n"
             "      8      1006.000 RR 2      0303 Rx -  3\r\n",
             {frame, "0000:00:01.000500|Tx|2|N|0x301|D|01 02 03 04 05 06 07 08|||",
              "0000:00:01.003000|Err|2|N|0x0|5|04 00 08 00 00|||", "0000:00:01.006000|Rx|2|N|0x303|3|||Remote|"},
             {"1 CAN FD frames skipped: the KIV-2xx carries classic CAN", "1 error counter lines (EC) skipped",
              "1 event lines (EV) skipped", "1 status lines (ST) skipped"}},
        },
        "trc");

    // A file naming a new type on every line is counted in a bounded report.
    std::string many = ";$FILEVERSION=2.1\r\n";
    // Forty lines, each with a type name of its own, so every one is an unknown kind.
    for (int i = 0; i < 40; ++i)
        many += " 1 1.0 Q" + std::to_string(i) + " 1 - Rx - 0\r\n";
    kivtest::TempDir dir;
    writeFile(dir / "many.trc", many);
    ReadLog in(dir / "many.trc", 100);
    ASSERT_EQ(in.result, 1) << in.log.lastReadError();
    // The report is bounded at 33 notes: 32 named kinds and one summary line for the remaining 40
    // - 32 = 8 records.
    ASSERT_EQ(in.log.lastReadNotes().size(), 33u);
    EXPECT_EQ(in.log.lastReadNotes().back(), "8 records of other kinds skipped");
}

// Times are taken relative to the first record, so 1700000000.0 becomes zero. can0 and can1 map to
// channels 1 and 2. The 0x20000000 bit of the identifier marks an error frame and is removed,
// leaving 0x80. "##" marks an FD frame, "_D" a DLC code after eight bytes, a trailing "T" a
// transmitted frame and "#R3" a remote frame with DLC 3.
TEST(LogRecordKinds, CandumpReadsErrorFdAndDlcCodes)
{
    checkCases({{"every kind",
                 "(1700000000.000000) can0 123#0102\n"
                 "(1700000000.100000) can0 20000080#0000000000000000\n"
                 "(1700000000.200000) can1 123##1AABBCCDDEEFF00112233\n"
                 "(1700000000.300000) can1 456#1122334455667788_D T\n"
                 "(1700000000.400000) can0 7FF#R3\n",
                 {"0000:00:00.000000|Rx|1|N|0x123|2|01 02|||",
                  "0000:00:00.100000|Err|1|N|0x80|8|00 00 00 00 00 00 00 00|||",
                  "0000:00:00.300000|Tx|2|N|0x456|D|11 22 33 44 55 66 77 88|||",
                  "0000:00:00.400000|Rx|1|N|0x7FF|3|||Remote|"},
                 {"1 CAN FD frames skipped: the KIV-2xx carries classic CAN"}}},
               "log");
    kivtest::TempDir dir;
    // A DLC code after only two data bytes stops the read with this line-numbered error.
    writeFile(dir / "bad.log", "(1.0) can0 123#0102_D\n");
    ReadLog bad(dir / "bad.log", 100);
    EXPECT_EQ(bad.log.lastReadError(), "line 1: expected 8 data bytes before a DLC code");
}

// BLF objects byte by byte: a version 1 header and the body.
std::vector<std::uint8_t> blfObject(std::uint32_t type, std::uint64_t nanoseconds, std::vector<std::uint8_t> body)
{
    // The object starts with its signature and fixed header bytes. The put calls below append the
    // remaining header fields.
    std::vector<std::uint8_t> o = {'L', 'O', 'B', 'J', 32, 0, 1, 0};
    // Appends v as the given number of bytes, lowest byte first.
    const auto put = [&o](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            o.push_back(std::uint8_t(v >> (8 * i)));
    };
    // The object size counts the 32 header bytes plus the body.
    put(32 + body.size(), 4);
    put(type, 4);
    put(2, 4);   // nanoseconds
    put(0, 4);
    // The 8-byte object time stamp, in the unit set by the field above.
    put(nanoseconds, 8);
    o.insert(o.end(), body.begin(), body.end());
    // The padding after an object is its size modulo 4, as BLF files have it.
    for (std::size_t pad = (32 + body.size()) % 4; pad > 0; --pad)
        o.push_back(0);
    return o;
}

// A CAN FD message (100): channel, flags, DLC, identifier, FD flags, valid bytes, data.
std::vector<std::uint8_t> fdBody(std::uint8_t channel, std::uint8_t flags, std::uint8_t dlc, std::uint32_t id,
                                 std::uint8_t fdFlags, std::vector<std::uint8_t> data)
{
    // Twenty bytes before the data. The identifier is stored lowest byte first, and the count of
    // valid bytes is taken from the data size before padding.
    std::vector<std::uint8_t> b = {channel, 0, flags, dlc, std::uint8_t(id), std::uint8_t(id >> 8),
                                   std::uint8_t(id >> 16), std::uint8_t(id >> 24), 0, 0, 0, 0, 0, fdFlags,
                                   std::uint8_t(data.size()), 0, 0, 0, 0, 0};
    // The data area always spans 64 bytes, padded with zeros, whatever the valid count.
    data.resize(64, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A CAN FD message 64 (101): 40 bytes before the data.
std::vector<std::uint8_t> fd64Body(std::uint8_t channel, std::uint8_t dlc, std::uint32_t id, std::uint32_t flags,
                                   bool tx, std::vector<std::uint8_t> data)
{
    // Unlike fdBody, the data is appended without padding. With three data bytes the body is 43
    // bytes, so blfObject's size is 75 and three padding bytes follow.
    std::vector<std::uint8_t> b(40, 0);
    b[0] = channel, b[1] = dlc, b[2] = std::uint8_t(data.size());
    for (int i = 0; i < 4; ++i) {
        b[std::size_t(4 + i)] = std::uint8_t(id >> (8 * i));
        b[std::size_t(12 + i)] = std::uint8_t(flags >> (8 * i));
    }
    b[34] = tx ? 1 : 0;
    // The data follows directly after the 40 fixed bytes, which hold the channel, DLC, valid
    // count, identifier, flags and direction set above.
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A file header of 144 bytes, starting with "LOGG" and a 4-byte field and zero-filled after that,
// followed by the objects in the given order.
std::string blfFile(const std::vector<std::vector<std::uint8_t>>& objects)
{
    std::string file = "LOGG";
    file += std::string("\x90\0\0\0", 4);
    file.resize(144, '\0');
    for (const auto& o : objects)
        file.append(o.begin(), o.end());
    return file;
}

TEST(LogRecordKinds, BlfReadsErrorFdAndDlcCodes)
{
    // 20000 * 3600 * 10^9 = 7.2e16 nanoseconds, which fits easily in 64 bits and lies beyond the
    // 9999-hour limit.
    const std::uint64_t far = 20000ULL * 3600 * 1000000000;   // 20000 hours in nanoseconds
    std::vector<std::uint8_t> errorExt(32, 0);
    errorExt[0] = 2, errorExt[10] = 1, errorExt[16] = 0x23, errorExt[17] = 0x01, errorExt[24] = 0xAA;
    // The expected records show type 1 with DLC code D and type 73 as an Err record. Type 100 with
    // FD flags 0 reads as a classic frame, while FD flags 1 is skipped as FD. The identifier
    // 0x80000456 reads as extended 0x456, flags 0x1000 mark an FD frame and 0x0010 a remote frame.
    // Type 96 is counted as a global marker.
    checkCases(
        {
            {"every kind",
             blfFile({
                 blfObject(1, 1000000000, {1, 0, 0, 13, 0xFF, 0x03, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),
                 blfObject(73, 1100000000, errorExt),
                 blfObject(2, 1200000000, {1, 0, 0, 0}),
                 blfObject(100, 1300000000, fdBody(1, 0, 2, 0x123, 0, {0xAB, 0xCD})),
                 blfObject(100, 1400000000, fdBody(1, 0, 9, 0x124, 1, std::vector<std::uint8_t>(12, 7))),
                 blfObject(101, 1500000000, fd64Body(2, 3, 0x80000456, 0, true, {1, 2, 3})),
                 blfObject(101, 1600000000, fd64Body(2, 1, 0x457, 0x1000, false, {9})),
                 blfObject(101, 1700000000, fd64Body(2, 4, 0x458, 0x0010, false, {})),
                 blfObject(96, 1800000000, std::vector<std::uint8_t>(8, 0)),
             }),
             {"0000:00:01.000000|Rx|1|N|0x3FF|D|01 02 03 04 05 06 07 08|||",
              "0000:00:01.100000|Err|2|N|0x123|1|AA|||", "0000:00:01.200000|Err|1|N|0x0|0||||",
              "0000:00:01.300000|Rx|1|N|0x123|2|AB CD|||", "0000:00:01.500000|Tx|2|Y|0x456|3|01 02 03|||",
              "0000:00:01.700000|Rx|2|N|0x458|4|||Remote|"},
             {"2 CAN FD frames skipped: the KIV-2xx carries classic CAN", "1 global markers skipped"}},
            {"times beyond 9999 hours",
             blfFile({blfObject(1, far, {1, 0, 0, 1, 0x10, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}),
                      blfObject(1, far + 2500000000, {1, 0, 0, 1, 0x10, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0})}),
             {"0000:00:00.000000|Rx|1|N|0x10|1|05|||", "0000:00:02.500000|Rx|1|N|0x10|1|06|||"},
             {"times beyond 9999 hours: read relative to the file's first record"}},
        },
        "blf");
    // When the first object lies near zero and a later one 20000 hours later, the read fails
    // instead of rebasing. Rebasing applies only when the first record already lies past the
    // limit.
    kivtest::TempDir dir;
    writeFile(dir / "jump.blf",
              blfFile({blfObject(1, 1000, {1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                       blfObject(1, far, {1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}));
    ReadLog jump(dir / "jump.blf", 100);
    EXPECT_EQ(jump.result, 0);
    EXPECT_NE(jump.log.lastReadError().find("more than 9999 hours after the first object"), std::string::npos)
        << jump.log.lastReadError();
}

// One asc log is saved in every format, then each written file is checked for its lines and notes
// and read back.
TEST(LogRecordKinds, EveryWriterUsesItsOwnNotation)
{
    // A data frame with DLC code 13, a remote frame, an error frame and an event line.
    kivtest::TempDir dir;
    writeFile(dir / "in.asc", kAscHeader + "   1.000000 1  3FF  Tx  d D 55 AA 01 02 03 04 05 06\r\n"
                                           "   2.000000 2  1ABx  Rx  r 4\r\n"
                                           "   3.000000 1  ErrorFrame\r\n"
                                           "   4.000000 Start of measurement\r\n");
    ReadLog in(dir / "in.asc", 100);
    ASSERT_EQ(in.result, 1) << in.log.lastReadError();
    // readBack is four minus whatever the format cannot hold.
    struct Written {
        const char* format;
        std::vector<std::string> lines;   // found in the file
        std::vector<std::string> notes;
        int readBack;                     // records read from the written file
    };
    const std::string eventsSkipped = "1 event lines without a frame skipped: ";
    // blf, log and trc cannot hold the event line, and kl cannot hold the remote frame, so those
    // read back three records. trc writes 1 s as 1000.000 ms, and log writes channel 2 as can1
    // with an eight-digit extended identifier.
    const Written cases[] = {
        {"asc",
         {"   1.000000 1  3FF             Tx   d D 55 AA 01 02 03 04 05 06  \r\n",
          "   2.000000 2  1ABx            Rx   r 4\r\n", "   3.000000 1  ErrorFrame\r\n",
          "   4.000000 Start of measurement\r\n", "End TriggerBlock\r\n"},
         {},
         4},
        {"blf", {}, {eventsSkipped + "blf files cannot hold them"}, 3},
        {"log",
         {"(0000000001.000000) can0 3FF#55AA010203040506_D T\n", "(0000000002.000000) can1 000001AB#R4\n",
          "(0000000003.000000) can0 20000080#\n"},
         {eventsSkipped + "log files cannot hold them"},
         3},
        {"trc",
         {"      1      1000.000 DT  1     03FF Tx -  13   55 AA 01 02 03 04 05 06\r\n",
          "      2      2000.000 RR  2 000001AB Rx -  4    \r\n", "      3      3000.000 ER  1        - Rx -  0    \r\n"},
         {eventsSkipped + "trc files cannot hold them"},
         3},
        {"kl",
         {"0000:00:01.000000,Tx,1,N,0x3FF,D,55 AA 01 02 03 04 05 06,,\n", "0000:00:03.000000,Err,1,,,,,,\n"},
         {"1 remote frames skipped: kl files cannot hold them"},
         3},
        {"csv", {",1AB,T,T,", ",3FF,F,F,55,AA,01,02,03,04,05,06,"}, {}, 4},
    };
    for (const Written& w : cases) {
        const std::string path = dir / (std::string("out.") + w.format);
        ASSERT_EQ(in.log.saveLogFile(path), 1) << w.format;
        const std::string text = readFile(path);
        for (const std::string& line : w.lines)
            EXPECT_NE(text.find(line), std::string::npos) << w.format << ": " << line << "\n" << text;
        EXPECT_EQ(in.log.lastWriteNotes(), w.notes) << w.format;
        ReadLog back(path, 100);
        ASSERT_EQ(back.result, 1) << w.format << ": " << back.log.lastReadError();
        EXPECT_EQ(back.log.count(), w.readBack) << w.format;
        // Each format must keep the single error frame, in whatever notation it uses for it.
        int errors = 0;
        for (int i = 0; i < back.log.count(); ++i)
            errors += back.log.recordAt(i).directionText() == "Err";
        EXPECT_EQ(errors, 1) << w.format << " keeps the error frame";
    }
}

// The asc writer skips records it could not read back and reports each kind it skipped in a note.
TEST(LogRecordKinds, AscWritesOnlyLinesThatReadBack)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(4, false);
    // 0x8C3 is above 0x7FF, so it is written as an extended identifier and reads back with Y.
    log.add(tracetest::makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x8C3", "1", "01"));
    // The leading zero in "0x07DF" survives the round trip, and the value stays within the
    // standard range.
    log.add(tracetest::makeRecord("0000:00:02.000000", "Rx", "1", "N", "0x07DF", "1", "02"));
    // Neither a frame without a channel nor an event without text makes a bare time line.
    log.add(tracetest::makeRecord("0000:00:03.000000", "Rx", "", "N", "0x7DF", "1", "03"));
    // A record with only a time would become a bare time line, which the asc reader would not
    // return as this record.
    log.add(tracetest::makeRecord("0000:00:04.000000", "", "", "", "", "", ""));
    ASSERT_EQ(log.saveLogFile(dir / "out.asc"), 1);
    EXPECT_EQ(log.lastWriteNotes(), (std::vector<std::string>{
                                        "1 event lines without text skipped: asc files cannot hold them",
                                        "1 frames without a channel skipped: asc files cannot hold them"}));
    ReadLog back(dir / "out.asc", 100);
    ASSERT_EQ(back.result, 1) << back.log.lastReadError();
    EXPECT_EQ(back.records(true), (std::vector<std::string>{"0000:00:01.000000|Rx|1|Y|0x8C3|1|01|||",
                                                        "0000:00:02.000000|Rx|1|N|0x07DF|1|02|||"}));
}

// buildReplayFrame returns no frame for an error record. For DLC code D it sends DLC 8 with all
// eight stored bytes.
TEST(LogRecordKinds, ReplaySendsNeitherErrorFramesNorMoreThanEightBytes)
{
    CTraceData error = tracetest::makeRecord("0000:00:01.000000", "Err", "1", "N", "0x80", "8", "00 00");
    EXPECT_FALSE(buildReplayFrame(error).has_value());
    const auto frame =
        buildReplayFrame(tracetest::makeRecord("0000:00:01.000000", "Tx", "1", "N", "0x3FF", "D",
                                               "55 AA 01 02 03 04 05 06"));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->dlc, 8u);
    EXPECT_EQ(frame->data[7], 0x06);
}

} // namespace
