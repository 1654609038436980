// The basic key map editor with its dialogs, driven with mouse and keyboard.
#include "UiFixture.h"

#include "database/ui/CSignalDetailsDlg.h"
#include "editors/CBasicKeyMapDlg.h"
#include "editors/CEditBasicKeyMapDlg.h"
#include "editors/CEditIgnitionDlg.h"
#include "editors/CInputBasicKeyMapDlg.h"
#include "editors/CInputIgnitionDlg.h"
#include "editors/CInputProgressiveDlg.h"
#include "editors/FrameBlock.h"
#include "editors/MessagePicker.h"
#include "editors/SearchHintEdit.h"
#include "device/SessionTexts.h"
#include "keymap/KeyDragPayload.h"
#include "keymap/KeyEditTexts.h"
#include "run/RunItemInfo.h"
#include "run/RunTexts.h"
#include "run/ui/CPanelDlg.h"
#include "run/ui/CRunManagerDlg.h"
#include "shell/ShellTexts.h"
#include "shell/ui/CCommAndModeDlg.h"
#include "trace/ui/CTraceDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <thread>

using namespace uitest;
using namespace kivplus;

namespace {

// Drives the key map editor through the shell window; its helpers wrap the mouse, keyboard and
// modal dialog steps the tests repeat.
class EditorWindow : public WindowTest {
protected:
    // Dereferences editorWindow() without a check.
    CBasicKeyMapDlg& editor() { return *window().editorWindow(); }

    void loadDemoDatabase()
    {
        // Loads demo.dbc as the database of channel 0, then shows the editor and waits until it is
        // active so later key clicks reach it.
        ASSERT_TRUE(app().openDatabaseFile(0, KIV_SOURCE_DIR "/examples/demo.dbc"));
        window().showWindow(ShellWindow::Editor);
        editor().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
    }

    // A radio button or check box reacts to a click on its indicator.
    static void clickBox(QAbstractButton* button)
    {
        // x = 6 at mid-height lands on the indicator rather than on the label text.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // Runs act on the modal dialog that the next command opens.
    template <typename Dialog>
    void onDialog(std::function<void(Dialog&)> act)
    {
        // A modal dialog blocks the command that opens it, so the zero-delay timer runs act inside
        // that dialog's own event loop; onDialog must therefore be called before the command.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // If no dialog of this class is modal, the cast gives null and the assertion ends only
            // this lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            act(*dialog);
            // A dialog that refused its input would wait for ever.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                // reject ends the modal loop so the blocked command returns and the test goes on.
                dialog->reject();
            }
        });
    }

    void chooseMessage(const QString& name)
    {
        // Exactly one entry must match the name; clicking its on-screen center selects it, and
        // detail field 0 must then show the same name.
        const auto found = editor().messageList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect place = editor().messageList()->visualItemRect(found.front());
        QTest::mouseClick(editor().messageList()->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_EQ(editor().detailField(0)->text(), name);
    }

    void click(const QString& button) { QTest::mouseClick(editor().button(button), Qt::LeftButton); }

    // Walks the key tree label by label from the top level, matching column 0 exactly, e.g.
    // {"KeyMap", "10 Gear_Status"} finds the top item "KeyMap" and then its child; the first
    // missing label gives nullptr.
    QTreeWidgetItem* treeItem(const QStringList& path)
    {
        QTreeWidgetItem* item = nullptr;
        for (const QString& label : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = item ? item->childCount() : editor().keyTree()->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* child = item ? item->child(i) : editor().keyTree()->topLevelItem(i);
                if (child->text(0) == label)
                    next = child;
            }
            if (!next)
                return nullptr;
            item = next;
        }
        return item;
    }

    void select(QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        // Scrolling first makes visualItemRect give an on-screen rectangle to click on.
        editor().keyTree()->scrollToItem(item);
        const QRect place = editor().keyTree()->visualItemRect(item);
        QTest::mouseClick(editor().keyTree()->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_EQ(editor().keyTree()->currentItem(), item);
    }

    // Saves a picture of the widget when KIV_SCREENSHOT_DIR names a folder.
    static void screenshot(QWidget& widget, const QString& name)
    {
        const QPixmap picture = widget.grab();
        EXPECT_FALSE(picture.isNull());
        const QString folder = qEnvironmentVariable("KIV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            picture.save(folder + "/" + name + ".png");
    }

    // Adds a key through "Add Basic Key" with the given choice.
    void addBasicKey(BasicKeyChoice choice, const QString& keyNumber = {})
    {
        // The dialog action is queued before the click that opens it; an empty keyNumber keeps the
        // number the dialog offers.
        onDialog<CInputBasicKeyMapDlg>([choice, keyNumber](CInputBasicKeyMapDlg& dialog) {
            clickBox(dialog.choiceButton(choice));
            if (!keyNumber.isEmpty())
                dialog.keyNumberBox()->setCurrentText(keyNumber);
            // Return accepts the dialog through its default button.
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        click("Add Basic Key");
    }
};

TEST_F(EditorWindow, BrowserShowsAndSearchesTheDatabase)
{
    loadDemoDatabase();
    EXPECT_EQ(editor().databaseNameField()->text(), "demo.dbc");
    // The hint is shown as the box's own text until the box is clicked.
    EXPECT_TRUE(editor().searchBox()->hintShown());
    EXPECT_EQ(editor().searchBox()->text(), QString::fromUtf8(edittext::kSearchHint));
    const int all = editor().messageList()->count();
    EXPECT_GE(all, 7);
    EXPECT_EQ(editor().detailField(0)->text(), "IGN_Status"); // the first message is shown
    EXPECT_EQ(editor().detailField(1)->text(), "0x100");
    EXPECT_EQ(editor().signalList()->rowCount(), 2);

    // A click hides the hint and leaves the box empty for typing.
    QTest::mouseClick(editor().searchBox(), Qt::LeftButton);
    EXPECT_FALSE(editor().searchBox()->hintShown());
    EXPECT_TRUE(editor().searchBox()->text().isEmpty());
    // The list filters as keys arrive, and "dim" leaves one message in the default scope.
    QTest::keyClicks(editor().searchBox(), "dim");
    ASSERT_EQ(editor().messageList()->count(), 1);
    EXPECT_EQ(editor().detailField(0)->text(), "Dimming_Status");
    // kColOrder is the byte order column of the signal table.
    EXPECT_EQ(editor().signalList()->item(0, kColOrder)->text(), "Motorola");

    editor().scopeBox()->setCurrentText("Signal");
    EXPECT_EQ(editor().messageList()->count(), 1); // DisplayDimming, InteriorDimming
    editor().searchBox()->setText("volume");
    ASSERT_EQ(editor().messageList()->count(), 1);
    EXPECT_EQ(editor().messageList()->item(0)->text(), "Audio_Keys");

    // With no match, the detail fields and signal table empty and the buttons that need a message
    // are disabled.
    editor().searchBox()->setText("nothing like this");
    EXPECT_EQ(editor().messageList()->count(), 0);
    EXPECT_TRUE(editor().detailField(0)->text().isEmpty());
    EXPECT_EQ(editor().signalList()->rowCount(), 0);
    EXPECT_FALSE(editor().button("Edit Signal")->isEnabled());
    EXPECT_FALSE(editor().button("Add Progressive Key")->isEnabled());

    editor().searchBox()->clear();
    EXPECT_EQ(editor().messageList()->count(), all);

    // CAN 2 has no database: the browser empties.
    clickBox(editor().channelButton(1));
    EXPECT_EQ(editor().messageList()->count(), 0);
    EXPECT_FALSE(editor().searchBox()->isEnabled());
    clickBox(editor().channelButton(0));
    EXPECT_EQ(editor().messageList()->count(), all);
    screenshot(editor(), "editor_browser");

    // Enter and Escape neither close the window nor press a button.
    QTest::keyClick(&editor(), Qt::Key_Escape);
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_TRUE(editor().isVisible());
    // Return in the editor added no key, so the key map is still empty.
    EXPECT_EQ(app().keyMap().count(), 0);

    // File > New releases the databases: the browser empties.
    window().action("File/New")->trigger();
    EXPECT_EQ(editor().messageList()->count(), 0);
    EXPECT_TRUE(editor().databaseNameField()->text().isEmpty());
    EXPECT_TRUE(editor().detailField(0)->text().isEmpty());
}

TEST_F(EditorWindow, KeysAddedFromMessagesEditedMovedAndDeleted)
{
    loadDemoDatabase();
    chooseMessage("Gear_Status");
    // Queued before the click on Add Basic Key, which opens this dialog modally.
    onDialog<CInputBasicKeyMapDlg>([this](CInputBasicKeyMapDlg& dialog) {
        FrameBlock* block = dialog.frameBlock();
        EXPECT_EQ(dialog.windowTitle(), "Input Key Map");
        // The block is filled from Gear_Status: identifier without the 0x prefix, length 1, so
        // only byte 0 can be edited.
        EXPECT_EQ(block->messageIdEdit()->text(), "110");
        EXPECT_EQ(block->lengthEdit()->text(), "1");
        EXPECT_TRUE(block->byteEdit(0)->isEnabled());
        EXPECT_FALSE(block->byteEdit(1)->isEnabled());
        EXPECT_TRUE(block->ch1Box()->isChecked());
        EXPECT_TRUE(dialog.choiceButton(BasicKeyChoice::NewSingle)->isChecked());
        // AddFrame starts disabled here, while the key map has no keys yet.
        EXPECT_FALSE(dialog.choiceButton(BasicKeyChoice::AddFrame)->isEnabled());
        screenshot(dialog, "input_key_map");
        // The identifier field drops what is no hexadecimal digit.
        block->messageIdEdit()->clear();
        // Of "G1z1" only the two digits pass, giving "11".
        QTest::keyClicks(block->messageIdEdit(), "G1z1");
        EXPECT_EQ(block->messageIdEdit()->text(), "11");
        // Binary view shows byte 0 as eight bits; "1111" typed there reads "0F" back in hex view.
        clickBox(block->binButton());
        EXPECT_EQ(block->byteEdit(0)->text(), "00000000");
        block->byteEdit(0)->clear();
        QTest::keyClicks(block->byteEdit(0), "1111");
        clickBox(block->hexButton());
        EXPECT_EQ(block->byteEdit(0)->text(), "0F");
        // No channel: refused with its message, the dialog stays.
        clickBox(block->ch1Box());
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        // prompt records every prompt shown and the test reads the last one.
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown.back().text, edittext::kSelectChannel);
        clickBox(block->ch1Box());
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("Add Basic Key");
    // The first key gets number "10", with the identifier stored with a 0x prefix and the data as
    // hex text.
    const tKeyEntry* single = app().keyMap().findKey("10");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->type, KEY_TYPE_SINGLE);
    EXPECT_EQ(single->frames[0].messageId, "0x11");
    EXPECT_EQ(single->frames[0].messageData, "0F");
    EXPECT_TRUE(app().keyMap().modified());
    EXPECT_TRUE(window().action("File/Save KeyMap")->isEnabled());
    ASSERT_NE(treeItem({"KeyMap", "10 Gear_Status"}), nullptr);

    // A Scenario key of three frames from three messages.
    chooseMessage("IGN_Status");
    // Creates Scenario key "11"; the two AddFrame calls append frames, so the tree shows frames 0,
    // 1 and 2.
    addBasicKey(BasicKeyChoice::NewScenario);
    chooseMessage("Door_Status");
    addBasicKey(BasicKeyChoice::AddFrame, "11");
    chooseMessage("Audio_Keys");
    addBasicKey(BasicKeyChoice::AddFrame, "11");
    ASSERT_EQ(app().keyMap().getFrameCount("11"), 3);
    EXPECT_NE(treeItem({"KeyMap", "11 Scenario Key", "2 Audio_Keys"}), nullptr);

    // "Down" on frame 0: the tree follows without a rebuild and the item stays selected.
    editor().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
    QTreeWidgetItem* first = treeItem({"KeyMap", "11 Scenario Key", "0 IGN_Status"});
    select(first);
    EXPECT_TRUE(editor().button("Down")->isVisible());
    EXPECT_EQ(editor().infoField("messageName")->text(), "IGN_Status");
    // Down swaps frames 0 and 1; the same item object now reads "1 IGN_Status", so it was
    // relabeled in place.
    QTest::mouseClick(editor().button("Down"), Qt::LeftButton);
    EXPECT_EQ(editor().keyTree()->currentItem(), first);
    EXPECT_EQ(first->text(0), "1 IGN_Status");
    EXPECT_NE(treeItem({"KeyMap", "11 Scenario Key", "0 Door_Status"}), nullptr);
    EXPECT_EQ(app().keyMap().findFrame("11", 0)->messageName, "Door_Status");
    QTest::mouseClick(editor().button("Up"), Qt::LeftButton);
    QTest::mouseClick(editor().button("Up"), Qt::LeftButton); // the first frame stays first
    EXPECT_EQ(app().keyMap().findFrame("11", 0)->messageName, "IGN_Status");
    // After the button clicks the keyboard focus is back in the tree.
    EXPECT_TRUE(editor().keyTree()->hasFocus());

    // Edit the Single key: a changed data byte is written on OK.
    select(treeItem({"KeyMap", "10 Gear_Status"}));
    onDialog<CEditBasicKeyMapDlg>([](CEditBasicKeyMapDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Basic KeyMap");
        EXPECT_GT(dialog.messagePicker()->list()->count(), 0);
        screenshot(dialog, "edit_basic_keymap");
        QLineEdit* byte = dialog.frameBlock()->byteEdit(0);
        // selectAll makes the typed "a" replace the byte rather than append to it.
        byte->selectAll();
        QTest::keyClicks(byte, "a");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    editor().editSelected();
    EXPECT_EQ(app().keyMap().findKey("10")->frames[0].messageData, "0a"); // kept as typed, padded

    // Delete asks first; No keeps the frame, Yes removes it.
    select(treeItem({"KeyMap", "11 Scenario Key", "2 Audio_Keys"}));
    // No answer is queued, and the frame count stays 3, so the frame is kept.
    QTest::keyClick(editor().keyTree(), Qt::Key_Delete);
    EXPECT_EQ(prompt.shown.back().text, edittext::kConfirmDelete);
    EXPECT_EQ(app().keyMap().getFrameCount("11"), 3);
    // Queued answers are used by the next prompt, so Yes goes in before the second Delete.
    prompt.answers.push_back(UserPrompt::Answer::Yes);
    select(treeItem({"KeyMap", "11 Scenario Key", "2 Audio_Keys"}));
    QTest::keyClick(editor().keyTree(), Qt::Key_Delete);
    EXPECT_EQ(app().keyMap().getFrameCount("11"), 2);
    EXPECT_EQ(treeItem({"KeyMap", "11 Scenario Key", "2 Audio_Keys"}), nullptr);

    // Collapsing a key is remembered over a rebuild.
    QTreeWidgetItem* scenario = treeItem({"KeyMap", "11 Scenario Key"});
    // The item is looked up again after the rebuild, and its collapsed state must carry over to
    // the new tree.
    scenario->setExpanded(false);
    editor().rebuildKeyTree();
    EXPECT_FALSE(treeItem({"KeyMap", "11 Scenario Key"})->isExpanded());
    screenshot(editor(), "editor_keys");
}

TEST_F(EditorWindow, IgnitionAndProgressiveKeys)
{
    loadDemoDatabase();
    chooseMessage("IGN_Status");
    onDialog<CInputIgnitionDlg>([](CInputIgnitionDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Input Ignition Key");
        EXPECT_TRUE(dialog.positionButton(0)->isChecked());
        screenshot(dialog, "input_ignition_key");
        // Position 0 is checked by default; choosing 2 files the key under "2", shown in the tree
        // as "Run".
        clickBox(dialog.positionButton(2));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("Add Ignition Key");
    // Ignition keys are found by their position number as text.
    const tKeyFrame* run = app().ignition().findFrame("2", 0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->messageId, "0x100");
    ASSERT_NE(treeItem({"Ignition", "Run", "0 IGN_Status"}), nullptr);

    // Add Progressive Key without a chosen signal row asks for one.
    chooseMessage("Temperature");
    // With no signal row selected the click only prompts, so no dialog action is queued for it.
    editor().signalList()->clearSelection();
    click("Add Progressive Key");
    EXPECT_EQ(prompt.shown.back().text, edittext::kSelectSignal);
    editor().signalList()->selectRow(2); // CabinTempOffset, 8 bits
    onDialog<CInputProgressiveDlg>([](CInputProgressiveDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Input Progressive Key");
        // An 8-bit signal gives the range 0 to 255.
        EXPECT_EQ(dialog.minEdit()->text(), "0");
        EXPECT_EQ(dialog.maxEdit()->text(), "255");
        screenshot(dialog, "input_progressive_key");
        dialog.maxEdit()->setText("200");
        // A step of 0 is refused: the dialog stays and focus moves to the step field; step 2 is
        // then accepted.
        dialog.stepEdit()->setText("0");
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.stepEdit()->hasFocus());
        dialog.stepEdit()->setText("2");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("Add Progressive Key");
    const tKeyEntry* sweep = app().progressive().findKey("0");
    ASSERT_NE(sweep, nullptr);
    // The maximum of 200 is stored as hex, 200 = 0xC8.
    EXPECT_EQ(sweep->frames[0].progressiveMax, "C8");
    EXPECT_EQ(sweep->frames[0].signalName, "CabinTempOffset");
    EXPECT_EQ(sweep->frames[0].signalEndian, "Intel");
    QTreeWidgetItem* item = treeItem({"Progressive", "0 Temperature"});
    select(item);
    // Selecting a progressive key relabels the info rows for signal data.
    EXPECT_EQ(editor().infoLabel(0)->text(), "Signal Name :");
    EXPECT_EQ(editor().infoField("field1")->text(), "CabinTempOffset");

    // Editing it opens the same dialog with the key's own settings.
    onDialog<CInputProgressiveDlg>([](CInputProgressiveDlg& dialog) {
        EXPECT_EQ(dialog.maxEdit()->text(), "200");
        EXPECT_EQ(dialog.keyNumberBox()->currentText(), "0");
        dialog.periodicEdit()->setText("250");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // The test deletes the returned menu itself after use.
    QMenu* menu = editor().contextMenuFor(item);
    ASSERT_NE(menu, nullptr);
    menu->actions().at(0)->trigger(); // Configuration Mode: "Edit..." comes first
    delete menu;
    EXPECT_EQ(app().progressive().findKey("0")->frames[0].periodicInterval, "250");
}

TEST_F(EditorWindow, EditSignalWritesTheDatabase)
{
    loadDemoDatabase();
    chooseMessage("Temperature");
    editor().signalList()->selectRow(1); // CoolantTemp 0..255
    onDialog<CSignalDetailsDlg>([](CSignalDetailsDlg& dialog) {
        EXPECT_EQ(dialog.rangeLabel()->text(), "(Decimal range 0 To 255)");
        // The value field has focus with all its text selected, so typing replaces the value.
        EXPECT_EQ(dialog.focusWidget(), dialog.valueEdit());
        EXPECT_EQ(dialog.valueEdit()->selectedText(), dialog.valueEdit()->text());
        screenshot(dialog, "signal_details");
        dialog.valueEdit()->selectAll();
        QTest::keyClicks(dialog.valueEdit(), "256");
        // 256 is outside 0 to 255: refused with a prompt and the dialog stays; 90 is then
        // accepted.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.valueEdit()->selectAll();
        QTest::keyClicks(dialog.valueEdit(), "90");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("Edit Signal");
    // The first prompt recorded is the one raised when 256 was refused.
    EXPECT_EQ(prompt.shown.front().text, "데이터 값이 범위를 벗어났습니다.");
    const tDbMessage* message = app().databases().database(0)->findMessageByName("Temperature");
    EXPECT_EQ(message->signalList[1].value, "90");
    // The table shows values in hex, 90 = 0x5A.
    EXPECT_EQ(editor().signalList()->item(1, kColValue)->text(), "5A");
    EXPECT_FALSE(editor().button("Edit Signal")->isEnabled());
}

TEST_F(EditorWindow, RunAndStopFromTheTreeAgainstTheSimulator)
{
    window().action("Mode/Interface")->trigger();
    loadDemoDatabase();
    chooseMessage("Gear_Status");
    addBasicKey(BasicKeyChoice::NewSingle);
    QTreeWidgetItem* item = treeItem({"KeyMap", "10 Gear_Status"});
    select(item);

    // Not connected: Run and Stop are there and disabled.
    QMenu* menu = editor().contextMenuFor(item);
    ASSERT_NE(menu, nullptr);
    // Four actions with Run first and Stop second; both are disabled while no port is connected.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), "Run");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    delete menu;

    QComboBox* ports = window().portWindow()->portList();
    const int index = ports->findText(shelltext::kSimulatorEntry);
    ASSERT_GE(index, 0);
    ports->setCurrentIndex(index);
    // Selecting the simulator entry and emitting activated acts like a user's pick in the port
    // list and must connect.
    emit ports->activated(index);
    ASSERT_TRUE(app().isConnected());

    menu = editor().contextMenuFor(item);
    ASSERT_TRUE(menu->actions()[0]->isEnabled());
    menu->actions()[0]->trigger();
    delete menu;
    // isKeyRunning gives 1 for a running key and 0 for a stopped one.
    EXPECT_EQ(app().runners().keyMap.isKeyRunning("10"), 1);
    menu = editor().contextMenuFor(item);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    ASSERT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    delete menu;
    // The key may still run for a moment after Stop; polls up to 100 times at 10 ms.
    for (int i = 0; i < 100 && app().runners().keyMap.isKeyRunning("10"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(app().runners().keyMap.isKeyRunning("10"), 0);
}

// The run manager's copies follow what the editor does to the keys.
TEST_F(EditorWindow, RunCopiesFollowEditsAndDeletes)
{
    app().switchMode(DeviceMode::Interface);
    loadDemoDatabase();
    ASSERT_TRUE(app().openKeyMapFile(KIV_SOURCE_DIR "/examples/demo.kiv"));
    // The interval is set before loadKeysIntoRunners, so the runner gets the key with it.
    app().keyMap().findKey("11")->frames[0].periodicInterval = "10";
    app().loadKeysIntoRunners();
    ASSERT_TRUE(app().connectPort(shelltext::kSimulatorEntry));
    CKeyMapRun& runner = app().runners().keyMap;
    window().action("View/Run Manager")->trigger();
    auto* manager = static_cast<CRunManagerDlg*>(window().window(ShellWindow::RunManager));
    const auto managerItem = [manager](const QString& label) -> QTreeWidgetItem* {
        // Events are processed first so the manager's tree shows pending updates; the search is
        // exact and recursive.
        QCoreApplication::processEvents();
        const auto found = manager->tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    // Clicks the item's on-screen center to select it, then presses Start.
    const auto startInManager = [&](const QString& label) {
        QTreeWidgetItem* item = managerItem(label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        QTreeWidget* tree = manager->tree();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QTest::mouseClick(manager->startButton(), Qt::LeftButton);
    };
    // Replaces byte 0 of the named key through its edit dialog.
    const auto editData = [&](const QString& keyLabel, const QString& data) {
        window().showWindow(ShellWindow::Editor);
        editor().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));
        select(treeItem({"KeyMap", keyLabel}));
        onDialog<CEditBasicKeyMapDlg>([data](CEditBasicKeyMapDlg& dialog) {
            QLineEdit* byte = dialog.frameBlock()->byteEdit(0);
            byte->selectAll();
            QTest::keyClicks(byte, data);
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        editor().editSelected();
    };

    // A stopped copy takes the edit at once.
    editData("10 Gear_Status", "04");
    // The stopped copy has the new data at once, and the manager shows it after Start.
    EXPECT_EQ(runner.findRunFrame("10", 0)->messageData, "04");
    startInManager("10 Gear_Status");
    EXPECT_EQ(manager->field(ROW_MSG_DATA)->text(), "04");

    // A running copy is marked and takes the edit at its next start.
    runner.startKey("11");
    ASSERT_EQ(runner.isKeyRunning("11"), 1);
    editData("11 Gear_Status", "05");
    // The running copy keeps its old "01"; only the manager label gains the kChangedInKeyMap
    // suffix.
    EXPECT_EQ(runner.findRunFrame("11", 0)->messageData, "01");
    const QString marked = QStringLiteral("11 Gear_Status") + runtext::kChangedInKeyMap;
    EXPECT_NE(managerItem(marked), nullptr);
    screenshot(*manager, "run_manager_changed_key");
    // Stop and join so the key's thread has ended before it is started again.
    runner.stopKey("11");
    runner.joinThreads();
    // Starting the marked item takes the edit, "05", and the label goes back to the plain name.
    startInManager(marked);
    EXPECT_EQ(runner.findRunFrame("11", 0)->messageData, "05");
    EXPECT_EQ(runner.isKeyRunning("11"), 1);
    EXPECT_NE(managerItem("11 Gear_Status"), nullptr);
    EXPECT_EQ(manager->field(ROW_MSG_DATA)->text(), "05");
    runner.stopKey("11");

    // A deleted key's copy goes.
    select(treeItem({"KeyMap", "12 Gear_Status"}));
    // Yes is queued first, so the Delete removes key 12 and its run copy with it.
    prompt.answers.push_back(UserPrompt::Answer::Yes);
    QTest::keyClick(editor().keyTree(), Qt::Key_Delete);
    EXPECT_FALSE(runner.copyOf("12"));
    EXPECT_EQ(managerItem("12 Gear_Status"), nullptr);

    // Another key map drops the copies of keys it lacks; File > New drops all.
    tKeyEntry extra = *app().keyMap().findKey("13");
    extra.name = "98";
    runner.loadKey(extra);
    ASSERT_TRUE(app().openKeyMapFile(KIV_SOURCE_DIR "/examples/demo.kiv"));
    EXPECT_FALSE(runner.copyOf("98"));
    EXPECT_EQ(runner.findRunFrame("10", 0)->messageData, "00");
    EXPECT_EQ(managerItem("98 Gear_Status"), nullptr);
    window().action("File/New")->trigger();
    // All three runner lists, 0 to 2, must be empty after File > New.
    for (int list = 0; list < 3; ++list)
        EXPECT_TRUE(app().runners().runnerForList(list)->keyNames().empty()) << list;
}

// Open KeyMap loads the database the key map names when it lies beside it:
// the editor lists its messages and the trace names the frames; when it is
// nowhere, the status line says which name was looked for.
TEST_F(EditorWindow, OpenedKeyMapBringsItsDatabase)
{
    namespace fs = std::filesystem;
    app().switchMode(DeviceMode::Interface);
    const fs::path examples = fs::path(KIV_SOURCE_DIR) / "examples";
    // In the fixture's dir, "alone" holds only the key map and "with" holds it beside demo.dbc.
    fs::create_directories(dir / "alone");
    fs::create_directories(dir / "with");
    fs::copy_file(examples / "demo.kiv", dir / "alone" / "demo.kiv");
    fs::copy_file(examples / "demo.kiv", dir / "with" / "demo.kiv");
    fs::copy_file(examples / "demo.dbc", dir / "with" / "demo.dbc");
    QStatusBar* status = window().statusBar();

    // prompt.files holds the path the next file dialog returns.
    prompt.files.push_back((dir / "alone" / "demo.kiv").string());
    window().action("File/Open KeyMap...")->trigger();
    ASSERT_EQ(app().keyMapPath(), (dir / "alone" / "demo.kiv").string());
    // Channel 0 gets no database, and the status line names the file it looked for.
    EXPECT_EQ(app().databases().database(0), nullptr);
    EXPECT_TRUE(status->currentMessage().contains("demo.dbc not found")) << status->currentMessage().toStdString();
    EXPECT_EQ(editor().messageList()->count(), 0);

    prompt.files.push_back((dir / "with" / "demo.kiv").string());
    window().action("File/Open KeyMap...")->trigger();
    ASSERT_NE(app().databases().database(0), nullptr);
    // The database is taken from the folder of the opened key map.
    EXPECT_EQ(app().databases().channel(0).path, (dir / "with" / "demo.dbc").string());
    EXPECT_TRUE(status->currentMessage().contains("loaded from")) << status->currentMessage().toStdString();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_GT(editor().messageList()->count(), 0);
    EXPECT_EQ(editor().databaseNameField()->text(), "demo.dbc");
    EXPECT_NE(treeItem({"KeyMap", "10 Gear_Status"}), nullptr);
    // Loading the database along with the key map leaves nothing unsaved.
    EXPECT_FALSE(app().hasUnsavedChanges());

    ASSERT_TRUE(app().connectPort(shelltext::kSimulatorEntry));
    CTraceDlg* trace = window().traceWindow(kCanAllWindow);
    window().showWindow(ShellWindow::TraceAll);
    const CTraceView& view = trace->traceView();
    // Waits up to about four seconds for 12 trace records.
    for (int i = 0; i < 200 && view.itemCount() < 12; ++i)
        QTest::qWait(20);
    ASSERT_GE(view.itemCount(), 12);
    int named = 0;
    for (int index = 0; index < 12; ++index) {
        const CTraceData* record = view.recordOf(index);
        if (record && record->channelText() == "1") {   // the key map names no database for CAN 2
            EXPECT_NE(record->messageNameText(), "No Message Name") << index;
            ++named;
        }
    }
    // At least 6 of the first 12 records must be channel 1 frames, each named.
    EXPECT_GE(named, 6);
    screenshot(window(), "main_window_database_status");
}

// Every way of changing the key map through the windows is followed by the
// save question on every way out of it: File > New, Open KeyMap and closing
// the window (answered No, No and Cancel).
TEST_F(EditorWindow, EveryChangeIsOfferedForSavingOnEveryWayOut)
{
    namespace fs = std::filesystem;
    app().switchMode(DeviceMode::Interface);
    const fs::path examples = fs::path(KIV_SOURCE_DIR) / "examples";
    const fs::path keyMap = dir / "demo.kiv";
    fs::copy_file(examples / "demo.kiv", keyMap);
    fs::copy_file(examples / "demo.dbc", dir / "demo.dbc");
    // Returns the first child of a top-level item whose label starts with prefix, or that child's
    // frame item when frame is 0 or more; the trailing space in "10 " keeps "100" from matching.
    const auto child = [this](const QString& root, const QString& prefix, int frame = -1) -> QTreeWidgetItem* {
        QTreeWidgetItem* top = treeItem({root});
        for (int i = 0; top && i < top->childCount(); ++i)
            if (top->child(i)->text(0).startsWith(prefix))
                return frame < 0 ? top->child(i) : top->child(i)->child(frame);
        return nullptr;
    };
    // selectAll first, so the text replaces byte 0.
    const auto typeByte = [](FrameBlock* block, const QString& text) {
        block->byteEdit(0)->selectAll();
        QTest::keyClicks(block->byteEdit(0), text);
    };
    // Yes is queued before each Delete so the confirmation removes the item.
    const auto deleteItem = [this](QTreeWidgetItem* item) {
        select(item);
        prompt.answers.push_back(UserPrompt::Answer::Yes);
        QTest::keyClick(editor().keyTree(), Qt::Key_Delete);
    };

    struct WayIn {
        const char* name;
        std::function<void()> change;
    };
    // Each change must leave unsaved changes, which the loop asserts before leaving.
    const std::vector<WayIn> waysIn = {
        {"Add Basic Key",
         [&] {
             chooseMessage("Dimming_Status");
             addBasicKey(BasicKeyChoice::NewSingle);
         }},
        {"Edit a Single key",
         [&] {
             select(child("KeyMap", "10 "));
             onDialog<CEditBasicKeyMapDlg>([&](CEditBasicKeyMapDlg& dialog) {
                 typeByte(dialog.frameBlock(), "04");
                 QTest::keyClick(&dialog, Qt::Key_Return);
             });
             editor().editSelected();
         }},
        {"Edit a Scenario frame",
         [&] {
             select(child("KeyMap", "30 ", 0));
             onDialog<CEditBasicKeyMapDlg>([&](CEditBasicKeyMapDlg& dialog) {
                 typeByte(dialog.frameBlock(), "07");
                 QTest::keyClick(&dialog, Qt::Key_Return);
             });
             editor().editSelected();
         }},
        {"Add Ignition Key",
         [&] {
             chooseMessage("IGN_Status");
             onDialog<CInputIgnitionDlg>([](CInputIgnitionDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
             click("Add Ignition Key");
         }},
        {"Edit an ignition frame",
         [&] {
             select(child("Ignition", "Run", 0));
             onDialog<CEditIgnitionDlg>([&](CEditIgnitionDlg& dialog) {
                 typeByte(dialog.frameBlock(), "05");
                 QTest::keyClick(&dialog, Qt::Key_Return);
             });
             editor().editSelected();
         }},
        {"Add Progressive Key",
         [&] {
             chooseMessage("Temperature");
             editor().signalList()->selectRow(2);
             onDialog<CInputProgressiveDlg>([](CInputProgressiveDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
             click("Add Progressive Key");
         }},
        {"Edit a progressive key",
         [&] {
             select(child("Progressive", "0 "));
             onDialog<CInputProgressiveDlg>([](CInputProgressiveDlg& dialog) {
                 dialog.periodicEdit()->setText("250");
                 QTest::keyClick(&dialog, Qt::Key_Return);
             });
             editor().editSelected();
         }},
        {"Delete a key", [&] { deleteItem(child("KeyMap", "10 ")); }},
        {"Delete every key of a list",
         [&] {
             // Deletes progressive keys 0, 1 and 2 one after another, each confirmed with Yes.
             for (const char* name : {"0 ", "1 ", "2 "})
                 deleteItem(child("Progressive", name));
         }},
        {"Up on a Scenario frame",
         [&] {
             select(child("KeyMap", "30 ", 1));
             QTest::mouseClick(editor().button("Up"), Qt::LeftButton);
         }},
        {"Down on a Scenario frame",
         [&] {
             select(child("KeyMap", "30 ", 0));
             QTest::mouseClick(editor().button("Down"), Qt::LeftButton);
         }},
        {"Drop on the panel",
         [&] {
             window().showWindow(ShellWindow::Panel);
             auto* panel = static_cast<CPanelDlg*>(window().window(ShellWindow::Panel));
             // The payload bytes go into the MIME data under its own type and are sent as
             // drag-enter then drop, as a real drag would; key field 17 must then read "20".
             const auto bytes = KeyDragPayload{0, 20}.toBytes();
             QMimeData data;
             data.setData(QString::fromLatin1(KeyDragPayload::kMimeType),
                          QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
             QPushButton* drive = panel->keyButton(17);
             const QPoint at = drive->rect().center();
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(drive, &enter);
             QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(drive, &drop);
             ASSERT_EQ(panel->keyField(17)->text(), "20");
         }},
    };

    struct WayOut {
        const char* name;
        UserPrompt::Answer answer;
        std::function<void()> leave;
        bool listsKept;   // the changes are still there afterwards
    };
    // No discards the changes on File > New and Open KeyMap; Cancel on closing keeps both the
    // window and the changes.
    const std::vector<WayOut> waysOut = {
        {"File > New", UserPrompt::Answer::No, [&] { window().action("File/New")->trigger(); }, false},
        {"Open KeyMap", UserPrompt::Answer::No,
         [&] {
             prompt.files.push_back(keyMap.string());
             window().action("File/Open KeyMap...")->trigger();
         },
         false},
        {"closing the window", UserPrompt::Answer::Cancel, [&] { window().close(); }, true},
    };

    for (const WayOut& out : waysOut) {
        for (const WayIn& in : waysIn) {
            SCOPED_TRACE(std::string(in.name) + ", then " + out.name);
            // Changes left by a cancelled close make fileNew ask, and No answers that question.
            if (app().hasUnsavedChanges())
                prompt.answers.push_back(UserPrompt::Answer::No);
            // A new session and a fresh load of the copied key map give every round the same clean
            // start.
            app().fileNew();
            ASSERT_TRUE(app().openKeyMapFile(keyMap.string()));
            ASSERT_FALSE(app().hasUnsavedChanges());
            window().showWindow(ShellWindow::Editor);
            editor().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editor()));

            in.change();
            ASSERT_TRUE(app().hasUnsavedChanges());
            prompt.shown.clear();
            // The prompt log is cleared and exactly one answer queued, so exactly one save
            // question is expected.
            prompt.answers = {out.answer};
            out.leave();
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown.front().text, sessiontext::kSaveChanges);
            EXPECT_EQ(app().hasUnsavedChanges(), out.listsKept);
            // The window must stay visible after every way out, including the cancelled close.
            EXPECT_TRUE(window().isVisible());
        }
    }
}

TEST_F(EditorWindow, DraggedKeyCarriesItsPayload)
{
    loadDemoDatabase();
    chooseMessage("IGN_Status");
    onDialog<CInputIgnitionDlg>([](CInputIgnitionDlg& dialog) {
        // Position 1 files the key as "Acc".
        clickBox(dialog.positionButton(1));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("Add Ignition Key");
    QTreeWidgetItem* acc = treeItem({"Ignition", "Acc"});
    ASSERT_NE(acc, nullptr);
    QTreeWidget* tree = editor().keyTree();
    const QModelIndex index = tree->indexFromItem(acc);
    // The model's mimeData is what a drag of this item carries; unique_ptr deletes it.
    std::unique_ptr<QMimeData> data(tree->model()->mimeData({index}));
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(KeyDragPayload::kMimeType);
    // fromBytes yields an empty result on bytes it cannot read, which the assertion catches.
    const auto payload =
        KeyDragPayload::fromBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    ASSERT_TRUE(payload);
    // Category 1 is the ignition list and key 1 is the Acc position.
    EXPECT_EQ(payload->itemCategory, 1);
    EXPECT_EQ(payload->keyNumber, 1);
    EXPECT_TRUE(tree->model()->supportedDragActions() & Qt::LinkAction);
}

} // namespace
