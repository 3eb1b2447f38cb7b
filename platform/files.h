// Reading and writing whole files: the check every reader makes before it
// opens, and writing so that a failure never truncates or destroys the file
// that was there (a temporary file beside the target, synced, then renamed over it).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// True when the path names a regular file (symbolic links followed). Every
// reader asks before it opens: opening a named pipe waits for a writer, and a
// directory or a device is no document.
inline bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// False when the temporary file cannot be created or written or the rename
// fails, with the reason in *why when given; the target is then untouched and
// no temporary file is left. With keepOldAs, a target that exists is renamed
// to keepOldAs (replacing an older file there) just before the new one takes
// its place; when that fails nothing is replaced.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr,
                         const std::filesystem::path& keepOldAs = {});

// The same promise for a file written in pieces (a long export streamed row by
// row): Write appends to the temporary file, Commit syncs it and renames it
// over the target. A writer destroyed without a successful Commit removes the
// temporary file and leaves the target as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // A failed write is remembered and reported by Commit.
    void Write(std::string_view bytes);
    // False, with the reason in *why when given, when any step failed.
    bool Commit(std::string* why = nullptr, const std::filesystem::path& keepOldAs = {});

private:
    std::filesystem::path path_, tmp_;
    std::FILE* file_ = nullptr;
    int errno_ = 0;
    bool committed_ = false;
};

}  // namespace plat
