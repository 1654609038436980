// File > Open Log... of a file read only in part: once the log is loaded, one
// message says what was left out by kind and which lines were kept as text;
// a file read whole opens without a word.
#include "UiFixture.h"

#include "shell/ui/QtUserPrompt.h"
#include "shell/ShellView.h"
#include "trace/TraceTexts.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace uitest;
using kivplus::ShellWindow;

namespace {

using OpenLogMessage = WindowTest;

const char* const kHeader = "date Sat Sep 30 15:06:13.191 2017\r\nbase hex  timestamps absolute\r\n";

TEST_F(OpenLogMessage, AFileReadInPartSaysWhatWasLeftOut)
{
    const std::string partial = (dir / "partial.asc").string();
    std::ofstream(partial) << kHeader << "   1.000000 1  7DF  Rx  d 2 02 10\r\n"
                           << "   1.500000 2  ErrorFrame\r\n"
                           << "   2.000000 CANFD   1 Rx 123  0 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B 0 0 1000 0 0\r\n"
                           << "   2.500000 1  7E8  Rx  ?? 02 50\r\n"
                           << "   3.000000 1  7E8  Rx  d 3 02 50 03\r\n";
    prompt.files = {partial};
    window().action("File/Open Log...")->trigger();
    EXPECT_TRUE(window().window(ShellWindow::SendLog)->isVisible());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, kivplus::ScriptedPrompt::Shown::Information);
    const std::string expected = std::string(kivplus::tracetext::kLogReadInPart) +
                                 "\n1 CAN FD frames skipped: the KIV-2xx carries classic CAN"
                                 "\n1 lines could not be read as frames (the first is line 6); they are kept as "
                                 "event lines";
    EXPECT_EQ(prompt.shown[0].text, expected);

    // A file read whole opens without a message.
    const std::string whole = (dir / "whole.asc").string();
    std::ofstream(whole) << kHeader << "   1.000000 1  7DF  Rx  d 2 02 10\r\n   1.500000 2  ErrorFrame\r\n";
    prompt.files = {whole};
    window().action("File/Open Log...")->trigger();
    EXPECT_EQ(prompt.shown.size(), 1u) << prompt.shown.back().text;

    // The message box the user sees.
    kivplus::QtUserPrompt shown(window().window(ShellWindow::SendLog));
    QString text;
    QTimer::singleShot(50, [&text] {
        for (int tries = 0; tries < 100; ++tries) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                const QString folder = qEnvironmentVariable("KIVPLUS_SHOTS", QDir::tempPath());
                box->grab().save(folder + QStringLiteral("/open_log_read_in_part.png"));
                box->accept();
                return;
            }
            QTest::qWait(20);
        }
    });
    shown.information(expected);
    EXPECT_EQ(text.toStdString(), expected);
}

} // namespace
