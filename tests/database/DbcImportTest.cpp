/*
 * Tests importing DBC text with importDbcBytes, and DBC files with importDbc and loadDatabase. A
 * full database exercises every section and checks the message and signal fields derived from it.
 * Further cases cover text encodings, raw ranges derived from the SignalType attribute, GM
 * parameter identifiers, long names and lenient syntax. Fatal errors must fail with their line
 * number in lastError. Unreadable statements outside message and signal lines instead become
 * warnings, and the import goes on.
 */
#include "database/CMsgSignal.h"
#include "database/DbcParser.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace kivplus;

namespace {

// A database as tools write it: every section, CRLF line ends, tabs, a
// comment over several lines with escaped quotes, sections we do not know.
const char* const kDatabase =
    "VERSION \"1.0\"\r\n"
    "\r\n"
    "NS_ :\r\n"
    "\tNS_DESC_\r\n"
    "\tCM_\r\n"
    "\tBA_DEF_\r\n"
    "\tVAL_\r\n"
    "\r\n"
    "BS_:\r\n"
    "\r\n"
    "BU_: ECU1 ECU2\r\n"
    "VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\r\n"
    "\r\n"
    "BO_ 291 Engine: 8 ECU1\r\n"
    " SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] \"km/h\" ECU2\r\n"
    " SG_ Temp : 23|8@0- (1,-40) [-40|215] \"\xB0""C\" ECU2,ECU1\r\n"
    " SG_ Mode M : 32|2@1+ (1,0) [0|3] \"\" ECU2\r\n"
    " SG_ ModeA m0 : 34|6@1+ (1,0) [0|0] \"\" ECU2\r\n"
    "\r\n"
    "BO_ 2147483898 Extended: 64 ECU2\r\n"
    "\tSG_ Wide : 400|64@1+ (1,0) [0|0] \"\" ECU1\r\n"
    "\r\n"
    "BO_ 4095 Masked: 2 ECU1\r\n"
    "\r\n"
    "BO_TX_BU_ 291 : ECU1,ECU2;\r\n"
    "EV_ Env1: 0 [0|100] \"\" 0 1 DUMMY_NODE_VECTOR0 ECU1;\r\n"
    "ENVVAR_DATA_ Env1: 4;\r\n"
    "SGTYPE_ Foo : 8@1+ (1,0) [0|0] \"\" 0 Bar;\r\n"
    "CM_ \"network comment\";\r\n"
    "CM_ SG_ 291 Speed \"a comment \\\"quoted\\\"\r\nover two lines\";\r\n"
    "CM_ BO_ 291 \"engine\";\r\n"
    "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\r\n"
    "BA_DEF_ BO_ \"Prio\" INT 0 7;\r\n"
    "BA_DEF_ SG_ \"SignalType\" STRING ;\r\n"
    "BA_DEF_ \"UseGMParameterIDs\" INT 0 1;\r\n"
    "BA_DEF_ BU_ \"NodeLayer\" ENUM \"A\",\"B\";\r\n"
    "BA_DEF_REL_ BU_SG_REL_ \"GenSigTimeoutTime\" INT 0 65535;\r\n"
    "BA_DEF_DEF_ \"GenMsgCycleTime\" 50;\r\n"
    "BA_DEF_DEF_ \"Prio\" 0;\r\n"
    "BA_DEF_DEF_ \"SignalType\" \"\";\r\n"
    "BA_DEF_DEF_ \"UseGMParameterIDs\" 0;\r\n"
    "BA_DEF_DEF_ \"NodeLayer\" \"A\";\r\n"
    "BA_DEF_DEF_REL_ \"GenSigTimeoutTime\" 0;\r\n"
    "BA_ \"Prio\" BO_ 291 3;\r\n"
    "BA_ \"GenMsgCycleTime\" BO_ 291 100;\r\n"
    "BA_ \"SignalType\" SG_ 291 Temp \"SNM\";\r\n"
    "BA_ \"NodeLayer\" BU_ ECU1 1;\r\n"
    "BA_REL_ \"GenSigTimeoutTime\" BU_SG_REL_ ECU2 SG_ 291 Speed 500;\r\n"
    "VAL_ 291 Mode 0 \"A\" 1 \"B\" 3 \"\xC4\" -1 \"minus one\";\r\n"
    "VAL_ Env1 0 \"off\";\r\n"
    "SIG_VALTYPE_ 291 Speed : 0;\r\n"
    "SIG_GROUP_ 291 Group1 1 : Speed Temp;\r\n"
    "FUTURE_SECTION_ 1 2 \"x\";\r\n";

class DbcImport : public ::testing::Test {
protected:
    CMsgSignal database;

    void load(const std::string& text)
    {
        ASSERT_TRUE(database.importDbcBytes(text)) << database.lastError();
    }
};

TEST_F(DbcImport, ReadsEverySection)
{
    load(kDatabase);
    // The sections the import does not use, FUTURE_SECTION_ included, produce no warning.
    EXPECT_EQ(database.warnings(), std::vector<std::string>{});
    ASSERT_EQ(database.messageCount(), 3u);
    EXPECT_FALSE(database.useGMParameterIds);

    const tDbMessage& engine = database.messages[0];
    EXPECT_EQ(engine.name, "Engine");
    EXPECT_EQ(engine.id, 291u);
    EXPECT_EQ(engine.extended, 0);
    EXPECT_EQ(engine.dlc, 8);
    // The BA_ values for message 291 set the cycle time to 100 and the priority to 3.
    EXPECT_EQ(engine.cycleTime, 100);
    EXPECT_EQ(engine.priority, 3);
    ASSERT_EQ(engine.signalCount(), 4);

    const tDbSignal& speed = engine.signalList[0];
    EXPECT_EQ(speed.name, "Speed");
    EXPECT_EQ(speed.startByte, 0);
    EXPECT_EQ(speed.startBit, 0);
    EXPECT_EQ(speed.length, 16);
    // @1 gives byte order 1, and @0 gives byte order 0.
    EXPECT_EQ(speed.byteOrder, 1);
    EXPECT_DOUBLE_EQ(speed.factor, 0.01);
    EXPECT_EQ(speed.unit, "km/h");
    EXPECT_EQ(speed.value, "0");

    // A 0xB0 byte of an 8-bit file is dropped before parsing.
    const tDbSignal& temp = engine.signalList[1];
    EXPECT_EQ(temp.unit, "C");
    // Start 23 is byte 2, bit 7 (23 = 2 × 8 + 7).
    EXPECT_EQ(temp.startByte, 2);
    EXPECT_EQ(temp.startBit, 7);
    EXPECT_EQ(temp.byteOrder, 0);
    EXPECT_DOUBLE_EQ(temp.offset, -40.0);
    EXPECT_EQ(temp.signalType, "SNM");
    // The SignalType attribute makes Temp signed, so its 8 bits range from -128 to 127.
    EXPECT_EQ(temp.rawMin, -128);
    EXPECT_EQ(temp.rawMax, 127);

    const tDbSignal& mode = engine.signalList[2];
    // The entries stay in file order, including the one for -1.
    ASSERT_EQ(mode.valueTable.size(), 4u);
    EXPECT_EQ(mode.valueTable[0].text, "A");
    EXPECT_EQ(mode.valueTable[2].text, "");   // "\xC4" dropped
    EXPECT_EQ(mode.valueTable[3].value, -1);
    EXPECT_EQ(engine.signalList[3].name, "ModeA");

    // A default from BA_DEF_DEF_ applies where a message sets none.
    const tDbMessage& extended = database.messages[1];
    EXPECT_EQ(extended.extended, 1);
    // 2147483898 is 0x800000FA: bit 31 marks it as extended, and 0xFA, which is 250, remains.
    EXPECT_EQ(extended.id, 250u);
    EXPECT_EQ(extended.dlc, 64);
    EXPECT_EQ(extended.cycleTime, 50);
    // Bit 400 is byte 50, and the 64-bit signal's raw maximum has every bit set.
    EXPECT_EQ(extended.signalList[0].startByte, 50);
    EXPECT_EQ(static_cast<std::uint64_t>(extended.signalList[0].rawMax), 0xFFFFFFFFFFFFFFFFull);

    // A standard identifier keeps only its low 11 bits.
    EXPECT_EQ(database.messages[2].id, 0x7FFu);
    EXPECT_EQ(database.messages[2].extended, 0);
}

TEST_F(DbcImport, FiltersUtf16ToTheLowCharacters)
{
    const std::string text = "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\xC3\xA9\xED\x95\x9C\" X\n";
    // UTF-16: "é" (U+00E9) survives as one byte, "한" (U+D55C) is dropped.
    const std::u16string wide = u"BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\u00E9\uD55C\" X\n";
    // Byte-order marks for little- and big-endian UTF-16, each followed by every character's two
    // bytes in that order.
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (char16_t c : wide) {
        little.push_back(static_cast<char>(c & 0xFF));
        little.push_back(static_cast<char>(c >> 8));
        big.push_back(static_cast<char>(c >> 8));
        big.push_back(static_cast<char>(c & 0xFF));
    }
    for (const std::string* bytes : {&little, &big}) {
        CMsgSignal db;
        ASSERT_TRUE(db.importDbcBytes(*bytes)) << db.lastError();
        // Either byte order gives the unit as the two UTF-8 bytes of é, with the Korean character
        // gone.
        EXPECT_EQ(db.messages[0].signalList[0].unit, "\xC3\xA9");
    }
    // The same text as UTF-8 loses every byte from 0x80 on.
    CMsgSignal eightBit;
    ASSERT_TRUE(eightBit.importDbcBytes(text));
    // All five bytes of the unit are 0x80 or above, so none of them remains.
    EXPECT_EQ(eightBit.messages[0].signalList[0].unit, "");
}

TEST_F(DbcImport, RawRangesFollowTheSignalType)
{
    struct Case {
        const char* signal;   // the SG_ line after the name
        const char* type;
        std::int64_t rawMin;
        std::int64_t rawMax;
    };
    // [0|100] gives 0 to 127 and [-10|0] gives -128 to 0, while 64 signed bits span the whole
    // int64. Without a recognised type, whether empty or the lower-case "snm", a 12-bit signal
    // ranges from 0 to 4095 even though its '-' marks it signed. A 64-bit UNM maximum has all bits
    // set, which is -1 as int64.
    const Case cases[] = {
        {"0|8@1+ (1,0) [0|100]", "SNM", 0, 127},
        {"0|8@1+ (1,0) [-10|0]", "SNM", -128, 0},
        {"0|64@1- (1,0) [-1|1]", "SNM", INT64_MIN, INT64_MAX},
        {"0|8@1+ (1,0) [0|0]", "ENM", 0, 0},
        {"0|12@1- (1,0) [-5|5]", "", 0, 4095},
        {"0|12@1- (1,0) [-5|5]", "snm", 0, 4095},
        {"0|64@1+ (1,0) [0|0]", "UNM", 0, -1},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("BO_ 1 M: 8 X\n SG_ S : ") + c.signal + " \"\" X\n" +
                                 "BA_DEF_ SG_ \"SignalType\" STRING;\n" + "BA_ \"SignalType\" SG_ 1 S \"" + c.type +
                                 "\";\n";
        CMsgSignal db;
        ASSERT_TRUE(db.importDbcBytes(text)) << c.signal << ": " << db.lastError();
        const tDbSignal& s = db.messages[0].signalList[0];
        EXPECT_EQ(s.rawMin, c.rawMin) << c.signal << " " << c.type;
        EXPECT_EQ(s.rawMax, c.rawMax) << c.signal << " " << c.type;
    }
    // "ENM": the largest value description, compared unsigned.
    CMsgSignal db;
    // This text defines no BA_DEF_ for SignalType, yet the BA_ still applies.
    ASSERT_TRUE(db.importDbcBytes("BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                  "BA_ \"SignalType\" SG_ 1 S \"ENM\";\nVAL_ 1 S 2 \"a\" 7 \"b\" 3 \"c\";\n"))
        << db.lastError();
    EXPECT_EQ(db.messages[0].signalList[0].rawMax, 7);
}

TEST_F(DbcImport, GmParameterIdentifiers)
{
    // The BA_DEF_ range of 0 to 0 does not stop the BA_ value 1 from setting the flag.
    load("BO_ 2148302848 Gm: 8 X\n"   // 0x800C8000: extended 0xC8000
         "BA_DEF_ \"UseGMParameterIDs\" INT 0 0;\nBA_DEF_DEF_ \"UseGMParameterIDs\" 0;\n"
         "BA_ \"UseGMParameterIDs\" 1;\nBA_DEF_ BO_ \"Prio\" INT 0 7;\nBA_ \"Prio\" BO_ 2148302848 4;\n");
    EXPECT_TRUE(database.useGMParameterIds);
    // With GM parameter identifiers, a lookup of 0x100C9041 finds the message stored as 0xC8000.
    // The shown id, 100C8000, equals 0xC8000 plus the priority 4 shifted left by 26 bits
    // (0x10000000).
    const tDbMessage* found = database.findMessageById(0x100C9041, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Gm");
    const MessageIdText shown = formatMessageId(true, *found);
    EXPECT_EQ(shown.id, "100C8000");
    EXPECT_EQ(shown.format, "GMExtended");

    database.useGMParameterIds = false;
    // Without the flag, the same lookup fails and the id is shown plainly as extended.
    EXPECT_EQ(database.findMessageById(0x100C9041, 1), nullptr);
    EXPECT_EQ(formatMessageId(false, *found).id, "C8000");
    EXPECT_EQ(formatMessageId(false, *found).format, "Extended");
}

TEST_F(DbcImport, AttributesInAnyOrderAndLongNames)
{
    load("BO_ 1 Short_cut: 8 X\n SG_ Sig_cut : 0|8@1+ (1,0) [0|0] \"\" X\n"
         "BA_DEF_ BO_ \"Prio\" INT 0 7;\nBA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 1000;\n"
         "BA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING;\nBA_DEF_ SG_ \"SystemSignalLongSymbol\" STRING;\n"
         "BA_ \"Prio\" BO_ 1 2;\nBA_ \"GenMsgCycleTime\" BO_ 1 20;\n"
         "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"Short_cut_and_the_rest_of_the_long_name\";\n"
         "BA_ \"SystemSignalLongSymbol\" SG_ 1 Sig_cut \"Sig_cut_with_its_long_name\";\n");
    EXPECT_EQ(database.messages[0].priority, 2);
    EXPECT_EQ(database.messages[0].cycleTime, 20);
    // The long-symbol attributes replace the names of the objects they are attached to, which are
    // found by their short names.
    EXPECT_EQ(database.messages[0].name, "Short_cut_and_the_rest_of_the_long_name");
    EXPECT_EQ(database.messages[0].signalList[0].name, "Sig_cut_with_its_long_name");
}

TEST_F(DbcImport, ToleratesAMissingSemicolonBeforeTheNextSection)
{
    load("BO_ 1 M: 8 X\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ B : 8|8@1+ (1,0) [0|0] \"\" X\n"
         "VAL_ 1 A 0 \"zero\" 1 \"one\"\nVAL_ 1 B 2 \"two\" ;\n");
    EXPECT_EQ(database.messages[0].signalList[0].valueTable.size(), 2u);
    EXPECT_EQ(database.messages[0].signalList[1].valueTable.size(), 1u);
}

TEST_F(DbcImport, NamespaceListWithoutIndentation)
{
    // Here the NS_ entries start their lines, and BO_TX_BU_ is among them; they are still not read
    // as statements, and the message after them loads.
    load("VERSION \"\"\nNS_ :\nCM_\nBA_DEF_\nBO_TX_BU_\n\nBS_:\nBU_: A\nBO_ 5 M: 1 A\n");
    ASSERT_EQ(database.messageCount(), 1u);
    EXPECT_EQ(database.messages[0].id, 5u);
}

TEST(DbcImportErrors, FailWithTheLineNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Text without any BO_ fails even when every header is present. The other errors carry their
    // line: byte order 2, a message of 65 bytes, a signal of 65 bits, an open string in an SG_
    // line, an identifier beyond 32 bits and an SG_ before any BO_. The missing ']' is checked
    // only by its text.
    const Case cases[] = {
        {"", "no message"},
        {"VERSION \"\"\nNS_ :\n\tCM_\nBS_:\nBU_:\n", "no message"},
        {"BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ T : 0|8@2+ (1,0) [0|0] \"\" X\n", "line 3: byte order"},
        {"BO_ 1 M: 65 X\n", "line 1: message length 65"},
        {"BO_ 1 M: 8 X\n SG_ S : 0|65@1+ (1,0) [0|0] \"\" X\n", "line 2: signal length 65"},
        {"BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"unit X\n", "line 2: unterminated string"},
        {"BO_ 99999999999 M: 8 X\n", "line 1: bad message identifier"},
        {" SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n", "line 1: signal outside a message"},
        {"BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0\n", "expected ']'"},
    };
    for (const auto& c : cases) {
        CMsgSignal db;
        EXPECT_FALSE(db.importDbcBytes(c.text)) << c.text;
        EXPECT_NE(db.lastError().find(c.error), std::string::npos) << c.text << " -> " << db.lastError();
    }
}

// Statements outside the message and signal lines that cannot be read are
// skipped with a warning naming their line; what follows them still counts.
TEST(DbcImportWarnings, SkipsUnreadableStatementsAndGoesOn)
{
    struct Case {
        const char* statement;   // on line 3
        const char* warning;
    };
    const Case cases[] = {
        {"CM_ SG_ 100 \"no signal name\";\n", "line 3: CM_ skipped: expected a signal name, found a string"},
        {"CM_ 12 \"a number for an object\";\n", "line 3: CM_ skipped: expected the comment text, found '12'"},
        {"BA_ \"GenMsgCycleTime\" BO_ Engine 10;\n", "line 3: BA_ skipped: expected a message identifier"},
        {"BA_DEF_ XY_ \"A\" INT 0 1;\n", "line 3: BA_DEF_ skipped: unknown attribute object XY_"},
        {"VAL_ 100 Gear 1 ;\n", "line 3: VAL_ skipped: expected a value description"},
        {"VAL_TABLE_ T 1 \"one\" two \"2\";\n", "line 3: VAL_TABLE_ skipped: expected a value"},
        // The error is found on the next statement's keyword, which is still read.
        {"CM_ BO_\n", "line 3: CM_ skipped: expected a message identifier, found 'BA_' (line 4)"},
        {"BA_DEF_DEF_\n", "line 3: BA_DEF_DEF_ skipped: expected the attribute name"},
    };
    for (const auto& c : cases) {
        // The statement sits between the signal and a BA_ and a VAL_ for the same message. Both
        // must still apply, which shows that reading resumes at the next statement.
        const std::string text = std::string("BO_ 100 Engine: 8 X\n SG_ Gear : 0|8@1+ (1,0) [0|0] \"\" X\n") + c.statement +
                                 "BA_ \"GenMsgCycleTime\" BO_ 100 50;\nVAL_ 100 Gear 1 \"one\";\n";
        CMsgSignal db;
        ASSERT_TRUE(db.importDbcBytes(text)) << c.statement << db.lastError();
        ASSERT_EQ(db.warningCount(), 1u) << c.statement;
        EXPECT_NE(db.warnings()[0].find(c.warning), std::string::npos) << db.warnings()[0];
        EXPECT_EQ(db.messages[0].cycleTime, 50) << c.statement;
        EXPECT_EQ(db.messages[0].signalList[0].valueTable.size(), 1u) << c.statement;
    }

    // A string left open swallows the rest of the file: the messages before it stay.
    CMsgSignal open;
    // Here the open string is a warning, not an error, because it sits in a CM_. The BO_ line
    // inside the string is lost along with the rest of the file.
    ASSERT_TRUE(open.importDbcBytes("BO_ 100 Engine: 8 X\nCM_ BO_ 100 \"no end\nBO_ 200 Lost: 8 X\n"));
    EXPECT_EQ(open.messageCount(), 1u);
    ASSERT_EQ(open.warningCount(), 1u);
    EXPECT_EQ(open.warnings()[0], "line 2: CM_ skipped: unterminated string");
}

TEST(DbcImportWarnings, KeepsTheFirstWarningsAndCountsAll)
{
    std::string text = "BO_ 100 Engine: 8 X\n";
    for (int i = 0; i < 1000; ++i)
        text += "CM_ " + std::to_string(i) + " \"x\";\n";
    CMsgSignal db;
    ASSERT_TRUE(db.importDbcBytes(text));
    // Every warning is counted, but only the first dbc::kKeptWarnings are kept as text.
    EXPECT_EQ(db.warningCount(), 1000u);
    EXPECT_EQ(db.warnings().size(), dbc::kKeptWarnings);

    // A clean import leaves none behind.
    ASSERT_TRUE(db.importDbcBytes("BO_ 100 Engine: 8 X\nCM_ BO_ 100 \"fine\";\n"));
    EXPECT_EQ(db.warningCount(), 0u);
    EXPECT_TRUE(db.warnings().empty());
}

// Files of the shape widely shipped databases have: one malformed comment
// among sound statements.
TEST(DbcImportWarnings, PublicFileShapesLoad)
{
    struct Case {
        const char* file;
        const char* warning;
    };
    const Case cases[] = {
        {"comment-signal-without-name.dbc", "line 21: CM_ skipped: expected a signal name, found a string"},
        {"comment-number-object.dbc", "line 20: CM_ skipped: expected the comment text, found '0'"},
    };
    // The fixtures are read from the source tree under KIV_SOURCE_DIR.
    const std::filesystem::path folder = std::filesystem::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures";
    for (const auto& c : cases) {
        CMsgSignal db;
        // loadDatabase picks the DBC reader from the lower-case extension. Each file must give
        // exactly the one warning and still load both messages.
        ASSERT_TRUE(db.loadDatabase((folder / c.file).string(), "dbc")) << c.file << ": " << db.lastError();
        EXPECT_EQ(db.warnings(), std::vector<std::string>{c.warning}) << c.file;
        ASSERT_EQ(db.messageCount(), 2u) << c.file;
        EXPECT_EQ(db.messages[0].cycleTime, 20) << c.file;
        EXPECT_EQ(db.messages[0].signalList[1].valueTable.size(), 2u) << c.file;
        EXPECT_EQ(db.messages[1].signalList[0].name, "DoorOpen") << c.file;
    }
}

TEST(DbcImportErrors, AnUnopenableFileFailsAndIsReported)
{
    kivtest::TempDir dir;
    CMsgSignal db;
    EXPECT_FALSE(db.importDbc((dir / "missing.dbc").string()));
    EXPECT_NE(db.lastError().find("cannot open"), std::string::npos);
    // A folder path fails just as a missing file does.
    EXPECT_FALSE(db.importDbc(dir.path().string()));   // a folder
}

TEST(DbcImportErrors, WritesNoFileIntoTheWorkingDirectory)
{
    kivtest::TempDir dir;
    const auto file = dir / "db.dbc";
    std::ofstream(file) << "BO_ 1 M: 8 X\n";
    const auto before = std::filesystem::current_path();
    // Running the import inside the folder that holds the file exposes any file written to the
    // working directory, since the folder must hold only db.dbc afterwards. The working directory
    // is restored before the check.
    std::filesystem::current_path(dir.path());
    CMsgSignal db;
    EXPECT_TRUE(db.importDbc(file.string()));
    std::filesystem::current_path(before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
