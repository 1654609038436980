// The Signal Plot window: two signals of a fixture log plotted, zoomed with
// the wheel, panned by dragging, the cursor placed by a click with the values
// it shows, the CSV of the shown range, and new records followed.
#include "UiFixture.h"

#include "database/DatabaseChannels.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/TraceConversion.h"
#include "trace/plot/PlotDrawing.h"
#include "trace/ui/CSignalPlotDlg.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace kivplus;

namespace {

CTraceData frame(int i)
{
    CTraceData r{};
    char time[18];
    formatTraceTime(std::uint64_t(i) * 100000, time);   // ten a second
    r.setTimeStamp(time);
    r.setDirection("Rx");
    r.setChannel("1");
    r.setExtended("N");
    r.setMessageId("0x64");
    r.setDlcText("8");
    char data[24];
    std::snprintf(data, sizeof data, "01 %02X 00 %02X 00 00 00 %02X", (i * 2) % 256, i % 256, i % 100);
    r.setDataText(data);
    return r;
}

// The multiplexed fixture database on CAN 1 and a view of 100 of its frames,
// ten a second.
class SignalPlotWindow : public testing::Test {
protected:
    void SetUp() override
    {
        uitest::application();
        databases.channel(0).database = std::make_unique<CMsgSignal>();
        ASSERT_TRUE(databases.database(0)->importDbc(
            QDir(QStringLiteral(KIV_SOURCE_DIR)).filePath(QStringLiteral("tests/database/fixtures/multiplexed.dbc")).toStdString()));
        ASSERT_NO_FATAL_FAILURE(fill(log, view, 100));
    }
    // The first count frames in a log with room for 200 and its view.
    static void fill(CTraceLog& into, CTraceView& itsView, int count)
    {
        ASSERT_TRUE(into.allocate(200, false));
        for (int i = 0; i < count; ++i)
            into.add(frame(i));
        ASSERT_TRUE(itsView.allocateItems(200));
        itsView.attachLog(&into);
        itsView.rebuild();
    }
    DatabaseChannels databases;
    CTraceLog log;
    CTraceView view;
};

TEST_F(SignalPlotWindow, PlotsZoomsPansAndReadsValuesAtTheCursor)
{
    CSignalPlotDlg plot(databases, {{QStringLiteral("CAN All"), &view}});
    plot.show();
    plot.searchField()->setText(QStringLiteral("press"));
    int shown = 0;
    for (int i = 0; i < plot.signalList()->topLevelItemCount(); ++i)
        shown += !plot.signalList()->topLevelItem(i)->isHidden();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(plot.chooseSignal(1, QStringLiteral("Plain"), QStringLiteral("Pressure")));
    ASSERT_TRUE(plot.chooseSignal(1, QStringLiteral("Plain"), QStringLiteral("Always")));
    EXPECT_DOUBLE_EQ(plot.from(), 0.0);
    EXPECT_DOUBLE_EQ(plot.to(), 9.9);

    QWidget* area = plot.plotArea();
    const QPoint middle(area->width() / 2, area->height() / 2);
    QWheelEvent wheel(middle, area->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    EXPECT_LT(plot.to() - plot.from(), 9.9 * 0.81);
    EXPECT_GT(plot.from(), 0.0);

    const double width = plot.to() - plot.from();
    const double before = plot.from();
    QTest::mousePress(area, Qt::LeftButton, {}, middle);
    QTest::mouseMove(area, middle + QPoint(-100, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, middle + QPoint(-100, 0));
    EXPECT_GT(plot.from(), before);   // dragged left: later times come in
    EXPECT_NEAR(plot.to() - plot.from(), width, 1e-9);

    plot.fitAll();
    plot.setCursor(2.05);
    EXPECT_EQ(plot.cursorText().toStdString(), "t = 2.050000 s   Plain.Always = 20   Plain.Pressure = 20 kPa");
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(70, middle.y()));   // the lanes' left edge
    EXPECT_TRUE(plot.cursorText().startsWith("t = 0.000000 s   Plain.Always = 0   Plain.Pressure = 0 kPa")) << plot.cursorText().toStdString();

    plot.setRange(1.0, 1.25);
    EXPECT_EQ(plot.csvOfShownRange().toStdString(), "time,Plain.Always,Plain.Pressure\n1,10,10\n1.1,11,11\n1.2,12,12\n");

    // The range reaches the newest sample: new records move it along.
    plot.fitAll();
    for (int i = 100; i < 120; ++i)
        log.add(frame(i));
    view.rebuild();
    plot.update();
    EXPECT_DOUBLE_EQ(plot.to(), 11.9);
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("KIVPLUS_SHOTS", QDir::tempPath());
    plot.grab().save(folder + QStringLiteral("/signal_plot.png"));
}

} // namespace

namespace {

// An enumerated signal shows its value name at the cursor; Shift+click puts
// the second cursor with the differences; a right-button drag zooms into the
// dragged range while a left drag still pans; the overlaid mode is a toggle.
TEST_F(SignalPlotWindow, SecondCursorRangeZoomValueNamesAndOverlaid)
{
    CTraceLog shortLog;
    CTraceView shortView;
    ASSERT_NO_FATAL_FAILURE(fill(shortLog, shortView, 50));

    CSignalPlotDlg plot(databases, {{QStringLiteral("CAN All"), &view}, {QStringLiteral("Send Log Data"), &shortView}});
    plot.show();
    ASSERT_TRUE(plot.chooseSignal(1, QStringLiteral("Plain"), QStringLiteral("Mode")));
    // Another trace window chosen: the series start again from its records.
    auto* sources = plot.findChild<QComboBox*>();
    ASSERT_NE(sources, nullptr);
    sources->setCurrentIndex(1);
    EXPECT_EQ(plot.source(), 1);
    EXPECT_DOUBLE_EQ(plot.to(), 4.9);
    plot.setSource(0);
    EXPECT_EQ(sources->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(plot.to(), 9.9);
    ASSERT_TRUE(plot.chooseSignal(1, QStringLiteral("Plain"), QStringLiteral("Pressure")));
    QWidget* area = plot.plotArea();
    const int y = area->height() / 2;
    const int left = 70;   // the lanes' left edge: 0 s
    const int right = area->width() - 11;   // their right edge: 9.9 s

    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(left, y));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(right, y));
    EXPECT_EQ(plot.cursorText().toStdString(),
              "t = 0.000000 s   Plain.Mode = Hydraulics   Plain.Pressure = 0 kPa\n"
              "t2 = 9.900000 s   \u0394t = 9.900000 s   \u0394Plain.Mode = 0   \u0394Plain.Pressure = 99 kPa");
    plot.setSecondCursor(std::nullopt);
    EXPECT_EQ(plot.cursorText().count(QLatin1Char('\n')), 0);

    // Right-button drag over the middle fifth: that range is shown.
    const int a = left + (right - left) * 2 / 5, b = left + (right - left) * 3 / 5;
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(b, y));
    QTest::mouseMove(area, QPoint(a, y));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(a, y));
    EXPECT_NEAR(plot.from(), 9.9 * 2 / 5, 0.05);
    EXPECT_NEAR(plot.to(), 9.9 * 3 / 5, 0.05);
    const double width = plot.to() - plot.from();
    const double zoomedFrom = plot.from();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(b, y));
    QTest::mouseMove(area, QPoint(a, y));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(a, y));
    EXPECT_NEAR(plot.to() - plot.from(), width, 1e-9);   // still a pan
    EXPECT_NEAR(plot.from(), zoomedFrom + width / 5, 0.01);

    plot.fitAll();
    plot.setCursor(2.05);
    plot.setSecondCursor(4.0);
    const QString folder = qEnvironmentVariable("KIVPLUS_SHOTS", QDir::tempPath());
    QApplication::processEvents();
    plot.grab().save(folder + QStringLiteral("/signal_plot_cursors.png"));
    QRadioButton* overlaid = nullptr;
    for (QRadioButton* button : plot.findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("Overlaid"))
            overlaid = button;
    ASSERT_TRUE(overlaid);
    QTest::mouseClick(overlaid, Qt::LeftButton);
    EXPECT_TRUE(plot.overlaid());
    QApplication::processEvents();
    plot.grab().save(folder + QStringLiteral("/signal_plot_overlaid.png"));
}

// The legend over the lanes: whole texts when they fit; otherwise each an
// equal share of the width, shortened in the middle so that the end of the
// name and the unit still tell the signals apart.
TEST(PlotLegend, LongNamesShareTheWidthKeepingTheirEndsAndUnits)
{
    uitest::application();
    const QFontMetrics metrics(QApplication::font());
    const std::vector<PlotSignal> shortNames = {{"Speed.Value", "km/h", nullptr, {}}, {"Gear.Position", "", nullptr, {}}};
    EXPECT_EQ(plotLegend(shortNames, metrics, 1000), (std::vector<QString>{"Speed.Value [km/h]", "Gear.Position"}));

    const std::vector<PlotSignal> longNames = {
        {"Vehicle_Speed_And_Acceleration_Information.Vehicle_Speed_Over_Ground_Filtered", "km/h", nullptr, {}},
        {"Vehicle_Speed_And_Acceleration_Information.Longitudinal_Acceleration_Raw", "m/s^2", nullptr, {}}};
    const int width = 500;
    const std::vector<QString> legend = plotLegend(longNames, metrics, width);
    ASSERT_EQ(legend.size(), 2u);
    int used = 0;
    for (const QString& text : legend)
        used += 32 + metrics.horizontalAdvance(text);
    EXPECT_LE(used, width);
    EXPECT_TRUE(legend[0].endsWith(QStringLiteral("Filtered [km/h]"))) << legend[0].toStdString();
    EXPECT_TRUE(legend[1].endsWith(QStringLiteral("Raw [m/s^2]"))) << legend[1].toStdString();
    EXPECT_TRUE(legend[0].startsWith(QStringLiteral("Vehicle"))) << legend[0].toStdString();
}

} // namespace
