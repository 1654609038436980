// The frame-per-record log formats: candump log, PEAK trace and Vector BLF.
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/CTraceLog.h"
#include "trace/LogFileCommands.h"
#include "trace/LogFormats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

using namespace kivplus;
using tracetest::describe;
using tracetest::makeRecord;
using tracetest::ReadLog;
using tracetest::readFile;
using tracetest::writeFile;

namespace {

namespace fs = std::filesystem;


// The first frame's time becomes zero and the others are relative to it, so 1700000000.25 gives
// 0.15 s. Interfaces become channels in order of first appearance (can0 is 1, vcan1 is 2), eight
// identifier digits mean extended, T marks Tx, and the blank line is skipped. The 20000080 frame
// carries the error flag and becomes Err 0x80, while the ## line, candump's CAN FD form, yields no
// record.
TEST(CandumpFormat, ReadsEveryFrameKindAndWritesInterfacesBack)
{
    kivtest::TempDir dir;
    writeFile(dir / "in.log", "(1700000000.100000) can0 123#DEADBEEF\n"
                              "(1700000000.250000) vcan1 1ABCDEF0#01.02 T\n"
                              "\n"
                              "(1700000000.300000) can0 7FF#R\n"
                              "(1700000000.400000) vcan1 456#R4 R\n"
                              "(1700000000.500000) can0 20000080#0000000000000000\n"
                              "(1700000000.600000) can0 123##1AABB\n");
    ReadLog in(dir / "in.log");
    ASSERT_EQ(in.result, 1) << in.log.lastReadError();
    EXPECT_EQ(in.records(), (std::vector<std::string>{
                                "0000:00:00.000000|Rx|1|N|0x123|4|DE AD BE EF||",
                                "0000:00:00.150000|Tx|2|Y|0x1ABCDEF0|2|01 02||",
                                "0000:00:00.200000|Rx|1|N|0x7FF|0|||Remote",
                                "0000:00:00.300000|Rx|2|N|0x456|4|||Remote",
                                "0000:00:00.400000|Err|1|N|0x80|8|00 00 00 00 00 00 00 00||",
                            }));

    // The upper-case extension still selects candump. Times are written from zero, the interface
    // names come back, the data lose their dots, and the Err record gets its error flag again in
    // 20000080.
    ASSERT_EQ(in.log.saveLogFile(dir / "out.LOG"), 1);
    EXPECT_EQ(readFile(dir / "out.LOG"), "(0000000000.000000) can0 123#DEADBEEF\n"
                                         "(0000000000.150000) vcan1 1ABCDEF0#0102 T\n"
                                         "(0000000000.200000) can0 7FF#R\n"
                                         "(0000000000.300000) vcan1 456#R4\n"
                                         "(0000000000.400000) can0 20000080#0000000000000000\n");

    // Records that never had an interface are written as can0 and can1.
    CTraceLog live;
    // A record added directly has no interface name, so channel n is written as can(n-1); channel
    // 2 becomes can1.
    live.allocate(4, false);
    live.add(makeRecord("0000:00:01.500000", "Rx", "2", "N", "0x7DF", "2", "02 10"));
    ASSERT_EQ(live.saveLogFile(dir / "live.log"), 1);
    EXPECT_EQ(readFile(dir / "live.log"), "(0000000001.500000) can1 7DF#0210\n");
}

TEST(CandumpFormat, BadLinesStopWithTheirLineNumber)
{
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"1700000000.1 can0 123#00", "line 2: expected a time"},
        {"(1700000000.1) can0", "line 2: expected an interface name and a frame"},
        {"(1700000000.1) can0 1234#00", "line 2: expected 3 or 8 hexadecimal digits"},
        {"(1700000000.1) can0 12G#00", "line 2: the identifier is not hexadecimal"},
        {"(1700000000.1) can0 800#00", "line 2: expected a standard identifier of 000 to 7FF"},
        {"(1700000000.1) can0 FFF#00", "line 2: expected a standard identifier of 000 to 7FF"},
        {"(1700000000.1) can0 123#0", "line 2: the data are not pairs"},
        {"(1700000000.1) can0 123#000102030405060708", "line 2: more than 8 data bytes"},
        {"(1700000000.1) can0 123#R9", "line 2: expected a length 0 to 8"},
        {"(1700000000.1) can0 123#00 X", "line 2: expected R or T"},
        {"(1700000000.1) can0 123#00 T extra", "line 2: more fields"},
    };
    kivtest::TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "bad.log", std::string("(1700000000.0) can0 100#\n") + c.line + "\n");
        ReadLog in(dir / "bad.log");
        EXPECT_EQ(in.result, 0) << c.line;
        EXPECT_EQ(in.log.lastReadError().rfind(c.error, 0), 0u) << c.line << " -> " << in.log.lastReadError();
    }
    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "(1.0) can" + std::to_string(i) + " 100#\n";
    writeFile(dir / "many.log", many);
    EXPECT_EQ(ReadLog(dir / "many.log").log.lastReadError(), "line 10: more than 9 interfaces");
}

TEST(TrcFormat, ReadsVersionsOneAndTwo)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> records;
    };
    // Version 1.0 has no header and only time, identifier, length and data; its FFFFFFFF line and
    // the Warng line of 1.1 give no record. TRC times are kept as millisecond offsets rather than
    // being moved to zero, so 1059.9 gives 1.059900 s. In 2.1 the B column gives the channel, RR
    // is Remote, ER becomes Err with identifier 0, FD and ST lines give nothing, and comment lines
    // are skipped.
    const Case cases[] = {
        {"1.0",
         ";   Start time: 12.02.2019\r\n"
         "     1)      1841  0300  8  00 00 00 00 04 00 00 00\r\n"
         "     2)      1851  FFFFFFFF  4  00 00 00 0C\r\n"
         "     3)      1852  18EFFF00  1  AB\r\n",
         {"0000:00:01.841000|Rx|1|N|0x300|8|00 00 00 00 04 00 00 00||",
          "0000:00:01.852000|Rx|1|Y|0x18EFFF00|1|AB||"}},
        {"1.1",
         ";$FILEVERSION=1.1\r\n;$STARTTIME=43489.6\r\n"
         "     1)      1059.9  Rx         0300  8  00 00 00 00 04 00 00 00\r\n"
         "     2)      1060.2  Tx     18EFFF00  2  01 02\r\n"
         "     3)      1061.0  Rx         0301  4  RTR\r\n"
         "     4)      1062.0  Warng  FFFFFFFF  4  00 00 00 08 BUSHEAVY\r\n",
         {"0000:00:01.059900|Rx|1|N|0x300|8|00 00 00 00 04 00 00 00||",
          "0000:00:01.060200|Tx|1|Y|0x18EFFF00|2|01 02||", "0000:00:01.061000|Rx|1|N|0x301|4|||Remote"}},
        {"2.1",
         ";$FILEVERSION=2.1\r\n;$STARTTIME=43489.6\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n;\r\n"
         "      1      1059.900 DT 1      0300 Rx -  8    00 00 00 00 04 00 00 00\r\n"
         "      2      1060.250 DT 2  18EFFF00 Tx -  3    01 02 03\r\n"
         "      3      1061.000 RR 1      0301 Rx -  2\r\n"
         ";   a comment between messages\r\n"
         "      4      1062.000 ER 2         - Rx -  5    04 00 08 00 00\r\n"
         "      5      1063.000 FD 1      0302 Rx -  9    00 01 02 03 04 05 06 07 08 09 0A 0B\r\n"
         "      6      1064.000 ST 1         - Rx -  4    00 00 00 08\r\n",
         {"0000:00:01.059900|Rx|1|N|0x300|8|00 00 00 00 04 00 00 00||",
          "0000:00:01.060250|Tx|2|Y|0x18EFFF00|3|01 02 03||", "0000:00:01.061000|Rx|1|N|0x301|2|||Remote",
          "0000:00:01.062000|Err|2|N|0x0|5|04 00 08 00 00||"}},
        {"2.0 with its own columns",
         ";$FILEVERSION=2.0\r\n;$COLUMNS=N,O,T,I,d,l,D\r\n"
         "      1         1.500 DT     0300 Rx 1  7F\r\n",
         {"0000:00:00.001500|Rx|1|N|0x300|1|7F||"}},
    };
    kivtest::TempDir dir;
    for (const Case& c : cases) {
        writeFile(dir / "in.trc", c.text);
        ReadLog in(dir / "in.trc");
        ASSERT_EQ(in.result, 1) << c.name << ": " << in.log.lastReadError();
        EXPECT_EQ(in.records(), c.records) << c.name;
    }
}

TEST(TrcFormat, WritesVersionTwoOneAndRefusesWhatItCannotRead)
{
    kivtest::TempDir dir;
    CTraceLog log;
    // Times are written in milliseconds with three decimals, so one hour plus 1 µs becomes
    // 3600000.001. Extended identifiers are padded to eight digits and standard ones to four, and
    // lines end in CRLF.
    log.allocate(4, false);
    log.add(makeRecord("0000:00:01.059900", "Rx", "1", "N", "0x300", "2", "00 04"));
    log.add(makeRecord("0001:00:00.000001", "Tx", "2", "Y", "0x12345", "0", ""));
    ASSERT_EQ(log.saveLogFile(dir / "out.trc"), 1);
    const std::string text = readFile(dir / "out.trc");
    EXPECT_EQ(text.rfind(";$FILEVERSION=2.1\r\n", 0), 0u);
    EXPECT_NE(text.find(";$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n      1      1059.900 DT  1     0300 Rx -  2    00 04\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n      2   3600000.001 DT  2 00012345 Tx -  0    \r\n"), std::string::npos) << text;
    ReadLog back(dir / "out.trc");
    ASSERT_EQ(back.result, 1);
    ASSERT_EQ(back.log.count(), 2);
    // Reading the file back restores the hour and the single microsecond of the second record.
    EXPECT_EQ(describe(back.log.recordAt(1)), "0001:00:00.000001|Tx|2|Y|0x12345|0||");

    struct Case {
        const char* text;
        const char* error;
    };
    // The data must hold exactly the declared number of bytes, each written as two hexadecimal
    // digits, so a short, merged, non-hex or three-digit byte is refused.
    const Case cases[] = {
        {";$FILEVERSION=3.0\r\n 1 1.0 DT 1 0300 Rx - 0\r\n", "line 2: file version 3.0 is not supported"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 1 0300 Rx - 2 00\r\n", "line 2: expected 2 data bytes"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 1 0300 Rx - 2 00 0G\r\n", "line 2: expected 2 data bytes"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 1 0300 Rx - 2 0004\r\n", "line 2: expected 2 data bytes"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 1 0300 Rx - 2 00 004\r\n", "line 2: expected 2 data bytes"},
        {";$FILEVERSION=2.1\r\n 1 x DT 1 0300 Rx - 0\r\n", "line 2: expected a time offset"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 12 0300 Rx - 0\r\n", "line 2: expected a bus number"},
        {";$FILEVERSION=2.1\r\n 1 1.0 DT 1\r\n", "line 2: the line ends before column I"},
    };
    for (const Case& c : cases) {
        writeFile(dir / "bad.trc", c.text);
        ReadLog in(dir / "bad.trc");
        EXPECT_EQ(in.result, 0) << c.text;
        EXPECT_EQ(in.log.lastReadError().rfind(c.error, 0), 0u) << c.text << " -> " << in.log.lastReadError();
    }
    // The last byte of a file without a final line end.
    writeFile(dir / "cut.trc", ";$FILEVERSION=2.1\r\n 1 1.0 DT 1 0300 Rx - 2 00 0f");
    // The last line is read even without CRLF, and lower-case 0f comes back as 0F.
    ReadLog cut(dir / "cut.trc");
    ASSERT_EQ(cut.result, 1) << cut.log.lastReadError();
    ASSERT_EQ(cut.log.count(), 1);
    EXPECT_EQ(describe(cut.log.recordAt(0)), "0000:00:00.001000|Rx|1|N|0x300|2|00 0F|");
}

// Builds BLF files byte by byte, for the cases no writer makes.
class BlfBytes {
public:
    // The file header is "LOGG" and its size, 144, then zeros up to 144 bytes in all, so objects
    // start at offset 144.
    BlfBytes()
    {
        text("LOGG");
        u32(144);
        bytes_.resize(144, 0);
    }
    void text(const char* s)
    {
        while (*s)
            bytes_.push_back(std::uint8_t(*s++));
    }
    void u8(std::uint32_t v) { bytes_.push_back(std::uint8_t(v)); }
    // Values are written little-endian, low byte first.
    void u16(std::uint32_t v) { u8(v), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v), u16(v >> 16); }
    void u64(std::uint64_t v) { u32(std::uint32_t(v)), u32(std::uint32_t(v >> 32)); }

    // An object with a version 1 or 2 header; body bytes follow.
    static std::vector<std::uint8_t> object(std::uint32_t type, int version, std::uint32_t flags, std::uint64_t stamp,
                                            const std::vector<std::uint8_t>& body)
    {
        // The constructor's file header is cleared so only the object is returned. An object
        // header is "LOBJ", the header size (32 for version 1, 40 for version 2), the version, the
        // total size including the body, the type, then flags, two 16-bit zeros and the 64-bit
        // timestamp; version 2 adds eight more bytes.
        BlfBytes o;
        o.bytes_.clear();
        const std::uint32_t header = version == 1 ? 32 : 40;
        o.text("LOBJ");
        o.u16(header), o.u16(std::uint32_t(version)), o.u32(header + std::uint32_t(body.size())), o.u32(type);
        o.u32(flags), o.u16(0), o.u16(0), o.u64(stamp);
        if (version == 2)
            o.u64(0);
        o.bytes_.insert(o.bytes_.end(), body.begin(), body.end());
        return o.bytes_;
    }
    // An uncompressed container holding the given bytes.
    void container(const std::vector<std::uint8_t>& data)
    {
        // A container is an object of type 10 with a 16-byte header and 32 bytes before its data;
        // the 16-bit zero after the type selects no compression and is followed by the data's
        // size.
        text("LOBJ");
        u16(16), u16(1), u32(32 + std::uint32_t(data.size())), u32(10);
        u16(0), u16(0), u32(0), u32(std::uint32_t(data.size())), u32(0);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        for (std::size_t i = 0; i < data.size() % 4; ++i)
            u8(0);
    }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> canBody(std::uint16_t channel, std::uint8_t flags, std::uint8_t dlc, std::uint32_t id,
                                  std::vector<std::uint8_t> data, std::size_t extra = 0)
{
    // The body holds a 16-bit channel, a flags byte and the length, then the 32-bit identifier,
    // then data padded with zeros to 8 + extra bytes.
    std::vector<std::uint8_t> b = {std::uint8_t(channel), std::uint8_t(channel >> 8), flags, dlc};
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(id >> (8 * i)));
    data.resize(8 + extra, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(BlfFormat, ReadsMessagesErrorsAndSkipsOtherObjects)
{
    std::vector<std::uint8_t> inner;
    const auto add = [&](const std::vector<std::uint8_t>& object) {
        inner.insert(inner.end(), object.begin(), object.end());
    };
    // With flags 2 the stamp is read in nanoseconds, so 1500000000 gives 1.5 s.
    add(BlfBytes::object(1, 1, 2, 1500000000, canBody(1, 0, 2, 0x7DF, {0x02, 0x10})));
    add(BlfBytes::object(96, 1, 2, 1600000000, {1, 2, 3, 4, 5, 6, 7, 8}));   // a marker: skipped
    // With flags 1 the stamp counts 10 µs units, so 200000 gives 2.0 s; flags byte 0x01 makes it
    // Tx, and the top bit of 0x80012345 marks the extended identifier 0x12345.
    add(BlfBytes::object(86, 2, 1, 200000, canBody(2, 0x01, 8, 0x80012345, {1, 2, 3, 4, 5, 6, 7, 8}, 8)));
    // Flags 0x80 make a remote frame: length 3 and no data in the record.
    add(BlfBytes::object(1, 1, 2, 2500000000, canBody(1, 0x80, 3, 0x100, {})));
    // The type-73 body gives an Err record on channel 2 with identifier 0x123 and the single byte
    // AA, as expected below.
    std::vector<std::uint8_t> error = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0xAA};
    error.resize(32, 0);
    add(BlfBytes::object(73, 1, 2, 3000000000, error));
    // The last object continues in a second container.
    BlfBytes file;
    // Cutting the last 20 bytes into a second container splits the last object between the two, so
    // the reader must join container contents before parsing objects.
    file.container(std::vector<std::uint8_t>(inner.begin(), inner.end() - 20));
    file.container(std::vector<std::uint8_t>(inner.end() - 20, inner.end()));

    kivtest::TempDir dir;
    writeFile(dir / "in.blf", file.str());
    ReadLog in(dir / "in.blf");
    ASSERT_EQ(in.result, 1) << in.log.lastReadError();
    EXPECT_EQ(in.records(), (std::vector<std::string>{
                                "0000:00:01.500000|Rx|1|N|0x7DF|2|02 10||",
                                "0000:00:02.000000|Tx|2|Y|0x12345|8|01 02 03 04 05 06 07 08||",
                                "0000:00:02.500000|Rx|1|N|0x100|3|||Remote",
                                "0000:00:03.000000|Err|2|N|0x123|1|AA||",
                            }));
    // The quick count gives 5 for this file, although reading yields four records.
    EXPECT_EQ(countLogFileRecords(dir / "in.blf"), 5);

    // A log too small for the file is refused, as a text file with too many lines is.
    ReadLog small(dir / "in.blf", 3);
    // A capacity of 3 for a file that needs more gives -1 rather than 0, apart from read errors.
    EXPECT_EQ(small.result, -1);
}

TEST(BlfFormat, WritesWhatItReadsAndNamesTheFaultOfABadFile)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(5000, true);
    for (int i = 0; i < 5000; ++i) {
        char time[18], data[24];
        // Record i is stamped i milliseconds after zero, with seconds and minutes carried over.
        std::snprintf(time, sizeof time, "0000:%02d:%02d.%06d", i / 60000 % 60, i / 1000 % 60, i % 1000 * 1000);
        std::snprintf(data, sizeof data, "%02X %02X", i & 0xFF, i >> 8);
        log.add(makeRecord(time, i % 3 ? "Rx" : "Tx", i % 2 ? "2" : "1", i % 5 ? "N" : "Y",
                           i % 5 ? "0x7DF" : "0x1ABCDEF", "2", data, ""));
    }
    ASSERT_EQ(log.saveLogFile(dir / "out.blf"), 1);
    const std::string bytes = readFile(dir / "out.blf");
    ASSERT_EQ(bytes.substr(0, 4), "LOGG");
    ReadLog back(dir / "out.blf", 5000);
    ASSERT_EQ(back.result, 1) << back.log.lastReadError();
    ASSERT_EQ(back.log.count(), 5000);
    // Every 997th record, from 0 to 4985, is compared field by field with the record written.
    for (int i = 0; i < 5000; i += 997)
        EXPECT_EQ(describe(back.log.recordAt(i)), describe(log.recordAt(i)));

    // Cut anywhere or damaged, the file gives an error with its offset, never a crash.
    const std::size_t cuts[] = {3, 100, 150, 160, 200, bytes.size() / 2, bytes.size() - 8};
    for (std::size_t cut : cuts) {
        writeFile(dir / "cut.blf", bytes.substr(0, cut));
        ReadLog in(dir / "cut.blf", 5000);
        EXPECT_EQ(in.result, 0) << cut;
        EXPECT_EQ(in.log.lastReadError().rfind("offset ", 0), 0u) << cut << ": " << in.log.lastReadError();
    }
    struct Damage {
        std::size_t at;
        char byte;
        const char* error;
    };
    // Offset 144 is the first object. The size is at +8, the compression method at +16, a byte of
    // the uncompressed size at +26, and the compressed stream starts at +32, so +40 lies inside
    // it.
    const Damage damages[] = {
        {0, 'X', "offset 0: not a BLF file"},
        {144, 'X', "offset 144: expected an object (LOBJ)"},
        {144 + 8, '\x7F', "offset 144: object size"},
        {144 + 16, '\x05', "offset 144: unknown compression method 5"},
        {144 + 40, '\x00', "offset 144: the compressed data are damaged"},
        {144 + 26, '\x00', "offset 144: the compressed data are longer than the container says"},
    };
    for (const Damage& d : damages) {
        std::string damaged = bytes;
        damaged[d.at] = d.byte;
        // The size is little-endian over +8 to +11; setting its top byte as well makes the
        // declared size far larger than the file.
        if (d.at == 144 + 8)
            damaged[d.at + 3] = d.byte;
        writeFile(dir / "bad.blf", damaged);
        ReadLog in(dir / "bad.blf", 5000);
        EXPECT_EQ(in.result, 0) << d.error;
        EXPECT_EQ(in.log.lastReadError().rfind(d.error, 0), 0u) << in.log.lastReadError();
    }
}

TEST(LogFormats, RoundTripsThroughEveryPairKeepEveryFrame)
{
    CTraceLog original;
    original.allocate(200, false);
    std::uint32_t seed = 12345;
    // A linear congruential step: the comma expression stores the new seed and returns its bits 8
    // to 31.
    const auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < 200; ++i) {
        const bool extended = next() % 3 == 0;
        // Extended identifiers stay below 0x20000000 and standard ones below 0x800, the ranges
        // every format can hold.
        const unsigned id = extended ? next() * 37 % 0x20000000 : next() % 0x800;
        char time[18], idText[16];
        std::snprintf(time, sizeof time, "0000:%02d:%02d.%06u", i / 60, i % 60, next() % 1000000);
        std::snprintf(idText, sizeof idText, "0x%X", id);
        const int n = int(next() % 9);
        std::string data;
        for (int b = 0; b < n; ++b) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X", next() & 0xFF);
            data += (b ? " " : "") + std::string(byte);
        }
        const std::string dlc = std::to_string(n);
        // The first record is always on channel 1, so readers such as candump's, which number
        // interfaces by first appearance, give the channels their original numbers.
        original.add(makeRecord(time, next() % 2 ? "Tx" : "Rx", i == 0 || next() % 2 ? "1" : "2", extended ? "Y" : "N",
                                idText, dlc, data, ""));
    }
    const auto frames = [](const CTraceLog& log) {
        std::vector<std::string> out;
        // Times are compared relative to the first record, because formats such as candump restart
        // the time at zero.
        const std::int64_t first = log.count() ? microsecondsOfTimeText(log.recordAt(0).timeStampText()) : 0;
        for (int i = 0; i < log.count(); ++i) {
            const CTraceData& r = log.recordAt(i);
            out.push_back(std::to_string(microsecondsOfTimeText(r.timeStampText()) - first) + "|" +
                          std::string(r.directionText()) + "|" + std::string(r.channelText()) + "|" +
                          std::string(r.extendedText()) + "|" + std::string(r.messageIdText()) + "|" +
                          std::string(r.dlcTextView()) + "|" + std::string(r.dataTextView()));
        }
        return out;
    };
    const auto expected = frames(original);
    kivtest::TempDir dir;
    // Each format is read after it is written, and the result is written again in every format,
    // giving 6 + 36 conversions that must all keep the frames.
    const char* formats[] = {"kl", "asc", "csv", "blf", "log", "trc"};
    for (const char* a : formats) {
        ASSERT_EQ(original.saveLogFile(dir / (std::string("a.") + a)), 1);
        ReadLog first(dir / (std::string("a.") + a));
        ASSERT_EQ(first.result, 1) << a;
        EXPECT_EQ(frames(first.log), expected) << a;
        for (const char* b : formats) {
            ASSERT_EQ(first.log.saveLogFile(dir / (std::string("b.") + b)), 1);
            ReadLog second(dir / (std::string("b.") + b));
            ASSERT_EQ(second.result, 1) << a << " -> " << b;
            EXPECT_EQ(frames(second.log), expected) << a << " -> " << b;
        }
    }
}

TEST(OpenLogCommand, ShowsProgressAndCanBeCancelled)
{
    kivtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "(1700000000.000000) can0 123#00\n";
    writeFile(dir / "big.log", text);

    class Window : public SendLogWindow {
    public:
        // The window only records whether showLoadedLog was called; the other callbacks do
        // nothing.
        CTraceView& traceView() override { return view; }
        void resetScrollOffset() override {}
        void applyFilters() override {}
        void showLoadedLog() override { shown = true; }
        void refreshPage() override {}
        CTraceView view;
        bool shown = false;
    };
    for (const bool cancel : {false, true}) {
        ScriptedPrompt prompt;
        prompt.files = {dir / "big.log"};
        // The cancelled run stops at the second progress report; -1 is set for the run that must
        // finish.
        prompt.cancelAfterReports = cancel ? 2 : -1;
        CTraceLog sendLog;
        Window window;
        // A finished read returns 1 after four progress reports, a cancelled one returns 0; in
        // both runs exactly one progress label is shown and the progress dialog ends closed.
        EXPECT_EQ(openLogCommand(prompt, sendLog, window), cancel ? 0 : 1);
        EXPECT_EQ(prompt.progressLabels.size(), 1u);
        EXPECT_EQ(prompt.progressOpen, 0);
        EXPECT_EQ(prompt.progressReports, cancel ? 2 : 4);
        EXPECT_TRUE(prompt.shown.empty()) << "a cancelled read is no failure";
        EXPECT_EQ(window.shown, !cancel);
        // A cancelled read loads nothing into the send log and shows no window.
        EXPECT_EQ(sendLog.count(), cancel ? 0 : 20000);
    }
}

} // namespace
