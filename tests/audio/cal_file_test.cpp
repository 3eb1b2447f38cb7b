/*
 * Checks how calibration records are saved to and loaded from files, and two small helpers of the
 * device setup dialog. Files are written into a temporary folder and compared byte by byte, then
 * damaged one field at a time to see which result the reader returns. A refused file must leave
 * the caller's record as it was, and a save must leave no extra file behind.
 */
#include "audio/cal_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "audio/device_setup.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty folder of its own, removed afterwards. The process id in the name keeps
// test programs running in parallel apart.
class CalFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cal_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::uint8_t> Bytes(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    void Write(const fs::path& p, const std::vector<std::uint8_t>& b) {
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    fs::path dir;
};

// The seven float values all differ, so swapped fields would show, and each is exact in binary,
// which keeps the expected bytes simple.
CalRecord Sample() {
    CalRecord r;
    r.lineInFullScaleMv = 1.0f;
    r.lineOutFullScaleMv = 2.0f;
    r.lrDiffDb = -0.5f;
    r.extLeftGain = 10.0f;
    r.extRightGain = 0.25f;
    r.powerAmpGain = 20.0f;
    r.micSensMvPa = 12.5f;
    r.useMic = 1;
    r.micChannel = 1;
    return r;
}

TEST_F(CalFile, LayoutIsTheFileTable) {
    const fs::path p = dir / "a.cal";
    ASSERT_EQ(CalFileWrite(p, Sample()), kCalOk);
    // The file has 44 bytes, little-endian: signature at 0, version at 4, seven floats from 8 to
    // 35, then microphone use at 36 and channel at 40. The offsets in the next test rely on this.
    const std::vector<std::uint8_t> want = {
        'P',  'C',  'A',  'L',  0x00, 0x01, 0x00, 0x00,  // version 256
        0x00, 0x00, 0x80, 0x3F,                          // 1.0
        0x00, 0x00, 0x00, 0x40,                          // 2.0
        0x00, 0x00, 0x00, 0xBF,                          // -0.5
        0x00, 0x00, 0x20, 0x41,                          // 10.0
        0x00, 0x00, 0x80, 0x3E,                          // 0.25
        0x00, 0x00, 0xA0, 0x41,                          // 20.0
        0x00, 0x00, 0x48, 0x41,                          // 12.5
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(Bytes(p), want);
    CalRecord back;
    ASSERT_EQ(CalFileRead(p, back), kCalOk);
    EXPECT_EQ(back, Sample());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST_F(CalFile, RefusedFilesLeaveTheRecord) {
    const fs::path good = dir / "good.cal";
    ASSERT_EQ(CalFileWrite(good, Sample()), kCalOk);
    const std::vector<std::uint8_t> base = Bytes(good);
    // Overwrites bytes of a good file without changing its length, so each case has a single
    // reason to be refused. The patch must fit within the 44 bytes.
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = base;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto prefix = [&](std::size_t n) { return std::vector<std::uint8_t>(base.begin(), base.begin() + n); };
    const std::uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int result;
    };
    // Version 257 has its own result because such a file is intact but newer. A file one byte
    // short, at 43, is refused like an empty one. Offset 20 is the fourth float and offset 8 the
    // first.
    const Case cases[] = {
        {"version 257", with(4, {0x01, 0x01, 0, 0}), kCalNewer},
        {"wrong signature", with(0, {'P', 'C', 'A', 'X'}), kCalNotCalFile},
        {"empty", {}, kCalNotCalFile},
        {"10 bytes", prefix(10), kCalNotCalFile},
        {"20 bytes", prefix(20), kCalNotCalFile},
        {"43 bytes", prefix(43), kCalNotCalFile},
        {"NaN gain", with(20, {nan[0], nan[1], nan[2], nan[3]}), kCalNotCalFile},
        {"infinite full scale", with(8, {0x00, 0x00, 0x80, 0x7F}), kCalNotCalFile},
        {"microphone channel 7", with(40, {7, 0, 0, 0}), kCalNotCalFile},
        {"microphone use 2", with(36, {2, 0, 0, 0}), kCalNotCalFile},
    };
    for (const Case& c : cases) {
        const fs::path p = dir / "bad.cal";
        Write(p, c.bytes);
        CalRecord r;
        // 33 differs from the 12.5 stored in the file, so a reader that filled in fields before
        // finding the error would be caught.
        r.micSensMvPa = 33.0f;
        const CalRecord before = r;
        EXPECT_EQ(CalFileRead(p, r), c.result) << c.what;
        EXPECT_EQ(r, before) << c.what;
    }
    // An older version and a longer file still load.
    Write(dir / "old.cal", with(4, {0xFF, 0x00, 0, 0}));
    // Version 255 is below the current 256 and loads; so does a file of 45 bytes, whose extra byte
    // is ignored.
    CalRecord r;
    EXPECT_EQ(CalFileRead(dir / "old.cal", r), kCalOk);
    auto longer = base;
    longer.push_back(0xAA);
    Write(dir / "long.cal", longer);
    EXPECT_EQ(CalFileRead(dir / "long.cal", r), kCalOk);
}

TEST_F(CalFile, OpenAndCreateFailures) {
    CalRecord r;
    EXPECT_EQ(CalFileRead(dir / "missing.cal", r), kCalCannotOpen);
    // The parent folders do not exist, and the writer reports that instead of creating them.
    EXPECT_EQ(CalFileWrite(dir / "no" / "such" / "x.cal", Sample()), kCalCannotOpen);
    // A save that cannot complete leaves what was there and no temporary file.
    fs::create_directory(dir / "folder.cal");
    // The subfolder keeps folder.cal from being empty, so it cannot be removed or replaced the way
    // an empty folder could.
    fs::create_directory(dir / "folder.cal" / "inside");
    EXPECT_EQ(CalFileWrite(dir / "folder.cal", Sample()), kCalCannotOpen);
    EXPECT_TRUE(fs::is_directory(dir / "folder.cal" / "inside"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    // Only folder.cal itself is counted, as the iterator does not go into subfolders.
    EXPECT_EQ(entries, 1);
}

TEST(DeviceSetup, SelectionAndRightFullScale) {
    struct Case {
        int stored, count, selection;
    };
    // A stored -1 is kept, while any other number outside the list falls back to device 0: 5 of 1,
    // 1 of 1 and -7 of 2. An empty list gives -1.
    for (const Case c : {Case{0, 3, 0}, Case{2, 3, 2}, Case{5, 1, 0}, Case{1, 1, 0}, Case{-1, 2, -1}, Case{0, 0, -1},
                         Case{-7, 2, 0}})
        EXPECT_EQ(DeviceListSelection(c.stored, c.count), c.selection) << c.stored << " of " << c.count;
    EXPECT_EQ(DeviceSetupRightFullScale(1000.0f, 0.0f), 1000.0f);
    // The difference is in dB of amplitude and divides the left value: 20 dB is a factor of 10, so
    // 1000 becomes 100, while -6 dB raises it to about 1995.
    EXPECT_FLOAT_EQ(DeviceSetupRightFullScale(1000.0f, 20.0f), 100.0f);
    EXPECT_FLOAT_EQ(DeviceSetupRightFullScale(1000.0f, -6.0f), static_cast<float>(1000.0 / std::pow(10.0, -0.3)));
}

}  // namespace
