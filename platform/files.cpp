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

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* why, const fs::path& keepOldAs) {
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    static std::atomic<unsigned> counter{0};
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::error_code ec;
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    errno = 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    const int writeErrno = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        fs::remove(tmp, ec);
        return fail(std::strerror(writeErrno ? writeErrno : EIO));
    }
    if (!keepOldAs.empty() && fs::exists(fs::symlink_status(path, ec))) {
        fs::remove(keepOldAs, ec);  // an older copy (a folder only when empty)
        fs::rename(path, keepOldAs, ec);
        if (ec) {
            const std::string reason = "cannot keep the old file as " + keepOldAs.string() + ": " + ec.message();
            fs::remove(tmp, ec);
            return fail(reason);
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(tmp, ec);
        return fail(reason);
    }
    return true;
}

}  // namespace plat
