#pragma once

#include <QObject>

namespace kivplus {

class RunNotifier;

// The main window's run messages to the run manager, the scenario group
// window and the panel. The runners' reports reach it through queued
// connections, so its signals are always emitted on the user-interface
// thread it lives on and no runner thread ever waits for a window; the
// windows' own requests (a sweep change, a key started from the panel) go
// through the same signals.
class RunWindowMessages : public QObject {
    Q_OBJECT
public:
    explicit RunWindowMessages(RunNotifier& notifier, QObject* parent = nullptr);

    // Keys were loaded into or removed from a runner, or the group changed.
    void rebuildTree() { emit treeRebuildRequested(); }
    // A key or the group started or ended, or a sweep direction changed;
    // 2 when a progressive key is concerned, 0 otherwise.
    void refresh(int parameter) { emit refreshRequested(parameter); }
    // A running key's pass count, phase or sweep value moved on.
    void statusChanged() { emit statusRequested(); }
    // File > New: every run window forgets what it showed.
    void reset() { emit resetRequested(); }

signals:
    void treeRebuildRequested();
    void refreshRequested(int parameter);
    void statusRequested();
    void resetRequested();
};

} // namespace kivplus
