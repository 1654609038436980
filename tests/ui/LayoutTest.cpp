// Every window and dialog of the program, filled as a user has them (a
// database of long names and 29-bit identifiers on both channels, a key map of
// every kind of key, a trace with searches, highlights and filters), in
// Korean, in English and in a large font: no label, field, button, header or
// cell shows less text than it holds. With KIV_SCREENSHOT_DIR set, each window
// is saved there.
#include "TextRoom.h"
#include "UiFixture.h"

#include "database/DatabaseChannels.h"
#include "editors/CBasicKeyMapDlg.h"
#include "platform/Translation.h"
#include "run/RunItemInfo.h"
#include "run/ui/CRunManagerDlg.h"
#include "shell/ShellTexts.h"
#include "trace/CTraceLog.h"
#include "trace/TraceConversion.h"
#include "trace/ui/CAddMessageIdDlg.h"
#include "trace/ui/CSignalPlotDlg.h"
#include "trace/ui/CTraceDlg.h"
#include "trace/ui/CTraceGraphDlg.h"
#include "trace/ui/CTraceMessageHistoryDlg.h"
#include "trace/ui/CTraceMessageInfoDlg.h"
#include "trace/ui/GraphCtrl.h"
#include "trace/ui/TraceWindowContext.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <functional>

using namespace uitest;
using namespace kivplus;

namespace {

// Names long enough to test column and label widths, with two 29-bit identifiers, value tables and
// cycle times; written to long.dbc for both channels.
constexpr const char* kLongDbc = R"(VERSION ""

NS_ :

BS_:

BU_: Body_Control_Module Instrument_Cluster_Display

BO_ 2566848528 Vehicle_Speed_And_Acceleration_Information: 8 Body_Control_Module
 SG_ Vehicle_Speed_Over_Ground_Filtered : 0|16@1+ (0.00390625,0) [0|250.99609375] "km/h" Instrument_Cluster_Display
 SG_ Longitudinal_Acceleration_Raw : 16|16@1- (0.001,-32.768) [-32.768|32.767] "m/s^2" Instrument_Cluster_Display
 SG_ Speed_Signal_Quality_Status : 32|2@1+ (1,0) [0|3] "" Instrument_Cluster_Display
 SG_ Rolling_Counter_Of_Speed_Message : 59|4@0+ (1,0) [0|15] "" Instrument_Cluster_Display

BO_ 291 Ignition_Switch_Position_Status: 2 Body_Control_Module
 SG_ Ignition_Switch_Position : 0|3@1+ (1,0) [0|7] "" Instrument_Cluster_Display
 SG_ Remote_Start_Request_Active : 8|1@1+ (1,0) [0|1] "" Instrument_Cluster_Display

BO_ 2633952768 Engine_Coolant_Temperature_Extended_Range: 8 Body_Control_Module
 SG_ Engine_Coolant_Temperature_Precise : 7|16@0+ (0.03125,-273) [-273|1734.96875] "degC" Instrument_Cluster_Display

BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;
BA_ "GenMsgCycleTime" BO_ 2566848528 100;
BA_ "GenMsgCycleTime" BO_ 291 1000;
VAL_ 291 Ignition_Switch_Position 0 "Ignition_Off_Key_Removed" 1 "Accessory_Position_Active" 2 "Run_Position_Engine_Running" 3 "Crank_Position_Starter_Engaged" ;
VAL_ 2566848528 Speed_Signal_Quality_Status 0 "Signal_Valid_And_Plausible" 1 "Signal_Degraded_Substitute" 2 "Signal_Invalid_Sensor_Fault" 3 "Signal_Not_Available" ;
)";

// A key map of every key kind (single, scenario across both channels, ignition and progressive)
// over the messages of kLongDbc; both channels name long.dbc, which SetUp writes beside it.
constexpr const char* kLongKeyMap = R"(<?xml version="1.0" encoding="euc-kr"?>
<KIVPlus docVersion="1.0">
	<DatabaseName can1="long.dbc" can2="long.dbc"/>
	<KeyMap>
		<KeyNum name="10" type="Single" numberOfCanFrame="1" runTime="" sleepTime="">
			<CanFrame num="0" messageName="Vehicle_Speed_And_Acceleration_Information" canCh="1" messageId="0x18FF0010" messageFormat="Extended" messageLength="8" messageData="10 27 00 00 00 00 00 00" periodicInterval="100"/>
		</KeyNum>
		<KeyNum name="11" type="Scenario" numberOfCanFrame="2" runTime="" sleepTime="">
			<CanFrame num="0" messageName="Ignition_Switch_Position_Status" canCh="1" messageId="0x123" messageFormat="Standard" messageLength="2" messageData="02 00" periodicInterval="0" canFrameDelay="0"/>
			<CanFrame num="1" messageName="Engine_Coolant_Temperature_Extended_Range" canCh="2" messageId="0x1CFEEE00" messageFormat="Extended" messageLength="8" messageData="FF FF FF FF FF FF FF FF" periodicInterval="0" canFrameDelay="2500"/>
		</KeyNum>
	</KeyMap>
	<IgnitionList>
		<Ignition type="Run" numberOfCanFrame="1">
			<CanFrame num="0" messageName="Ignition_Switch_Position_Status" canCh="1" messageId="0x123" messageFormat="Standard" messageLength="2" messageData="02 00" periodicInterval="0"/>
		</Ignition>
	</IgnitionList>
	<ProgressiveKey>
		<KeyNum name="0" type="Progressive" numberOfCanFrame="1">
			<CanFrame num="0" canCh="1" messageName="Vehicle_Speed_And_Acceleration_Information" messageId="0x18FF0010" messageFormat="Extended" messageLength="8" messageData="10 27 00 00 00 00 00 00" periodicInterval="100" signalName="Vehicle_Speed_Over_Ground_Filtered" startByte="0" startBit="0" signalLength="16" signalType="UNM" signalEndian="Intel" progressiveMin="0" progressiveMax="FFFF" progressiveStep="100"/>
		</KeyNum>
	</ProgressiveKey>
</KIVPlus>
)";

// The same frames as a log of another tool, at hours of recording.
constexpr const char* kLongLog = R"(date Sun Dec 13 06:00:00.000 am 2026
base hex  timestamps absolute
internal events logged
Begin Triggerblock Sun Dec 13 06:00:00.000 am 2026
 7322.456700 1  18FF0010x       Rx   d 8 10 27 00 00 00 00 00 00
 7322.556712 1  123             Rx   d 2 02 00
 7322.656724 2  1CFEEE00x       Tx   d 8 FF FF FF FF FF FF FF FF
 7322.756736 1  18FF0010x       Rx   d 8 20 4E 00 00 00 00 00 00
 7322.856748 1  18FF0010x       Rx   d 8 30 75 00 00 00 00 00 00
End TriggerBlock
)";

// Builds one trace row as the log reader would, with a formatted time, "Rx" direction and a DLC
// text of "8".
CTraceData record(std::uint64_t microseconds, const char* channel, const char* id, const char* name, const char* data)
{
    CTraceData r{};
    char time[18];
    formatTraceTime(microseconds, time);
    r.setTimeStamp(time);
    r.setDirection("Rx");
    r.setChannel(channel);
    // An id string longer than five characters counts as extended: "0x123" (five) gives "N",
    // "0x18FF0010" gives "Y".
    r.setExtended(std::string_view(id).size() > 5 ? "Y" : "N");
    r.setMessageId(id);
    r.setDlcText("8");
    r.setDataText(data);
    r.setMessageName(name);
    return r;
}

// Returns the first item anywhere in the tree whose text starts with `label`, or nullptr when none
// does.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QString& label)
{
    const auto found = tree->findItems(label, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// The language and font a walk runs in (0 points: the desktop's default font).
struct TextSetting {
    const char* name;
    Language language;
    int pointSize;
};
// A large font finds the widths that were fixed instead of measured.
constexpr TextSetting kSettings[] = {
    {"Korean", Language::Korean, 0}, {"English", Language::English, 0}, {"KoreanLargeFont", Language::Korean, 14}};

// A fixture configured with one TextSetting that loads the long database, key map and log, then
// builds a trace window of its own; WindowCase entries drive it through its public helpers.
class Layout : public WindowTest {
public:
    explicit Layout(const TextSetting& setting) : setting_(setting) {}
    using WindowTest::app;
    using WindowTest::dir;
    using WindowTest::window;

protected:
    // The desktop font is saved before any change so TearDown can put it back even when only the
    // large-font setting altered it.
    void SetUp() override
    {
        WindowTest::SetUp();
        defaultFont_ = QApplication::font();
        if (setting_.pointSize > 0) {
            QFont large = defaultFont_;
            large.setPointSize(setting_.pointSize);
            QApplication::setFont(large);
        }
        // The language must load before the cases open windows, since their texts are what is
        // measured.
        ASSERT_TRUE(useLanguage(setting_.language, translationsFolder()));
        std::ofstream(dir / "long.dbc") << kLongDbc;
        std::ofstream(dir / "long.kiv") << kLongKeyMap;
        std::ofstream(dir / "long.asc") << kLongLog;
        // The key map names long.dbc on both channels, so both database slots are filled before it
        // is opened.
        ASSERT_TRUE(app().openDatabaseFile(0, (dir / "long.dbc").string()));
        ASSERT_TRUE(app().openDatabaseFile(1, (dir / "long.dbc").string()));
        ASSERT_TRUE(app().openKeyMapFile((dir / "long.kiv").string()))
            << (prompt.shown.empty() ? std::string() : prompt.shown.back().text);
        // The Run Manager cases look up keys such as "10 Vehicle" in the manager's tree.
        app().loadKeysIntoRunners();
        // Dialogs built directly from `context` (message info, history) and the trace window read
        // the databases through this pointer.
        context.databases = &app().databases();
        fillTrace();
    }
    void TearDown() override
    {
        // The trace dialog holds pointers to `context` and `log` and reaches the app's databases,
        // so it is destroyed before the window fixture tears down.
        trace.reset();
        WindowTest::TearDown();
        // Language and font return to Korean and the saved font whatever this setting changed, so
        // later tests start from the same state.
        useLanguage(Language::Korean, translationsFolder());
        QApplication::setFont(defaultFont_);
    }

public:
    // A live trace window of its own over a log of long names and times.
    void fillTrace()
    {
        // 64 slots hold the 40 records added below.
        ASSERT_TRUE(log.allocate(64, false));
        for (int i = 0; i < 40; ++i) {
            // Times start at 7322.4567 s and step 100012 µs; i = 1 gives 7322556700 + 12 =
            // 7322556712, the 7322.556712 of the second line in kLongLog.
            const std::uint64_t at = 7322456700ull + std::uint64_t(i) * 100012;
            // The three messages rotate, so indices 0, 3, 6 and so on are all
            // Vehicle_Speed_And_Acceleration_Information on channel 1.
            if (i % 3 == 0)
                log.add(record(at, "1", "0x18FF0010", "Vehicle_Speed_And_Acceleration_Information",
                               "10 27 00 00 00 00 00 00"));
            else if (i % 3 == 1)
                log.add(record(at, "1", "0x123", "Ignition_Switch_Position_Status", "02 00"));
            else
                log.add(record(at, "2", "0x1CFEEE00", "Engine_Coolant_Temperature_Extended_Range",
                               "FF FF FF FF FF FF FF FF"));
        }
        trace = std::make_unique<CTraceDlg>(kCanAllWindow);
        trace->setContext(&context);
        CTraceView& view = trace->traceView();
        // Item and group storage must exist before the log is attached, and rebuild fills the view
        // from it.
        ASSERT_TRUE(view.allocateItems(64));
        view.allocateGroups(CTraceView::kGroupSlots);
        view.attachLog(&log);
        view.rebuild();
    }

    // Both channels hold long.dbc, so the first database is enough to find the 29-bit speed
    // message.
    const tDbMessage& longMessage() { return *app().databases().database(0)->findMessageById(0x18FF0010, 1); }

    // Runs `look` on the modal dialog that `open` starts, then closes it.
    void onModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
    {
        // open() blocks inside the modal's event loop; the zero-delay timer therefore fires while
        // the dialog is up, runs `look` on it and closes it so that open() returns.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            seen = true;
            look(modal);
            // A QDialog is rejected so no edit is applied; other modal widgets are just closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        open();
        EXPECT_TRUE(seen);
    }

    // Matches by prefix, so a label such as "10 " selects the first row beginning with it.
    void selectInEditor(const QString& label)
    {
        CBasicKeyMapDlg* editor = window().editorWindow();
        QTreeWidgetItem* item = treeItem(editor->keyTree(), label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        editor->keyTree()->setCurrentItem(item);
    }

    // The message must appear exactly once by full name in the editor's message list.
    void chooseBrowserMessage(const QString& name)
    {
        CBasicKeyMapDlg* editor = window().editorWindow();
        const auto found = editor->messageList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        editor->messageList()->setCurrentItem(found.front());
    }

    QWidget* showEditor()
    {
        window().showWindow(ShellWindow::Editor);
        return window().editorWindow();
    }

    // Fills the trace with one highlight, one include filter, one exclude filter and a search, so
    // every one of those controls holds text.
    QWidget* showTrace()
    {
        // At least 1280 wide and 660 high; wider when the dialog's own size hint asks for more.
        trace->resize(std::max(1280, trace->sizeHint().width()), 660);   // as the main window opens it
        trace->show();
        trace->refreshPage();
        trace->setTimeControls(true);
        // Replaces the id chooser dialog: each add button then receives id 18FF0010 and colour
        // 0xFFD700 at once, with no modal to answer.
        trace->setMessageIdChooser([](bool, QString& id, std::uint32_t& colour) {
            id = QStringLiteral("18FF0010");
            colour = 0xFFD700;
            return true;
        });
        for (const char* button : {"highlightAdd", "includeAdd", "excludeAdd"})
            QTest::mouseClick(trace->button(QString::fromLatin1(button)), Qt::LeftButton);
        trace->searchField()->setText(QStringLiteral("18FF0010"));
        QTest::mouseClick(trace->button(QStringLiteral("Search")), Qt::LeftButton);
        return trace.get();
    }

    // Refers to an entry of kSettings, which has static storage and outlives every test.
    const TextSetting& setting_;
    QFont defaultFont_;
    TraceWindowContext context;
    CTraceLog log;
    std::unique_ptr<CTraceDlg> trace;
};

// How to open one window and what to read in it.
struct WindowCase {
    const char* name;
    // Opens the window and hands it to `look` (a modal one while it is open).
    std::function<void(Layout&, const std::function<void(QWidget*)>& look)> open;
    // Passed to clippedTexts with the opened window.
    TextRoomRules rules;
};

// 23 windows times the three settings gives 69 registered tests.
const WindowCase kWindows[] = {
    {"MainWindow",
     [](Layout& t, const auto& look) {
         t.app().switchMode(DeviceMode::Interface);
         // Connecting to the simulator puts the main window into its connected state, which shows
         // the texts of that state.
         ASSERT_TRUE(t.app().connectPort(shelltext::kSimulatorEntry));
         look(&t.window());
     },
     {}},
    {"EditorWithMessageAndKey",
     [](Layout& t, const auto& look) {
         QWidget* editor = t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Vehicle_Speed_And_Acceleration_Information"));
         // Row 2 is the third signal in the list.
         t.window().editorWindow()->signalList()->selectRow(2);
         // The trailing space keeps the prefix from matching labels such as "100".
         t.selectInEditor(QStringLiteral("10 "));
         look(editor);
     },
     {}},
    {"EditorWithProgressiveKey",
     [](Layout& t, const auto& look) {
         QWidget* editor = t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Ignition_Switch_Position_Status"));
         t.window().editorWindow()->signalList()->selectRow(0);
         // Progressive key 0, whose frame carries the speed message.
         t.selectInEditor(QStringLiteral("0 Vehicle"));
         look(editor);
     },
     {}},
    {"InputKeyMap",
     [](Layout& t, const auto& look) {
         t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Vehicle_Speed_And_Acceleration_Information"));
         // addBasicKey opens a modal dialog, so `look` runs through onModal while it is up.
         t.onModal([&] { t.window().editorWindow()->addBasicKey(); }, look);
     },
     {}},
    {"InputIgnitionKey",
     [](Layout& t, const auto& look) {
         t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Ignition_Switch_Position_Status"));
         t.onModal([&] { t.window().editorWindow()->addIgnitionKey(); }, look);
     },
     {}},
    {"InputProgressiveKey",
     [](Layout& t, const auto& look) {
         t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Vehicle_Speed_And_Acceleration_Information"));
         // Row 1 is the second signal of the speed message.
         t.window().editorWindow()->signalList()->selectRow(1);
         t.onModal([&] { t.window().editorWindow()->addProgressiveKey(); }, look);
     },
     {}},
    {"EditBasicKeyMap",
     [](Layout& t, const auto& look) {
         t.showEditor();
         // In long.kiv the only frame numbered 1 is the Engine_Coolant_Temperature_Extended_Range
         // frame of scenario key 11.
         t.selectInEditor(QStringLiteral("1 Engine"));
         t.onModal([&] { t.window().editorWindow()->editSelected(); }, look);
     },
     {}},
    {"EditIgnitionKey",
     [](Layout& t, const auto& look) {
         t.showEditor();
         // The first row whose label starts with "0 Ignition" is taken, in tree order.
         t.selectInEditor(QStringLiteral("0 Ignition"));
         t.onModal([&] { t.window().editorWindow()->editSelected(); }, look);
     },
     {}},
    {"EditSignal",
     [](Layout& t, const auto& look) {
         t.showEditor();
         t.chooseBrowserMessage(QStringLiteral("Vehicle_Speed_And_Acceleration_Information"));
         t.window().editorWindow()->signalList()->selectRow(1);
         t.onModal([&] { t.window().editorWindow()->editSignal(); }, look);
     },
     {}},
    {"Setting",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::Setting);
         look(t.window().window(ShellWindow::Setting));
     },
     {}},
    {"UdsDownload",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::UdsDownload);
         look(t.window().window(ShellWindow::UdsDownload));
     },
     {}},
    {"RunManagerPlainKey",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::RunManager);
         auto* manager = static_cast<CRunManagerDlg*>(t.window().window(ShellWindow::RunManager));
         // Lets the manager fill its tree before a key is searched for in it.
         QTest::qWait(50);
         QTreeWidgetItem* key = treeItem(manager->tree(), QStringLiteral("10 Vehicle"));
         ASSERT_NE(key, nullptr);
         manager->tree()->setCurrentItem(key);
         // A row without its label shows no empty field either.
         for (int row = 0; row < RUN_INFO_ROWS; ++row)
             EXPECT_EQ(manager->field(row)->isVisibleTo(manager), manager->label(row)->isVisibleTo(manager)) << row;
         // A plain key has no signal, so the signal name row stays hidden.
         EXPECT_FALSE(manager->field(ROW_SIGNAL_NAME)->isVisibleTo(manager));
         look(manager);
     },
     {}},
    {"RunManagerProgressiveKey",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::RunManager);
         auto* manager = static_cast<CRunManagerDlg*>(t.window().window(ShellWindow::RunManager));
         QTest::qWait(50);
         QTreeWidgetItem* key = treeItem(manager->tree(), QStringLiteral("0 Vehicle"));
         ASSERT_NE(key, nullptr);
         manager->tree()->setCurrentItem(key);
         look(manager);
     },
     {}},
    {"Panel",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::Panel);
         look(t.window().window(ShellWindow::Panel));
     },
     {}},
    {"ScenarioGroup",
     [](Layout& t, const auto& look) {
         t.window().showWindow(ShellWindow::ScenarioGroup);
         look(t.window().window(ShellWindow::ScenarioGroup));
     },
     {}},
    {"TraceWithSearchHighlightAndFilter",
     [](Layout& t, const auto& look) { look(t.showTrace()); },
     {{QStringLiteral("Signals")}, {}}},
    {"TraceCountMode",
     [](Layout& t, const auto& look) {
         QWidget* trace = t.showTrace();
         // After this click the trace is in the mode this case is named for; its rules add "Count"
         // to those of the plain trace case.
         QTest::mouseClick(t.trace->button(QStringLiteral("Sort By Message ID")), Qt::LeftButton);
         look(trace);
     },
     {{QStringLiteral("Signals")}, {QStringLiteral("Count")}}},
    {"SendLogData",
     [](Layout& t, const auto& look) {
         // The count of frames read from long.asc; zero would leave the window empty.
         EXPECT_GT(t.app().openLogFile((t.dir / "long.asc").string()), 0);
         t.window().showWindow(ShellWindow::SendLog);
         look(t.window().window(ShellWindow::SendLog));
     },
     {{QStringLiteral("Signals")}, {}}},
    {"AddMessageId",
     [](Layout& t, const auto& look) {
         // Built directly rather than through the trace window, and shown without a modal loop, so
         // `look` reads it at once.
         CAddMessageIdDlg dialog(&t.app().databases(), true, QStringLiteral("18FF0010"), kDefaultHighlightColour);
         dialog.show();
         look(&dialog);
     },
     {}},
    {"MessageInformation",
     [](Layout& t, const auto& look) {
         CTraceMessageInfoDlg info(t.context, &t.longMessage(), t.log.recordAt(0), &t.log, kCanAllWindow);
         info.show();
         look(&info);
     },
     {}},
    {"MessageHistory",
     [](Layout& t, const auto& look) {
         // Records 0, 3, 6, 9 and 12 are all Vehicle_Speed_And_Acceleration_Information, since
         // fillTrace rotates three messages.
         CTraceMessageHistoryDlg history(t.context, &t.log, kCanAllWindow, {0, 3, 6, 9, 12});
         history.show();
         look(&history);
     },
     {}},
    {"SignalGraph",
     [](Layout& t, const auto& look) {
         const tDbMessage& message = t.longMessage();
         // Graphs the first signal of the speed message, Vehicle_Speed_Over_Ground_Filtered.
         CTraceGraphDlg graph(message, message.signalList.front(), t.log.recordAt(0), &t.log, kCanAllWindow, 64);
         graph.show();
         look(&graph);
         // The labels it paints: values left of the plot, times downwards below it.
         const GraphCtrl* chart = graph.chart();
         const QRect plot = chart->plotArea();
         const QFontMetrics values(GraphCtrl::valueFont());
         // "65535" is the widest value label checked and must fit left of the plot.
         for (const char* value : {"65535", "0"})
             EXPECT_LE(values.horizontalAdvance(QLatin1String(value)), plot.left()) << value;
         // The time label is drawn vertically under the plot, so its text width counts against the
         // height; 7322.4567 s is 2 h 2 min 2.4567 s, hence "0002:02:02.4567".
         EXPECT_LE(plot.bottom() + GraphCtrl::kTimeLabelGap +
                       QFontMetrics(GraphCtrl::timeFont()).horizontalAdvance(QStringLiteral("0002:02:02.4567")),
                   chart->height());
     },
     {}},
    {"SignalPlot",
     [](Layout& t, const auto& look) {
         EXPECT_GT(t.app().openLogFile((t.dir / "long.asc").string()), 0);
         // Plots from the Send Log Data log just opened, choosing a signal on channel 1.
         CSignalPlotDlg* plot = t.window().openPlot(kSendLogWindow);
         plot->chooseSignal(1, QStringLiteral("Vehicle_Speed_And_Acceleration_Information"),
                            QStringLiteral("Vehicle_Speed_Over_Ground_Filtered"));
         look(plot);
     },
     {}},
};

// One test per window and setting, so that a failure names both.
class WindowLayout : public Layout {
public:
    // Both references point at static tables, which outlive the test object.
    WindowLayout(const WindowCase& window, const TextSetting& setting) : Layout(setting), case_(window) {}
    void TestBody() override
    {
        // `look` may run inside a modal's event loop, so the screenshot and the clipping check
        // both happen there while the window is still open.
        case_.open(*this, [&](QWidget* shown) {
            ASSERT_NE(shown, nullptr);
            // A short wait lets layout and painting settle before text widths are measured.
            QTest::qWait(20);
            const QString folder = qEnvironmentVariable("KIV_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                shown->grab().save(QStringLiteral("%1/layout_%2_%3.png")
                                       .arg(folder, QLatin1String(case_.name), QLatin1String(setting_.name)));
            const auto clipped = clippedTexts(shown, case_.rules);
            EXPECT_TRUE(clipped.empty()) << describe(clipped).toStdString();
        });
    }

private:
    const WindowCase& case_;
};

// Registered before the tests run, one per entry of the table and setting.
[[maybe_unused]] const bool kRegistered = [] {
    // Runs during static initialisation, before gtest lists its tests; names such as
    // "MainWindowKorean" join a window and a setting, and gtest owns each object that the factory
    // returns.
    for (const WindowCase& window : kWindows)
        for (const TextSetting& setting : kSettings) {
            const std::string name = std::string(window.name) + setting.name;
            testing::RegisterTest("WindowLayout", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                  [&window, &setting]() -> WindowLayout* { return new WindowLayout(window, setting); });
        }
    return true;
}();

} // namespace
