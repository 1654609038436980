// The README's picture: `kivplus --demo` as a new user sees it, the main
// window, the key map editor and "Trace - CAN All" with the demo traffic named
// from the demo database, grabbed offscreen and laid side by side. With
// KIVPLUS_DOCS_SCREENSHOT=1 it is written to docs/kivplus-demo.png.
#include "UiFixture.h"

#include "shell/DemoSetup.h"
#include "trace/ui/CTraceDlg.h"

#include <QPainter>
#include <QTableView>
#include <QTest>

using namespace uitest;
using namespace kivplus;

namespace {

class DemoScreenshot : public WindowTest {};

TEST_F(DemoScreenshot, ShowsTheTraceBesideTheMainWindowAndTheEditor)
{
    app().switchMode(DeviceMode::Interface);
    ASSERT_TRUE(startDemo(app(), std::filesystem::path(KIV_SOURCE_DIR) / "examples"));
    CTraceDlg* trace = window().traceWindow(kCanAllWindow);
    QWidget* editor = window().window(ShellWindow::Editor);
    ASSERT_TRUE(trace->isVisible());
    ASSERT_TRUE(editor->isVisible());
    for (int i = 0; i < 200 && trace->traceView().itemCount() < 60; ++i)
        QTest::qWait(20);
    QTest::qWait(200);
    ASSERT_GE(trace->traceList()->model()->rowCount(), 30);
    // Named from the demo database.
    bool named = false;
    for (int row = 0; row < 30; ++row)
        named = named || trace->traceList()->model()->index(row, 7).data().toString() != "No Message Name";
    EXPECT_TRUE(named);

    window().resize(560, 240);
    editor->resize(900, 600);
    trace->resize(1280, 660);
    QTest::qWait(100);
    const QPixmap main = window().grab();
    const QPixmap edit = editor->grab();
    const QPixmap traced = trace->grab();
    const int gap = 12;
    QPixmap shot(main.width() + gap + traced.width(), std::max(main.height() + gap + edit.height(), traced.height()));
    shot.fill(QColor(60, 63, 65));
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, main);
    painter.drawPixmap(0, main.height() + gap, edit.scaledToWidth(main.width(), Qt::SmoothTransformation));
    painter.drawPixmap(main.width() + gap, 0, traced);
    painter.end();

    const bool forDocs = qEnvironmentVariable("KIVPLUS_DOCS_SCREENSHOT") == "1";
    const QString path = forDocs ? QStringLiteral(KIV_SOURCE_DIR "/docs/kivplus-demo.png")
                                 : QString::fromStdString((dir / "kivplus-demo.png").string());
    EXPECT_TRUE(shot.save(path));
}

} // namespace
