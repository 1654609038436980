#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kivplus {

// A file written under a temporary name in its target's folder and renamed
// over the target only once it was written whole, flushed to disk and
// closed, so that the target holds either its old content or all of the new
// one. Whatever is not committed is removed: no temporary file remains.
class AtomicFileWriter {
public:
    // Creates the temporary file; fd() is -1 when it cannot (error() says why).
    // A target that is a symbolic link stands for the file it points to.
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& target() const { return target_; }
    const std::string& temporaryPath() const { return temp_; }
    const std::string& error() const { return error_; }

    // Gives the temporary file the mode a new target gets (or the old
    // target's), flushes it to disk and closes it.
    bool close();
    // Renames the closed file to target; with replaceExisting false an existing
    // file of that name is kept and the call fails (errno EEXIST), so that the
    // caller may try another name.
    bool renameTo(const std::filesystem::path& target, bool replaceExisting);
    // close() and renameTo(the target given at construction, replacing it).
    bool commit();
    // Removes the temporary file.
    void discard();

private:
    bool fail(const std::string& what);

    std::filesystem::path target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
};

// Writes bytes through an AtomicFileWriter. On failure the target is
// untouched, no temporary file remains, and error (when given) says why.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);

} // namespace kivplus
