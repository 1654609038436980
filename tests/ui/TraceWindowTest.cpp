// The trace windows used with mouse and keyboard: the page, Shift selection,
// the field corrections, Count mode, search, Apply, the Add Message ID dialog,
// and on the simulator the copy to "Send Log Data" with its replay, the
// message information and history windows and the signal graph.
#include "UiFixture.h"

#include "shell/DemoSetup.h"
#include "shell/ShellTexts.h"
#include "database/DatabaseChannels.h"
#include "trace/CTraceLog.h"
#include "trace/TraceConversion.h"
#include "trace/TraceTexts.h"
#include "trace/ui/CAddMessageIdDlg.h"
#include "trace/ui/CTraceDlg.h"
#include "trace/ui/CTraceGraphDlg.h"
#include "trace/ui/CTraceMessageHistoryDlg.h"
#include "trace/ui/CTraceMessageInfoDlg.h"
#include "trace/ui/GraphCtrl.h"
#include "trace/ui/PageScrollBar.h"
#include "trace/ui/StatusLine.h"
#include "trace/ui/TraceListModel.h"
#include "trace/ui/TraceWindowContext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace uitest;
using namespace kivplus;

namespace {

// Builds one trace record on channel 1 with a standard ID, DLC text "2" and the placeholder name,
// whatever the data. The time is formatted into an 18-byte buffer; 99000 microseconds shows as
// "0000:00:00.099000".
CTraceData record(std::uint64_t microseconds, const char* direction, const char* id, const char* data = "01 02")
{
    CTraceData r{};
    char time[18];
    formatTraceTime(microseconds, time);
    r.setTimeStamp(time);
    r.setDirection(direction);
    r.setChannel("1");
    r.setExtended("N");
    r.setMessageId(id);
    r.setDlcText("2");
    r.setDataText(data);
    r.setMessageName("No Message Name");
    return r;
}

// Runs `action` on the next modal window that opens (a message box or dialog).
void onNextModal(std::function<void(QWidget*)> action)
{
    // The 50 ms delay lets the call that opens the modal window enter its event loop first. The
    // callback then polls for about two seconds, 100 tries 20 ms apart with events processed, and
    // does nothing if no modal window appears.
    QTimer::singleShot(50, [action] {
        for (int tries = 0; tries < 100; ++tries) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                action(modal);
                return;
            }
            QTest::qWait(20);
        }
    });
}

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    // count points to the test's counter, which must outlive the filter's installation.
    EventCounter(QEvent::Type type, int* count)
        : type_(type)
        , count_(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++*count_;
        // Returning false lets every event go on to its object, so counting never changes what the
        // widget does.
        return false;
    }

private:
    QEvent::Type type_;
    int* count_;
};

// Reads the display text of a top-level model index, as the row shows it.
QString cell(const QTableView* list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

// Uses column 1's cell centre in viewport coordinates, which is where the mouse events are sent.
QPoint rowCentre(QTableView* list, int row)
{
    return list->visualRect(list->model()->index(row, 1)).center();
}

void doubleClickRow(QTableView* list, int row)
{
    // A single click precedes the double click, as a real double click begins with one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// Screenshots go to the folder in KIVPLUS_SHOTS, or to the temp folder, as name.png; whether
// saving worked is not checked.
void saveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KIVPLUS_SHOTS", QDir::tempPath());
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A trace window over its own log, shown offscreen.
class TraceWindow : public testing::Test {
protected:
    // The application object must exist before any widget; each test gets a new CAN All trace
    // window.
    void SetUp() override
    {
        application();
        dialog = std::make_unique<CTraceDlg>(kCanAllWindow);
    }
    // Adds count records spacing microseconds apart, with IDs cycling 0x100, 0x101, 0x102 and each
    // tenth record (i % 10 == 9) an error frame. It then attaches the log, rebuilds the view and
    // shows the window at 1280x720. An ASSERT failure here returns from fill only, so the test
    // body continues.
    void fill(int count, std::uint64_t spacing = 1000)
    {
        ASSERT_TRUE(log.allocate(count, false));
        for (int i = 0; i < count; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "0x%X", 0x100 + i % 3);
            log.add(record(std::uint64_t(i) * spacing, i % 10 == 9 ? "Err" : "Rx", id));
        }
        CTraceView& view = dialog->traceView();
        ASSERT_TRUE(view.allocateItems(count));
        view.allocateGroups(CTraceView::kGroupSlots);
        view.attachLog(&log);
        view.rebuild();
        dialog->resize(1280, 720);
        dialog->show();
        dialog->refreshPage();
    }
    // The databases and an INI file of the window's own, as the main window
    // gives them.
    void giveContext(const DatabaseChannels& databases)
    {
        // The INI file lives in the fixture's temporary folder, so each test starts from its own
        // settings.
        ini = std::make_unique<IniSettings>((folder / "KivPlus.ini").string());
        // The context keeps a pointer to the caller's databases, which must outlive the window.
        context.databases = &databases;
        context.ini = ini.get();
        dialog->setContext(&context);
    }
    kivtest::TempDir folder;
    std::unique_ptr<IniSettings> ini;
    TraceWindowContext context;
    CTraceLog log;
    // Declared last so it is destroyed first, before the log, context and INI file it points to.
    std::unique_ptr<CTraceDlg> dialog;
};

TEST_F(TraceWindow, PageShowsTheNewestFirstAndScrolls)
{
    // 100 records 1 ms apart, a page of 30 rows, newest first: the top row is record 99 at 99 ms.
    // The scroll maximum is 100 - 30 = 70.
    fill(100);
    QTableView* list = dialog->traceList();
    EXPECT_EQ(dialog->windowTitle(), "Trace - CAN All");
    EXPECT_EQ(list->model()->rowCount(), 30);
    EXPECT_EQ(cell(list, 0, 0), "0000:00:00.099000");
    EXPECT_TRUE(dialog->scrollBar()->isVisible());
    EXPECT_EQ(dialog->scrollBar()->maximum(), 70);

    // At offset 70 the page holds records 29 down to 0.
    dialog->scrollBar()->setValue(70);
    EXPECT_EQ(cell(list, 0, 0), "0000:00:00.029000");
    EXPECT_EQ(cell(list, 29, 0), "0000:00:00.000000");
    // Page down from the top moves by a page.
    dialog->scrollBar()->setValue(0);
    // A page step from the top moves the offset by one page of 30 rows.
    dialog->scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dialog->state().scrollOffset(), 30);
    saveShot(dialog.get(), "trace_can_all");
}

TEST_F(TraceWindow, ShiftClickSelectsARangeDrawnInSelectionColours)
{
    // Ten records fit on one page, so no scroll bar is shown.
    fill(10);
    EXPECT_FALSE(dialog->scrollBar()->isVisible());
    QTableView* list = dialog->traceList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(list, 5));
    // With the newest first, shown row r is record 9 - r, so rows 2 to 5 are records 7 to 4, which
    // is why the range reads {4, 7}.
    EXPECT_EQ(dialog->state().sendRange(false), (std::pair{4, 7}));
    for (int row = 0; row < 10; ++row) {
        const QColor back = list->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        // Exactly the selected rows carry the selection background.
        EXPECT_EQ(back == QColor(51, 153, 255), row >= 2 && row <= 5) << "row " << row;
    }
    // The error frame on top is red when not selected.
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
}

TEST_F(TraceWindow, TimeFieldsCorrectWhatIsTyped)
{
    fill(5);
    dialog->setTimeControls(true);
    struct Case {
        int field;
        const char* typed;
        const char* kept;
    };
    // Each case lists what one time field keeps of the typed keys once it drops the characters it
    // refuses.
    const Case cases[] = {{0, "12345", "1234"}, {1, "75", "7"}, {2, "1a", "1"}, {3, "x9", "9"}};
    for (const Case& c : cases) {
        QLineEdit* field = dialog->timeField(c.field);
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), c.kept) << c.typed;
    }
    // The timeClear button empties the fields.
    QTest::mouseClick(dialog->button(QStringLiteral("timeClear")), Qt::LeftButton);
    EXPECT_TRUE(dialog->timeField(0)->text().isEmpty());
}

TEST_F(TraceWindow, ApplyRefusesAnInvertedRangeAndFiltersAHalfOpenOne)
{
    // 90 records one second apart, covering 0 to 89 s.
    fill(90, 1000000);
    dialog->setTimeControls(true);
    QTest::keyClicks(dialog->timeField(1), "1");
    QTest::keyClicks(dialog->timeField(5), "30");
    QString shown;
    // The message box is modal, so its text is read from the timer and the box is closed so the
    // click can return.
    onNextModal([&shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    QTest::mouseClick(dialog->button(QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_EQ(shown, QString::fromUtf8(tracetext::kInvalidTimeRange.c_str()));
    // A refused range leaves all 90 records.
    EXPECT_EQ(dialog->traceView().itemCount(), 90);

    dialog->timeField(1)->clear();
    QTest::mouseClick(dialog->button(QStringLiteral("Apply")), Qt::LeftButton);
    // With only field 5 left, records from 0 to 30 s remain, 31 of them, the newest at the top.
    EXPECT_EQ(dialog->traceView().itemCount(), 31);
    EXPECT_EQ(cell(dialog->traceList(), 0, 0), "0000:00:30.000000");
}

TEST_F(TraceWindow, CountModeAddsTheCountColumnAndDisablesSending)
{
    // Nine records with IDs cycling over three values make three groups of three.
    fill(9);
    dialog->setRunButtons(true);
    QPushButton* toggle = dialog->button(QStringLiteral("Sort By Message ID"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), "Sort By Time");
    QTableView* list = dialog->traceList();
    EXPECT_EQ(list->model()->columnCount(), 10);
    EXPECT_EQ(list->model()->headerData(9, Qt::Horizontal).toString(), "Count");
    EXPECT_EQ(list->model()->rowCount(), 3);
    // Record 8 has ID 0x100 + 8 % 3 = 0x102, and with the newest first its group comes first.
    EXPECT_EQ(cell(list, 0, 4), "0x102");
    EXPECT_EQ(cell(list, 0, 9), "3");
    EXPECT_FALSE(dialog->button(QStringLiteral("Send All"))->isEnabled());
    saveShot(dialog.get(), "trace_count_mode");
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Sorting by time again removes the Count column and enables sending.
    EXPECT_EQ(list->model()->columnCount(), 9);
    EXPECT_TRUE(dialog->button(QStringLiteral("Send All"))->isEnabled());
}

TEST_F(TraceWindow, SearchListsHitsAndDoubleClickScrollsToThem)
{
    // IDs cycle over three values, so 100 of the 300 records have ID 0x101.
    fill(300);
    dialog->setTimeControls(true);
    QTest::keyClicks(dialog->searchField(), "101");
    QTest::mouseClick(dialog->button(QStringLiteral("Search")), Qt::LeftButton);
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 100);
    QPushButton* next = dialog->button(QStringLiteral("Next"));
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // Next finds no further hits, keeps 100 results and disables itself.
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 100);   // nothing more was found
    EXPECT_FALSE(next->isEnabled());

    QTreeWidgetItem* oldest = dialog->resultList()->topLevelItem(99);
    // The oldest hit is record 1, on the last page, so the offset becomes 300 - 30.
    emit dialog->resultList()->itemDoubleClicked(oldest, 0);
    EXPECT_EQ(dialog->state().scrollOffset(), 300 - 30);
}

TEST_F(TraceWindow, FilterBoxesFollowTheMasksAndListsTakeIds)
{
    fill(5);
    QPushButton* can2 = dialog->button(QStringLiteral("channel CAN 2"));
    QPushButton* all = dialog->button(QStringLiteral("channel All"));
    EXPECT_TRUE(all->isChecked());
    // A single channel unchecks All and sets its own bit in the mask; All sets the mask back to 0.
    QTest::mouseClick(can2, Qt::LeftButton);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(dialog->traceView().channelMask(), 2);
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(can2->isChecked());
    EXPECT_EQ(dialog->traceView().channelMask(), 0);
    QTest::mouseClick(dialog->button(QStringLiteral("status ERROR")), Qt::LeftButton);
    EXPECT_EQ(dialog->traceView().directionMask(), 4);

    QStringList answers{QStringLiteral("7DF"), QStringLiteral("7E8")};
    // The stub answers the chooser from answers in order, with a blue colour, and accepts; the
    // window shows IDs with an "0x" prefix in upper case.
    dialog->setMessageIdChooser([&answers](bool, QString& id, std::uint32_t& colour) {
        id = answers.takeFirst();
        colour = 0x0000FF;
        return true;
    });
    QTest::mouseClick(dialog->button(QStringLiteral("excludeAdd")), Qt::LeftButton);
    QTest::mouseClick(dialog->button(QStringLiteral("excludeAdd")), Qt::LeftButton);
    EXPECT_EQ(dialog->excludeBox()->count(), 2);
    EXPECT_EQ(dialog->excludeBox()->currentText(), "0x7E8");
    // Deleting removes the current entry, the last added, and leaves 0x7DF in the view's excludes.
    QTest::mouseClick(dialog->button(QStringLiteral("excludeDelete")), Qt::LeftButton);
    EXPECT_EQ(dialog->traceView().excludes(), (std::vector<std::string>{"0x7DF"}));

    answers = {QStringLiteral("101")};
    QTest::mouseClick(dialog->button(QStringLiteral("highlightAdd")), Qt::LeftButton);
    ASSERT_EQ(dialog->highlightList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->highlightList()->topLevelItem(0)->text(0), "0x101");
    EXPECT_EQ(dialog->highlightList()->topLevelItem(0)->foreground(0).color(), QColor(Qt::white));
}

// The decoded signals of a row in the Signals column, the whole text in its
// tooltip, the column hidden from its header's menu and remembered; the
// message information window beside it with physical values and units.
TEST_F(TraceWindow, SignalsColumnShowsDecodedSignalsAndCanBeHidden)
{
    DatabaseChannels databases;
    databases.channel(0).database = std::make_unique<CMsgSignal>();
    const auto fixture =
        QDir(QStringLiteral(KIV_SOURCE_DIR)).filePath(QStringLiteral("tests/database/fixtures/multiplexed.dbc"));
    ASSERT_TRUE(databases.database(0)->importDbc(fixture.toStdString()));
    giveContext(databases);

    // Room for four records; three are added.
    ASSERT_TRUE(log.allocate(4, false));
    log.add(record(1000, "Rx", "0x64", "00 F4 01 07 00 00 00 09"));
    log.add(record(2000, "Rx", "0x64", "01 F4 01 07 00 00 00 09"));
    log.add(record(3000, "Rx", "0x99", "01"));
    CTraceView& view = dialog->traceView();
    ASSERT_TRUE(view.allocateItems(4));
    view.allocateGroups(CTraceView::kGroupSlots);
    view.attachLog(&log);
    view.rebuild();
    dialog->resize(1560, 400);   // the Signals column gets what is left after Name: the texts are cut
    dialog->show();
    dialog->refreshPage();

    QTableView* list = dialog->traceList();
    EXPECT_EQ(list->model()->headerData(8, Qt::Horizontal).toString(), "Signals");
    // Newest first: row 0 is 0x99, which the database does not know, so its Signals cell is empty.
    // Rows 1 and 2 hold the 0x64 frames whose first data bytes are 01 and 00.
    EXPECT_EQ(cell(list, 0, 8), "");
    EXPECT_EQ(cell(list, 1, 8), "Mode=Hydraulics, Always=9, Pressure=250 kPa, Counter=7");
    EXPECT_EQ(cell(list, 2, 8), "Mode=Climate, Always=9, Temperature=10 degC");
    // The tooltip puts one signal per line where the cell separates them with commas.
    EXPECT_EQ(list->model()->index(1, 8).data(Qt::ToolTipRole).toString(),
              "Mode=Hydraulics\nAlways=9\nPressure=250 kPa\nCounter=7");
    QApplication::processEvents();
    saveShot(dialog.get(), "trace_signals_column");

    // The header's menu hides the column; a new window remembers it.
    QTimer::singleShot(50, [] {
        for (int tries = 0; tries < 100; ++tries) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ASSERT_EQ(menu->actions().size(), 1);
                EXPECT_TRUE(menu->actions()[0]->isChecked());
                menu->actions()[0]->trigger();
                menu->close();
                return;
            }
            QTest::qWait(20);
        }
    });
    // Emitting the signal opens the menu as a right-click on the header would, and returns once
    // the timer has closed it.
    emit list->horizontalHeader()->customContextMenuRequested(QPoint(10, 5));
    EXPECT_TRUE(list->isColumnHidden(8));
    EXPECT_FALSE(dialog->signalsColumnShown());
    // The choice is stored per window kind; "Signals1" is the key this window writes.
    EXPECT_EQ(ini->value("TraceColumns", "Signals1"), "0");
    dialog->refreshPage();
    EXPECT_TRUE(list->isColumnHidden(8));
    // A new window of the same kind reads the hidden column back from the INI file; a window of
    // another kind keeps the column.
    CTraceDlg again(kCanAllWindow);
    again.setContext(&context);
    EXPECT_TRUE(again.traceList()->isColumnHidden(8));
    CTraceDlg otherKind(kCan1Window);
    otherKind.setContext(&context);
    EXPECT_FALSE(otherKind.traceList()->isColumnHidden(8));

    const tDbMessage* message = databases.database(0)->findMessageById(0x64, 0);
    ASSERT_NE(message, nullptr);
    // recordAt(1) is the 2000 microsecond frame, the one shown as Hydraulics.
    CTraceMessageInfoDlg info(context, message, log.recordAt(1), &log, kCanAllWindow);
    info.show();
    auto* signalList = info.findChild<QTreeWidget*>();
    ASSERT_NE(signalList, nullptr);
    EXPECT_EQ(signalList->headerItem()->text(7), "Physical Value");
    ASSERT_EQ(signalList->topLevelItemCount(), 5);
    EXPECT_EQ(signalList->topLevelItem(0)->text(7), "1 (Hydraulics)");
    EXPECT_EQ(signalList->topLevelItem(2)->text(6), "500");
    EXPECT_EQ(signalList->topLevelItem(2)->text(7), "");   // Temperature: not selected
    EXPECT_EQ(signalList->topLevelItem(3)->text(7), "250");
    EXPECT_EQ(signalList->topLevelItem(3)->text(8), "kPa");
    // "Plot Signal..." opens the plot with the current signal of the list.
    int plottedChannel = 0, plottedKind = -1;
    std::string plottedSignal;
    // The stub records what the window asks to plot instead of opening a plot.
    context.openPlot = [&](int channel, const tDbMessage&, const tDbSignal& signal, int kind) {
        plottedChannel = channel;
        plottedSignal = signal.name;
        plottedKind = kind;
    };
    CTraceMessageInfoDlg plotting(context, message, log.recordAt(1), &log, kCanAllWindow);
    plotting.show();
    // Item 3 is the Pressure signal, which the button should pass to openPlot.
    plotting.signalList()->setCurrentItem(plotting.signalList()->topLevelItem(3));
    QPushButton* plotButton = nullptr;
    for (QPushButton* button : plotting.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Plot Signal..."))
            plotButton = button;
    ASSERT_NE(plotButton, nullptr);
    QTest::mouseClick(plotButton, Qt::LeftButton);
    EXPECT_EQ(plottedChannel, 1);
    EXPECT_EQ(plottedSignal, "Pressure");
    EXPECT_EQ(plottedKind, kCanAllWindow);
    QApplication::processEvents();
    saveShot(&info, "message_information_physical");
}

// A database loaded later widens Name for its longest message name and
// leaves a column the user widened as wide as it was.
TEST_F(TraceWindow, ALoadedDatabaseFitsNameAndKeepsWhatTheUserWidened)
{
    DatabaseChannels databases;
    // The context starts with no database loaded, so Name is first sized without message names.
    giveContext(databases);
    fill(3);
    QTableView* list = dialog->traceList();
    const int dataColumn = 6;
    list->horizontalHeader()->resizeSection(dataColumn, 420);   // as a drag on the header's edge does
    const int nameBefore = list->columnWidth(TraceListModel::kNameColumn);

    const QString longName = QStringLiteral("Vehicle_Speed_And_Acceleration_Information_Of_The_Front_Axle");
    databases.channel(0).database = std::make_unique<CMsgSignal>();
    // A one-line DBC text defines a single message with the long name.
    ASSERT_TRUE(databases.database(0)->importDbcBytes("BO_ 256 " + longName.toStdString() + ": 8 X\n"));
    dialog->fitColumnsToTexts(true);   // what the main window does after a database load

    // The column widened by hand keeps its 420 pixels.
    EXPECT_EQ(list->columnWidth(dataColumn), 420);
    const int nameAfter = list->columnWidth(TraceListModel::kNameColumn);
    EXPECT_GT(nameAfter, nameBefore);
    // Name now takes at least the long name's advance.
    EXPECT_GE(nameAfter, list->fontMetrics().horizontalAdvance(longName));
}

TEST(AddMessageIdDialog, FieldRulesAndEmptyOk)
{
    application();
    // Not given a database, so the search field stays disabled and shows its hint.
    CAddMessageIdDlg dialog(nullptr, true, QString(), kDefaultHighlightColour);
    dialog.show();
    QTest::keyClicks(dialog.idField(), "7g8h");
    // The ID field keeps hex digits only, so "7g8h" becomes "78", and at most eight of them.
    EXPECT_EQ(dialog.idField()->text(), "78");
    dialog.idField()->clear();
    QTest::keyClicks(dialog.idField(), "123456789");
    EXPECT_EQ(dialog.idField()->text(), "12345678");
    EXPECT_EQ(dialog.searchField()->text(), CAddMessageIdDlg::kSearchHint);
    EXPECT_FALSE(dialog.searchField()->isEnabled());   // no database
    EXPECT_TRUE(dialog.colourButton()->isVisible());
    saveShot(&dialog, "add_message_id");

    dialog.idField()->clear();
    // Return on an empty ID rejects the dialog.
    QTest::keyClick(dialog.idField(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Opened without the colour choice and with a lower-case ID given.
    CAddMessageIdDlg idOnly(nullptr, false, QStringLiteral("7df"), kDefaultHighlightColour);
    idOnly.show();
    EXPECT_FALSE(idOnly.colourButton()->isVisible());
    QTest::keyClick(idOnly.idField(), Qt::Key_Return);
    EXPECT_EQ(idOnly.result(), QDialog::Accepted);
    // The accepted ID is returned in upper case.
    EXPECT_EQ(idOnly.messageId(), "7DF");
}

// The page scroll bar skips repaints that would draw what it already shows,
// repaints only the slider's band when the slider alone changes, and the
// whole bar when an end state changes: what the screen shows is what a full
// repaint gives after every change.
TEST(PageScrollBar, RepaintsOnlyWhenWhatItShowsChanges)
{
    application();
    // A 400 px bar over a range of 0 to 1000 with a page of 100.
    PageScrollBar bar;
    bar.resize(16, 400);
    bar.setPageStep(100);
    bar.setRange(0, 1000);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    int paints = 0;
    // Paint events are counted only after the first exposure and a short wait, so the initial
    // paint is left out.
    EventCounter counter(QEvent::Paint, &paints);
    bar.installEventFilter(&counter);
    QTest::qWait(50);

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool repaints;
    };
    const Change changes[] = {
        {"range grows by less than a pixel", [&] { bar.setRange(0, 1002); }, false},
        {"range grows and the slider at the top gets shorter", [&] { bar.setRange(0, 1300); }, true},
        {"value leaves the top", [&] { bar.setValue(4); }, true},
        {"value moves less than a pixel", [&] { bar.setValue(5); }, false},
        {"slider moves a few pixels", [&] { bar.setValue(30); }, true},
        {"slider moves to the other end", [&] { bar.setValue(1299); }, true},
        {"value reaches the bottom", [&] { bar.setValue(1300); }, true},
        {"range grows past the value at the bottom", [&] { bar.setRange(0, 2000); }, true},
        {"range shrinks the page to most of the bar", [&] { bar.setRange(0, 20); }, true},
    };
    for (const Change& change : changes) {
        const int before = paints;
        change.apply();
        QTest::qWait(50);
        EXPECT_EQ(paints > before, change.repaints) << change.what;
        // What the screen shows, grabbed from the window system, must equal a full repaint of the
        // widget, so a skipped or partial repaint can leave nothing stale.
        const QImage shown = bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage repainted = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == repainted) << change.what;
    }
}

// A live status changes several times a second: a new text repaints the line
// and lays the window out again only when the text needs more room.
TEST(StatusLine, NewTextLaysOutOnlyWhenItNeedsMoreRoom)
{
    application();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // The stretch lets the status line take its own size hint, so the window lays out again only
    // when that hint changes.
    row->addStretch(1);
    auto* line = new StatusLine;
    row->addWidget(line);
    line->setText(QStringLiteral("0 entries"));
    window.resize(600, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    int layouts = 0;
    int paints = 0;
    // Layout requests are counted on the window and paints on the line itself.
    EventCounter layoutCounter(QEvent::LayoutRequest, &layouts);
    EventCounter paintCounter(QEvent::Paint, &paints);
    window.installEventFilter(&layoutCounter);
    line->installEventFilter(&paintCounter);

    struct Change {
        const char* text;
        bool laysOut;
        bool repaints;
    };
    const Change changes[] = {
        {"5 entries", false, true},
        {"5 entries", false, false},
        {"12 entries", false, true},
        {"123456 entries, dropped frames: 17", true, true},
        {"123457 entries, dropped frames: 17", false, true},
        {"7 entries", false, true},
    };
    for (const Change& change : changes) {
        const int layoutsBefore = layouts;
        const int paintsBefore = paints;
        line->setText(QString::fromLatin1(change.text));
        QTest::qWait(50);
        EXPECT_EQ(line->text(), QString::fromLatin1(change.text));
        EXPECT_EQ(layouts > layoutsBefore, change.laysOut) << change.text;
        EXPECT_EQ(paints > paintsBefore, change.repaints) << change.text;
        // After each change the line is still wide enough for its text.
        EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text())) << change.text;
    }
}

// The whole road on the built-in simulator: the demo traffic in "Trace - CAN All".
class TraceOnSimulator : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The demo needs the interface mode before it starts from the examples folder.
        app().switchMode(DeviceMode::Interface);
        ASSERT_TRUE(startDemo(app(), std::filesystem::path(KIV_SOURCE_DIR) / "examples"));
        // The CAN All trace window that the demo opens.
        all = window().traceWindow(kCanAllWindow);
        all->resize(1280, 720);
    }
    void waitForRows(CTraceDlg* dialog, int rows)
    {
        // Polls for up to about six seconds for the row count, then waits 100 ms more; it does not
        // fail on its own, so callers assert the count.
        for (int i = 0; i < 300 && dialog->traceView().itemCount() < rows; ++i)
            QTest::qWait(20);
        QTest::qWait(100);
    }
    CTraceDlg* all = nullptr;
};

TEST_F(TraceOnSimulator, SendSelectedCopiesTheRangeAndReplaysIt)
{
    ASSERT_TRUE(all->isVisible());
    waitForRows(all, 12);
    // Frames dropped so far, to check that stopping the log drops none.
    const std::uint64_t droppedBefore = app().droppedTraceFrames();
    QTest::mouseClick(all->button(QStringLiteral("Log Stop")), Qt::LeftButton);
    EXPECT_FALSE(app().tracePipeline().isTracing());
    QTest::qWait(150);
    EXPECT_TRUE(all->button(QStringLiteral("Send Selected"))->isEnabled());
    // Frames arriving after Log Stop are counted apart, not as dropped.
    for (int i = 0; i < 100 && app().pausedTraceFrames() == 0; ++i)
        QTest::qWait(20);
    ASSERT_GT(app().pausedTraceFrames(), 0u);
    EXPECT_EQ(app().droppedTraceFrames(), droppedBefore);
    all->refreshPage();
    const QString status = all->statusText()->text();
    // The status line reports both counts.
    EXPECT_TRUE(status.contains(QStringLiteral("dropped frames: %1, paused: ").arg(droppedBefore)))
        << status.toStdString();
    saveShot(all, "trace_demo_can_all");

    QTableView* list = all->traceList();
    // Shift-click selects shown rows 2 to 5, four records.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(list, 5));
    const auto range = all->state().sendRange(false);
    ASSERT_TRUE(range);
    QStringList ids;
    // The IDs of the selected records, in record order, to compare with the copy.
    for (int i = range->first; i <= range->second; ++i)
        ids << QString::fromUtf8(all->traceView().recordOf(i)->messageIdText().data());

    // Sending copies the range into the Send Log Data window and replays it there.
    QTest::mouseClick(all->button(QStringLiteral("Send Selected")), Qt::LeftButton);
    CTraceDlg* sendLog = window().traceWindow(kSendLogWindow);
    EXPECT_TRUE(sendLog->isVisible());
    EXPECT_TRUE(app().tracePipeline().isTracing());   // copying starts the trace again
    ASSERT_EQ(sendLog->traceView().itemCount(), 4);
    // The copy keeps the records' order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QString::fromUtf8(sendLog->traceView().recordOf(i)->messageIdText().data()), ids[i]);
    // Waits up to about four seconds for the replay to end.
    for (int i = 0; i < 200 && app().replay().isRunning(); ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    EXPECT_FALSE(app().replay().isRunning());
    EXPECT_EQ(app().replay().figures().sent, 4u);
    EXPECT_TRUE(sendLog->button(QStringLiteral("Send All"))->isEnabled());
    EXPECT_TRUE(window().action("File/Open Log...")->isEnabled());
    saveShot(sendLog, "send_log_data");
}

// Once a page is full, new entries move the rows on show by their pixels and
// only the new rows are painted: what the window shows must be what a full
// repaint gives, row for row, colours included.
TEST_F(TraceOnSimulator, RowsMovedByNewEntriesShowWhatAFullRepaintShows)
{
    QTableView* list = all->traceList();
    QWidget* viewport = list->viewport();
    waitForRows(all, 70);
    ASSERT_GE(all->traceView().itemCount(), 70);
    QTest::mouseClick(all->button(QStringLiteral("Log Stop")), Qt::LeftButton);
    QTest::qWait(200);

    // The viewport's rectangle in the window's coordinates, so the screen grab can be cut to the
    // rows.
    const QRect rows(viewport->mapTo(all, QPoint(0, 0)), viewport->size());
    const QImage shown = all->screen()->grabWindow(all->winId()).toImage().copy(rows).convertToFormat(
        QImage::Format_RGB32);
    const QImage repainted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), repainted.size());
    EXPECT_TRUE(shown == repainted) << "the window shows rows a full repaint would not";
}

// A hidden window leaves its refreshes to the moment it is shown again.
TEST_F(TraceOnSimulator, AWindowHiddenWhileFramesArriveCatchesUpWhenShown)
{
    waitForRows(all, 10);
    all->hide();
    // The count when hidden; frames keep arriving while the window is hidden.
    const int hiddenAt = all->traceView().itemCount();
    waitForRows(all, hiddenAt + 20);
    const int before = all->traceView().itemCount();
    all->show();
    const int after = all->traceView().itemCount();
    const QString status = all->statusText()->text();
    // The status text begins with the entry count, which must lie between the counts seen just
    // before and just after show.
    const int shown = status.section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GE(shown, before) << status.toStdString();
    EXPECT_LE(shown, after) << status.toStdString();
    EXPECT_GT(all->traceList()->model()->rowCount(), 0);
}

TEST_F(TraceOnSimulator, DoubleClicksOpenInformationHistoryAndGraph)
{
    waitForRows(all, 20);
    QTest::mouseClick(all->button(QStringLiteral("Log Stop")), Qt::LeftButton);
    QTest::qWait(150);
    QTableView* list = all->traceList();

    // Count mode: a group opens its history, newest first.
    QTest::mouseClick(all->button(QStringLiteral("Sort By Message ID")), Qt::LeftButton);
    int historyRows = -1;
    QString topTime;
    onNextModal([&](QWidget* modal) {
        if (auto* history = qobject_cast<CTraceMessageHistoryDlg*>(modal)) {
            historyRows = history->list()->topLevelItemCount();
            topTime = history->list()->topLevelItem(0)->text(0);
            saveShot(history, "message_history");
        }
        modal->close();
    });
    const QString groupTime = cell(list, 0, 0);
    const int members = cell(list, 0, 9).toInt();
    doubleClickRow(list, 0);
    // The history lists at most 17 entries of the group's members.
    EXPECT_EQ(historyRows, std::min(members, 17));
    // The group row shows its newest time, which is also the history's top entry.
    EXPECT_EQ(topTime, groupTime);
    QTest::mouseClick(all->button(QStringLiteral("Sort By Time")), Qt::LeftButton);

    // A named row opens its information; a signal there opens the graph.
    int row = 0;
    // Looks for the first row on the page whose message the database names.
    while (row < 30 && cell(list, row, 7) == "No Message Name")
        ++row;
    ASSERT_LT(row, 30);
    const QString name = cell(list, row, 7);
    QString shownName;
    int signalRows = 0;
    onNextModal([&](QWidget* modal) {
        if (auto* info = qobject_cast<CTraceMessageInfoDlg*>(modal)) {
            shownName = info->field(0)->text();
            signalRows = info->signalList()->topLevelItemCount();
            saveShot(info, "message_information");
            // Double-clicking a signal in the information window opens the signal graph.
            if (signalRows > 0)
                emit info->signalList()->itemDoubleClicked(info->signalList()->topLevelItem(0), 0);
        }
        modal->close();
    });
    doubleClickRow(list, row);
    EXPECT_EQ(shownName, name);
    ASSERT_GT(signalRows, 0);
    CTraceGraphDlg* graph = window().graphWindow();
    ASSERT_TRUE(graph);
    // The graph's title starts with "Signal Graph", three spaces and the message name.
    EXPECT_TRUE(graph->windowTitle().startsWith("Signal Graph   " + name + " - "));
    EXPECT_TRUE(graph->isReady());
    EXPECT_GT(graph->traceView().itemCount(), 0);
    EXPECT_FALSE(graph->chart()->pixmap().isNull());
    saveShot(graph, "signal_graph");

    // Tracing again feeds the graph; Escape leaves it open; Close ends it.
    QTest::mouseClick(all->button(QStringLiteral("Log Start")), Qt::LeftButton);
    const int before = graph->traceView().itemCount();
    for (int i = 0; i < 100 && graph->traceView().itemCount() == before; ++i)
        QTest::qWait(20);
    EXPECT_GT(graph->traceView().itemCount(), before);
    // Escape does not close the graph window.
    QTest::keyClick(graph, Qt::Key_Escape);
    EXPECT_TRUE(graph->isVisible());
    // closeGraph closes it, and the main window then holds no graph window.
    window().closeGraph();
    EXPECT_FALSE(window().graphWindow());
}

} // namespace
