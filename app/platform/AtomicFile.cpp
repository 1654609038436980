/*
 * Writes a file by way of a hidden temporary file beside it. The constructor creates that file
 * with mkstemp, the caller writes through fd(), and commit() closes it and renames it over the
 * target. The destructor's discard() removes whatever was not renamed. close() must come before
 * renameTo(), which refuses while the descriptor is still open.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivplus {

namespace {

// Loops because write may take only part of the bytes. A call interrupted by a signal is retried;
// any other error stops the loop with errno left set.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t newFileMode(const std::filesystem::path& target)
{
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. With umask 022, a new
    // target gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::filesystem::path folderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? "." : folder;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(std::move(target))
{
    std::error_code ec;
    // Resolving the link makes the rename replace the file it points to rather than the link
    // itself.
    if (std::filesystem::is_symlink(target_, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target_, ec);
        if (!ec)
            target_ = std::move(resolved);
    }
    const std::filesystem::path folder = folderOf(target_);
    // For a target "cfg.ini" the temporary file is ".cfg.ini.XXXXXX" in the same folder, so the
    // later rename stays within one folder.
    temp_ = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        fail("cannot create a temporary file in " + folder.string());
        temp_.clear();
    } else {
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::fail(const std::string& what)
{
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool AtomicFileWriter::close()
{
    if (fd_ < 0)
        return false;
    bool ok = ::fchmod(fd_, newFileMode(target_)) == 0 && ::fsync(fd_) == 0;
    if (!ok)
        fail("cannot write " + temp_);
    // A close error is recorded only when nothing failed before it, so error() keeps the first
    // failure.
    if (::close(fd_) != 0 && ok)
        ok = fail("cannot write " + temp_);
    fd_ = -1;
    return ok;
}

bool AtomicFileWriter::renameTo(const std::filesystem::path& target, bool replaceExisting)
{
    if (temp_.empty() || fd_ >= 0)
        return false;
    const int renamed = replaceExisting
                            ? ::rename(temp_.c_str(), target.c_str())
                            : ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (renamed != 0)
        return fail("cannot replace " + target.string());
    // Cleared at once so that discard() cannot unlink the file that now carries the target's name.
    // The folder is then synced so that the rename itself reaches the disk.
    temp_.clear();
    const int dirFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!close() || !renameTo(target_, true)) {
        discard();
        return false;
    }
    return true;
}

void AtomicFileWriter::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error)
{
    AtomicFileWriter file(target);
    std::string why;
    if (file.fd() < 0)
        why = file.error();
    else if (!writeAll(file.fd(), bytes))
        why = "cannot write " + file.temporaryPath() + ": " + std::strerror(errno);
    else if (!file.commit())
        why = file.error();
    if (why.empty())
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace kivplus
