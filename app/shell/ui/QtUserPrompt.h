#pragma once

#include "platform/UserPrompt.h"

#include <memory>

class QProgressDialog;
class QWidget;

namespace kivplus {

// UserPrompt with message boxes and file dialogs. Calls from a worker thread
// (a device transfer) are carried out on the user-interface thread, which the
// caller waits for.
class QtUserPrompt : public UserPrompt {
public:
    explicit QtUserPrompt(QWidget* parent = nullptr);
    ~QtUserPrompt() override;
    void setParent(QWidget* parent) { parent_ = parent; }

    void information(const std::string& text) override;
    void error(const std::string& text) override;
    Answer question(const std::string& text) override;
    Answer questionWithCancel(const std::string& text) override;
    std::string chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::string chooseOpenFileIn(const std::string& title, const std::string& filter,
                                 const std::string& folder) override;
    std::string chooseSaveFile(const std::string& title, const std::string& filter,
                               const std::string& suggestedName) override;
    std::string chooseFolder(const std::string& title, const std::string& start) override;
    void setBusy(bool busy) override;
    // An application-modal progress dialog with a Cancel button, shown when the
    // work lasts; reporting lets the windows handle their events meanwhile.
    void beginProgress(const std::string& label) override;
    bool reportProgress(std::uint64_t done, std::uint64_t total) override;
    void endProgress() override;

private:
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> progress_;
};

} // namespace kivplus
