/*
 * Tests the in-memory database model and the flow that loads a database into a channel. CMsgSignal
 * is filled from DBC text, queried by identifier, by message name and by signal name, and updated
 * in place. DatabaseChannels::openDatabase takes a file from a ScriptedPrompt, loads it, asks
 * before replacing a database in use, and reports failures and skipped statements through the
 * prompt. It also stores the folder in IniSettings and calls the fixture's hooks.
 * ChannelKeyMapDatabases reads the loaded channels back for the key map, and IniSettings must keep
 * a value across instances.
 */
#include "database/CMsgSignal.h"
#include "keymap/ChannelKeyMapDatabases.h"
#include "database/DatabaseChannels.h"
#include "database/DatabaseTexts.h"
#include "platform/IniSettings.h"
#include "platform/UserPrompt.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kivplus;

namespace {

// Second's identifier 2147483748 is 0x80000064: bit 31 marks an extended frame with identifier
// 100, so it shares the number 100 with First. Two messages are named First, with ids 100 and 101.
const char* const kTwoMessages = "BO_ 100 First: 8 X\n SG_ EngineSpeed : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                 " SG_ Gear : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                 "BO_ 2147483748 Second: 8 X\n"
                                 "BO_ 101 First: 4 X\n SG_ Other : 0|8@1+ (1,0) [0|0] \"\" X\n";

TEST(DatabaseModel, LooksUpMessages)
{
    CMsgSignal db;
    ASSERT_TRUE(db.importDbcBytes(kTwoMessages)) << db.lastError();

    EXPECT_EQ(db.findMessageById(100, 0)->name, "First");
    EXPECT_EQ(db.findMessageById(100, 1)->name, "Second");
    // 0xE0000064 keeps only its low 29 bits, 0x64, which is 100.
    EXPECT_EQ(db.findMessageById(0xE0000064, 1)->name, "Second");   // flag bits above 29 are masked
    EXPECT_EQ(db.findMessageById(102, 0), nullptr);
    EXPECT_EQ(db.findMessageByName("First")->id, 100u);
    // Names compare case-sensitively, and with two messages named First the lookup returns the one
    // with id 100.
    EXPECT_EQ(db.findMessageByName("first"), nullptr);

    // Signal names match by substring and ignore case, so "speed" finds EngineSpeed.
    EXPECT_TRUE(db.messageHasSignalLike("First", "speed"));
    EXPECT_TRUE(db.messageHasSignalLike("First", "OTH"));   // a later message of the same name
    EXPECT_FALSE(db.messageHasSignalLike("First", "brake"));
    // Second has no signals, so even the empty pattern finds nothing.
    EXPECT_FALSE(db.messageHasSignalLike("Second", ""));

    // freeMessages empties the list, and lookups fail afterwards.
    EXPECT_TRUE(db.freeMessages());
    EXPECT_EQ(db.messageCount(), 0u);
    EXPECT_EQ(db.findMessageById(100, 0), nullptr);
}

TEST(DatabaseModel, UpdateSignalKeepsTheValueTable)
{
    CMsgSignal db;
    ASSERT_TRUE(db.importDbcBytes(std::string(kTwoMessages) + "VAL_ 100 Gear 1 \"one\";\n"));
    // Index 1 of First is Gear.
    tDbSignal changed = db.messages[0].signalList[1];
    changed.value = "42";
    changed.valueTable.clear();
    // The whole signal is replaced except its value table. That table keeps the one entry from
    // VAL_ even though the copy's table is empty, and the neighbouring signal stays unchanged.
    db.updateSignal("First", "Gear", changed);
    EXPECT_EQ(db.messages[0].signalList[1].value, "42");
    EXPECT_EQ(db.messages[0].signalList[1].valueTable.size(), 1u);
    EXPECT_EQ(db.messages[0].signalList[0].value, "0");

    // An unknown message or empty names change nothing.
    db.updateSignal("Missing", "Gear", changed);
    db.updateSignal("", "", changed);
    EXPECT_EQ(db.messages[0].signalList[0].value, "0");
}

TEST(DatabaseModel, LoadDatabaseChoosesByExtension)
{
    kivtest::TempDir dir;
    std::ofstream(dir / "bad.dbc") << "BO_ 1 M: 99 X\n";
    ScriptedPrompt prompt;
    CMsgSignal db;
    // With a "txt" extension, loadDatabase returns true and shows nothing, although the file does
    // not exist.
    EXPECT_TRUE(db.loadDatabase((dir / "x.txt").string(), "txt", &prompt));
    EXPECT_TRUE(prompt.shown.empty());
    const std::string bad = (dir / "bad.dbc").string();
    // The extension matches regardless of case. A length of 99 makes the DBC invalid, and one
    // message is shown: the path followed by the fixed invalid-database text.
    EXPECT_FALSE(db.loadDatabase(bad, "DBC", &prompt));
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0], bad + "는 잘못된 database 파일입니다.");
}

class OpenDatabase : public ::testing::Test {
protected:
    kivtest::TempDir dir;
    ScriptedPrompt prompt;
    DatabaseChannels channels;
    bool keysExist = false;
    int loadedCalls = 0;
    // The first hook says whether keys exist, which decides whether replacing a database needs a
    // question. The second always returns true, and the third counts loads.
    DatabaseChannels::Hooks hooks{[this] { return keysExist; }, [] { return true; },
                                  [this](int) { ++loadedCalls; }};

    std::string write(const std::string& name, const std::string& text)
    {
        const auto path = dir / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // The file is queued as the chooser's next answer before openDatabase asks for it.
    bool open(int channel, const std::string& file, IniSettings& ini)
    {
        prompt.files.push_back(file);
        return channels.openDatabase(channel, prompt, ini, hooks);
    }
};

TEST_F(OpenDatabase, LoadsAndRemembersTheFolder)
{
    IniSettings ini((dir / "KivPlus.ini").string());
    const std::string good = write("good.dbc", kTwoMessages);
    ASSERT_TRUE(open(1, good, ini));
    EXPECT_EQ(channels.database(1)->filePath, good);
    EXPECT_EQ(channels.channel(1).name, "good.dbc");
    EXPECT_EQ(channels.channel(1).nameInUse, "good.dbc");
    EXPECT_EQ(channels.currentDatabase(), channels.database(1));
    EXPECT_EQ(channels.currentPath(), good);
    EXPECT_EQ(channels.database(0), nullptr);
    EXPECT_EQ(loadedCalls, 1);
    // The folder of the chosen file is kept under the KivDatabasePath key, not the file itself.
    EXPECT_EQ(ini.value("KivPlus", "KivDatabasePath"), dir.path().string());

    // The next chooser starts in the remembered folder.
    prompt.files.push_back("");
    // An empty chooser answer makes openDatabase return false, and the chooser started in the
    // stored folder.
    EXPECT_FALSE(channels.openDatabase(0, prompt, ini, hooks));
    EXPECT_EQ(prompt.startFolders.back(), dir.path().string());
}

TEST_F(OpenDatabase, AFailedLoadKeepsThePreviousDatabase)
{
    IniSettings ini((dir / "KivPlus.ini").string());
    const std::string good = write("good.dbc", kTwoMessages);
    ASSERT_TRUE(open(1, good, ini));
    CMsgSignal* before = channels.database(1);

    // A file that does not parse and a file that does not exist fail the same way. The channel
    // keeps its database, path and name, two texts are shown, and the loaded hook is not called
    // again.
    for (const std::string& file : {write("broken.dbc", "BO_ x"), (dir / "missing.dbc").string()}) {
        prompt.shown.clear();
        EXPECT_FALSE(open(1, file, ini));
        EXPECT_EQ(channels.database(1), before);
        EXPECT_EQ(channels.channel(1).path, good);
        EXPECT_EQ(channels.channel(1).name, "good.dbc");
        EXPECT_EQ(channels.currentDatabase(), before);
        EXPECT_EQ(prompt.texts(), (std::vector<std::string>{file + dbtext::kInvalidDatabaseSuffix, dbtext::kInvalidDbc}));
    }
    EXPECT_EQ(loadedCalls, 1);
}

TEST_F(OpenDatabase, ShowsSkippedStatementsOnceAfterLoading)
{
    IniSettings ini((dir / "KivPlus.ini").string());
    std::string text = kTwoMessages;
    for (int i = 0; i < 7; ++i)
        text += "CM_ " + std::to_string(i) + " \"x\";\n";
    const std::string path = write("skips.dbc", text);
    std::vector<std::string> shownWhenLoaded;
    hooks.databaseLoaded = [&](int) { shownWhenLoaded = prompt.texts(); };
    ASSERT_TRUE(open(0, path, ini));
    EXPECT_TRUE(shownWhenLoaded.empty());   // told after the database is in place
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, ScriptedPrompt::Shown::Information);
    const std::string& message = prompt.shown[0].text;
    // One information box is shown. It lists the first five skipped lines, 7 to 11, and counts the
    // other two.
    EXPECT_EQ(message.rfind(std::string("skips.dbc: 7") + dbtext::kSkippedStatements, 0), 0u) << message;
    EXPECT_NE(message.find("\nline 7: CM_ skipped"), std::string::npos) << message;
    EXPECT_NE(message.find("\nline 11: CM_ skipped"), std::string::npos) << message;
    EXPECT_EQ(message.find("line 12:"), std::string::npos) << message;
    EXPECT_NE(message.find("\n... 2" + std::string(dbtext::kMoreSkipped)), std::string::npos) << message;

    // A clean file shows nothing.
    prompt.shown.clear();
    ASSERT_TRUE(open(1, write("clean.dbc", kTwoMessages), ini));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(OpenDatabase, AsksBeforeReplacingADatabaseInUse)
{
    IniSettings ini((dir / "KivPlus.ini").string());
    const std::string first = write("first.dbc", kTwoMessages);
    const std::string second = write("second.dbc", kTwoMessages);
    ASSERT_TRUE(open(0, first, ini));
    CMsgSignal* before = channels.database(0);

    // With keys present, replacing asks first: No leaves the first database in place, and Yes
    // replaces it.
    keysExist = true;
    prompt.answers.push_back(UserPrompt::Answer::No);
    EXPECT_FALSE(open(0, second, ini));
    EXPECT_EQ(prompt.texts().back(), dbtext::kDatabaseNameDiffers);
    EXPECT_EQ(channels.database(0), before);
    EXPECT_EQ(channels.channel(0).name, "first.dbc");

    prompt.answers.push_back(UserPrompt::Answer::Yes);
    EXPECT_TRUE(open(0, second, ini));
    EXPECT_EQ(channels.channel(0).nameInUse, "second.dbc");

    // The wrong kind of file is refused before anything changes.
    prompt.shown.clear();
    // A file with another extension is refused with one text, and the channel's name stays
    // unchanged.
    EXPECT_FALSE(open(0, write("notes.txt", ""), ini));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{dbtext::kChooseDbcOrArxml});
    EXPECT_EQ(channels.channel(0).name, "second.dbc");
}

TEST_F(OpenDatabase, NamesFramesForTheKeyMap)
{
    IniSettings ini((dir / "KivPlus.ini").string());
    ASSERT_TRUE(open(1, write("can2.dbc", kTwoMessages), ini));
    // The key map counts channels from 1, so the database opened on channel index 1 is found as
    // channel 2.
    const ChannelKeyMapDatabases databases(channels);
    EXPECT_FALSE(databases.isLoaded(1));
    EXPECT_TRUE(databases.isLoaded(2));
    EXPECT_FALSE(databases.isLoaded(3));
    EXPECT_EQ(databases.findMessageName(2, 100, true), "Second");
    EXPECT_EQ(databases.findMessageName(1, 100, false), std::nullopt);
    // The last two arguments, 1 and 0, match where Gear starts, since bit 8 is byte 1, bit 0; byte
    // 1, bit 1 starts no signal.
    const auto gear = databases.findSignal(2, 100, false, 1, 0);
    ASSERT_TRUE(gear.has_value());
    EXPECT_EQ(gear->name, "Gear");
    EXPECT_EQ(databases.findSignal(2, 100, false, 1, 1), std::nullopt);
}

TEST(IniSettingsTest, KeepsValuesInTheFile)
{
    kivtest::TempDir dir;
    // The sub folder does not exist yet. The default "none" comes back for the missing key, and
    // sync writes the file, so a new instance reads the non-ASCII value back.
    const std::string path = (dir / "sub" / "KivPlus.ini").string();
    {
        IniSettings ini(path);
        EXPECT_EQ(ini.value("KivPlus", "KivDatabasePath", "none"), "none");
        ini.setValue("KivPlus", "KivDatabasePath", "/home/user/데이터");
        ini.sync();
    }
    IniSettings again(path);
    EXPECT_EQ(again.value("KivPlus", "KivDatabasePath"), "/home/user/데이터");
}

} // namespace
