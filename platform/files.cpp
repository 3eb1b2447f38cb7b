/*
 * Streams bytes into a temporary file beside the target and moves it into place only at the end.
 * The constructor opens it, Write keeps the first error in errno_ and ignores later pieces, Commit
 * flushes, syncs, closes and renames, and the destructor deletes whatever was not committed.
 */
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

AtomicFileWriter::AtomicFileWriter(const fs::path& path) : path_(path) {
    static std::atomic<unsigned> counter{0};
    tmp_ = path;
    // Process id and process-wide counter keep two writers of one target apart: out.csv.tmp4711-0
    // and out.csv.tmp4711-1.
    tmp_ += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    errno = 0;
    file_ = std::fopen(tmp_.c_str(), "wb");
    if (!file_) errno_ = errno ? errno : EIO;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_) std::fclose(file_);
    if (!committed_) {
        std::error_code ec;
        fs::remove(tmp_, ec);
    }
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (!file_ || errno_ || bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) errno_ = errno ? errno : EIO;
}

bool AtomicFileWriter::Commit(std::string* why, const fs::path& keepOldAs) {
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!file_) return fail(std::strerror(errno_ ? errno_ : EIO));
    errno = 0;
    bool ok = errno_ == 0;
    // Each call stands before "&& ok" so that it runs even after an earlier failure; a skipped
    // fclose would leak the handle.
    ok = std::fflush(file_) == 0 && ok;
    ok = ::fsync(fileno(file_)) == 0 && ok;
    // Taken before fclose, which may change errno; an error remembered by Write wins.
    const int writeErrno = errno_ ? errno_ : errno;
    ok = std::fclose(file_) == 0 && ok;
    // Keeps the destructor from closing the handle a second time.
    file_ = nullptr;
    if (!ok) return fail(std::strerror(writeErrno ? writeErrno : EIO));
    std::error_code ec;
    if (!keepOldAs.empty() && fs::exists(fs::symlink_status(path_, ec))) {
        fs::remove(keepOldAs, ec);  // an older copy (a folder only when empty)
        fs::rename(path_, keepOldAs, ec);
        if (ec) return fail("cannot keep the old file as " + keepOldAs.string() + ": " + ec.message());
    }
    fs::rename(tmp_, path_, ec);
    if (ec) return fail(ec.message());
    committed_ = true;
    return true;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* why, const fs::path& keepOldAs) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    return writer.Commit(why, keepOldAs);
}

}  // namespace plat
