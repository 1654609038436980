#pragma once

#include "platform/AtomicFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kivplus {

// A log file being written, through a 256 KiB buffer: fewer write calls, and
// the file lands in the page cache in large pieces, which makes reading it
// back faster too. The records go to a temporary file beside the target,
// which takes the target's place only when everything was written; a file
// that is not committed is removed, the target untouched.
class LogOutputFile {
public:
    explicit LogOutputFile(const std::string& path);
    ~LogOutputFile();
    LogOutputFile(const LogOutputFile&) = delete;
    LogOutputFile& operator=(const LogOutputFile&) = delete;

    // Null when the temporary file could not be made.
    std::FILE* get() const { return file_; }
    // Closes the file and puts it in the target's place; false (and the target
    // untouched) when what was still buffered could not be written.
    bool commit();
    // The same to another name, which an existing file keeps when
    // replaceExisting is false: the call fails then with errno EEXIST and
    // may be repeated with another name.
    bool commitAs(const std::filesystem::path& path, bool replaceExisting);

private:
    AtomicFileWriter output_;
    std::vector<char> buffer_;
    std::FILE* file_ = nullptr;
    bool closed_ = false;
};

} // namespace kivplus
