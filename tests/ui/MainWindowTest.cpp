// The main window's menu and the port and mode window.
#include "UiFixture.h"

#include "../keymap/KeyMapDocs.h"
#include "device/SessionTexts.h"
#include "shell/ShellTexts.h"
#include "shell/ui/CCommAndModeDlg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <fstream>

using namespace uitest;

namespace {

class MainWindow : public WindowTest {
protected:
    // Finds the top-level menu whose text equals title exactly and returns its item texts in menu
    // order, separators dropped; an unknown title returns an empty list, so a renamed menu shows
    // up as a list mismatch rather than a crash.
    QStringList menuTexts(const QString& title)
    {
        for (QAction* menu : window().menuBar()->actions()) {
            if (menu->text() == title) {
                QStringList texts;
                for (QAction* item : menu->menu()->actions())
                    if (!item->isSeparator())
                        texts << item->text();
                return texts;
            }
        }
        return {};
    }
    // Selects the entry by its visible text and then emits activated itself, because QComboBox
    // raises activated only on user interaction and setCurrentIndex alone would not.
    void choosePort(const QString& entry)
    {
        QComboBox* ports = window().portWindow()->portList();
        const int index = ports->findText(entry);
        // A fatal failure here returns from this helper only; callers that depend on the choice
        // check its outcome afterwards, as with the status text or isConnected.
        ASSERT_GE(index, 0);
        ports->setCurrentIndex(index);
        emit ports->activated(index);
    }
};

TEST_F(MainWindow, MenusOfferEveryItemButUdsDownload)
{
    EXPECT_EQ(window().windowTitle(), "KIV Raze");
    EXPECT_EQ(menuTexts("View"),
              (QStringList{"Basic KeyMap", "Scenario Group", "Run Manager", "Panel", "Send Log Data", "Setting"}));
    EXPECT_EQ(menuTexts("File"), (QStringList{"New", "Open Database", "Open KeyMap...", "Save KeyMap",
                                              "Save As KeyMap...", "Open Log...", "Save As Log..."}));
    EXPECT_EQ(menuTexts("Trace"), (QStringList{"CAN 1", "CAN 2", "ALL", "Signal Plot..."}));
    EXPECT_EQ(menuTexts("About"), (QStringList{"Update KIV-2XX...", "About KIV Raze"}));
}

TEST_F(MainWindow, ItemsFollowTheModeAndConnection)
{
    window();
    EXPECT_TRUE(window().action("Mode/Configuration")->isChecked());
    EXPECT_FALSE(window().action("Trace/CAN 1")->isEnabled());
    EXPECT_FALSE(window().action("File/Save KeyMap")->isEnabled());

    // Switching to Interface mode enables the trace items, disables the firmware update item and
    // is echoed as text in the port window.
    window().action("Mode/Interface")->trigger();
    EXPECT_TRUE(window().action("Mode/Interface")->isChecked());
    EXPECT_TRUE(window().action("Trace/CAN 1")->isEnabled());
    EXPECT_FALSE(window().action("About/Update KIV-2XX...")->isEnabled());
    EXPECT_EQ(window().portWindow()->modeText()->text(), "Interface Mode");

    // Trace 2 is hidden on leaving Interface mode and shown again on return, so an Interface
    // window that was open before the switch reappears.
    window().action("Trace/CAN 2")->trigger();
    EXPECT_TRUE(window().window(kivplus::ShellWindow::Trace2)->isVisible());
    window().action("Mode/Configuration")->trigger();
    EXPECT_FALSE(window().window(kivplus::ShellWindow::Trace2)->isVisible());
    window().action("Mode/Interface")->trigger();
    EXPECT_TRUE(window().window(kivplus::ShellWindow::Trace2)->isVisible());
}

TEST_F(MainWindow, SimulatorConnectsAndDisconnects)
{
    EXPECT_EQ(window().portWindow()->statusText()->text(), "Device not Connected!");
    choosePort(kivplus::shelltext::kSimulatorEntry);
    EXPECT_EQ(window().portWindow()->statusText()->text(), "Device connected : KIV-2xx Simulator");
    EXPECT_FALSE(window().action("Mode/Interface")->isEnabled());
    EXPECT_TRUE(window().action("Device/Get KeyMap")->isEnabled());

    QTest::mouseClick(window().portWindow()->disconnectButton(), Qt::LeftButton);
    EXPECT_EQ(window().portWindow()->statusText()->text(), "Device not connected!");
    EXPECT_FALSE(app().isConnected());
    EXPECT_TRUE(window().action("Mode/Interface")->isEnabled());
}

TEST_F(MainWindow, EnterAndEscapeDoNothingInThePortWindow)
{
    // Escape and Return would close or accept an ordinary dialog; here the port window must
    // swallow both and stay shown along with the main window.
    window().portWindow()->setFocus();
    QTest::keyClick(window().portWindow(), Qt::Key_Escape);
    QTest::keyClick(window().portWindow(), Qt::Key_Return);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().portWindow()->isVisible());
}

TEST_F(MainWindow, CloseAsksFirstAndCancelKeepsTheWindowAndTheDevice)
{
    window().action("Mode/Interface")->trigger();
    ASSERT_TRUE(app().connectPort(kivplus::shelltext::kSimulatorEntry));
    ASSERT_TRUE(app().openKeyMapFile(KIV_SOURCE_DIR "/examples/demo.kiv"));
    // The demo file opens unmodified, so the flag is set by hand to make closing ask about saving.
    app().keyMap().setModified(true);
    // The scripted prompt takes its answers from this queue in order; it must be filled before
    // close() shows the question.
    prompt.answers.push_back(kivplus::UserPrompt::Answer::Cancel);
    window().close();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown.back().text, kivplus::sessiontext::kSaveChanges);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(app().isConnected());
    EXPECT_FALSE(app().isClosing());

    // No discards the changes, so the second close goes through and also drops the connection.
    prompt.answers.push_back(kivplus::UserPrompt::Answer::No);
    window().close();
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(app().isConnected());
}

// Device > Get KeyMap replaces the lists on a device job's thread; the run
// copies follow as after Open KeyMap: a changed key's copy is reloaded, a
// copy of a key the device lacks goes.
TEST_F(MainWindow, GetKeyMapMakesTheRunCopiesFollow)
{
    using namespace keymaptest;
    // The file holds one key, 12, whose only frame carries 00 00, and the other lists are empty.
    const auto file = dir / "small.kiv";
    std::ofstream(file) << document(element("DatabaseName", {{"can1", ""}, {"can2", ""}}, {})
                                    + section("KeyMap", {keyXml({{"name", "12"}}, {frameXml({{"messageData", "00 00"}})})})
                                    + section("IgnitionList", {}) + section("ProgressiveKey", {}) + section("Panel", {}));
    ASSERT_TRUE(app().openKeyMapFile(file.string())) << prompt.texts().back();
    choosePort(kivplus::shelltext::kSimulatorEntry);
    ASSERT_TRUE(app().isConnected());
    // setKeyMap puts the opened map on the simulator, so the device now holds key 12 with 00 00.
    ASSERT_TRUE(app().setKeyMap()) << prompt.texts().back();

    kivplus::CKeyMapRun& runner = app().runners().keyMap;
    // The same edited entry is loaded twice: as 12 with 07 00, then renamed 98 still with 07 00,
    // so the run copies differ from the device in one key and have one key the device lacks.
    kivplus::tKeyEntry edited = *app().keyMap().findKey("12");
    edited.frames[0].messageData = "07 00";
    runner.loadKey(edited);
    edited.name = "98";
    runner.loadKey(edited);

    window().action("Device/Get KeyMap")->trigger();
    // Get KeyMap finishes on a device job's thread; the fixed 50 ms wait lets its result reach
    // this thread before the checks.
    QTest::qWait(50);
    // Key 12's run copy now carries the device's 00 00 again, and the copy of 98, absent on the
    // device, is gone.
    ASSERT_TRUE(runner.findRunFrame("12", 0));
    EXPECT_EQ(runner.findRunFrame("12", 0)->messageData, "00 00");
    EXPECT_FALSE(runner.copyOf("98"));
}

TEST_F(MainWindow, CloseWritesModeAndArrangement)
{
    window().action("Mode/Interface")->trigger();
    window().window(kivplus::ShellWindow::Setting)->resize(700, 500);
    window().close();
    kivplus::IniSettings ini(iniPath().string());
    EXPECT_EQ(ini.value("KivPlus", "KivMode"), "1");
    EXPECT_FALSE(ini.value("KivPlusWindows", "Setting").empty());
}

} // namespace
