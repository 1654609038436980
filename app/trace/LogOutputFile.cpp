#include "trace/LogOutputFile.h"

namespace kivplus {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

} // namespace

LogOutputFile::LogOutputFile(const std::string& path)
    : buffer_(kBufferSize)
    , file_(std::fopen(path.c_str(), "wb"))
{
    if (file_)
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

LogOutputFile::~LogOutputFile()
{
    close();
}

bool LogOutputFile::close()
{
    if (!file_)
        return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

} // namespace kivplus
