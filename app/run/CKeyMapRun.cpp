/*
 * Keeps run copies of key-map keys and runs each one on a worker thread that sends CAN frames over
 * the environment's link. controlLock_ serialises operations that start, stop, join or reshape
 * keys. copiesLock_ guards copies_, loadedStates_ and keyMapEdits_ and is held only briefly.
 * Workers read and write their copy's runnerStatus and frame flags; a stop request sets running to
 * 0. reloadKey, removeKey and removeRunFrame clear running and join the key's thread before they
 * change or drop the copy. loadedStates_ holds the entry each copy came from, so followKeyList can
 * tell real edits apart and park edits to running keys in keyMapEdits_ until takeKeyMapEdit
 * applies them.
 */
#include "run/CKeyMapRun.h"

#include "keymap/KeyFields.h"
#include "run/KeyFrameBuild.h"
#include "run/RunEnvironment.h"
#include "run/RunLink.h"
#include "run/RunNotifier.h"

#include <algorithm>
#include <thread>

namespace kivplus {

namespace {

// Starting state for a fresh or reloaded copy: shown expanded, not running, repeating, not
// managed. Direction and autoReverse are left as they were.
void resetFlags(tRunnerStatus& status)
{
    status.expanded = 1;
    status.running = 0;
    status.repeat = 1;
    status.managedRun = 0;
}

// The key's fields and frames as a runner keeps them: frame flags and sweep
// values belong to the run, not to the entry.
void copyKeyFields(tRunCopy& copy, const tKeyEntry& entry)
{
    copy.type = entry.type;
    copy.name = entry.name;
    copy.runTime = entry.runTime;
    copy.sleepTime = entry.sleepTime;
    copy.frames = entry.frames;
    // numberOfCanFrame is kept equal to frames.size() wherever frames change.
    copy.numberOfCanFrame = static_cast<std::int32_t>(copy.frames.size());
    for (tKeyFrame& frame : copy.frames) {
        frame.sent = 0;
        frame.periodicActive = 0;
        frame.sweepValue.clear();
    }
}

// The run-state flags sent, periodicActive and sweepValue are left out, since copyKeyFields resets
// them anyway.
bool sameFrame(const tKeyFrame& a, const tKeyFrame& b)
{
    return a.num == b.num && a.canCh == b.canCh && a.messageName == b.messageName
        && a.periodicInterval == b.periodicInterval && a.messageId == b.messageId
        && a.messageFormat == b.messageFormat && a.messageData == b.messageData
        && a.messageLength == b.messageLength && a.canFrameDelay == b.canFrameDelay && a.signalName == b.signalName
        && a.startByte == b.startByte && a.startBit == b.startBit && a.signalLength == b.signalLength
        && a.signalType == b.signalType && a.signalEndian == b.signalEndian && a.progressiveMin == b.progressiveMin
        && a.progressiveMax == b.progressiveMax && a.progressiveStep == b.progressiveStep;
}

// Whether two states of a key hold the same stored fields.
bool sameKeyState(const tKeyEntry& a, const tKeyEntry& b)
{
    // Names are not compared because callers already match states by name. The four-iterator
    // std::equal also returns false when the frame counts differ.
    return a.type == b.type && a.runTime == b.runTime && a.sleepTime == b.sleepTime
        && std::equal(a.frames.begin(), a.frames.end(), b.frames.begin(), b.frames.end(), sameFrame);
}

QString keyText(const tRunCopy& copy) { return QString::fromStdString(copy.name); }

} // namespace

CKeyMapRun::CKeyMapRun(RunEnvironment& environment) : CKeyMapRun(environment, kSenderKind) {}

CKeyMapRun::CKeyMapRun(RunEnvironment& environment, int senderKind)
    : environment_(environment), senderKind_(senderKind)
{
}

CKeyMapRun::~CKeyMapRun() { shutdown(); }

// stopAll runs first so that workers see running at 0 and return, letting the joins finish.
void CKeyMapRun::shutdown()
{
    stopAll();
    std::lock_guard control(controlLock_);
    threads_.joinAll();
}

// The caller must hold copiesLock_. The first copy with that name wins.
tRunCopy* CKeyMapRun::findCopy(const std::string& name)
{
    for (tRunCopy& copy : copies_)
        if (copy.name == name)
            return &copy;
    return nullptr;
}

const tRunCopy* CKeyMapRun::findCopy(const std::string& name) const
{
    for (const tRunCopy& copy : copies_)
        if (copy.name == name)
            return &copy;
    return nullptr;
}

// A name that is already loaded goes through reloadKey; otherwise a new copy is added at the
// front, so it comes first in keyNames.
bool CKeyMapRun::loadKey(const tKeyEntry& entry)
{
    std::lock_guard control(controlLock_);
    bool exists = false;
    {
        std::lock_guard guard(copiesLock_);
        exists = findCopy(entry.name) != nullptr;
    }
    if (exists)
        return reloadKey(entry);
    tRunCopy copy;
    copyKeyFields(copy, entry);
    resetFlags(copy.runnerStatus);
    std::lock_guard guard(copiesLock_);
    loadedStates_.insert_or_assign(entry.name, entry);
    copies_.push_front(std::move(copy));
    return true;
}

bool CKeyMapRun::reloadKey(const tKeyEntry& entry)
{
    std::lock_guard control(controlLock_);
    {
        std::lock_guard guard(copiesLock_);
        if (!findCopy(entry.name))
            return false;
    }
    // The worker is joined before copyKeyFields replaces the frames it reads.
    stopAndJoinKey(entry.name);
    std::lock_guard guard(copiesLock_);
    // A pending edit is dropped because the entry now being loaded supersedes it.
    keyMapEdits_.erase(entry.name);
    loadedStates_.insert_or_assign(entry.name, entry);
    // Looked up again because copiesLock_ was released during the join.
    tRunCopy* copy = findCopy(entry.name);
    copyKeyFields(*copy, entry);
    resetFlags(copy->runnerStatus);
    return true;
}

// Returns true even for a name that is not loaded.
bool CKeyMapRun::removeKey(const std::string& name)
{
    std::lock_guard control(controlLock_);
    stopAndJoinKey(name);
    std::lock_guard guard(copiesLock_);
    keyMapEdits_.erase(name);
    loadedStates_.erase(name);
    copies_.remove_if([&name](const tRunCopy& copy) { return copy.name == name; });
    return true;
}

// An unknown key counts as done. A key holding a single frame is removed whole.
bool CKeyMapRun::removeRunFrame(const std::string& name, int frameNum)
{
    std::lock_guard control(controlLock_);
    std::size_t frameCount = 0;
    {
        std::lock_guard guard(copiesLock_);
        const tRunCopy* copy = findCopy(name);
        if (!copy)
            return true;
        frameCount = copy->frames.size();
    }
    if (frameCount == 1)
        return removeKey(name);
    stopAndJoinKey(name);
    std::lock_guard guard(copiesLock_);
    tRunCopy* copy = findCopy(name);
    std::erase_if(copy->frames, [frameNum](const tKeyFrame& frame) { return frame.num == frameNum; });
    // Renumbers the remaining frames. For example, removing 1 from frames 0..3 turns the old 2 and
    // 3 into 1 and 2.
    for (std::size_t i = 0; i < copy->frames.size(); ++i)
        copy->frames[i].num = static_cast<std::int32_t>(i);
    copy->numberOfCanFrame = static_cast<std::int32_t>(copy->frames.size());
    return true;
}

// loadKey resets managedRun to 0, so the managed fields are set only after it; runTime is
// overwritten with the given text.
bool CKeyMapRun::loadKeyForManagedRun(const tKeyEntry& entry, const std::string& runCount, const std::string& runTime)
{
    std::lock_guard control(controlLock_);
    if (!loadKey(entry))
        return false;
    std::lock_guard guard(copiesLock_);
    tRunCopy* copy = findCopy(entry.name);
    copy->runCountText = runCount;
    copy->runTime = runTime;
    copy->runnerStatus.managedRun = 1;
    return true;
}

// Joins every registry entry whose runningKey matches, whichever run launched it.
void CKeyMapRun::stopAndJoinKey(const std::string& name)
{
    {
        std::lock_guard guard(copiesLock_);
        if (tRunCopy* copy = findCopy(name))
            copy->runnerStatus.running = 0;
    }
    threads_.forEach([&name](ThreadRegistry::Entry& entry) {
        if (entry.runningKey == name)
            ThreadRegistry::join(entry);
    });
}

// Keys with no loaded state are skipped. For each other key: if the list entry is unchanged, any
// pending edit is dropped. If the key is running, the edit is parked (nullopt when the key
// vanished), unless it vanished and dropMissing is set. Otherwise the key is reloaded or removed
// at once. So dropMissing only matters for running keys.
void CKeyMapRun::followKeyList(const std::vector<tKeyEntry>& entries, bool dropMissing)
{
    std::lock_guard control(controlLock_);
    // Iterates over a snapshot of the names, so removeKey inside the loop does not disturb it.
    for (const std::string& name : keyNames()) {
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&name](const tKeyEntry& candidate) { return candidate.name == name; });
        const bool gone = entry == entries.end();
        {
            std::lock_guard guard(copiesLock_);
            const tRunCopy* copy = findCopy(name);
            const auto loaded = loadedStates_.find(name);
            if (!copy || loaded == loadedStates_.end())
                continue;
            if (!gone && sameKeyState(loaded->second, *entry)) {
                keyMapEdits_.erase(name);
                continue;
            }
            if (copy->runnerStatus.running == 1 && !(gone && dropMissing)) {
                keyMapEdits_[name] = gone ? std::nullopt : std::optional<tKeyEntry>(*entry);
                continue;
            }
        }
        // copiesLock_ is released first because reloadKey and removeKey take it themselves and
        // join threads.
        if (gone)
            removeKey(name);
        else
            reloadKey(*entry);
    }
}

bool CKeyMapRun::isChangedInKeyMap(const std::string& name) const
{
    std::lock_guard guard(copiesLock_);
    return keyMapEdits_.contains(name);
}

// Returns false only when the parked edit was a deletion and the key was removed. It returns true
// when nothing is parked, when the key is still running (the edit stays parked) or after a reload.
bool CKeyMapRun::takeKeyMapEdit(const std::string& name)
{
    std::optional<tKeyEntry> edit;
    {
        std::lock_guard guard(copiesLock_);
        const auto found = keyMapEdits_.find(name);
        if (found == keyMapEdits_.end())
            return true;
        const tRunCopy* copy = findCopy(name);
        if (copy && copy->runnerStatus.running == 1)
            return true;
        // The edit is copied so the lock can be released before reloadKey or removeKey.
        edit = found->second;
    }
    if (!edit) {
        removeKey(name);
        return false;
    }
    reloadKey(*edit);
    return true;
}

void CKeyMapRun::startKey(const std::string& name)
{
    startOnOwnThread(name, [this](tRunCopy& run) { runKeyThread(run); });
}

tRunCopy* CKeyMapRun::lockedFind(const std::string& name)
{
    std::lock_guard guard(copiesLock_);
    return findCopy(name);
}

// Only requests the stop; the worker sees it at its next check and nothing is joined.
void CKeyMapRun::stopKey(const std::string& name)
{
    std::lock_guard guard(copiesLock_);
    if (tRunCopy* copy = findCopy(name))
        copy->runnerStatus.running = 0;
}

void CKeyMapRun::stopAll()
{
    std::lock_guard guard(copiesLock_);
    for (tRunCopy& copy : copies_)
        copy.runnerStatus.running = 0;
}

void CKeyMapRun::joinThreads()
{
    std::lock_guard control(controlLock_);
    threads_.joinAll(std::chrono::milliseconds(300));
}

std::uint8_t CKeyMapRun::isKeyRunning(const std::string& name) const
{
    std::lock_guard guard(copiesLock_);
    const tRunCopy* copy = findCopy(name);
    return copy ? copy->runnerStatus.running.load() : 0;
}

// An unknown key or an index out of range reads as 0.
std::uint8_t CKeyMapRun::isFrameSent(const std::string& name, int frameIndex) const
{
    std::lock_guard guard(copiesLock_);
    const tRunCopy* copy = findCopy(name);
    if (!copy || frameIndex < 0 || frameIndex >= static_cast<int>(copy->frames.size()))
        return 0;
    return copy->frames[static_cast<std::size_t>(frameIndex)].sent.load();
}

std::uint8_t CKeyMapRun::isFramePeriodicActive(const std::string& name, int frameIndex) const
{
    std::lock_guard guard(copiesLock_);
    const tRunCopy* copy = findCopy(name);
    if (!copy || frameIndex < 0 || frameIndex >= static_cast<int>(copy->frames.size()))
        return 0;
    return copy->frames[static_cast<std::size_t>(frameIndex)].periodicActive.load();
}

// Matches the frame's num, not its position, and returns a copy of it.
std::optional<tKeyFrame> CKeyMapRun::findRunFrame(const std::string& name, int num) const
{
    std::lock_guard guard(copiesLock_);
    if (const tRunCopy* copy = findCopy(name))
        for (const tKeyFrame& frame : copy->frames)
            if (frame.num == num)
                return frame;
    return std::nullopt;
}

bool CKeyMapRun::isScenarioRunning() const
{
    std::lock_guard guard(copiesLock_);
    return std::any_of(copies_.begin(), copies_.end(), [](const tRunCopy& copy) {
        return copy.type == KEY_TYPE_SCENARIO && copy.runnerStatus.running == 1;
    });
}

std::optional<tRunCopy> CKeyMapRun::copyOf(const std::string& name) const
{
    std::lock_guard guard(copiesLock_);
    if (const tRunCopy* copy = findCopy(name))
        return *copy;
    return std::nullopt;
}

std::vector<std::string> CKeyMapRun::keyNames() const
{
    std::lock_guard guard(copiesLock_);
    std::vector<std::string> names;
    for (const tRunCopy& copy : copies_)
        names.push_back(copy.name);
    return names;
}

void CKeyMapRun::setRepeat(const std::string& name, bool repeat)
{
    std::lock_guard guard(copiesLock_);
    if (tRunCopy* copy = findCopy(name))
        copy->runnerStatus.repeat = repeat ? 1 : 0;
}

void CKeyMapRun::setExpanded(const std::string& name, bool expanded)
{
    std::lock_guard guard(copiesLock_);
    if (tRunCopy* copy = findCopy(name))
        copy->runnerStatus.expanded = expanded ? 1 : 0;
}

void CKeyMapRun::setDirection(const std::string& name, int direction)
{
    std::lock_guard guard(copiesLock_);
    if (tRunCopy* copy = findCopy(name))
        copy->runnerStatus.direction = direction;
}

void CKeyMapRun::setAutoReverse(const std::string& name, bool autoReverse)
{
    std::lock_guard guard(copiesLock_);
    if (tRunCopy* copy = findCopy(name))
        copy->runnerStatus.autoReverse = autoReverse ? 1 : 0;
}

// Confirmations for a key that is not running are ignored.
void CKeyMapRun::confirmFrame(const std::string& keyNumber)
{
    std::lock_guard guard(copiesLock_);
    tRunCopy* copy = findCopy(keyNumber);
    if (copy && copy->runnerStatus.running == 1)
        lowerUnconfirmedFrames(copy->runnerStatus);
}

bool CKeyMapRun::deviceThere() { return environment_.link.isConnected(); }

bool CKeyMapRun::keepRunning(const tRunCopy& copy) { return copy.runnerStatus.running == 1 && deviceThere(); }

// Holds pointers into this copy, so the copy must outlive every wait that uses it.
WaitAbort CKeyMapRun::abortFor(const tRunCopy& copy) const
{
    return WaitAbort{&environment_.closing, &copy.runnerStatus.running, &environment_.link};
}

// Clamped to at least 1 so the minute divisions in the run loops never divide by zero.
std::int64_t CKeyMapRun::minuteMilliseconds() const
{
    return std::max(1, environment_.minuteMilliseconds.load());
}

void CKeyMapRun::transmit(tRunCopy& copy, const tRunFrame& frame)
{
    tRunnerStatus& status = copy.runnerStatus;
    // Without a device the session would answer with a message box, which a
    // worker thread must not raise; the run ends at its next check.
    if (!deviceThere())
        return;
    // The count is set before sending, so a report that arrives right after the send finds it.
    status.unconfirmedFrames = frame.expectedReports();
    const std::uint8_t result = environment_.link.sendCanFrame(frame.channel, frame.id, frame.dlc, frame.dataLow(),
                                                               frame.dataHigh(), senderKind_, parseDecimal(copy.name));
    if (result != 0) {
        // Nothing went out, so no report will come.
        status.unconfirmedFrames = 0;
        return;
    }
    std::this_thread::yield();
    // Waits about one second at most for the reports, and returns early when the run stops.
    for (int i = 0; i < 1000 && status.unconfirmedFrames > 0 && status.running == 1; ++i)
        sleepMilliseconds(1);
}

// Events carry due times in milliseconds from start. An event whose frameIndex is out of range
// ends the pass. A stop frame clears periodicActive on the frame whose index its data holds. sent
// stays at 1 until the wait before the next event ends. Returns the number of frames transmitted,
// which is always 0 when transmitFrames is false.
int CKeyMapRun::playSchedule(tRunCopy& copy, const tSchedule& schedule, PassStart start, bool transmitFrames)
{
    int transmitted = 0;
    const auto& events = schedule.events;
    const WaitAbort abort = abortFor(copy);
    for (std::size_t i = 0; i < events.size() && keepRunning(copy); ++i) {
        const int index = events[i].frameIndex;
        if (index < 0 || index >= static_cast<int>(copy.frames.size()))
            break; // the end of the pass
        tKeyFrame& frame = copy.frames[static_cast<std::size_t>(index)];
        frame.sent = 1;
        if (isStopFrame(frame)) {
            const int stopped = parseDecimal(frame.messageData);
            if (stopped >= 0 && stopped < static_cast<int>(copy.frames.size()))
                copy.frames[static_cast<std::size_t>(stopped)].periodicActive = 0;
        } else {
            if (transmitFrames) {
                transmit(copy, buildKeyFrame(frame));
                ++transmitted;
            }
            if (parseDecimal(frame.periodicInterval) > 0)
                frame.periodicActive = 1;
        }
        // For example, with events due at 0, 100 and 250, it waits until start plus 100 ms after
        // the first frame. A due time of 0 means no wait.
        if (i + 1 < events.size() && events[i + 1].dueTime != 0)
            waitUntil(start, events[i + 1].dueTime * 1000, abort);
        frame.sent = 0;
    }
    return transmitted;
}

// For example, with a 100 ms pass, previous at 0 and now at 350, next starts at 100. It is 250
// behind, so two whole passes are added, giving 300.
PassStart CKeyMapRun::followingPassStart(PassStart previous, std::int64_t passMilliseconds)
{
    // A pass with no length restarts its timing from now.
    if (passMilliseconds <= 0)
        return readPassStart();
    const auto length = std::chrono::milliseconds(passMilliseconds);
    PassStart next = previous + length;
    // A pass more than one whole pass behind skips the passes it missed.
    const auto behind = PassClock::now() - next;
    if (behind >= length)
        next += (behind / length) * length;
    return next;
}

void CKeyMapRun::reportStarted(const tRunCopy& copy) { emit environment_.notifier.runStarted(senderKind_, keyText(copy)); }

void CKeyMapRun::reportStatus(const tRunCopy& copy)
{
    emit environment_.notifier.statusChanged(senderKind_, keyText(copy));
}

void CKeyMapRun::finishRun(tRunCopy& copy)
{
    copy.runnerStatus.running = 0;
    for (tKeyFrame& frame : copy.frames)
        frame.periodicActive = 0;
    // No runEnded signal is emitted while the environment is closing.
    if (!environment_.closing.load())
        emit environment_.notifier.runEnded(senderKind_, keyText(copy));
}

void CKeyMapRun::runKeyThread(tRunCopy& copy)
{
    if (copy.runnerStatus.managedRun == 1)
        runManaged(copy);
    else
        runNormal(copy);
    finishRun(copy);
}

// Single keys resend their first frame every interval milliseconds, or send it once when the
// interval is 0. Other kinds play the schedule in passes. With runTime and sleepTime both
// positive, the run alternates between sending for runTime minutes and idling for sleepTime
// minutes.
void CKeyMapRun::runNormal(tRunCopy& copy)
{
    tRunnerStatus& status = copy.runnerStatus;
    reportStarted(copy);
    const bool single = copy.type == KEY_TYPE_SINGLE;
    std::int64_t interval = 0;
    tSchedule schedule;
    if (single && !copy.frames.empty())
        interval = parseDecimal(copy.frames.front().periodicInterval);
    else if (!single)
        schedule = buildSchedule(copy);
    // Passes last until the last event's due time.
    const std::int64_t passLength = schedule.events.empty() ? 0 : schedule.events.back().dueTime;
    std::int64_t nextDeadline = interval;
    PassStart start = readPassStart();
    bool freshStart = true;
    status.passCount = 0;
    status.phaseMinutes = 0;

    const std::int64_t minute = minuteMilliseconds();
    const std::int64_t runTime = parseDecimal(copy.runTime);
    const std::int64_t sleepTime = parseDecimal(copy.sleepTime);
    const bool lifeCycle = runTime > 0 && sleepTime > 0;
    const std::int64_t runLength = runTime * minute;
    const std::int64_t cycleLength = runLength + sleepTime * minute;
    auto cycleStart = PassClock::now();
    const WaitAbort abort = abortFor(copy);
    const auto keepGoing = [&] { return status.running == 1 && status.repeat == 1 && deviceThere(); };

    for (;;) {
        if (lifeCycle) {
            const auto now = PassClock::now();
            const std::int64_t t = std::chrono::duration_cast<std::chrono::milliseconds>(now - cycleStart).count();
            if (t >= runLength) {
                // For example, with a 60000 ms minute, runTime 2 and sleepTime 1, t = 130000 lies
                // in the idle phase. From t = 180000 a new cycle starts.
                if (t < cycleLength) {
                    status.phaseMinutes = static_cast<std::int32_t>((t - runLength) / minute);
                } else {
                    status.phaseMinutes = static_cast<std::int32_t>((cycleLength - runLength) / minute);
                    cycleStart = now;
                }
                status.phase = 2;
                reportStatus(copy);
                sleepMilliseconds(100);
                // After idling, pass timing restarts from now.
                start = readPassStart();
                freshStart = true;
                nextDeadline = interval;
                if (!keepGoing())
                    break;
                continue;
            }
            status.phaseMinutes = static_cast<std::int32_t>(t / minute);
        }
        status.passCount.fetchAdd(1);
        status.phase = 1;
        reportStatus(copy);
        std::this_thread::yield();
        if (copy.frames.empty())
            break;
        if (single) {
            tKeyFrame& frame = copy.frames.front();
            frame.sent = 1;
            transmit(copy, buildKeyFrame(frame));
            if (interval > 0) {
                // Deadlines sit on a fixed grid from start (50, 100, 150 for an interval of 50),
                // so time spent sending does not add drift.
                waitUntil(start, nextDeadline * 1000, abort);
                nextDeadline += interval;
            } else {
                status.repeat = 0;
            }
            frame.sent = 0;
        } else {
            // The first pass starts at start; each later pass follows the previous one.
            if (!freshStart)
                start = followingPassStart(start, passLength);
            freshStart = false;
            // A pass that takes no time and sends nothing would only spin.
            if (playSchedule(copy, schedule, start, true) == 0 && passLength == 0)
                break;
        }
        if (!keepGoing())
            break;
    }
}

// Ends after runCount passes when that is positive, otherwise after runMinutes minutes, otherwise
// after one pass. Only scenario keys transmit; other kinds play only the timing and the frame
// flags.
void CKeyMapRun::runManaged(tRunCopy& copy)
{
    tRunnerStatus& status = copy.runnerStatus;
    reportStarted(copy);
    const tSchedule schedule = buildSchedule(copy);
    const std::int64_t passLength = schedule.events.back().dueTime;
    const bool transmitFrames = copy.type == KEY_TYPE_SCENARIO;
    const std::int64_t runCount = parseDecimal(copy.runCountText);
    const std::int64_t runMinutes = parseDecimal(copy.runTime);
    const std::int64_t minute = minuteMilliseconds();
    PassStart start = readPassStart();
    const PassStart runStart = start;
    bool freshStart = true;
    status.passCount = 0;
    status.phaseMinutes = 0;

    for (;;) {
        status.passCount.fetchAdd(1);
        status.phase = 1;
        reportStatus(copy);
        std::this_thread::yield();
        if (!freshStart)
            start = followingPassStart(start, passLength);
        freshStart = false;
        const int transmitted = playSchedule(copy, schedule, start, transmitFrames);
        if (!keepRunning(copy) || (transmitted == 0 && passLength == 0))
            break;
        if (runCount > 0) {
            if (status.passCount >= runCount)
                break;
        } else if (runMinutes > 0) {
            const std::int64_t elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(PassClock::now() - runStart).count();
            const auto minutes = static_cast<std::int32_t>(elapsed / minute);
            // The minute count is reported only when it changes.
            if (minutes != status.phaseMinutes) {
                status.phaseMinutes = minutes;
                reportStatus(copy);
            }
            if (elapsed >= runMinutes * minute)
                break;
        } else {
            break;
        }
    }
}

} // namespace kivplus
