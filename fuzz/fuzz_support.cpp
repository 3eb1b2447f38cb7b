#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::vector<std::string> gBoxes;

// The readers' own messages go to stderr, which the fuzz runs close
// (-close_fd_mask=2) to keep their logs small; a failed check is reported
// through a copy of stderr taken before that.
const int gReportFd = ::dup(2);

void RemoveWorkDir();

// $TMPDIR, else a memory file system when there is one, else /tmp: every
// input goes through a file, and a disk would make each one a disk write
// (and each save of the settings a wait for the disk).
std::string TempRoot() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return "/tmp";
}

fs::path MakeWorkDir() {
    std::string pattern = TempRoot() + "/sorv-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("sorv fuzz: cannot make a work folder");
        std::abort();
    }
    std::atexit(RemoveWorkDir);
    return pattern;
}

void RemoveWorkDir() {
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
}

}  // namespace

const fs::path& WorkDir() {
    // Never destroyed: the exit handler MakeWorkDir registers runs after the
    // statics made later are gone, and still needs the path.
    static const fs::path& dir = *new fs::path(MakeWorkDir());
    return dir;
}

const fs::path& WriteInput(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    // Straight to the file, without a stream's buffer; the folder is made
    // only when the file cannot be opened without it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) Require(false, "cannot write the input file " + path.string());
    return path;
}

std::string ReadFile(const fs::path& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Require(f != nullptr, "cannot read " + path.string());
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

void Require(bool condition, const char* what) {
    if (condition) return;
    const std::string text = std::string("sorv fuzz check failed: ") + what + "\n";
    if (gReportFd < 0 || ::write(gReportFd, text.data(), text.size()) < 0)
        std::fputs(text.c_str(), stderr);
    std::abort();
}

void Require(bool condition, const std::string& what) { Require(condition, what.c_str()); }

void RecordMessageBoxes() {
    plat::SetMessageBoxHook([](const std::string& text, const std::string&, long) {
        gBoxes.push_back(text);
        return 0;
    });
}

const std::vector<std::string>& Boxes() { return gBoxes; }

void ClearBoxes() { gBoxes.clear(); }

std::string ValueText(const plat::Profile& profile, const std::string& section, const std::string& key) {
    std::string out;
    ValueText(profile, section, key, out);
    return out;
}

void ValueText(const plat::Profile& profile, const std::string& section, const std::string& key, std::string& out) {
    out.clear();
    if (!profile.AppendStoredText(section, key, out)) out = "-";
}

}  // namespace fuzz
