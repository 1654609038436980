#include "trace/LogOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace kivplus {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

} // namespace

LogOutputFile::LogOutputFile(const std::string& path)
    : output_(path)
{
    // The stream writes through a copy of the descriptor, so that closing the
    // stream leaves the file open for the writer to flush to disk.
    const int fd = output_.fd() >= 0 ? ::fcntl(output_.fd(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0)
        return;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        return;
    }
    buffer_.resize(kBufferSize);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

LogOutputFile::~LogOutputFile()
{
    if (file_)
        std::fclose(file_);
}

bool LogOutputFile::commit()
{
    return commitAs(output_.target(), true);
}

bool LogOutputFile::commitAs(const std::filesystem::path& path, bool replaceExisting)
{
    if (!closed_) {
        if (!file_)
            return false;
        const bool written = std::fclose(file_) == 0;
        file_ = nullptr;
        closed_ = true;
        if (!written || !output_.close()) {
            output_.discard();
            return false;
        }
    }
    return output_.renameTo(path, replaceExisting);
}

} // namespace kivplus
