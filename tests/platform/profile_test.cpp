#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
        p.SetString("Devices", "EndsInCr", "text\r");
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
    EXPECT_EQ(q.GetString("Devices", "EndsInCr"), "text\r");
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

// The key look-up after whatever rearranges a section: keys removed from the
// front, middle and end, a section cleared and written again (reusing the
// storage), a section reloaded from the file over the memory's and written
// after. Every key present reads its own value, every key gone reads as
// missing, and the key order is that of first writing. The oracle is a plain
// list of (key, value) kept beside the profile.
TEST_F(ProfileTest, EveryKeyIsFoundAfterRemovalsClearsAndReloads) {
    using Keys = std::vector<std::pair<std::string, int>>;
    auto expectHolds = [](const plat::Profile& p, const std::string& section, const Keys& want,
                          const std::vector<std::string>& gone) {
        std::vector<std::string> order;
        for (const auto& [key, value] : want) {
            EXPECT_EQ(p.GetInt(section, key, -1), value) << section << " " << key;
            order.push_back(key);
        }
        EXPECT_EQ(p.Keys(section), order) << section;
        for (const std::string& key : gone) EXPECT_FALSE(p.Has(section, key)) << section << " " << key;
    };
    // Enough keys of both short and long names to grow the table several times.
    Keys all;
    for (int i = 0; i < 70; ++i)
        all.emplace_back((i % 2 ? "K" : "AVeryLongKeyNameBeyondShortStrings") + std::to_string(i), 1000 + i);

    plat::Profile p = Make();
    for (const auto& [key, value] : all) p.SetInt("Settings", key, value);
    p.SetInt("Settings", all[5].first, 5);  // rewriting keeps the key's place
    all[5].second = 5;
    expectHolds(p, "Settings", all, {"K", "AVeryLongKeyNameBeyondShortStrings"});

    std::vector<std::string> gone;
    for (std::size_t at : {0, 30, 66}) {  // the front, the middle, the one before the last
        gone.push_back(all[at].first);
        p.Remove("Settings", all[at].first);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
    }
    expectHolds(p, "Settings", all, gone);
    p.SetInt("Settings", gone[1], 7);  // back at the end
    all.emplace_back(gone[1], 7);
    expectHolds(p, "Settings", all, {gone[0], gone[2]});

    // Cleared, then written in another order into fewer sections.
    p.SetInt("Other", "X", 1);
    p.Clear();
    expectHolds(p, "Settings", {}, {all[0].first});
    EXPECT_FALSE(p.Has("Other", "X"));
    Keys fewer(all.rbegin(), all.rbegin() + 20);
    for (const auto& [key, value] : fewer) p.SetInt("Other", key, value);
    expectHolds(p, "Other", fewer, {all.front().first});
    expectHolds(p, "Settings", {}, {fewer[0].first});

    // A section reloaded from the file replaces the memory's and takes new keys after.
    std::string text = "[Loopback]\n";
    for (const auto& [key, value] : all) text += key + "=i:" + std::to_string(value) + "\n";
    WriteRaw(text);
    p.SetInt("Loopback", "OnlyInMemory", 3);
    p.ReloadSection("Loopback");
    Keys reloaded = all;
    expectHolds(p, "Loopback", reloaded, {"OnlyInMemory"});
    p.SetInt("Loopback", "Added", 4);
    p.Remove("Loopback", reloaded[1].first);
    p.ReloadSection("Loopback");  // a second reload over the changed section
    expectHolds(p, "Loopback", reloaded, {"Added"});
    p.SetInt("Loopback", "Added", 4);
    reloaded.emplace_back("Added", 4);
    expectHolds(p, "Loopback", reloaded, {});
    expectHolds(p, "Other", fewer, {});
}

// A key written again takes the new kind and value whatever it held, also
// when its storage comes from a key removed or cleared before (a long string
// first, then shorter values and other kinds). The oracle is the file's text
// written out by hand.
TEST_F(ProfileTest, AKeyWrittenAgainHoldsOnlyItsNewValue) {
    const std::string longText(100, 'x');
    const unsigned char bytes[5] = {1, 2, 0, 0xfe, 0x7f};
    plat::Profile p = Make();
    p.SetString("Settings", "AVeryLongKeyNameBeyondShortStrings", longText);
    p.SetBinary("Settings", "Blob", bytes, 5);
    p.SetInt("Settings", "Num", 3);
    p.SetInt("Settings", "AVeryLongKeyNameBeyondShortStrings", -12);  // string -> int in place
    p.SetString("Settings", "Blob", "a\\b");                        // binary -> string
    p.SetFloat("Settings", "Num", 1.0f);                               // int -> binary
    p.Remove("Settings", "Blob");
    p.SetInt("Settings", "Later", 9);  // takes the removed entry's storage
    ASSERT_TRUE(p.Save());
    const auto fileText = [&] {
        std::ifstream f(p.FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    EXPECT_EQ(fileText(),
              "# SorvSoftware Sorv settings\n\n[Settings]\nAVeryLongKeyNameBeyondShortStrings=i:-12\n"
              "Num=b:0000803f\nLater=i:9\n");

    // Cleared and written again with fewer keys, of other kinds, in another section order.
    p.Clear();
    p.SetBinary("Devices", "B", bytes, 2);
    p.SetString("Settings", "Later", "");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(fileText(), "# SorvSoftware Sorv settings\n\n[Devices]\nB=b:0102\n\n[Settings]\nLater=s:\n");
    EXPECT_EQ(p.Keys("Settings"), std::vector<std::string>{"Later"});
    EXPECT_FALSE(p.Has("Settings", "Num"));
    EXPECT_EQ(p.GetInt("Settings", "AVeryLongKeyNameBeyondShortStrings", 5), 5);

    // Loading replaces everything the memory held, and saving gives the file's text back.
    const std::string text = "# SorvSoftware Sorv settings\n\n[Settings]\nS=s:" + longText +
                             "\nN=i:4\n\n[Options]\nF=b:0000c0bf\n";
    WriteRaw(text);
    ASSERT_TRUE(p.Load());
    EXPECT_FALSE(p.Has("Devices", "B"));
    EXPECT_EQ(p.GetString("Settings", "S"), longText);
    float f = 0;
    ASSERT_TRUE(p.GetFloat("Options", "F", f));
    EXPECT_EQ(f, -1.5f);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(fileText(), text);
}

// Two profiles hold the same content when a save of each would write the
// same sections: one change of any kind (a value, its kind, a key's place, a
// section's place, a key more) makes them differ, whatever storage each reuses.
TEST_F(ProfileTest, SameContentMeansTheSameFileWouldBeWritten) {
    const auto fill = [](plat::Profile& p) {
        p.SetInt("Options", "A", 1);
        p.SetString("Options", "S", "text");
        p.SetFloat("Settings", "F", 0.5f);
        p.SetInt("Settings", "AVeryLongKeyNameBeyondShortStrings", 2);
    };
    struct Case {
        const char* name;
        void (*change)(plat::Profile&);
    };
    const Case cases[] = {
        {"another int", [](plat::Profile& p) { p.SetInt("Options", "A", 3); }},
        {"another string", [](plat::Profile& p) { p.SetString("Options", "S", "texT"); }},
        {"an int as a string", [](plat::Profile& p) { p.SetString("Options", "A", "1"); }},
        {"a float of another bit", [](plat::Profile& p) { p.SetFloat("Settings", "F", std::nextafter(0.5f, 1.0f)); }},
        {"a key moved to the end", [](plat::Profile& p) {
             p.Remove("Options", "A");
             p.SetInt("Options", "A", 1);
         }},
        {"a key more", [](plat::Profile& p) { p.SetInt("Settings", "B", 0); }},
        {"a key less", [](plat::Profile& p) { p.Remove("Settings", "F"); }},
        {"sections in another order", [](plat::Profile& p) {
             p.Clear();
             p.SetFloat("Settings", "F", 0.5f);
             p.SetInt("Settings", "AVeryLongKeyNameBeyondShortStrings", 2);
             p.SetInt("Options", "A", 1);
             p.SetString("Options", "S", "text");
         }},
    };
    plat::Profile a = Make(), b("SorvSoftware", "Other", root_);
    fill(a);
    // b reuses the storage of other content before it takes the same.
    b.SetString("Settings", "AVeryLongKeyNameBeyondShortStrings", std::string(40, 'y'));
    b.SetInt("Devices", "X", 4);
    b.Clear();
    fill(b);
    EXPECT_TRUE(a.SameContent(b));
    EXPECT_TRUE(b.SameContent(a));
    EXPECT_TRUE(a.SameContent(a));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.Clear();
        fill(b);
        c.change(b);
        EXPECT_FALSE(a.SameContent(b));
        EXPECT_FALSE(b.SameContent(a));
    }
}

// The reader's lines: blanks and tabs around a line, CR LF ends, no end on
// the last line, comments and empty lines; a string keeps its trailing blanks.
TEST_F(ProfileTest, LinesReadAsWrittenWhateverTheirEnds) {
    WriteRaw("; comment\r\n\n  [Settings]\t\r\n\tA =i:5 \r\nS=s:two  \r\n# x\n\nB=b:ff\nLast=i:-1");
    plat::Profile p = Make();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.Keys("Settings"), (std::vector<std::string>{"A", "S", "B", "Last"}));
    EXPECT_EQ(p.GetInt("Settings", "A", 0), 5);
    EXPECT_EQ(p.GetString("Settings", "S"), "two  ");
    unsigned char b = 0;
    ASSERT_TRUE(p.GetBinary("Settings", "B", &b, 1));
    EXPECT_EQ(b, 0xff);
    EXPECT_EQ(p.GetInt("Settings", "Last", 0), -1);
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

}

// Targets no user can write, root included: the save fails, says why, and
// leaves what was there as it was.
TEST_F(ProfileTest, ASaveThatCannotBeWrittenFailsAndSaysSo) {
    std::ofstream(root_ / "plain") << "not a folder";
    plat::Profile underAFile("SorvSoftware", "Sorv", root_ / "plain");  // parent is a regular file
    underAFile.SetInt("Settings", "A", 1);
    std::string why;
    EXPECT_FALSE(underAFile.Save(&why));
    EXPECT_FALSE(why.empty());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(underAFile.SaveOrWarn());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Sorv: the settings could not be saved to " + underAFile.FilePath().string()),
              std::string::npos)
        << said;

    // The file's place is taken by a folder with something in it: the old
    // content stays and no temporary file is left.
    plat::Profile p = Make();
    fs::create_directories(p.FilePath() / "kept");
    p.SetInt("Settings", "A", 3);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(fs::exists(p.FilePath() / "kept"));
    int entries = 0;
    for (auto& e : fs::directory_iterator(p.FilePath().parent_path())) entries += e.exists();
    EXPECT_EQ(entries, 1);
}

// Damage costs only the damaged lines; the damaged file is kept as .bad when
// the new one is written, and both are said on stderr.
TEST_F(ProfileTest, ADamagedFileKeepsItsGoodLinesAndIsKeptAsBad) {
    struct Case {
        const char* name;
        std::string text;
        int a, b;  // expected values, 0 = missing
        const char* said;
    };
    const Case cases[] = {
        {"a NUL byte in one line", "[Settings]\nA=i:1\nX=i:" + std::string(1, '\0') + "\nB=i:2\n", 1, 2,
         "1 line of the settings file"},
        {"one NUL byte alone", std::string(1, '\0'), 0, 0, "1 line of the settings file"},
        {"two malformed lines", "[Settings]\nA=i:1\nB=i:x\nC\nB=i:2\n", 1, 2, "2 lines of the settings file"},
        {"a folder in the file's place", "", 0, 0, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        plat::Profile p = Make();
        if (std::string(c.name) == "a folder in the file's place") fs::create_directories(p.FilePath());
        else WriteRaw(c.text);
        ::testing::internal::CaptureStderr();
        p.Load();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find(p.BadFilePath().string()), std::string::npos) << said;
        EXPECT_EQ(p.GetInt("Settings", "A", 0), c.a);
        EXPECT_EQ(p.GetInt("Settings", "B", 0), c.b);

        p.SetInt("Settings", "New", 5);
        ASSERT_TRUE(p.Save());
        ASSERT_TRUE(fs::exists(p.BadFilePath()));
        EXPECT_EQ(p.BadFilePath().filename(), "Sorv.conf.bad");
        if (fs::is_regular_file(p.BadFilePath())) {
            std::ifstream kept(p.BadFilePath(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
        }
        plat::Profile q = Make();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(q.Load());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the new file is whole
        EXPECT_EQ(q.GetInt("Settings", "New", 0), 5);
        EXPECT_EQ(q.GetInt("Settings", "B", 0), c.b);
        // A sound file is saved in place without another copy.
        const auto badTime = fs::last_write_time(p.BadFilePath());
        ASSERT_TRUE(q.Save());
        EXPECT_EQ(fs::last_write_time(p.BadFilePath()), badTime);
    }
}

}  // namespace

namespace {

// A section kept from the file: a hand edit made while the program runs
// survives the program's save, and a reload takes it into memory; the other
// sections are the memory's.
TEST_F(ProfileTest, AKeptSectionIsSavedAndReloadedAsTheFileHasIt) {
    plat::Profile p = Make();
    p.SetInt("Settings", "A", 1);
    p.SetString("Loopback", "LeftNetwork", "R 8");
    p.KeepFileSection("Loopback");
    ASSERT_TRUE(p.Save());
    auto reread = [&] {
        plat::Profile q = Make();
        q.Load();
        return q.GetString("Loopback", "LeftNetwork", "none") + " " + std::to_string(q.GetInt("Settings", "A", 0));
    };
    EXPECT_EQ(reread(), "none 1");  // the file had no such section

    WriteRaw("[Loopback]\nLeftNetwork=s:TS 6 50 4 0.5\nbroken line\n[Settings]\nA=i:1\n");
    p.SetInt("Settings", "A", 2);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(reread(), "TS 6 50 4 0.5 2");
    EXPECT_EQ(p.GetString("Loopback", "LeftNetwork"), "R 8");  // memory untouched by the save
    p.ReloadSection("Loopback");
    EXPECT_EQ(p.GetString("Loopback", "LeftNetwork"), "TS 6 50 4 0.5");
    EXPECT_EQ(p.GetInt("Settings", "A", 0), 2);

    WriteRaw("[Settings]\nA=i:7\n");
    p.ReloadSection("Loopback");
    EXPECT_FALSE(p.Has("Loopback", "LeftNetwork"));
    EXPECT_EQ(p.GetInt("Settings", "A", 0), 2);
}

// A settings file that is no regular file: a named pipe (an open to read
// waits for a writer) or a link to /dev/zero (a read never ends). Loading,
// reloading a kept section and saving each return at once (in a child
// process, ended when it takes longer), and the save writes the settings as
// for a damaged file, the odd file kept aside.
TEST_F(ProfileTest, ASettingsFileThatIsNoRegularFileIsNeverReadAndIsKeptAsBad) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a link to /dev/zero");
        fs::remove_all(root_);
        const fs::path file = Make().FilePath();
        fs::create_directories(file.parent_path());
        if (pipe) ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else fs::create_symlink("/dev/zero", file);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            plat::Profile q = Make();
            q.Load();
            q.KeepFileSection("Loopback");
            q.SetString("Loopback", "LeftNetwork", "R 8");
            q.ReloadSection("Loopback");
            q.SetInt("Settings", "A", 3);
            _exit(q.Save() && q.GetString("Loopback", "LeftNetwork") == "R 8" ? 0 : 1);
        }
        int status = -1;
        for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "still reading after 10 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        plat::Profile saved = Make();
        EXPECT_TRUE(saved.Load());
        EXPECT_EQ(saved.GetInt("Settings", "A", 0), 3);
        EXPECT_EQ(saved.GetString("Loopback", "LeftNetwork"), "R 8");
        const fs::file_status kept = fs::symlink_status(saved.BadFilePath());
        EXPECT_TRUE(pipe ? fs::is_fifo(kept) : fs::is_symlink(kept)) << "the odd file was not kept aside";
    }
}

}  // namespace
