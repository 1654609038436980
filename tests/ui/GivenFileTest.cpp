// A file given to kivplus (its command line, a double-click): a key map opens
// in the editor, a log file in the Send Log Data window, anything else is
// refused with the reason.
#include "UiFixture.h"

#include "shell/ShellView.h"

#include <QTest>

#include <fstream>

using namespace uitest;
using kivplus::ShellWindow;

namespace {

using GivenFile = WindowTest;

TEST_F(GivenFile, KeyMapOpensInTheEditor)
{
    // The demo key map is made for Interface Mode, where File > Open takes it.
    app().switchMode(kivplus::DeviceMode::Interface);
    const std::string keyMap = std::string(KIV_SOURCE_DIR) + "/examples/demo.kiv";
    ASSERT_TRUE(app().openGivenFile(keyMap)) << (prompt.shown.empty() ? "" : prompt.shown.back().text);
    EXPECT_EQ(app().keyMapPath(), keyMap);
    EXPECT_FALSE(app().listsEmpty());
    EXPECT_TRUE(window().window(ShellWindow::Editor)->isVisible());
}

TEST_F(GivenFile, LogOpensInTheSendLogWindow)
{
    const std::string log = (dir / "drive.log").string();
    std::ofstream(log) << "(1.000000) can0 123#1122\n(1.010000) can1 18DAF110#0102030405060708\n";
    ASSERT_TRUE(app().openGivenFile(log));
    EXPECT_TRUE(window().window(ShellWindow::SendLog)->isVisible());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(GivenFile, OtherFilesAreRefusedWithTheReason)
{
    const std::string notes = (dir / "notes.txt").string();
    std::ofstream(notes) << "not for kivplus\n";
    EXPECT_FALSE(app().openGivenFile(notes));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, kivplus::ScriptedPrompt::Shown::Error);
    EXPECT_NE(prompt.shown[0].text.find(notes + ": KivPlus opens key maps (.kiv) and log files"), std::string::npos);
    EXPECT_FALSE(window().window(ShellWindow::SendLog)->isVisible());
    EXPECT_TRUE(app().keyMapPath().empty());
}

} // namespace
