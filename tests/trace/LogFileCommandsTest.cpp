/*
 * Tests the open and save-as log commands against a ScriptedPrompt and a FakeSendWindow. The
 * prompt supplies file names and records the messages shown, and the window logs the order in
 * which the command drives it. Opening loads a file into the send log and rebuilds the view;
 * failures and a cancelled choice leave both empty. Saving picks the format from the chosen file's
 * extension.
 */
#include "TestPaths.h"
#include "TraceTestSupport.h"
#include "trace/LogFileCommands.h"
#include "trace/TraceTexts.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kivplus;
using tracetest::makeRecord;
using tracetest::writeFile;

namespace {

// Records each window call as a tag in calls, so a test can check their order as one string.
class FakeSendWindow : public SendLogWindow {
public:
    CTraceView& traceView() override { return view; }
    void resetScrollOffset() override { calls += "scroll;"; }
    void applyFilters() override
    {
        calls += "apply;";
        // Rebuilds the view from the loaded log, which is how itemCount and groupCount see the
        // records.
        view.rebuild();
    }
    void showLoadedLog() override { calls += "show;"; }
    void refreshPage() override { calls += "refresh;"; }
    CTraceView view;
    std::string calls;
};

TEST(OpenLogCommand, LoadsTheFileIntoTheSendLog)
{
    kivtest::TempDir dir;
    writeFile(dir / "a.KL", "0000:00:01.000000,Rx,1,N,0x1,0,,n,\n0000:00:02.000000,Tx,2,N,0x2,0,,n,\n");
    ScriptedPrompt prompt;
    prompt.files = {dir / "a.KL"};
    CTraceLog sendLog;
    FakeSendWindow window;
    EXPECT_EQ(openLogCommand(prompt, sendLog, window), 1);
    EXPECT_TRUE(prompt.shown.empty());
    // The expected order: scroll reset, filters applied, then show and refresh.
    EXPECT_EQ(window.calls, "scroll;apply;show;refresh;");
    EXPECT_EQ(sendLog.count(), 2);
    EXPECT_TRUE(sendLog.hasExtras());
    EXPECT_EQ(window.view.itemCount(), 2);
    EXPECT_EQ(window.view.groupCount(), 2);
    // busyDepth is back at 0 after the load.
    EXPECT_EQ(prompt.busyDepth, 0);
}

TEST(OpenLogCommand, RefusesAndReportsFailures)
{
    kivtest::TempDir dir;
    ScriptedPrompt prompt;
    // Three runs: an unknown extension, a file that does not exist, and an empty name that stands
    // for a cancelled dialog and shows nothing.
    prompt.files = {dir / "a.txt", dir / "missing.asc", ""};
    CTraceLog sendLog;
    FakeSendWindow window;
    EXPECT_EQ(openLogCommand(prompt, sendLog, window), 0);
    EXPECT_EQ(openLogCommand(prompt, sendLog, window), 0);
    EXPECT_EQ(openLogCommand(prompt, sendLog, window), 0);   // cancelled
    // Only two messages: the format prompt for a.txt and the read failure for missing.asc.
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{tracetext::kChooseLogFormat, tracetext::kLogReadFailed}));
    EXPECT_FALSE(sendLog.hasRecords());
    EXPECT_FALSE(window.view.hasItems());
}

TEST(SaveAsLogCommand, SavesInTheChosenFormat)
{
    kivtest::TempDir dir;
    CTraceLog log;
    log.allocate(10, false);
    log.add(makeRecord("0000:00:01.000000", "Rx", "1", "N", "0x1", "0", ""));
    ScriptedPrompt prompt;
    // A name without extension gets .kl added, .doc is refused with the format prompt and writes
    // nothing, and .csv is written in that format.
    prompt.files = {dir / "plain", dir / "b.doc", dir / "c.csv"};
    EXPECT_EQ(saveAsLogCommand(prompt, log), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.kl"));
    EXPECT_EQ(saveAsLogCommand(prompt, log), 0);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{tracetext::kChooseLogFormat});
    EXPECT_EQ(saveAsLogCommand(prompt, log), 1);
    EXPECT_EQ(tracetest::readFile(dir / "c.csv").substr(0, 30), "Vehicle Spy 3 Bus Traffic File");

    // An event line in a format of frames only: saved without it, and said so.
    log.add(makeRecord("0000:00:02.000000", "", "", "", "", "", ""));
    prompt.files = {dir / "d.trc"};
    EXPECT_EQ(saveAsLogCommand(prompt, log), 1);
    // trc holds frames only, so the event line is dropped, and the message says the log was
    // written in part, with the reason.
    EXPECT_EQ(prompt.texts().back(), std::string(tracetext::kLogWrittenInPart) +
                                         "\n1 event lines without a frame skipped: trc files cannot hold them");
}

} // namespace
