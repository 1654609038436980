/*
 * Ignition variant of the key-map runner. Starting a key stops every other key, applies any
 * pending key-map edit, and runs the key on the single ignition thread. That thread plays one pass
 * of the schedule. It then keeps resending the schedule's continuing frames at their own intervals
 * while repeat stays on, the key stays running and the device stays connected.
 */
#include "run/CIgnitionRun.h"

#include "run/KeyFrameBuild.h"
#include "run/RunEnvironment.h"

namespace kivplus {

namespace {

// Every ignition position runs on the one thread of this entry.
const std::string kIgnitionThread = "ignition";

} // namespace

CIgnitionRun::CIgnitionRun(RunEnvironment& environment) : CKeyMapRun(environment, kSenderKind) {}

CIgnitionRun::~CIgnitionRun() { shutdown(); }

void CIgnitionRun::startKey(const std::string& name)
{
    // controlLock_ is held across stopping, editing and launching, so loads and removals cannot
    // interleave with a start.
    std::lock_guard control(controlLock_);
    if (!lockedFind(name))
        return;
    stopAll();
    // takeKeyMapEdit may reload the key or remove it (returning false), so the copy is looked up
    // again.
    tRunCopy* copy = takeKeyMapEdit(name) ? lockedFind(name) : nullptr;
    if (!copy)
        return;
    launch(kIgnitionThread, *copy, [this](tRunCopy& run) { runIgnition(run); });
}

void CIgnitionRun::runIgnition(tRunCopy& copy)
{
    tRunnerStatus& status = copy.runnerStatus;
    status.passCount = 1;
    reportStarted(copy);
    const PassStart start = readPassStart();
    tSchedule schedule = buildSchedule(copy);
    playSchedule(copy, schedule, start, true);

    std::vector<tScheduleItem>& repetitions = schedule.continuing;
    if (!repetitions.empty() && status.running == 1) {
        while (status.repeat == 1 && deviceThere()) {
            const std::int64_t elapsed = microsecondsSince(start);
            for (tScheduleItem& repetition : repetitions) {
                if (!deviceThere())
                    break;
                // Due times are in milliseconds and elapsed time is in microseconds. For example,
                // with due 100 and interval 50, the frame is sent once 100 ms have passed and is
                // next due at 150.
                if (elapsed >= repetition.dueTime * 1000) {
                    transmit(copy, buildKeyFrame(copy.frames[static_cast<std::size_t>(repetition.frameIndex)]));
                    repetition.dueTime += repetition.interval;
                }
                if (status.running != 1)
                    break;
            }
            // The 1 ms sleep keeps the repetition loop from spinning.
            sleepMilliseconds(1);
            if (status.running != 1)
                break;
        }
    }
    finishRun(copy);
}

} // namespace kivplus
