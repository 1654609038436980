#pragma once

#include "platform/UserPrompt.h"
#include "trace/CTraceLog.h"
#include "trace/CTraceView.h"
#include "trace/LogFormats.h"

namespace kivplus {

// What the Open Log command needs of the Send Log Data window.
class SendLogWindow {
public:
    virtual ~SendLogWindow() = default;
    virtual CTraceView& traceView() = 0;
    virtual void resetScrollOffset() = 0;
    // The window's Apply command (filters applied, view rebuilt).
    virtual void applyFilters() = 0;
    // The log is loaded: bring the window up, enable its time-range controls
    // and, in Interface mode, its send buttons.
    virtual void showLoadedLog() = 0;
    virtual void refreshPage() = 0;
};

// File > "Open Log...": reads the chosen file into the send log, showing the
// progress, which the user may cancel; a file read in part is said in one
// message after loading (what was skipped by kind, lines kept as text). 1 loaded, 0 nothing loaded (cancelled,
// wrong extension or a failure that was shown).
int openLogCommand(UserPrompt& prompt, CTraceLog& sendLog, SendLogWindow& window);
// The same for a given file, without the file chooser.
int openLogFileCommand(UserPrompt& prompt, CTraceLog& sendLog, SendLogWindow& window, const std::string& path);
// Reads a file into the send log and its view; the Open Log command after the
// file was chosen. Returns what openLogFile returned (1, 0, -1, -2 cancelled);
// progress gets the share done of the whole load.
int loadLogIntoSendLog(const std::string& path, CTraceLog& sendLog, CTraceView& view,
                       const LogProgress& progress = {});

// File > "Save As Log...": saves the given log (the send log when the Send Log
// Data window had the focus last, otherwise the live log), and names in one
// message the records the format cannot hold. 1 saved, 0 not.
int saveAsLogCommand(UserPrompt& prompt, CTraceLog& log);

} // namespace kivplus
