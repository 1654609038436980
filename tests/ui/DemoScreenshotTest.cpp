// The README's picture: `kivplus --demo` as a new user sees it, the main
// window, the key map editor and "Trace - CAN All" with the demo traffic named
// from the demo database, grabbed offscreen and laid side by side. With
// KIVPLUS_DOCS_SCREENSHOT=1 it is written to docs/kivplus-demo.png.
#include "UiFixture.h"

#include "run/ui/CPanelDlg.h"
#include "shell/DemoSetup.h"
#include "trace/ui/CTraceDlg.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <set>

using namespace uitest;
using namespace kivplus;

namespace {

// Adds nothing to WindowTest; TEST_F uses it only as a distinct suite name, and Demo is a plain
// alias of the same fixture for the behavior test.
class DemoScreenshot : public WindowTest {};
using Demo = WindowTest;

// The demo names every frame from the first on, shows traffic of both
// channels, and its panel's ignition buttons send the demo's ignition positions.
TEST_F(Demo, NamesEveryFrameShowsBothChannelsAndThePanelRunsTheIgnition)
{
    app().switchMode(DeviceMode::Interface);
    // Interface mode is set before startDemo, which is given the examples folder of the source
    // tree to read the demo files from.
    ASSERT_TRUE(startDemo(app(), std::filesystem::path(KIV_SOURCE_DIR) / "examples"));
    CTraceDlg* trace = window().traceWindow(kCanAllWindow);
    const CTraceView& view = trace->traceView();
    // Polls up to 200 times at 20 ms, about four seconds, until the trace holds 40 records; the
    // assertion after it fails if traffic never arrived in that time.
    for (int i = 0; i < 200 && view.itemCount() < 40; ++i)
        QTest::qWait(20);
    ASSERT_GE(view.itemCount(), 40);
    std::set<std::string> channels;
    for (int index = 0; index < 40; ++index) {
        const CTraceData* record = view.recordOf(index);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->messageNameText(), "No Message Name") << index;
        channels.insert(std::string(record->channelText()));
    }
    // The first 40 records must cover both channels, shown as "1" and "2", and no other channel
    // text.
    EXPECT_EQ(channels, (std::set<std::string>{"1", "2"}));

    window().showWindow(ShellWindow::Panel);
    auto* panel = static_cast<CPanelDlg*>(window().window(ShellWindow::Panel));
    const char* positions[] = {"Off", "Acc", "Run", "Crank"};
    // Position 0 is Off and sits on button 3, position 3 is Crank on button 0, so the loop walks
    // the buttons backwards.
    for (int position = 0; position < 4; ++position) {
        const int button = 3 - position;   // the board reads Crank, Run, Acc, Off
        ASSERT_EQ(panel->keyButton(button)->text(), positions[position]);
        // Each button's key field names a key map key, and that key's first frame must equal the
        // ignition entry found under the position number as text, "0" to "3".
        const tKeyEntry* key = app().keyMap().findKey(panel->keyField(button)->text().toStdString());
        const tKeyEntry* ignition = app().ignition().findKey(std::to_string(position));
        ASSERT_NE(key, nullptr) << positions[position];
        ASSERT_NE(ignition, nullptr);
        EXPECT_EQ(key->frames.front().messageId, ignition->frames.front().messageId) << positions[position];
        EXPECT_EQ(key->frames.front().messageData, ignition->frames.front().messageData) << positions[position];
    }
    // Button 3 is Off, so a click must put an IGN_Status frame whose data starts with "00 00" into
    // the trace as Tx.
    QTest::mouseClick(panel->keyButton(3), Qt::LeftButton);
    const auto offSent = [&view] {
        // Searches from the newest record down, so a matching frame is found without walking the
        // whole trace.
        for (int index = view.itemCount() - 1; index >= 0; --index) {
            const CTraceData* record = view.recordOf(index);
            if (record && record->directionText() == "Tx" && record->messageNameText() == "IGN_Status"
                && record->dataTextView().starts_with("00 00"))
                return true;
        }
        return false;
    };
    for (int i = 0; i < 100 && !offSent(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(offSent());
    // Pictures are saved only when KIV_SCREENSHOT_DIR is set and not empty.
    if (const QString folder = qEnvironmentVariable("KIV_SCREENSHOT_DIR"); !folder.isEmpty()) {
        panel->grab().save(folder + "/demo_panel.png");
        trace->grab().save(folder + "/demo_trace_all.png");
    }
}

TEST_F(DemoScreenshot, ShowsTheTraceBesideTheMainWindowAndTheEditor)
{
    app().switchMode(DeviceMode::Interface);
    ASSERT_TRUE(startDemo(app(), std::filesystem::path(KIV_SOURCE_DIR) / "examples"));
    CTraceDlg* trace = window().traceWindow(kCanAllWindow);
    QWidget* editor = window().window(ShellWindow::Editor);
    ASSERT_TRUE(trace->isVisible());
    ASSERT_TRUE(editor->isVisible());
    // Waits up to about four seconds for 60 items, then a further 200 ms before the table model is
    // read.
    for (int i = 0; i < 200 && trace->traceView().itemCount() < 60; ++i)
        QTest::qWait(20);
    QTest::qWait(200);
    ASSERT_GE(trace->traceList()->model()->rowCount(), 30);
    // Named from the demo database.
    bool named = false;
    for (int row = 0; row < 30; ++row)
        named = named || trace->traceList()->model()->index(row, 7).data().toString() != "No Message Name";
    EXPECT_TRUE(named);

    // Fixed sizes give the composite known proportions, and the 100 ms wait lets the resizes take
    // effect before the grabs.
    window().resize(560, 240);
    editor->resize(900, 600);
    trace->resize(1280, 660);
    QTest::qWait(100);
    const QPixmap main = window().grab();
    const QPixmap edit = editor->grab();
    const QPixmap traced = trace->grab();
    const int gap = 12;
    // Main window top left, editor below it, trace to the right after a 12 px gap; with grabs of
    // the requested sizes the width is 560 + 12 + 1280 = 1852 and the height max(240 + 12 + 600,
    // 660) = 852.
    QPixmap shot(main.width() + gap + traced.width(), std::max(main.height() + gap + edit.height(), traced.height()));
    // Any area the three grabs leave unpainted shows this dark grey.
    shot.fill(QColor(60, 63, 65));
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, main);
    // The editor is scaled down to the main window's width, keeping its aspect ratio, so both fit
    // one column.
    painter.drawPixmap(0, main.height() + gap, edit.scaledToWidth(main.width(), Qt::SmoothTransformation));
    painter.drawPixmap(main.width() + gap, 0, traced);
    painter.end();

    // Only the exact value "1" writes into the docs folder; anything else sends the picture to the
    // fixture's dir.
    const bool forDocs = qEnvironmentVariable("KIVPLUS_DOCS_SCREENSHOT") == "1";
    const QString path = forDocs ? QStringLiteral(KIV_SOURCE_DIR "/docs/kivplus-demo.png")
                                 : QString::fromStdString((dir / "kivplus-demo.png").string());
    EXPECT_TRUE(shot.save(path));
}

} // namespace
