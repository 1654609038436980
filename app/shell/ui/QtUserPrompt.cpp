/*
 * Carries out UserPrompt with Qt message boxes and file dialogs, passing each through onUiThread
 * so a call from another thread waits on the user-interface thread for the answer. The progress
 * methods keep one QProgressDialog in progress_ from beginProgress until endProgress and do not go
 * through onUiThread.
 */
#include "shell/ui/QtUserPrompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>

namespace kivplus {

namespace {

const QString kCaption = QStringLiteral("KIV Raze");

// Runs work on the user-interface thread and returns its result.
template <typename Work>
auto onUiThread(Work work) -> decltype(work())
{
    // On the user-interface thread the work runs at once, since a blocking queued call from that
    // thread would deadlock.
    if (QThread::currentThread() == qApp->thread())
        return work();
    // The result must be default-constructible and non-void, which is why setBusy's work returns
    // 0.
    decltype(work()) result{};
    QMetaObject::invokeMethod(qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QtUserPrompt::QtUserPrompt(QWidget* parent) : parent_(parent) {}

QtUserPrompt::~QtUserPrompt() = default;

void QtUserPrompt::information(const std::string& text)
{
    onUiThread([&] { return QMessageBox::information(parent_, kCaption, q(text)); });
}

void QtUserPrompt::error(const std::string& text)
{
    onUiThread([&] { return QMessageBox::critical(parent_, kCaption, q(text)); });
}

UserPrompt::Answer QtUserPrompt::question(const std::string& text)
{
    return onUiThread([&] {
        return QMessageBox::question(parent_, kCaption, q(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                   ? Answer::Yes
                   : Answer::No;
    });
}

UserPrompt::Answer QtUserPrompt::questionWithCancel(const std::string& text)
{
    return onUiThread([&] {
        switch (QMessageBox::question(parent_, kCaption, q(text),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            // Any answer other than Yes or No is taken as Cancel.
            return Answer::Cancel;
        }
    });
}

std::string QtUserPrompt::chooseOpenFile(const std::string& title, const std::string& filter)
{
    return chooseOpenFileIn(title, filter, {});
}

std::string QtUserPrompt::chooseOpenFileIn(const std::string& title, const std::string& filter,
                                           const std::string& folder)
{
    return onUiThread([&] {
        // A cancelled dialog gives an empty string.
        return QFileDialog::getOpenFileName(parent_, q(title), q(folder), q(filter)).toStdString();
    });
}

std::string QtUserPrompt::chooseSaveFile(const std::string& title, const std::string& filter,
                                         const std::string& suggestedName)
{
    return onUiThread([&] {
        return QFileDialog::getSaveFileName(parent_, q(title), q(suggestedName), q(filter)).toStdString();
    });
}

std::string QtUserPrompt::chooseFolder(const std::string& title, const std::string& start)
{
    return onUiThread([&] {
        return QFileDialog::getExistingDirectory(parent_, q(title), q(start), QFileDialog::ShowDirsOnly)
            .toStdString();
    });
}

void QtUserPrompt::setBusy(bool busy)
{
    onUiThread([busy] {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        return 0;
    });
}

void QtUserPrompt::beginProgress(const std::string& label)
{
    progress_ = std::make_unique<QProgressDialog>(q(label), QStringLiteral("Cancel"), 0, 1000, parent_);
    progress_->setWindowTitle(kCaption);
    // Every window waits: the log being read must not be used meanwhile.
    progress_->setWindowModality(Qt::ApplicationModal);
    // Shown only once the work lasts 300 ms; autoClose and autoReset are off so reaching the
    // maximum neither hides nor resets it.
    progress_->setMinimumDuration(300);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
}

bool QtUserPrompt::reportProgress(std::uint64_t done, std::uint64_t total)
{
    // Without beginProgress there is no dialog, and the work is told to go on.
    if (!progress_)
        return true;
    // Scaled to 0..1000 with done clamped to total: 250 of 1000 gives 250, 3 of 2 gives 1000 and
    // then 999 after the cap; a zero total shows 0.
    const int value = total > 0 ? int(std::min<std::uint64_t>(done, total) * 1000 / total) : 0;
    // Setting the value of a modal dialog lets the window handle its events, the Cancel button among them.
    progress_->setValue(value < 1000 ? value : 999);
    // processEvents lets a click on Cancel be seen before wasCanceled is read.
    QCoreApplication::processEvents();
    return !progress_->wasCanceled();
}

void QtUserPrompt::endProgress()
{
    // Destroying the dialog closes it.
    progress_.reset();
}

} // namespace kivplus
