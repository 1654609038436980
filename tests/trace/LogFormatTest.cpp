/*
 * Tests saving and reading trace logs in the kl, asc and csv text formats, plus the helpers that
 * parse one kl line and convert between asc seconds and time stamps. Most tests build records with
 * makeRecord and add them to a CTraceLog, which must be given a capacity with allocate first. They
 * then save into a temporary directory, where the file extension picks the format, and compare the
 * file text exactly. Files are read back through ReadLog and each record is compared by describe,
 * which joins its fields with '|'. Other tests pin line-numbered read errors, per-field width
 * limits and the results of saving or opening empty, unknown or missing files.
 */
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kivplus;
using tracetest::describe;
using tracetest::makeRecord;
using tracetest::ReadLog;
using tracetest::readFile;
using tracetest::writeFile;

namespace {

// Returns the text after the first occurrence of marker, or the whole text when the marker is
// absent, so a missing header shows the full file in the failure message; for example "abcXYZ"
// with marker "c" gives "XYZ".
std::string afterHeader(const std::string& text, const std::string& marker)
{
    const auto at = text.find(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

// The first record has no name and is written with the default "No Message Name", while the second
// keeps its comma unquoted. Every kl line ends with a trailing comma.
TEST(KlFormat, WritesAndReadsTheExampleLine)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(10, false);
    log.add(makeRecord("0000:00:01.500000", "Rx", "1", "N", "0x7DF", "8", "02 10 03 00 00 00 00 00"));
    log.add(makeRecord("0001:02:03.000004", "Err", "2", "Y", "0x12345", "0", "", "Name, with comma"));
    const std::string path = dir / "a.kl";
    ASSERT_EQ(log.saveLogFile(path), 1);
    EXPECT_EQ(readFile(path),
              "0000:00:01.500000,Rx,1,N,0x7DF,8,02 10 03 00 00 00 00 00,No Message Name,\n"
              "0001:02:03.000004,Err,2,Y,0x12345,0,,Name, with comma,\n");

    // Reading back must restore both the text fields compared by describe and the numeric
    // timeSeconds derived from the time stamp.
    ReadLog back(path);
    ASSERT_EQ(back.result, 1);
    ASSERT_EQ(back.log.count(), 2);
    EXPECT_TRUE(back.log.isFromFile());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(describe(back.log.recordAt(i)), describe(log.recordAt(i)));
        EXPECT_EQ(back.log.recordAt(i).timeSeconds, log.recordAt(i).timeSeconds);
    }
}

// readKlLine fills a record from one line and may only write inside that line and inside each
// field's own buffer.
TEST(KlFormat, ReaderStaysInsideItsLineAndMembers)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    // A short line leaves the missing fields empty. Leading blanks and the CR LF are dropped, but
    // the direction keeps its trailing blank as "Rx ". Overlong fields are cut: channel "123" to
    // "1", the identifier to ten characters "0x12345678", "99" to "9" and the data to eight bytes.
    const Case cases[] = {
        {"0000:00:01.000000,Rx\n", "0000:00:01.000000|Rx||||||"},
        {"  0000:00:01.000000, Rx ,1,N,0x1,1,AA,  Name,\r\n", "0000:00:01.000000|Rx |1|N|0x1|1|AA|Name"},
        {"x,y,123,NN,0x1234567890123,99,00 11 22 33 44 55 66 77 88 99,n\n", "x|y|1|N|0x12345678|9|00 11 22 33 44 55 66 77|n"},
    };
    for (const auto& c : cases) {
        CTraceData r{};
        readKlLine(c.line, r);
        EXPECT_EQ(describe(r), c.expected) << c.line;
    }
    CTraceData r{};
    // A 300-character name is cut to 60 characters.
    readKlLine("t,d,c,e,i,l,d," + std::string(300, 'n') + "\n", r);
    EXPECT_EQ(r.messageNameLength, 60);
}

// The asc writer keeps the records in the order they were added, not in time order, and ends every
// line with CR LF.
TEST(AscFormat, WritesEachKindOfLine)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(10, false);
    log.add(makeRecord("0001:02:03.000004", "Rx", "1", "Y", "0x12345", "2", "01 02"));
    log.add(makeRecord("0000:00:01.500000", "Err", "2", "N", "0x7DF", "0", ""));
    const std::string path = dir / "a.asc";
    ASSERT_EQ(log.saveLogFile(path), 1);
    const std::string text = readFile(path);
    EXPECT_EQ(text.substr(0, 5), "date ");
    // The time 0001:02:03.000004 becomes 1*3600 + 2*60 + 3 = 3723.000004 seconds. The extended
    // identifier 0x12345 is written as "12345x", and the error record as "ErrorFrame" after its
    // channel.
    EXPECT_EQ(afterHeader(text, "Begin TriggerBlock\r\n"),
              "3723.000004 1  12345x          Rx   d 2 01 02\r\n"
              "   1.500000 2  ErrorFrame\r\n"
              "End TriggerBlock\r\n");
}

// The text before and including the Begin Triggerblock line is stored as the log header and
// written back verbatim.
TEST(AscFormat, ReadsFramesAndEventsAndWritesThemBack)
{
    kivtest::TempDir dir;
    const std::string header = "date Sat Sep 30 15:06:13.191 2017\r\nbase hex  timestamps absolute\r\n"
                               "Begin Triggerblock Sat Sep 30 15:06:13.191 2017\r\n";
    const std::string body = "   0.000000 Start of measurement\r\n"
                             "   1.000000 1  Statistic: D 0 R 0\r\n"
                             "   2.501000 1 ErrorFrame\r\n"
                             "   2.510001 2 100 Tx r\r\n"
                             "  83.123456 1  12345x          Rx   d 2 01 02  Length = 1 BitCount = 2\r\n"
                             "   2.5 2   C8             Tx   d 3 9 8 7\r\n"
                             "   3.000000 1  CFE6C00x       Rx   d 8 01 02 03 04 Length = 5\r\n"
                             "   4.000000 1  6F9  Rx   d 1 05\n"
                             "   5.000000 12  6F9  Rx   d 1 05\r\n"
                             "End TriggerBlock\r\n";
    writeFile(dir / "in.asc", header + body);
    ReadLog in(dir / "in.asc");
    ASSERT_EQ(in.result, 1);
    EXPECT_EQ(in.log.header(), header);
    struct Expected {
        const char* record;
        const char* value;
    };
    // Lines without a channel, and the line with channel 12, become event records whose text is
    // kept as the extra value. "r" gives a remote frame with DLC 0. "2.5" and the bytes "9 8 7"
    // are widened to six decimals and two hex digits. "d 8" followed by four bytes yields DLC 4,
    // and text after the data becomes the value.
    const Expected expected[] = {
        {"0000:00:00.000000|||||||", "Start of measurement"},
        {"0000:00:01.000000||1|||||", "Statistic: D 0 R 0"},
        {"0000:00:02.501000|Err|1|||||", ""},
        {"0000:00:02.510001|Tx|2|N|0x100|0||", ""},
        {"0000:01:23.123456|Rx|1|Y|0x12345|2|01 02|", "Length = 1 BitCount = 2"},
        {"0000:00:02.500000|Tx|2|N|0xC8|3|09 08 07|", ""},
        {"0000:00:03.000000|Rx|1|Y|0xCFE6C00|4|01 02 03 04|", "Length = 5"},
        {"0000:00:04.000000|Rx|1|N|0x6F9|1|05|", ""},
        {"0000:00:05.000000|||||||", "12  6F9  Rx   d 1 05"},
    };
    ASSERT_EQ(in.log.count(), int(std::size(expected)));
    for (int i = 0; i < in.log.count(); ++i) {
        EXPECT_EQ(describe(in.log.recordAt(i)), expected[i].record) << i;
        EXPECT_EQ(in.log.extraAt(i)->valueText(), expected[i].value) << i;
    }

    // Frames are rewritten in fixed columns with two blanks before the value even when it is
    // empty, while event lines keep their original text. The read order, including 83.123456
    // before 2.5, is kept.
    ASSERT_EQ(in.log.saveLogFile(dir / "out.asc"), 1);
    EXPECT_EQ(readFile(dir / "out.asc"),
              header +
                  "   0.000000 Start of measurement\r\n"
                  "   1.000000 1  Statistic: D 0 R 0\r\n"
                  "   2.501000 1  ErrorFrame\r\n"
                  "   2.510001 2  100             Tx   r 0\r\n"
                  "  83.123456 1  12345x          Rx   d 2 01 02  Length = 1 BitCount = 2\r\n"
                  "   2.500000 2  C8              Tx   d 3 09 08 07  \r\n"
                  "   3.000000 1  CFE6C00x        Rx   d 4 01 02 03 04  Length = 5\r\n"
                  "   4.000000 1  6F9             Rx   d 1 05  \r\n"
                  "   5.000000 12  6F9  Rx   d 1 05\r\n"
                  "End TriggerBlock\r\n");
}

TEST(AscFormat, BadLinesStopWithTheirLineNumber)
{
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"   1e30 1  6F9  Rx   d 1 05", "line 4: expected a time in seconds below 10000 hours"},
        {"   -2.000000 1  6F9  Rx   d 1 05", "line 4: expected a time in seconds below 10000 hours"},
        {"   36000000.000000 1  6F9  Rx   d 1 05", "line 4: expected a time in seconds below 10000 hours"},
        {"   2. 1  6F9  Rx   d 1 05", "line 4: expected a time in seconds below 10000 hours"},
        {"   2.000000 1  FFF  Rx   d 1 05", "line 4: expected a standard identifier of 0 to 7FF"},
        {"   2.000000 1  800  Rx   d 1 05", "line 4: expected a standard identifier of 0 to 7FF"},
        {"   2.000000 1  20000000x  Rx   d 1 05", "line 4: expected an extended identifier of 0 to 1FFFFFFF"},
    };
    kivtest::TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "bad.asc", std::string("date Sat Sep 30 15:06:13.191 2017\r\nbase hex  timestamps absolute\r\n"
                                               "   1.000000 1  7FF  Rx   d 1 05\r\n") +
                                       c.line + "\r\n");
        ReadLog in(dir / "bad.asc");
        EXPECT_EQ(in.result, 0) << c.line;
        // rfind(error, 0) == 0 checks that the read error starts with the expected text, so
        // details may follow it.
        EXPECT_EQ(in.log.lastReadError().rfind(c.error, 0), 0u) << c.line << " -> " << in.log.lastReadError();
    }
    // Three bytes without a line end: an event line with its time.
    writeFile(dir / "short.asc", "123");
    ReadLog in(dir / "short.asc");
    EXPECT_EQ(in.result, 1) << in.log.lastReadError();
}

// The cases include a 100-hour time (360000 s), a value with fewer decimals and a value with no
// decimal point at all.
TEST(AscFormat, TimesReadBack)
{
    struct Case {
        const char* seconds;
        const char* time;
    };
    const Case cases[] = {
        {"83.123456", "0000:01:23.123456"}, {"3723.000004", "0001:02:03.000004"},
        {"36000.000000", "0010:00:00.000000"}, {"360000.000000", "0100:00:00.000000"},
        {"2.5", "0000:00:02.500000"}, {"7", "0000:00:07.000000"},
    };
    for (const auto& c : cases) {
        // 17 characters "HHHH:MM:SS.ffffff" plus the terminating NUL.
        char text[18];
        ASSERT_TRUE(timeStampFromSeconds(c.seconds, text)) << c.seconds;
        EXPECT_STREQ(text, c.time);
        CTraceData r{};
        r.setTimeStamp(text);
        // secondsText turns a record's time stamp back into seconds, so each case must survive the
        // full round trip unchanged.
        EXPECT_EQ(timeStampFromSeconds(secondsText(r), text), true);
        EXPECT_STREQ(text, c.time);
    }
    char text[18];
    // 10000 hours and a value far beyond any integer range both report failure rather than
    // producing a stamp.
    EXPECT_FALSE(timeStampFromSeconds("36000000.0", text));
    EXPECT_FALSE(timeStampFromSeconds("99999999999999999999999.0", text));
}

// The csv writer builds its own header and column list, with a save date and time that are only
// checked for presence.
TEST(CsvFormat, WritesTheGeneratedHeaderAndColumns)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(10, false);
    log.add(makeRecord("0000:00:00.000000", "Tx", "1", "N", "0x7DF", "3", "01 02 03"));
    log.add(makeRecord("0000:00:00.500000", "Rx", "2", "Y", "0x12345", "0", ""));
    log.add(makeRecord("0000:00:01.000000", "Err", "1", "N", "0x1", "1", "FF", ""));
    log.add(makeRecord("0000:00:01.500000", "Rx", "1", "N", "0x1", "1", "FF"));
    const std::string path = dir / "a.CSV";
    ASSERT_EQ(log.saveLogFile(path), 1);
    const std::string text = readFile(path);
    EXPECT_EQ(text.substr(0, 42), "Vehicle Spy 3 Bus Traffic File\r\nSave Date,");
    EXPECT_NE(text.find("\nSave Time,"), std::string::npos);
    EXPECT_NE(text.find("\r\nNotes,\r\n\r\nNetwork Description,Hardware,Network,Protocol,Baud Rate\r\n"
                        "HS CAN,Default,HS CAN,CAN,500000,\r\nHS CAN2 (neoVI 3G),Default,HS CAN2 (neoVI 3G),CAN,500000,\r\n\r\n"),
              std::string::npos);
    // Line numbers start at 1, and times are in seconds with six decimals. The Tx column is T for
    // Tx and the Er column is T for Err. Data bytes fill the B1 to B8 columns, and the second flag
    // after the identifier is T for the extended record.
    EXPECT_EQ(afterHeader(text, "B1,B2,B3,B4,B5,B6,B7,B8,Value,Trigger,Signals\r\nLine,Abs Time(Sec),Rel Time (Sec),Status,Er,Tx,"
                                "Description,Network,Node,PT,Trgt,Src,B1,B2,B3,B4,B5,B6,B7,B8,Value,Trigger,Signals\r\n"),
              "1,0.000000,0, ,F,T,No Message Name,HS CAN, ,7DF,F,F,01,02,03,,,,,, \r\n"
              "2,0.500000,0, ,F,F,No Message Name,HS CAN2 (neoVI 3G), ,12345,F,T,,,,,,,,, \r\n"
              "3,1.000000,0.500000, ,T,F,,HS CAN, ,1,F,F,FF,,,,,,,, \r\n"
              "4,1.500000,0.500000, ,F,F,No Message Name,HS CAN, ,1,F,F,FF,,,,,,,, \r\n");
}

// The stored header trims blanks around its first line and ends every header line with CR LF, even
// when the file used a bare LF.
TEST(CsvFormat, ReadsNetworksDirectionsAndExtrasAndWritesThemBack)
{
    kivtest::TempDir dir;
    const std::string header = "Vehicle Spy 3 Bus Traffic File\r\nLine,Abs Time(Sec),Rel Time (Sec),Status,Er,Tx,Description,Network\r\n";
    const std::string body =
        "1,3723.000004,0,St1,F,F,Engine ECM,HS CAN2 (neoVI 3G),ECM,7DF,F,F,02,10,3,,,,,,v1,trig\r\n"
        "2,3724.000000,1.0,St2,T,F,,HS CAN,,12345,F,T,AA,,,,,,,,v2\r\n"
        "3,3725.000000,1.0,St3,F,t,Brake,HS CAN2 (neoVI 3G),,100,F,F,,,,,,,,,\r\n";
    writeFile(dir / "in.csv", "  Vehicle Spy 3 Bus Traffic File \r\nLine,Abs Time(Sec),Rel Time (Sec),Status,Er,Tx,Description,Network\n" + body);
    ReadLog in(dir / "in.csv");
    ASSERT_EQ(in.result, 1);
    EXPECT_EQ(in.log.header(), header);
    // "Er" set to T makes an Err record. A lowercase "t" in Tx gives Tx. The data byte "3" is
    // widened to "03", and the description "Engine ECM" leaves only "Engine" in the record.
    const char* expected[] = {
        "0001:02:03.000004|Rx|1|N|0x7DF|3|02 10 03|Engine",
        "0001:02:04.000000|Err|2|Y|0x12345|1|AA|",
        "0001:02:05.000000|Tx|1|N|0x100|0||Brake",
    };
    ASSERT_EQ(in.log.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(describe(in.log.recordAt(i)), expected[i]) << i;
    EXPECT_EQ(in.log.extraAt(0)->statusText(), "St1");
    EXPECT_EQ(in.log.extraAt(0)->nodeText(), "ECM");
    // The Value and Trigger columns are kept together as "v1,trig" in the record's extra data.
    EXPECT_EQ(in.log.extraAt(0)->valueText(), "v1,trig");

    ASSERT_EQ(in.log.saveLogFile(dir / "out.csv"), 1);
    // On saving, the relative time is recomputed from the absolute times: 3724.000000 -
    // 3723.000004 = 0.999996.
    EXPECT_EQ(readFile(dir / "out.csv"),
              header +
                  "1,3723.000004,0,St1,F,F,Engine ECM,HS CAN,ECM,7DF,F,F,02,10,03,,,,,,v1,trig\r\n"
                  "2,3724.000000,0.999996,St2,T,F,,HS CAN2 (neoVI 3G),,12345,F,T,AA,,,,,,,,v2\r\n"
                  "3,3725.000000,1.000000,St3,F,T,Brake,HS CAN,,100,F,F,,,,,,,,,\r\n");
}

TEST(LogFile, SaveAndOpenResults)
{
    kivtest::TempDir dir;
    CTraceLog empty;
    empty.allocate(10, false);
    // Saving an empty log reports success but creates no file.
    EXPECT_EQ(empty.saveLogFile(dir / "empty.kl"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.kl"));

    CTraceLog log;
    log.allocate(10, false);
    log.add(makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x1", "0", ""));
    // The extension is matched without regard to case, so ".ASC" still selects asc.
    EXPECT_EQ(log.saveLogFile(dir / "a.ASC"), 1);
    EXPECT_EQ(readFile(dir / "a.ASC").substr(0, 5), "date ");
    // An unknown extension and a directory that does not exist both make the save return 0.
    EXPECT_EQ(log.saveLogFile(dir / "a.txt"), 0);
    EXPECT_EQ(log.saveLogFile(dir / "missing" / "a.kl"), 0);

    writeFile(dir / "three.kl", "0000:00:01.000000,Rx,1,N,0x1,0,,n,\n0000:00:01.000000,Rx,1,N,0x1,0,,n,\n"
                                "0000:00:01.000000,Rx,1,N,0x1,0,,n,");
    // The second ReadLog argument is the capacity the log is allocated with: with capacity 1 the
    // three-line file gives -1, with 2 it gives 1 and two records.
    EXPECT_EQ(ReadLog(dir / "three.kl", 1).result, -1);
    ReadLog fits(dir / "three.kl", 2);
    EXPECT_EQ(fits.result, 1);
    EXPECT_EQ(fits.log.count(), 2);   // reading stops when the log is full
    ReadLog all(dir / "three.kl", 3);
    EXPECT_EQ(all.log.count(), 3);    // a last line without line end is read too
    EXPECT_EQ(all.log.writtenCount(), 3);
    // Opening a file that does not exist returns 0.
    EXPECT_EQ(ReadLog(dir / "nothing.kl").result, 0);
}

// A 9000-character line must be cut to fit while the rest of it is discarded, so the next line is
// still read as its own frame.
TEST(LogFile, LongLinesAreCutNotOverrun)
{
    kivtest::TempDir dir;
    writeFile(dir / "long.asc", "   1.000000 1  " + std::string(9000, 'Z') + "\r\n   2.000000 1  6F9  Rx   d 1 05\r\n");
    ReadLog in(dir / "long.asc");
    ASSERT_EQ(in.log.count(), 2);
    // The event text of the overlong line is cut to 150 characters.
    EXPECT_EQ(in.log.extraAt(0)->valueLength, 150);
    EXPECT_EQ(describe(in.log.recordAt(1)), "0000:00:02.000000|Rx|1|N|0x6F9|1|05|");
}

// A header read from a csv file must not be copied into an asc file, which gets its own generated
// header.
TEST(LogFile, HeaderOfOneFormatIsNotWrittenIntoAnother)
{
    kivtest::TempDir dir;
    writeFile(dir / "in.csv", "Vehicle Spy 3 Bus Traffic File\r\n1,1.000000,0,,F,F,,HS CAN,,7DF,F,F,01,,,,,,,,\r\n");
    ReadLog in(dir / "in.csv");
    ASSERT_EQ(in.log.saveLogFile(dir / "out.asc"), 1);
    const std::string text = readFile(dir / "out.asc");
    EXPECT_EQ(text.substr(0, 5), "date ");
    EXPECT_EQ(text.find("Vehicle Spy"), std::string::npos);
}

} // namespace
