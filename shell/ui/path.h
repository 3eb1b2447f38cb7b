// Splitting a file path into directory, file title and extension, rebuilding
// the file name and location from the parts, listing the directory's levels
// and reading the file's size. On this platform '/' is the only separator and
// there is no drive, so GetLocation() + GetFileName() names the same file as
// the path that was given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What QueryFileInfo reads about a file; all zero when it could not be read.
struct PathFileInfo {
    std::uint64_t size = 0;           // bytes
    std::int64_t lastWriteTime = 0;   // seconds since 1970
    std::uint64_t fileId = 0;         // inode number
    std::uint64_t volumeId = 0;       // device number
    std::uint32_t linkCount = 0;
};

class CPath {
public:
    CPath() = default;
    explicit CPath(const std::string& path) { SetPath(path); }
    virtual ~CPath() = default;

    // Splits the path. A pair of double quotes around the whole path is removed
    // first. Any length is accepted.
    void SetPath(const std::string& path);

    const std::string& GetFullPath() const { return fullPath_; }
    // Always empty here; kept so that callers written for drive letters work.
    const std::string& GetDrive() const { return drive_; }
    // The directory with its trailing '/', or empty.
    const std::string& GetDirectory() const { return directory_; }
    const std::string& GetFileTitle() const { return title_; }
    // The extension without any dot.
    const std::string& GetExtension() const { return extension_; }
    bool IsRelative() const { return relative_; }

    // Title + "." + extension, or the title alone when there is no extension.
    std::string GetFileName() const;
    // "." + extension, or empty.
    std::string GetDotExtension() const;
    // Drive + directory.
    std::string GetLocation() const;
    // Location + file name, as a path to open.
    std::filesystem::path GetFilePath() const;
    // index < 0: the directory; otherwise folder level `index` below the root
    // (0 = the first), or empty when there is no such level.
    std::string GetDirPart(int index);

    // Opens the file for reading and reads its information; false (and an
    // all-zero record) when it is missing, not a regular file or unreadable.
    bool QueryFileInfo();
    const PathFileInfo& FileInfo() const { return info_; }
    // The file's size in bytes (64-bit); 0 and false when it cannot be read.
    bool GetFileSize(std::uint64_t& size);

private:
    std::string fullPath_;
    std::string drive_;
    std::vector<std::string> levels_;
    bool levelsDone_ = false;
    std::string directory_;
    std::string title_;
    std::string extension_;
    bool relative_ = false;
    PathFileInfo info_;
};

// A measurement file whose title ends in "_deg" and an angle, for example
// "spk_deg-30" (−30°) or "spk_DEG0455" (45.5°: four digits carry a tenth).
class CDirFilePath : public CPath {
public:
    using CPath::CPath;

    // Reads the angle from the file title; false when the title carries none.
    bool ParseAngle();
    // The title up to and including "_deg"; set by ParseAngle.
    const std::string& GetNamePrefix() const { return namePrefix_; }
    float GetAngle() const { return angle_; }

    // Longest digit run accepted as an angle.
    static constexpr int kMaxAngleDigits = 6;

private:
    std::string namePrefix_;
    float angle_ = 0.0f;
};
