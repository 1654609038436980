#pragma once

namespace kivplus {

class CTraceLog;
class CTraceView;
class UserPrompt;

// Copies the entries from..to of a trace window's view into the send log and
// refills the Send Log Data window's view with its own filters. When the send
// log holds a file that was opened, the user is asked first; false when the
// answer was No or the range is empty (nothing changed then).
bool copyRangeToSendLog(UserPrompt& prompt, const CTraceView& source, int from, int to, CTraceLog& sendLog,
                        CTraceView& sendView);

} // namespace kivplus
