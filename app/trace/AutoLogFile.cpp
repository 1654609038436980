/*
 * Writes the live log's automatic log files, one at a time, into a run folder made once from a
 * timestamp and then kept. open() closes any previous file, creates the folder if needed and
 * starts a new file, write() appends and flushes each block of records, and close() gives the file
 * its final name. failed_ stays set after any failed block until the next open(). The name helpers
 * build the folder and file names from the local time of open().
 */
#include "trace/AutoLogFile.h"

#include "trace/LogFormats.h"
#include "trace/LogOutputFile.h"

#include <QStandardPaths>

#include <cerrno>
#include <filesystem>

namespace kivplus {

namespace {

constexpr int kMaxAttempts = 1000;

} // namespace

std::string defaultLogFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the current directory, giving "./KIVPlus".
    return (documents.isEmpty() ? QStringLiteral(".") : documents).toStdString() + "/KIVPlus";
}

std::string runFolderName(const std::string& baseFolder, const std::tm& local)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return baseFolder + "/" + stamp;
}

std::string autoLogFileName(const std::string& runFolder, const std::tm& local, int attempt)
{
    char name[48];
    // At 09:05:03, attempt 1 gives "KIVLog_090503.kl" and attempt 3 gives "KIVLog_090503_3.kl".
    if (attempt <= 1)
        std::snprintf(name, sizeof name, "KIVLog_%02d%02d%02d.kl", local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(name, sizeof name, "KIVLog_%02d%02d%02d_%d.kl", local.tm_hour, local.tm_min, local.tm_sec,
                      attempt);
    return runFolder + "/" + name;
}

bool AutoLogFile::open(const std::string& baseFolder)
{
    // The previous file gets its name before opened_ changes, since close() names it from that
    // time.
    close();
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &opened_);

    // runFolder_ survives close(), so every file after the first goes into the same run folder.
    if (runFolder_.empty())
        runFolder_ = runFolderName(baseFolder.empty() ? defaultLogFolder() : baseFolder, opened_);
    std::error_code ec;
    std::filesystem::create_directories(runFolder_, ec);
    if (!std::filesystem::is_directory(runFolder_)) {
        // No folder was made: the next file chooses again.
        path_ = runFolder_;
        runFolder_.clear();
        return false;
    }

    // The first name not taken now; the name is taken for good when the file
    // closes (see close()).
    int attempt = 1;
    path_ = autoLogFileName(runFolder_, opened_, attempt);
    // Tries at most kMaxAttempts names.
    while (std::filesystem::exists(path_, ec) && attempt < kMaxAttempts)
        path_ = autoLogFileName(runFolder_, opened_, ++attempt);
    file_ = std::make_unique<LogOutputFile>(path_);
    if (!file_->get()) {
        file_.reset();
        return false;
    }
    failed_ = false;
    return true;
}

bool AutoLogFile::write(const CTraceData* records, int count)
{
    if (!file_)
        return false;
    // The flush after each block puts records on disk as they come.
    const bool written = writeKlRecords(file_->get(), records, count) && std::fflush(file_->get()) == 0;
    // failed_ stays set, so close() drops the file even if later blocks succeed.
    failed_ = failed_ || !written;
    return written;
}

bool AutoLogFile::close()
{
    if (!file_)
        return true;
    // The first free name of the second the file was opened in; a file not
    // written whole is dropped with file_.
    bool ok = !failed_;
    for (int attempt = 1; ok; ++attempt) {
        path_ = autoLogFileName(runFolder_, opened_, attempt);
        if (file_->commitAs(path_, false))
            break;
        // Only a name already taken (EEXIST) moves on to the next suffix; any other commit error
        // ends the loop with false.
        ok = errno == EEXIST && attempt < kMaxAttempts;
    }
    file_.reset();
    return ok;
}

} // namespace kivplus
