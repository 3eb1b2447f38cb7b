#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sys/stat.h>

#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("profile-test-" + std::to_string(rd()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    plat::Profile Make() { return plat::Profile("SorvSoftware", "Sorv", root_); }
    void WriteRaw(const std::string& text) {
        fs::create_directories(root_ / "SorvSoftware");
        std::ofstream(root_ / "SorvSoftware" / "Sorv.conf", std::ios::binary) << text;
    }
    fs::path root_;
};

TEST_F(ProfileTest, RoundTripOfEveryKind) {
    {
        plat::Profile p = Make();
        p.SetInt("Settings", "PirLength", 16384);
        p.SetInt("Settings", "Negative", -7);
        p.SetString("Devices", "MicCompFile", "/home/u/my mic\\cal=1.mic\nsecond line ");
        p.SetString("Devices", "Empty", "");
        p.SetFloat("Devices", "LineInFSmV", 1234.5f);
        p.SetDouble("Settings", "Gain", -0.1);
        const unsigned char blob[3] = {0, 0xff, 0x10};
        p.SetBinary("Options", "Blob", blob, 3);
        ASSERT_TRUE(p.Save());
    }
    plat::Profile q = Make();
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.GetInt("Settings", "PirLength", 0), 16384);
    EXPECT_EQ(q.GetInt("Settings", "Negative", 0), -7);
    EXPECT_EQ(q.GetString("Devices", "MicCompFile"), "/home/u/my mic\\cal=1.mic\nsecond line ");
    EXPECT_TRUE(q.Has("Devices", "Empty"));
    EXPECT_EQ(q.GetString("Devices", "Empty", "x"), "");
    float f = 0;
    ASSERT_TRUE(q.GetFloat("Devices", "LineInFSmV", f));
    EXPECT_EQ(f, 1234.5f);
    double d = 0;
    ASSERT_TRUE(q.GetDouble("Settings", "Gain", d));
    EXPECT_EQ(d, -0.1);
    unsigned char blob[3] = {};
    ASSERT_TRUE(q.GetBinary("Options", "Blob", blob, 3));
    EXPECT_EQ(blob[1], 0xff);
    EXPECT_EQ(q.Keys("Settings"), (std::vector<std::string>{"PirLength", "Negative", "Gain"}));
}

TEST_F(ProfileTest, BinaryOfAnotherSizeOrNonFiniteIsRefused) {
    plat::Profile p = Make();
    p.SetDouble("Devices", "LineInFSmV", 2.0);  // 8 bytes where a float is asked for
    p.SetFloat("Settings", "Nan", std::numeric_limits<float>::quiet_NaN());
    p.SetInt("Settings", "AnInt", 3);
    float f = 42;
    EXPECT_FALSE(p.GetFloat("Devices", "LineInFSmV", f));
    EXPECT_EQ(f, 42);
    EXPECT_FALSE(p.GetFloat("Settings", "Nan", f));
    EXPECT_EQ(f, 42);
    EXPECT_FALSE(p.GetFloat("Settings", "AnInt", f));  // an integer is not a binary
    EXPECT_EQ(p.GetInt("Devices", "LineInFSmV", -1), -1);  // nor a binary an integer
    EXPECT_EQ(p.GetString("Settings", "AnInt", "def"), "def");
}

TEST_F(ProfileTest, MissingMalformedOrGarbageGivesDefaults) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"missing file", ""},
        {"garbage", std::string("\x01\x02\xff\x00zz[[[==", 10)},
        {"truncated", "# x\n[Settings]\nPirLength=i:163"},  // a valid prefix reads as written
        {"malformed values",
         "[Settings]\nPirLength=i:12x\nBig=i:99999999999\nHex=b:0g\nOdd=b:123\nNoTag=5\nStr=s:bad\\q\n"},
        {"keys before any section", "PirLength=i:5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        if (std::string(c.name) != "missing file") WriteRaw(c.text);
        plat::Profile p = Make();
        p.Load();
        int expected = std::string(c.name) == "truncated" ? 163 : 4096;
        EXPECT_EQ(p.GetInt("Settings", "PirLength", 4096), expected);
        EXPECT_EQ(p.GetInt("Settings", "Big", 1), 1);
        float f = 1;
        EXPECT_FALSE(p.GetFloat("Settings", "Hex", f));
        EXPECT_EQ(p.GetString("Settings", "Str", "d"), "d");
    }
}

TEST_F(ProfileTest, SaveReplacesTheFileAtomically) {
    plat::Profile p = Make();
    p.SetInt("Settings", "A", 1);
    ASSERT_TRUE(p.Save());
    const auto inode = [&] {
        struct stat st;
        ::stat(p.FilePath().c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    p.SetInt("Settings", "A", 2);
    ASSERT_TRUE(p.Save());
    EXPECT_NE(inode(), before) << "the file must be replaced, not rewritten in place";
    // No temporary file is left beside it.
    int files = 0;
    for (auto& e : fs::directory_iterator(p.FilePath().parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // A folder that cannot be written leaves the old file as it was.
    fs::permissions(p.FilePath().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    p.SetInt("Settings", "A", 3);
    const bool saved = p.Save();
    fs::permissions(p.FilePath().parent_path(), fs::perms::owner_all);
    if (!saved) {  // root may write anyway
        plat::Profile q = Make();
        q.Load();
        EXPECT_EQ(q.GetInt("Settings", "A", 0), 2);
    }
}

}  // namespace
