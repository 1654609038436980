#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kivplus {

// A file opened for writing a log, through a 256 KiB buffer: fewer write
// calls, and the file lands in the page cache in large pieces, which makes
// reading it back faster too. Closed at the latest when this goes.
class LogOutputFile {
public:
    explicit LogOutputFile(const std::string& path);
    ~LogOutputFile();
    LogOutputFile(const LogOutputFile&) = delete;
    LogOutputFile& operator=(const LogOutputFile&) = delete;

    // Null when the file could not be opened.
    std::FILE* get() const { return file_; }
    // Closes the file; false when what was still buffered could not be written.
    bool close();

private:
    std::vector<char> buffer_;
    std::FILE* file_;
};

} // namespace kivplus
