// The run manager, the scenario group window and the panel, used with mouse
// and keyboard over the main window's controller connected to the built-in
// simulator. With KIV_SCREENSHOT_DIR set, each window is saved there as PNG.
#include "UiFixture.h"

#include "keymap/KeyDragPayload.h"
#include "run/PanelBoard.h"
#include "run/RunItemInfo.h"
#include "run/ui/CPanelDlg.h"
#include "run/ui/CRunManagerDlg.h"
#include "run/ui/CScenarioGroupDlg.h"
#include "shell/ShellTexts.h"

#include "../run/RunTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>

using namespace kivplus;
using namespace uitest;

namespace {

// Fixture for the run windows: it reaches them through the main window, waits out queued run
// messages, clicks tree rows the way a user would and fills the lists with three demo keys.
class RunWindows : public WindowTest {
protected:
    // The mode is switched before connecting, since a connected device keeps the mode from
    // changing.
    void connectInInterfaceMode()
    {
        app().switchMode(DeviceMode::Interface);
        ASSERT_TRUE(app().connectPort(shelltext::kSimulatorEntry));
    }
    CRunManagerDlg* runManager() { return static_cast<CRunManagerDlg*>(window().window(ShellWindow::RunManager)); }
    CScenarioGroupDlg* scenarioGroup()
    {
        return static_cast<CScenarioGroupDlg*>(window().window(ShellWindow::ScenarioGroup));
    }
    CPanelDlg* panel() { return static_cast<CPanelDlg*>(window().window(ShellWindow::Panel)); }

    // Lets queued run messages arrive until the condition holds.
    template <typename Condition>
    bool settles(Condition condition, int milliseconds = 3000)
    {
        // The counter adds 5 per round whatever processEvents took, so the default 3000 allows
        // about 600 rounds and real time may run longer; events are processed before each check so
        // an already delivered message passes at once, and false on timeout lets callers wrap the
        // call in ASSERT or EXPECT.
        for (int waited = 0; waited < milliseconds; waited += 5) {
            QCoreApplication::processEvents();
            if (condition())
                return true;
            QTest::qWait(5);
        }
        return false;
    }

    static QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& label)
    {
        // MatchRecursive searches child rows too; with several rows of the same label the first
        // one found is used, and no match gives null.
        const auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void clickItem(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        // Scrolling first keeps the row's rectangle inside the viewport; the click goes to the
        // viewport because that is the widget taking an item view's mouse events.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    static void saveShot(QWidget* widget, const char* name)
    {
        // Shots are taken only when KIV_SCREENSHOT_DIR is set and not empty; the name gets .png
        // appended.
        const QByteArray folder = qgetenv("KIV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }

    // Adds single key 11 on 0x110, scenario key 20 with frames on 0x120 and 0x121, and progressive
    // key 0 on 0x130; loading into the runners comes last so their copies include all three.
    void loadDemoKeys()
    {
        app().keyMap().appendEntry(runtest::key("11", KEY_TYPE_SINGLE, {runtest::frame(0, "0x110", "01", "0", "10")}));
        app().keyMap().appendEntry(runtest::key(
            "20", KEY_TYPE_SCENARIO, {runtest::frame(0, "0x120", "01", "50"), runtest::frame(1, "0x121", "02", "0")}));
        tKeyEntry sweep = runtest::key("0", KEY_TYPE_PROGRESSIVE, {runtest::frame(0, "0x130", "10", "0", "10")});
        // The sweep frame names an 8-bit signal Temp at byte 0, bit 0, swept from 0 to 200 in
        // steps of 1.
        tKeyFrame& f = sweep.frames[0];
        f.messageName = "Temp";
        f.signalName = "Temp";
        f.startByte = "0";
        f.startBit = "0";
        f.signalLength = "8";
        f.signalType = "UNM";
        f.signalEndian = "Intel";
        f.progressiveMin = "0";
        f.progressiveMax = "200";
        f.progressiveStep = "1";
        app().progressive().appendEntry(sweep);
        app().loadKeysIntoRunners();
    }
};

TEST_F(RunWindows, RunManagerStartsStopsAndShowsTheSelectedKey)
{
    connectInInterfaceMode();
    loadDemoKeys();
    window().action("View/Run Manager")->trigger();
    CRunManagerDlg* manager = runManager();
    // The tree is filled from queued run messages, so it is awaited; its two top-level groups are
    // KeyMap and Progressive.
    ASSERT_TRUE(settles([&] { return manager->tree()->topLevelItemCount() == 2; }));
    QTreeWidget* tree = manager->tree();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "KeyMap");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Progressive");

    QTreeWidgetItem* single = findItem(tree, "11 Frame");
    ASSERT_TRUE(single);
    clickItem(tree, single);
    // Selecting a row fills the detail pane from that key; Start is offered, Stop is not, and Up
    // belongs to progressive keys only.
    EXPECT_EQ(manager->field(ROW_KEY_NUM)->text(), "11");
    EXPECT_EQ(manager->field(ROW_KEY_TYPE)->text(), "Single");
    EXPECT_EQ(manager->field(ROW_MESSAGE_ID)->text(), "0x110");
    EXPECT_TRUE(manager->startButton()->isEnabled());
    EXPECT_FALSE(manager->stopButton()->isEnabled());
    EXPECT_FALSE(manager->upButton()->isVisible());

    QTest::mouseClick(manager->startButton(), Qt::LeftButton);
    // A running key is highlighted and its run count keeps rising; more than 2 shows repeated
    // sends, not just one.
    ASSERT_TRUE(settles([&] { return CRunManagerDlg::isHighlighted(findItem(tree, "11 Frame")); }));
    EXPECT_TRUE(settles([&] { return manager->field(ROW_RUN_COUNT)->text().toInt() > 2; }));
    EXPECT_TRUE(manager->stopButton()->isEnabled());
    EXPECT_FALSE(manager->startButton()->isEnabled());
    saveShot(manager, "run_manager");
    QTest::mouseClick(manager->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(settles([&] { return !CRunManagerDlg::isHighlighted(findItem(tree, "11 Frame")); }));
    EXPECT_TRUE(manager->startButton()->isEnabled());

    // The keyboard walks the tree and the pane follows.
    clickItem(tree, findItem(tree, "Frame"));
    // The first row labelled just Frame sits under key 20, so Down steps to its second frame on
    // 0x121, and two more Downs reach the progressive key, which shows Up and the signal value
    // row.
    EXPECT_EQ(manager->field(ROW_KEY_NUM)->text(), "20");
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(manager->field(ROW_MESSAGE_ID)->text(), "0x121");
    EXPECT_EQ(manager->field(ROW_KEY_TYPE)->text(), "Scenario");
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(manager->field(ROW_KEY_TYPE)->text(), "Progressive");
    EXPECT_TRUE(manager->upButton()->isVisible());
    EXPECT_TRUE(manager->label(ROW_SIGNAL_VALUE)->isVisible());

    // Auto on a holding sweep checks Up as well.
    QTest::mouseClick(manager->autoButton(), Qt::LeftButton);
    // Auto on a sweep that holds also checks Up, and the run copy's direction reads 1; Down then
    // unchecks Up and sets it to 2.
    EXPECT_TRUE(manager->upButton()->isChecked());
    EXPECT_EQ(int(app().runners().progressive.copyOf("0")->runnerStatus.direction), 1);
    QTest::mouseClick(manager->downButton(), Qt::LeftButton);
    EXPECT_FALSE(manager->upButton()->isChecked());
    EXPECT_EQ(int(app().runners().progressive.copyOf("0")->runnerStatus.direction), 2);
    saveShot(manager, "run_manager_progressive");
}

TEST_F(RunWindows, RunManagerContextMenuFollowsTheRules)
{
    connectInInterfaceMode();
    loadDemoKeys();
    CRunManagerDlg* manager = runManager();
    manager->show();
    ASSERT_TRUE(settles([&] { return manager->tree()->topLevelItemCount() == 2; }));
    QTreeWidget* tree = manager->tree();

    // The menu's exec runs a nested event loop, so emitting the request blocks; the timer fires
    // inside that loop, reads the first three items and triggers the third, Delete.
    QStringList seen;
    bool enabled[3] = {};
    // The menu runs its own loop: read it, then choose Delete when offered.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (int i = 0; i < 3; ++i) {
            seen << menu->actions()[i]->text();
            enabled[i] = menu->actions()[i]->isEnabled();
        }
        menu->actions()[2]->trigger();
        menu->close();
    });
    // Delete asks for confirmation; the scripted Yes lets it go ahead.
    prompt.answers = {UserPrompt::Answer::Yes};
    emit tree->customContextMenuRequested(tree->visualItemRect(findItem(tree, "20 Scenario Key")).center());
    EXPECT_EQ(seen, (QStringList{"Run", "Stop", "Delete"}));
    EXPECT_TRUE(enabled[0]);
    EXPECT_FALSE(enabled[1]);
    EXPECT_TRUE(enabled[2]);
    // Deleting removes both the run copy of key 20 and its row.
    EXPECT_FALSE(app().runners().keyMap.copyOf("20"));
    EXPECT_FALSE(findItem(tree, "20 Scenario Key"));
}

TEST_F(RunWindows, ScenarioGroupWindowAddsAndStarts)
{
    // No device yet: the group can be built while disconnected, and only starting asks for a
    // connection.
    app().switchMode(DeviceMode::Interface);
    loadDemoKeys();
    window().action("View/Scenario Group")->trigger();
    CScenarioGroupDlg* dialog = scenarioGroup();
    EXPECT_TRUE(dialog->runCountField()->isEnabled());
    EXPECT_FALSE(dialog->runTimeField()->isEnabled());

    dialog->scenarioNumbers()->showPopup();
    EXPECT_EQ(dialog->scenarioNumbers()->count(), 1);
    dialog->scenarioNumbers()->hidePopup();
    dialog->scenarioNumbers()->setCurrentIndex(0);
    QTest::keyClicks(dialog->runCountField(), "3x");
    EXPECT_EQ(dialog->runCountField()->text(), "3");
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->runTimeChoice(), Qt::LeftButton);
    EXPECT_FALSE(dialog->runCountField()->isEnabled());
    // With run time chosen and its field empty, Add is refused with one message and nothing is
    // added.
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Run Time은 1이상 이어야 합니다"}));
    QTest::keyClicks(dialog->runTimeField(), "5");
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog->tree()->topLevelItem(0)->text(0), "No. 20 : Repeat Count 3");
    EXPECT_EQ(dialog->tree()->topLevelItem(1)->text(0), "No. 20 : Run Time 5 Min");
    saveShot(dialog, "scenario_group");

    clickItem(dialog->tree(), dialog->tree()->topLevelItem(1));
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(app().scenarioGroup().count(), 1);

    prompt.shown.clear();
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"장치와 연결을 확인하세요!!"}));
    ASSERT_TRUE(app().connectPort(shelltext::kSimulatorEntry));
    QTest::mouseClick(dialog->repeatBox(), Qt::LeftButton);
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    EXPECT_TRUE(app().scenarioGroupRunner().groupRunning());
    EXPECT_TRUE(app().scenarioGroupRunner().groupRepeat());
    // The run manager rebuilds on the group's start and shows the group.
    EXPECT_TRUE(settles([&] { return findItem(runManager()->tree(), "Scenario Group") != nullptr; }));
    EXPECT_TRUE(settles([&] { return CRunManagerDlg::isHighlighted(findItem(runManager()->tree(), "No. 20 : Repeat Count 3")); }));

    // File > New empties the group, its window and the run manager.
    window().action("File/New")->trigger();
    // File New empties the group, its window and the run manager, the windows through queued
    // updates.
    EXPECT_TRUE(settles([&] { return dialog->tree()->topLevelItemCount() == 0; }));
    EXPECT_EQ(app().scenarioGroup().count(), 0);
    EXPECT_TRUE(settles([&] { return runManager()->tree()->topLevelItemCount() == 0; }));
}

TEST_F(RunWindows, PanelButtonsRunTheirKeysAndTakeDroppedKeys)
{
    connectInInterfaceMode();
    loadDemoKeys();
    // Controls are bound to demo keys before the panel opens, so the park button already shows 11.
    app().panelLayout().setControlKey(CPanelLayout::kNormalControl, 11, 11);
    app().panelLayout().setControlKey(CPanelLayout::kProgressiveControl, 0, 0);
    ASSERT_TRUE(window().action("View/Panel")->isEnabled());
    window().action("View/Panel")->trigger();
    CPanelDlg* board = panel();
    ASSERT_TRUE(board->isVisible());
    const int park = 14;
    const int temperature = 7;
    EXPECT_EQ(board->keyField(park)->text(), "11");

    QTest::mouseClick(board->keyButton(park), Qt::LeftButton);
    EXPECT_TRUE(settles([&] { return board->keyButton(park)->property("panelActive").toBool(); }));
    QTest::mouseClick(board->keyButton(temperature), Qt::LeftButton);
    QTest::mouseClick(board->sweepButton(0), Qt::LeftButton);
    EXPECT_TRUE(settles([&] { return board->sweepButton(0)->property("panelActive").toBool(); }));
    // The comparison is between texts, not numbers: it shows the sweep value left its start, not
    // how far it went.
    EXPECT_TRUE(settles([&] { return board->valueField(0)->text() > QLatin1String("20"); }));
    saveShot(board, "panel");
    // A second click on a running button stops it; stopping the temperature button empties the
    // sweep's value field.
    QTest::mouseClick(board->keyButton(park), Qt::LeftButton);
    EXPECT_TRUE(settles([&] { return !board->keyButton(park)->property("panelActive").toBool(); }));
    QTest::mouseClick(board->keyButton(temperature), Qt::LeftButton);
    EXPECT_TRUE(settles([&] { return board->valueField(0)->text().isEmpty(); }));

    // A key dragged from the editor onto "Drive" binds it.
    const int drive = 17;
    // KeyDragPayload{0, 20} is encoded into bytes and wrapped in QMimeData under its own MIME
    // type, as an editor drag would carry it.
    const auto bytes = KeyDragPayload{0, 20}.toBytes();
    QMimeData data;
    data.setData(QString::fromLatin1(KeyDragPayload::kMimeType), QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    QPushButton* target = board->keyButton(drive);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A real drag reaches the drop only if the enter is accepted, so that is checked before the
    // drop is sent by hand.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(board->keyField(drive)->text(), "20");
    // The drop binds key 20 both in the button's field and in the layout, read back as normal
    // control 14.
    EXPECT_EQ(app().panelLayout().getControlKey(CPanelLayout::kNormalControl, 14), 20);

    // The panel is one of the Interface Mode windows.
    app().switchMode(DeviceMode::Configuration);
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(window().action("View/Panel")->isEnabled());
    app().switchMode(DeviceMode::Interface);
    EXPECT_TRUE(board->isVisible());
}

} // namespace
