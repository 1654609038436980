/*
 * Splits a file into lines from 64 KiB chunks. A line that lies whole in the chunk is handed out
 * in place; one that spans chunks or is too long is copied into the line buffer and cut at
 * kLineSize. countLogFileLines counts LF bytes with its own per-thread buffer.
 */
#include "trace/LogLineReader.h"

#include <cstring>

namespace kivplus {

bool LogLineReader::fill()
{
    // False at the end of the file or on a read error, which both end the lines.
    chunkPos_ = 0;
    chunkLen_ = std::fread(chunk_, 1, sizeof chunk_, file_);
    return chunkLen_ > 0;
}

bool LogLineReader::next(std::string_view& line)
{
    std::size_t length = 0;
    bool any = false;
    for (;;) {
        // At the end of the file, any partial last line is handed out without an LF; any is false
        // only when nothing was taken.
        if (chunkPos_ == chunkLen_ && !fill()) {
            line = std::string_view(line_, length);
            return any;
        }
        any = true;
        const char* start = chunk_ + chunkPos_;
        const std::size_t available = chunkLen_ - chunkPos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        // The take includes the LF; without one it is the rest of the chunk.
        const std::size_t take = lf ? std::size_t(lf - start) + 1 : available;
        consumed_ += take;
        // A whole line inside the chunk is handed out where it lies.
        if (length == 0 && lf && take <= kLineSize) {
            chunkPos_ += take;
            line = std::string_view(start, take);
            return true;
        }
        const std::size_t room = kLineSize - length;
        // Bytes past the room are dropped but still counted as consumed.
        std::memcpy(line_ + length, start, take < room ? take : room);
        length += take < room ? take : room;
        chunkPos_ += take;
        if (lf) {
            // On a cut line, the last byte kept is overwritten with the LF.
            line_[length - 1] = '\n';   // a cut line still ends with its line end
            line = std::string_view(line_, length);
            return true;
        }
    }
}

long countLogFileLines(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    // Starts at 1, so a file without any LF counts as one line.
    long lines = 1;
    static thread_local char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        const char* at = chunk;
        const char* end = chunk + n;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)))) != nullptr) {
            ++lines;
            ++at;
        }
    }
    std::fclose(file);
    return lines;
}

} // namespace kivplus
