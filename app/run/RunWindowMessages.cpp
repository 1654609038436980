/*
 * Forwards the runners' notifier signals to the window-facing signals. Each goes through a queued
 * connection, so the emission happens on this object's thread.
 */
#include "run/RunWindowMessages.h"

#include "run/CProgressiveRun.h"
#include "run/RunNotifier.h"

namespace kivplus {

namespace {

// Progressive senders refresh with 2 and all others with 0. A direction change always refreshes
// with 2.
int refreshParameter(int runnerKind) { return runnerKind == CProgressiveRun::kSenderKind ? 2 : 0; }

} // namespace

RunWindowMessages::RunWindowMessages(RunNotifier& notifier, QObject* parent) : QObject(parent)
{
    constexpr auto queued = Qt::QueuedConnection;
    connect(&notifier, &RunNotifier::runStarted, this,
            [this](int kind, const QString&) { refresh(refreshParameter(kind)); }, queued);
    connect(&notifier, &RunNotifier::runEnded, this,
            [this](int kind, const QString&) { refresh(refreshParameter(kind)); }, queued);
    connect(&notifier, &RunNotifier::directionChanged, this, [this](const QString&, int) { refresh(2); }, queued);
    connect(&notifier, &RunNotifier::statusChanged, this, [this](int, const QString&) { statusChanged(); }, queued);
    // A group start rebuilds the tree instead of refreshing it.
    connect(&notifier, &RunNotifier::groupStarted, this, [this] { rebuildTree(); }, queued);
    connect(&notifier, &RunNotifier::groupEnded, this, [this] { refresh(0); }, queued);
}

} // namespace kivplus
