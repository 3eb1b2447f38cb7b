/*
 * Splits a path string into directory, title and extension, and builds names, folder levels and
 * file information from those parts. SetPath must run first, since the other methods read only
 * what it stored. Folder levels are split on the first request and kept until the next SetPath.
 * ParseAngle works on the title alone, without touching the file, while QueryFileInfo goes to the
 * disk at each call.
 */
#include "shell/ui/path.h"

#include <cctype>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
void CPath::SetPath(const std::string& path) {
    fullPath_ = path;
    drive_.clear();
    levels_.clear();
    levelsDone_ = false;
    directory_.clear();
    title_.clear();
    extension_.clear();
    relative_ = false;

    std::string p = path;
    // Quotes are removed only as a pair; a lone quote stays part of the name. The text "" in
    // quotes leaves an empty path, and all parts stay empty.
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"') p = p.substr(1, p.size() - 2);
    if (p.empty()) return;

    const std::size_t slash = p.rfind('/');
    std::string name;
    if (slash == std::string::npos) {
        name = p;
    } else {
        // The slash stays with the directory: "a/b/c.txt" gives "a/b/" and "c.txt", and "/c.txt"
        // gives "/" and "c.txt".
        directory_ = p.substr(0, slash + 1);
        name = p.substr(slash + 1);
    }
    // A bare name without a directory leaves relative_ false.
    if (!directory_.empty()) relative_ = directory_.front() != '/';

    // The extension starts at the last dot of the name; a name that only
    // begins with a dot (".levels") is a title without extension.
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" has the title "a.tar" and the extension "gz".
    if (dot == std::string::npos || dot == 0) {
        title_ = name;
        return;
    }
    title_ = name.substr(0, dot);
    extension_ = name.substr(dot + 1);
}

std::string CPath::GetFileName() const {
    return extension_.empty() ? title_ : title_ + "." + extension_;
}

std::string CPath::GetDotExtension() const { return extension_.empty() ? std::string() : "." + extension_; }

std::string CPath::GetLocation() const { return drive_ + directory_; }

std::filesystem::path CPath::GetFilePath() const { return std::filesystem::path(GetLocation() + GetFileName()); }

std::string CPath::GetDirPart(int index) {
    if (index < 0) return directory_;
    if (!levelsDone_ && !directory_.empty()) {
        // Set before the split, so a directory without levels, such as "/", is not searched again.
        levelsDone_ = true;
        // Skip the root '/' of an absolute directory. Every text up to the
        // next '/' is a level; the text after the last '/' is not.
        std::size_t pos = relative_ ? 0 : 1;
        // For "/a/b/" the search starts at 1 and stores "a" and "b"; the trailing slash is what
        // closes the last level.
        for (;;) {
            const std::size_t next = directory_.find('/', pos);
            if (next == std::string::npos) break;
            levels_.push_back(directory_.substr(pos, next - pos));
            pos = next + 1;
        }
    }
    return static_cast<std::size_t>(index) < levels_.size() ? levels_[static_cast<std::size_t>(index)]
                                                            : std::string();
}

bool CPath::QueryFileInfo() {
    // Cleared first, so that every failing return leaves an all-zero record.
    info_ = {};
    const std::string file = GetLocation() + GetFileName();
    // The type is checked before opening because open() on a FIFO could block.
    if (file.empty() || !plat::IsRegularFile(file)) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checks the type again on the open descriptor, since the path may have come to name something
    // else after the first check.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok) return false;
    info_.size = static_cast<std::uint64_t>(st.st_size);
    info_.lastWriteTime = static_cast<std::int64_t>(st.st_mtime);
    info_.fileId = static_cast<std::uint64_t>(st.st_ino);
    info_.volumeId = static_cast<std::uint64_t>(st.st_dev);
    info_.linkCount = static_cast<std::uint32_t>(st.st_nlink);
    return true;
}

bool CPath::GetFileSize(std::uint64_t& size) {
    const bool ok = QueryFileInfo();
    // On failure this copies the 0 from the cleared record.
    size = info_.size;
    return ok;
}

// Reads the title from its end: digits, sign, then "_deg". Both results are cleared at the start
// and set only after the whole pattern has matched, so a failed call leaves an empty prefix and
// angle 0.
bool CDirFilePath::ParseAngle() {
    namePrefix_.clear();
    angle_ = 0.0f;
    const std::string& t = GetFileTitle();
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const int n = static_cast<int>(t.size());
    if (n <= 1 || !isDigit(t[n - 1])) return false;

    // Digits read backwards, weighted 1, 10, 100, ...; at most six of them.
    float angle = 0.0f, weight = 1.0f;
    int i = n - 1, digits = 0;
    while (i >= 0 && isDigit(t[i])) {
        if (++digits > kMaxAngleDigits) return false;
        angle += static_cast<float>(t[i] - '0') * weight;
        weight *= 10.0f;
        --i;
    }
    if (i < 1) return false;  // nothing but the first character before the digits
    // A run of four to six digits is in tenths: "0455" sums to 455 and becomes 45.5. Three digits
    // or fewer are whole degrees.
    if (digits > 3) angle /= 10.0f;
    if (!std::isfinite(angle) || angle > 360.0f) return false;
    // Folds the upper half circle to negative angles, so 270 becomes -90. The sign is applied
    // afterwards: "-270" therefore ends as 90.
    if (angle > 180.0f) angle -= 360.0f;
    if (t[i] == '+') --i;
    if (i >= 0 && t[i] == '-') {
        angle = -angle;
        --i;
    }
    // "_deg" (any letter case) must end at i, with a character before it.
    if (i < 4) return false;
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    if (t[i - 3] != '_' || lower(t[i - 2]) != 'd' || lower(t[i - 1]) != 'e' || lower(t[i]) != 'g') return false;
    // Keeps the title's own letter case, as in "spk_DEG".
    namePrefix_ = t.substr(0, static_cast<std::size_t>(i) + 1);
    angle_ = angle;
    return true;
}
