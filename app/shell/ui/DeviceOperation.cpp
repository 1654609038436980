/*
 * Runs one device operation through a DeviceJob behind an application-modal progress dialog with
 * no Cancel button, and returns the operation's result once the job ends.
 */
#include "shell/ui/DeviceOperation.h"

#include "device/DeviceJob.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <atomic>

namespace kivplus {

bool runDeviceOperation(QWidget* parent, const QString& label,
                        const std::function<bool(const OperationProgress& progress)>& operation)
{
    QProgressDialog dialog(label, QString(), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("KIV Raze"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setCancelButton(nullptr);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);

    QEventLoop loop;
    std::atomic<bool> result{false};
    // Reports are queued to the dialog, so progress may come from any thread; the 0 to 0 range
    // shows a busy bar until a report sets a maximum.
    const OperationProgress progress = [&dialog](int done, int total) {
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, done, total] {
                dialog.setMaximum(total);
                dialog.setValue(done);
            },
            Qt::QueuedConnection);
    };
    DeviceJob job;
    job.start([&] { return operation(progress); },
              [&](bool succeeded) {
                  result.store(succeeded);
                  QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
              });
    dialog.show();
    // Returns once the completion callback queues quit; wait then ensures the job ended before the
    // captured locals go away.
    loop.exec();
    job.wait();
    return result.load();
}

} // namespace kivplus
