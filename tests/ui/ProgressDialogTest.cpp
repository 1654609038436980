// The progress dialog of long reads (File > Open Log): it shows how far the
// read is and a click on Cancel or the Escape key stops it.
#include "UiFixture.h"
#include "shell/ui/QtUserPrompt.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace {

TEST(ProgressDialog, ShowsTheReadAndCancelsByMouseOrKeyboard)
{
    uitest::application();
    for (const bool byKey : {false, true}) {
        QWidget parent;
        parent.resize(480, 320);
        parent.show();
        kivplus::QtUserPrompt prompt(&parent);
        prompt.beginProgress("Reading the log file...");
        EXPECT_TRUE(prompt.reportProgress(0, 4000));
        QTest::qWait(400);
        EXPECT_TRUE(prompt.reportProgress(1000, 4000));
        auto* dialog = parent.findChild<QProgressDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->value(), 250);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Reading the log file..."));
        if (const char* folder = std::getenv("KIV_SCREENSHOT_DIR"))
            dialog->grab().save(QString::fromUtf8(folder) + QStringLiteral("/progress-dialog.png"));

        if (byKey) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            auto* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        EXPECT_FALSE(prompt.reportProgress(2000, 4000));
        prompt.endProgress();
        EXPECT_EQ(parent.findChild<QProgressDialog*>(), nullptr);
        // Without a dialog, reports go on unanswered.
        EXPECT_TRUE(prompt.reportProgress(1, 2));
    }
}

} // namespace
