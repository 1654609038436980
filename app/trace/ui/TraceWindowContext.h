#pragma once

#include <functional>

namespace kivplus {

struct CTraceData;
class CTraceLog;
class DatabaseChannels;
class IniSettings;
struct tDbMessage;
struct tDbSignal;

// What the trace windows and the windows they open need from the main window:
// the channel databases and the signal graph, of which only one exists.
struct TraceWindowContext {
    const DatabaseChannels* databases = nullptr;
    // Where the windows remember their column choices (null: nowhere).
    IniSettings* ini = nullptr;
    // Opens (or replaces) the signal graph of a signal, over the log a
    // message information window was opened on.
    std::function<void(const tDbMessage&, const tDbSignal&, const CTraceData&, const CTraceLog*, int kind)> openGraph;
    // Opens a Signal Plot window over the view of the trace window of that
    // kind with the signal of the message on the channel (1 or 2) chosen.
    std::function<void(int channel, const tDbMessage&, const tDbSignal&, int kind)> openPlot;
};

} // namespace kivplus
