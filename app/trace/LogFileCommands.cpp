/*
 * Opens and saves log files for the send log on the user's command, with prompts, a progress
 * display and messages. loadLogIntoSendLog() counts the file's records, sizes the send log and
 * view to fit, and reads the file, freeing everything again when any step fails. The command
 * functions check the format from the extension, run the load or save under a BusyScope and turn
 * the result into messages.
 */
#include "trace/LogFileCommands.h"

#include "trace/LogFormats.h"
#include "trace/TraceTexts.h"

#include <filesystem>

namespace kivplus {

namespace {

// One message: the heading, then one line per note.
std::string notesMessage(const char* heading, const std::vector<std::string>& notes)
{
    std::string text = heading;
    for (const std::string& note : notes)
        text += "\n" + note;
    return text;
}

} // namespace

int loadLogIntoSendLog(const std::string& path, CTraceLog& sendLog, CTraceView& view, const LogProgress& progress)
{
    // A binary file is read twice, once to count its records: each pass is half the work.
    const LogFormatEntry* format = logFormatEntryOfPath(path);
    const bool twoPasses = format && !format->lineBased;
    // For a binary file of total 1000 bytes, 400 bytes into the second pass report (1400, 2000).
    const auto share = [&](std::uint64_t offset) -> LogProgress {
        if (!progress)
            return {};
        return [&progress, offset, twoPasses](std::uint64_t done, std::uint64_t total) {
            return twoPasses ? progress(offset * total + done, 2 * total) : progress(done, total);
        };
    };
    const long lines = countLogFileRecords(path, share(0));
    sendLog.close();
    // Only a cancelled count (-2) is passed on; any other failure before reading gives 0.
    int result = lines == -2 ? -2 : 0;
    // The upper bound keeps the int conversion in range.
    if (lines > 0 && lines <= 0x7FFFFFF0L && sendLog.allocate(int(lines), true) && view.allocateItems(int(lines))) {
        view.attachLog(&sendLog);
        view.allocateGroups(CTraceView::kGroupSlots);
        result = sendLog.openLogFile(path, share(1));
    }
    if (result != 1) {
        // A log file is never partly applied.
        sendLog.close();
        view.freeItems();
        view.freeGroups();
    }
    return result;
}

int openLogCommand(UserPrompt& prompt, CTraceLog& sendLog, SendLogWindow& window)
{
    const std::string path = prompt.chooseOpenFile(tracetext::kSelectLogFileTitle, tracetext::kLogFileFilter);
    // An empty path means the choice was cancelled.
    if (path.empty())
        return 0;
    return openLogFileCommand(prompt, sendLog, window, path);
}

int openLogFileCommand(UserPrompt& prompt, CTraceLog& sendLog, SendLogWindow& window, const std::string& path)
{
    // The format is checked before any state changes.
    if (logFormatOfPath(path) == LogFormat::None) {
        prompt.error(tracetext::kChooseLogFormat);
        return 0;
    }
    BusyScope busy(prompt);
    window.resetScrollOffset();
    prompt.beginProgress(tracetext::kReadingLog);
    const int result = loadLogIntoSendLog(path, sendLog, window.traceView(),
                                          [&prompt](std::uint64_t done, std::uint64_t total) {
                                              return prompt.reportProgress(done, total);
                                          });
    // Progress ends before any message box is shown.
    prompt.endProgress();
    if (result == 1) {
        window.applyFilters();
        window.showLoadedLog();
        // A file read in part says what was left out, once it is loaded.
        if (!sendLog.lastReadNotes().empty())
            prompt.information(notesMessage(tracetext::kLogReadInPart, sendLog.lastReadNotes()));
    } else if (result == -1) {
        prompt.error(tracetext::kLogTooManyLines);
    } else if (result == 0) {
        // A bad file names what was wrong and where, below the usual text.
        const std::string& detail = sendLog.lastReadError();
        prompt.error(detail.empty() ? std::string(tracetext::kLogReadFailed)
                                    : std::string(tracetext::kLogReadFailed) + "\n" + detail);
    }
    // The page is refreshed after every outcome, since a failed load freed the view's items.
    window.refreshPage();
    // -1 and -2 both come back as 0; a cancel (-2) shows no message.
    return result == 1 ? 1 : 0;
}

int saveAsLogCommand(UserPrompt& prompt, CTraceLog& log)
{
    std::string path = prompt.chooseSaveFile(tracetext::kSaveLogTitle, tracetext::kLogFileFilter, "");
    if (path.empty())
        return 0;
    // "trace" becomes "trace.kl"; other extensions are kept and checked below.
    if (std::filesystem::path(path).extension().empty())
        path += ".kl";
    if (logFormatOfPath(path) == LogFormat::None) {
        prompt.error(tracetext::kChooseLogFormat);
        return 0;
    }
    int result = 0;
    {
        // The scope ends the busy state before any message is shown.
        BusyScope busy(prompt);
        result = log.saveLogFile(path);
    }
    if (result == 1 && !log.lastWriteNotes().empty())
        prompt.information(notesMessage(tracetext::kLogWrittenInPart, log.lastWriteNotes()));
    return result;
}

} // namespace kivplus
