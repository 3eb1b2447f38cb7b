/*
 * Checks how CPath cuts a path string into directory, title, extension and numbered directory
 * levels, and how it reads a file's size from disk. The splitting tests use made-up paths and need
 * no files; the size test creates a real file in the temporary directory and removes it half way,
 * to see the same object report first a present and then a missing file. CDirFilePath is tested
 * for reading an angle and a name prefix from the end of a file title.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "shell/ui/path.h"

namespace fs = std::filesystem;

TEST(Path, SplitsAnAbsolutePath) {
    CPath p("/data/meas/spk.pir");
    EXPECT_EQ(p.GetDrive(), "");
    EXPECT_EQ(p.GetDirectory(), "/data/meas/");
    EXPECT_EQ(p.GetFileTitle(), "spk");
    EXPECT_EQ(p.GetExtension(), "pir");
    EXPECT_EQ(p.GetDotExtension(), ".pir");
    EXPECT_EQ(p.GetFileName(), "spk.pir");
    EXPECT_EQ(p.GetLocation(), "/data/meas/");
    EXPECT_EQ(p.GetFilePath(), fs::path("/data/meas/spk.pir"));
    EXPECT_FALSE(p.IsRelative());
    EXPECT_EQ(p.GetDirPart(-1), "/data/meas/");
    EXPECT_EQ(p.GetDirPart(0), "data");
    // Levels count from 0 after the leading separator. Index -1 gives the whole directory, and an
    // index past the last level gives an empty string.
    EXPECT_EQ(p.GetDirPart(1), "meas");
    EXPECT_EQ(p.GetDirPart(2), "");
}

TEST(Path, SplitsTable) {
    struct Case {
        const char* path;
        const char* dir;
        const char* title;
        const char* ext;
        const char* fileName;
        bool relative;
    };
    // The title ends at the last dot, so x.y.txt has the title x.y, but the leading dot of .levels
    // starts no extension. A backslash is an ordinary character here, which leaves the whole C:
    // path in the title. A bare file name does not count as relative, while meas/levels does.
    const Case cases[] = {
        {"/data/x.y.txt", "/data/", "x.y", "txt", "x.y.txt", false},
        {"\"/my data/spk 1.pir\"", "/my data/", "spk 1", "pir", "spk 1.pir", false},
        {"meas/levels", "meas/", "levels", "", "levels", true},
        {"spk.pir", "", "spk", "pir", "spk.pir", false},
        {"/home/u/.levels", "/home/u/", ".levels", "", ".levels", false},
        {"/home/u/", "/home/u/", "", "", "", false},
        {"C:\\data\\spk.pir", "", "C:\\data\\spk", "pir", "C:\\data\\spk.pir", false},
        {"", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CPath p(c.path);
        // The full path comes back exactly as given, quotes included; only the split parts lose
        // them.
        EXPECT_EQ(p.GetFullPath(), c.path);
        EXPECT_EQ(p.GetDirectory(), c.dir);
        EXPECT_EQ(p.GetFileTitle(), c.title);
        EXPECT_EQ(p.GetExtension(), c.ext);
        EXPECT_EQ(p.GetFileName(), c.fileName);
        EXPECT_EQ(p.IsRelative(), c.relative);
    }
}

TEST(Path, DirectoryLevels) {
    CPath rel("a/b/c.pir");
    EXPECT_EQ(rel.GetDirPart(0), "a");
    EXPECT_EQ(rel.GetDirPart(1), "b");
    EXPECT_EQ(rel.GetDirPart(2), "");
    CPath dbl("/a//b/c.pir");  // two separators in a row give an empty level
    EXPECT_EQ(dbl.GetDirPart(0), "a");
    EXPECT_EQ(dbl.GetDirPart(1), "");
    EXPECT_EQ(dbl.GetDirPart(2), "b");
    CPath p("/x/y.pir");
    // The first path has a single level, and it is read before the path changes. An r at index 1
    // can then only come from the second path, not from a kept list of levels.
    EXPECT_EQ(p.GetDirPart(0), "x");
    p.SetPath("/q/r/s.pir");  // a new path lists its own levels
    EXPECT_EQ(p.GetDirPart(1), "r");
}

TEST(Path, LongPathsAreSplitWhole) {
    std::string dir = "/";
    // The directory comes to 1 + 10 * 8 + 90 * 9 + 100 * 10 = 1891 characters, and folder199 is
    // the level with index 199.
    for (int i = 0; i < 200; ++i) dir += "folder" + std::to_string(i) + "/";
    ASSERT_GT(dir.size(), 1500u);
    CPath p(dir + std::string(300, 'n') + ".pir");
    EXPECT_EQ(p.GetDirectory(), dir);
    EXPECT_EQ(p.GetFileTitle(), std::string(300, 'n'));
    EXPECT_EQ(p.GetDirPart(199), "folder199");
}

TEST(Path, FileSizeOfA5GiBSparseFile) {
    // The process id in the name keeps test processes that run at the same time off each other's
    // file.
    const fs::path file = fs::temp_directory_path() / ("path_test_" + std::to_string(::getpid()) + ".bin");
    // 5 GiB is 5368709120, more than the 4294967296 values of 32 bits; a size cut to 32 bits would
    // read 1073741824.
    const std::uint64_t fiveGiB = 5ull << 30;
    {
        const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data, so a file system with sparse files needs hardly
        // any space for it.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(fiveGiB)), 0);
        ::close(fd);
    }
    CPath p(file.string());
    std::uint64_t size = 1;
    EXPECT_TRUE(p.GetFileSize(size));
    EXPECT_EQ(size, 5368709120ull);
    EXPECT_EQ(p.FileInfo().size, 5368709120ull);
    // From here p names a missing file. The next query must go to disk again, and it must
    // overwrite size, which still holds 5 GiB.
    fs::remove(file);

    // Missing file and a directory: false and an all-zero record.
    EXPECT_FALSE(p.GetFileSize(size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(p.FileInfo().fileId, 0u);
    CPath dir(fs::temp_directory_path().string() + "/");
    EXPECT_FALSE(dir.QueryFileInfo());
}

TEST(Path, ParseAngleTable) {
    struct Case {
        std::string title;
        bool ok;
        float angle;
        const char* prefix;
    };
    // Angles are brought into the range up to 180 by a full turn: 270 - 360 = -90 and -270 + 360 =
    // 90, while 360 becomes 0 and 180 stays. The digits 0455 give 45.5. The prefix keeps its own
    // letter case and leaves out the sign and the digits.
    const Case cases[] = {
        {"spk_deg-30", true, -30.0f, "spk_deg"},
        {"spk_DEG0455", true, 45.5f, "spk_DEG"},
        {"spk_deg270", true, -90.0f, "spk_deg"},
        {"spk_deg-270", true, 90.0f, "spk_deg"},
        {"spk_deg360", true, 0.0f, "spk_deg"},
        {"spk_deg+45", true, 45.0f, "spk_deg"},
        {"a_Deg180", true, 180.0f, "a_Deg"},
        {"spk_deg400", false, 0.0f, ""},
        {"spk30", false, 0.0f, ""},
        {"_deg30", false, 0.0f, ""},     // nothing before the underscore
        {"spk_deg", false, 0.0f, ""},    // no digits
        {"x5", false, 0.0f, ""},         // digits reach the second character
        {"5", false, 0.0f, ""},
        {"spk_deg0003600", false, 0.0f, ""},  // seven digits
        {"spk_deg" + std::string(50, '9'), false, 0.0f, ""},
        {"spk_deg" + std::string(50, '0'), false, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CDirFilePath p("/m/" + c.title + ".pir");
        EXPECT_EQ(p.ParseAngle(), c.ok);
        // Holds for refused titles too: they leave the angle at 0 and the prefix empty, even after
        // fifty digits.
        EXPECT_TRUE(std::isfinite(p.GetAngle()));
        EXPECT_FLOAT_EQ(p.GetAngle(), c.angle);
        EXPECT_EQ(p.GetNamePrefix(), c.prefix);
    }
}
