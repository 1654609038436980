// Open, Save and Save As KeyMap, File > New and the close sequence.
#include "ControllerFixture.h"

#include "device/SessionTexts.h"
#include "keymap/KeyMapTexts.h"
#include "shell/ShellTexts.h"

using namespace shelltest;
using kivplus::UserPrompt;

namespace {

class ControllerFile : public ControllerTest {
protected:
    // Writes the small key map document into the temporary folder, naming can1 as the CAN 1
    // database, and returns its path; a second call with the same name overwrites the file.
    std::filesystem::path keyMapFile(const std::string& name = "a.kiv", const std::string& can1 = "demo.dbc")
    {
        const auto path = dir / name;
        writeFile(path, smallKeyMapDocument(can1));
        return path;
    }
};

TEST_F(ControllerFile, OpenSetsListsTitleAndShowsEditor)
{
    // openKeyMap takes its path from the scripted file list, so the file dialog is answered with
    // this path.
    prompt.files.push_back(keyMapFile().string());
    ASSERT_TRUE(app().openKeyMap()) << (prompt.shown.empty() ? "" : prompt.shown.back().text);
    EXPECT_EQ(app().keyMap().count(), 1);
    EXPECT_EQ(app().ignition().count(), 1);
    EXPECT_EQ(app().progressive().count(), 1);
    // Opening a file leaves no unsaved changes, puts the file name into both the view's and the
    // controller's title, and shows the editor window.
    EXPECT_FALSE(app().hasUnsavedChanges());
    EXPECT_EQ(view.title, "KIV Raze - a.kiv");
    EXPECT_EQ(app().title(), "KIV Raze - a.kiv");
    EXPECT_TRUE(view.visible.count(kivplus::ShellWindow::Editor));
}

TEST_F(ControllerFile, OpenRefusesOtherExtensionsAndKeepsLists)
{
    // The content is a valid key map; only the .xml extension causes the refusal, which leaves the
    // lists empty and the title plain.
    const auto other = dir / "a.xml";
    writeFile(other, smallKeyMapDocument());
    prompt.files.push_back(other.string());
    EXPECT_FALSE(app().openKeyMap());
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{kivplus::shelltext::kChooseKivFile});
    EXPECT_EQ(app().keyMap().count(), 0);
    EXPECT_EQ(app().title(), "KIV Raze");
}

TEST_F(ControllerFile, DifferentDatabaseNameIsAskedAndNoKeepsEverything)
{
    // Channel 0 already names another database, so opening a key map that names demo.dbc raises
    // one Question prompt.
    app().databaseNames().current[0] = "other.dbc";
    prompt.files.push_back(keyMapFile().string());
    prompt.answers.push_back(UserPrompt::Answer::No);
    // Answering No loads nothing and leaves the key map path empty.
    EXPECT_FALSE(app().openKeyMap());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, kivplus::ScriptedPrompt::Shown::Question);
    EXPECT_EQ(app().keyMap().count(), 0);
    EXPECT_TRUE(app().keyMapPath().empty());
}

TEST_F(ControllerFile, SaveMakesTheBackupOnceAndLeavesItAlone)
{
    const auto path = keyMapFile();
    const std::string original = readFile(path);
    ASSERT_TRUE(app().openKeyMapFile(path.string()));
    app().keyMap().setModified(true);
    // The first save copies the file as it was on disk to the .bak beside it, with the same stem.
    ASSERT_TRUE(app().saveKeyMap());
    const auto backup = dir / "a.bak";
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(readFile(backup), original);
    EXPECT_FALSE(app().hasUnsavedChanges());

    // The file is changed on disk before the second save; the backup still holds the first
    // contents, so a backup is made only once, while the key map file itself is rewritten.
    writeFile(path, "changed since");
    ASSERT_TRUE(app().saveKeyMap());
    EXPECT_EQ(readFile(backup), original);
    EXPECT_NE(readFile(path), "changed since");
}

TEST_F(ControllerFile, SaveWithoutPathRunsSaveAsAndSetsTitle)
{
    ASSERT_TRUE(app().openKeyMapFile(keyMapFile().string()));
    const auto target = dir / "b";
    // The target has no extension; the save writes b.kiv, the title follows it, and no backup is
    // made for the new file.
    prompt.files.push_back(target.string());
    ASSERT_TRUE(app().saveAsKeyMap());
    EXPECT_TRUE(std::filesystem::exists(dir / "b.kiv"));
    EXPECT_EQ(view.title, "KIV Raze - b.kiv");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.bak"));
}

TEST_F(ControllerFile, EmptyListsAreNotSaved)
{
    // With nothing loaded, Save and Save As each refuse with one nothing-to-save prompt, two in
    // all.
    EXPECT_FALSE(app().saveKeyMap());
    EXPECT_FALSE(app().saveAsKeyMap());
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>(2, kivplus::sessiontext::kNothingToSave)));
}

TEST_F(ControllerFile, NewEmptiesListsPathAndTitleAfterAskingToSave)
{
    ASSERT_TRUE(app().openKeyMapFile(keyMapFile().string()));
    app().keyMap().setModified(true);
    // The No answer goes to the save question, so New clears everything without writing the file.
    prompt.answers.push_back(UserPrompt::Answer::No);
    app().databaseNames().current[0] = "demo.dbc";
    app().fileNew();
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{kivplus::sessiontext::kSaveChanges});
    EXPECT_TRUE(app().listsEmpty());
    EXPECT_TRUE(app().keyMapPath().empty());
    EXPECT_EQ(view.title, "KIV Raze");
    // New also clears channel 0's database name and enables the mode item again, as the lists are
    // now empty and no device is connected.
    EXPECT_TRUE(app().databaseNames().current[0].empty());
    EXPECT_TRUE(app().menuState().modeInterface);
}

// Open KeyMap loads the database the key map names on a channel without one,
// from wherever it is found first, and says so in the status line.
struct NamedDatabaseCase {
    // Used as the suffix of the generated test name.
    const char* name;
    const char* can1;          // as the key map names it
    const char* placedIn;      // where demo.dbc is: "beside", "remembered", "folder" or "" (nowhere)
    // Whether channel 0 must end up with a database and its path.
    bool loaded;
};

class ControllerNamedDatabase : public ControllerFile, public testing::WithParamInterface<NamedDatabaseCase> {};

TEST_P(ControllerNamedDatabase, IsLoadedWhereFound)
{
    namespace fs = std::filesystem;
    const NamedDatabaseCase& c = GetParam();
    const fs::path demo = fs::path(KIV_SOURCE_DIR) / "examples" / "demo.dbc";
    // The key map sits two folders down, so the parent folder "maps" can hold a demo.dbc that must
    // not be used.
    fs::create_directories(dir / "maps" / "sub");
    const fs::path keyMap = dir / "maps" / "sub" / "a.kiv";
    writeFile(keyMap, smallKeyMapDocument(c.can1));
    fs::path expected;
    const std::string where = c.placedIn;
    if (where == "beside") {
        expected = dir / "maps" / "sub" / "demo.dbc";
    } else if (where == "remembered") {
        // Loaded once from its own folder, then another database from elsewhere.
        fs::create_directories(dir / "dbc" / "other");
        expected = dir / "dbc" / "demo.dbc";
        fs::copy_file(demo, expected);
        fs::copy_file(demo, dir / "dbc" / "other" / "second.dbc");
        // demo.dbc is loaded from dbc, then second.dbc from dbc/other, and New then clears channel
        // 0; the expected file is still the one in dbc, not in the folder used last.
        ASSERT_TRUE(app().openDatabaseFile(0, expected.string()));
        ASSERT_TRUE(app().openDatabaseFile(0, (dir / "dbc" / "other" / "second.dbc").string()));
        app().fileNew();
    } else if (where == "folder") {
        fs::create_directories(dir / "last");
        expected = dir / "last" / "demo.dbc";
        // The INI value gives a folder in which the named database is looked for.
        ini().setValue("KivPlus", "KivDatabasePath", (dir / "last").string());
    }
    // The remembered case has already copied the file, and copying onto an existing file would
    // fail.
    if (!expected.empty() && !fs::exists(expected))
        fs::copy_file(demo, expected);
    // A name with a folder part is not followed out of the key map's folder.
    fs::copy_file(demo, dir / "maps" / "demo.dbc");

    ASSERT_TRUE(app().openKeyMapFile(keyMap.string()));
    const kivplus::ChannelDatabase& can1 = app().databases().channel(0);
    // The status line is formatted with channel "1", the name from the key map and the expected
    // path, which is empty when nothing is found.
    EXPECT_EQ(can1.database != nullptr, c.loaded);
    EXPECT_EQ(can1.path, c.loaded ? expected.string() : std::string());
    EXPECT_EQ(view.statusMessage, kivplus::keymaptext::format(c.loaded ? kivplus::shelltext::kStatusDatabaseLoaded
                                                                       : kivplus::shelltext::kStatusDatabaseNotFound,
                                                              {"1", c.can1, expected.string()}));
    if (c.loaded) {
        // Checked only after a load: the first frame's message name is resolved, and the load does
        // not mark the key map as changed.
        EXPECT_EQ(app().keyMap().entries().front().frames.front().messageName, "IGN_Status");
        EXPECT_FALSE(app().hasUnsavedChanges());
    }
}

// Nowhere places demo.dbc only in maps, and FolderInName names "../demo.dbc", which would reach
// that copy; neither is loaded.
INSTANTIATE_TEST_SUITE_P(Places, ControllerNamedDatabase,
                         testing::Values(NamedDatabaseCase{"Beside", "demo.dbc", "beside", true},
                                         NamedDatabaseCase{"Remembered", "demo.dbc", "remembered", true},
                                         NamedDatabaseCase{"LastFolder", "demo.dbc", "folder", true},
                                         NamedDatabaseCase{"Nowhere", "demo.dbc", "", false},
                                         NamedDatabaseCase{"FolderInName", "../demo.dbc", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Channel 0 already holds mine.dbc while the key map names demo.dbc, which lies beside it.
TEST_F(ControllerFile, AChannelWithADatabaseKeepsIt)
{
    const auto demo = std::filesystem::path(KIV_SOURCE_DIR) / "examples" / "demo.dbc";
    std::filesystem::copy_file(demo, dir / "demo.dbc");
    std::filesystem::copy_file(demo, dir / "mine.dbc");
    ASSERT_TRUE(app().openDatabaseFile(0, (dir / "mine.dbc").string()));
    prompt.answers.push_back(UserPrompt::Answer::Yes);   // the key map names another database
    ASSERT_TRUE(app().openKeyMapFile(keyMapFile().string()));
    // After the Yes answer the channel keeps mine.dbc and no status message is shown.
    EXPECT_EQ(app().databases().channel(0).name, "mine.dbc");
    EXPECT_TRUE(view.statusMessage.empty());
}

// Close with unsaved changes: the answer, whether saving works, and whether
// the window may close.
struct CloseCase {
    const char* name;
    UserPrompt::Answer answer;
    // What the XML check set by the test returns.
    bool xmlAvailable;
    // When false, the key map path is replaced by a folder so that saving fails.
    bool writable;
    bool closes;
    // Whether a backup appears and the unsaved changes are cleared.
    bool saved;
};

class ControllerClose : public ControllerFile, public testing::WithParamInterface<CloseCase> {};

TEST_P(ControllerClose, UnsavedChanges)
{
    const CloseCase& c = GetParam();
    const auto path = keyMapFile();
    ASSERT_TRUE(app().openKeyMapFile(path.string()));
    app().keyMap().setModified(true);
    // The lambda captures the parameter by reference; GetParam's case lives for the whole test.
    app().setXmlCheck([&c] { return c.xmlAvailable; });
    if (!c.writable) {
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);   // a save cannot replace a folder
    }
    prompt.answers.push_back(c.answer);

    EXPECT_EQ(app().close(), c.closes);
    // The first prompt shown is always the save question.
    EXPECT_EQ(prompt.shown.front().text, kivplus::sessiontext::kSaveChanges);
    // The backup is checked only when the path is still a file.
    if (c.writable) {
        EXPECT_EQ(std::filesystem::exists(dir / "a.bak"), c.saved);
    }
    EXPECT_EQ(app().hasUnsavedChanges(), !c.saved);
}

// Yes saves and closes; No closes without saving; Cancel stays open; Yes stays open and unsaved
// when the save fails or the XML check returns false.
INSTANTIATE_TEST_SUITE_P(Answers, ControllerClose,
                         testing::Values(CloseCase{"Yes", UserPrompt::Answer::Yes, true, true, true, true},
                                         CloseCase{"No", UserPrompt::Answer::No, true, true, true, false},
                                         CloseCase{"Cancel", UserPrompt::Answer::Cancel, true, true, false, false},
                                         CloseCase{"YesSaveFails", UserPrompt::Answer::Yes, true, false, false, false},
                                         CloseCase{"YesNoXml", UserPrompt::Answer::Yes, false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerFile, CloseWritesTheIniKeys)
{
    // The INI file is written before the controller is made, since app() creates it and reads the
    // file on first use.
    writeFile(iniPath(), "[KivPlus]\nKivMode=1\nLogFileSize=1\n");
    app().udsParameters().sourceAddress = "F1";
    app().udsParameters().addressFormat = 4;
    app().setLogFolder((dir / "logs").string());
    ASSERT_TRUE(app().close());
    // Keys written beforehand survive the close.
    EXPECT_EQ(iniValue("KivPlus", "KivMode"), "1");
    EXPECT_EQ(iniValue("KivPlus", "LogFileSize"), "1");
    EXPECT_EQ(iniValue("KivPlus", "LogFolder"), (dir / "logs").string());
    EXPECT_EQ(iniValue("KivPlusUDS", "UdsNetworkSA"), "F1");
    // Address format 4 is written as the text "MIXED 11BIT".
    EXPECT_EQ(iniValue("KivPlusUDS", "UdsNetworkAF"), "MIXED 11BIT");
    // iniValue returns "<missing>" for an absent key, so the empty result means the key is written
    // with an empty value.
    EXPECT_EQ(iniValue("KivPlusUDS", "UdsFileCount10"), "");
}

} // namespace
