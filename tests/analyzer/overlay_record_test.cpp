/*
 * Exercises a spectrum overlay from the setters that fill it to the two binary files, .ovs and
 * .ovf, that keep it. The layout tests save an overlay, read the raw bytes at fixed offsets and
 * load the file into a second overlay; the refusal test spoils a good file in one place at a time
 * and checks that the loading overlay is unchanged. The fixture gives each test an emptied folder
 * and resets the global compensation theFrComp, which the setters read and which would otherwise
 * carry over between tests.
 */
#include "analyzer/overlay_record.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "dsp/fourier_math.h"
#include "audio/fr_comp.h"
#include "shell/core/mic_comp_table.h"
#include "shell/core/sorv_records.h"

namespace {

namespace fs = std::filesystem;

// Shared ground for the overlay tests: a folder of their own, a known overlay to save, and
// byte-level access to files, so that the layout is checked without going through the codec under
// test.
class OverlayTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed fatal assertion in SetUp makes the framework skip the test body, so no test
        // runs without these buffers.
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        theFrComp.Clear();
        theFrComp.useComp = 0;
        // The process id keeps test programs that CTest runs side by side apart.
        dir_ = fs::path(testing::TempDir()) / ("overlay_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        // Switched off here as well, because a fatal assertion can leave a test before it reaches
        // its own reset.
        theFrComp.useComp = 0;
    }

    // An overlay of n points with distinct powers and references.
    static void Fill(CSpectrumOverlay& o, int n, float scale = 1.0f) {
        // An overlay of n points has n / 2 powers. They grow with the square of the bin, so a
        // shifted or swapped value shows: for n = 8192 the last, bin 4095, is about 1.677. The
        // references are set after SetFromPower; kind and extraBinWidth are left to the caller.
        std::vector<float> p(std::size_t(n / 2));
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = scale * float(i * i) * 1e-7f;
        p[0] = 0.0f;
        o.SetFromPower(p.data(), n, 48000.0f, 1.0f);
        o.micUsed = 1;
        o.micSensitivity = 0.0125f;
        o.levelFactor = 2.5f;
    }

    static std::vector<unsigned char> Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path WriteBytes(const std::string& name, const std::vector<unsigned char>& b) {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
    // The value is copied in the machine's own byte order, and memcpy needs no alignment at the
    // offset. The caller must leave four bytes from there on. The argument's type picks the
    // overload, which is why counts are passed as std::int32_t and not as float.
    static void Put(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
    static void Put(std::vector<unsigned char>& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }
    static std::int32_t GetInt(const std::vector<unsigned char>& b, std::size_t at) {
        std::int32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    }
    static float GetFloat(const std::vector<unsigned char>& b, std::size_t at) {
        float v;
        std::memcpy(&v, &b[at], 4);
        return v;
    }

    fs::path dir_;
};

TEST_F(OverlayTest, SettersScaleAndCompensate) {
    CSpectrumOverlay o;
    EXPECT_FALSE(o.Exists());
    const std::vector<float> p = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    // The last argument scales amplitude, so powers grow by its square: a factor of 2 turns 1.0
    // into 4.0. The bin width is 32000 / 16 = 2000 Hz.
    o.SetFromPower(p.data(), 16, 32000.0f, 2.0f);
    ASSERT_TRUE(o.Exists());
    EXPECT_EQ(o.pointCount, 16);
    EXPECT_EQ(o.binWidth, 2000.0f);
    // The powers occupy the second half of the one buffer, from index n / 2 on.
    EXPECT_EQ(o.power, o.buffer.get() + 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o.power[i], 4.0f * p[i]);

    // With the compensation on, bins 1 … n/2 − 1 are divided by it, bin 0 never.
    for (float f : {20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f}) {
        // A flat 3 dB at all five frequencies makes the expected divisor the same for every
        // compensated bin, 10^0.3 or about 1.995, wherever the bin falls between the points.
        theFrComp.x.push_back(f);
        theFrComp.y.push_back(3.0f);
    }
    theFrComp.useComp = 1;
    // The table is filled after the points are in place and for the same 16 points and 32000 Hz as
    // the SetFromPower call that uses it.
    FrCompFillMicCompTable(16, 32000.0f);
    o.SetFromPower(p.data(), 16, 32000.0f, 1.0f);
    EXPECT_EQ(o.power[0], 0.5f);
    for (int i = 1; i < 7; ++i) EXPECT_FLOAT_EQ(o.power[i], p[i] / std::pow(10.0f, 0.3f)) << i;
    EXPECT_EQ(o.power[7], 7.0f);  // the last bin carries no compensation
    theFrComp.useComp = 0;

    // From a packed FFT: its power spectrum, floored at 1e-20.
    std::vector<float> packed = {9, 8, 3, 4, 0, 0, 1, -1};
    // Each later pair gives the sum of its squares: 3² + 4² = 25 for bin 1 and 1² + (-1)² = 2 for
    // bin 3. The zero pair of bin 2 shows the floor, and the first pair, 9 and 8, does not enter
    // bin 0, which stays 0.
    o.SetFromFft(packed.data(), 8, 8000.0f);
    EXPECT_EQ(o.pointCount, 8);
    EXPECT_EQ(o.power[0], 0.0f);
    EXPECT_EQ(o.power[1], 25.0f);
    EXPECT_EQ(o.power[2], 1e-20f);
    EXPECT_EQ(o.power[3], 2.0f);
    EXPECT_EQ(o.binWidth, 1000.0f);

    // A size that is no FFT size leaves it empty.
    o.SetFromPower(p.data(), 12, 32000.0f, 1.0f);
    // The overlay held 8 points before the call, so a refused size also drops the earlier curve.
    EXPECT_FALSE(o.Exists());
    // Filled again so that Clear has a buffer to release.
    o.SetFromFft(packed.data(), 8, 8000.0f);
    o.Clear();
    EXPECT_FALSE(o.Exists());
    EXPECT_EQ(o.buffer, nullptr);
}

TEST_F(OverlayTest, FileLayoutAndRoundTrip) {
    CSpectrumOverlay o;
    Fill(o, 8192);
    o.kind = 1;
    std::string msg;
    const fs::path path = dir_ / "sp_ovl.ovs";
    ASSERT_TRUE(o.SaveOvs(path, msg)) << msg;
    const auto b = Bytes(path);
    // 36 header bytes and 4096 powers of 4 bytes: 36 + 16384 = 16420.
    ASSERT_EQ(b.size(), 16420u);
    EXPECT_EQ(std::memcmp(b.data(), "OVS\0", 4), 0);
    EXPECT_EQ(GetInt(b, 4), 256);
    EXPECT_EQ(GetInt(b, 8), 8192);
    EXPECT_EQ(GetFloat(b, 12), 48000.0f / 8192);
    EXPECT_EQ(GetFloat(b, 16), 48000.0f);
    EXPECT_EQ(GetInt(b, 20), 1);
    EXPECT_EQ(GetFloat(b, 24), 0.0125f);
    EXPECT_EQ(GetFloat(b, 28), 2.5f);
    EXPECT_EQ(GetInt(b, 32), 1);
    EXPECT_EQ(GetFloat(b, 36), 0.0f);
    EXPECT_EQ(GetFloat(b, 36 + 4 * 4095), o.power[4095]);
    // The saved file is the only entry, so the save leaves no helper file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    CSpectrumOverlay r;
    // The target already holds a smaller curve at another scale, so the load has to resize the
    // buffer, point power at the new middle and replace the old values.
    Fill(r, 64, 3.0f);
    ASSERT_TRUE(r.LoadOvs(path, msg)) << msg;
    EXPECT_EQ(r.pointCount, 8192);
    EXPECT_EQ(r.power, r.buffer.get() + 4096);
    EXPECT_EQ(std::memcmp(r.power, o.power, 4096 * sizeof(float)), 0);
    EXPECT_EQ(r.binWidth, o.binWidth);
    EXPECT_EQ(r.sampleRate, o.sampleRate);
    EXPECT_EQ(r.micUsed, 1);
    EXPECT_EQ(r.micSensitivity, o.micSensitivity);
    EXPECT_EQ(r.levelFactor, o.levelFactor);
    EXPECT_EQ(r.kind, 1);

    // A fourth signature byte other than 0 and an older version load.
    auto older = b;
    older[3] = 'X';
    Put(older, 4, std::int32_t{255});
    ASSERT_TRUE(r.LoadOvs(WriteBytes("older.ovs", older), msg)) << msg;
    EXPECT_EQ(r.pointCount, 8192);

    // Saving without an overlay, or where no file can be made.
    CSpectrumOverlay empty;
    EXPECT_FALSE(empty.SaveOvs(dir_ / "none.ovs", msg));
    EXPECT_EQ(msg, "Overlay curve is not defined!");
    EXPECT_FALSE(fs::exists(dir_ / "none.ovs"));
    // The parent folders do not exist, so opening the file fails.
    EXPECT_FALSE(o.SaveOvs(dir_ / "no" / "such" / "dir.ovs", msg));
    EXPECT_EQ(msg, "Cant create file");
    EXPECT_FALSE(r.LoadOvs(dir_ / "missing.ovs", msg));
    EXPECT_EQ(msg, "Cant create file");
}

// Hostile files are refused with the overlay as it was, by both codecs.
class OverlayHostileTest : public OverlayTest, public testing::WithParamInterface<bool> {
protected:
    // The .ovs and .ovf codecs of the overlay, by the test's parameter.
    bool Save(CSpectrumOverlay& o, const fs::path& p, std::string& m) {
        return GetParam() ? o.SaveOvf(p, m) : o.SaveOvs(p, m);
    }
    bool Load(CSpectrumOverlay& o, const fs::path& p, std::string& m) {
        return GetParam() ? o.LoadOvf(p, m) : o.LoadOvs(p, m);
    }
    // Offset of the first power; the .ovf header is one 4-byte word longer.
    std::size_t Body() const { return GetParam() ? 40 : 36; }
    // One above the version that each codec writes, 256 for .ovs and 257 for .ovf. So 257 is too
    // new for one and current for the other.
    std::int32_t Newer() const { return GetParam() ? 258 : 257; }
};

TEST_P(OverlayHostileTest, HostileFilesLeaveTheOverlayAlone) {
    CSpectrumOverlay o;
    // 64 points give 32 powers, so the spoiled indices 7 and 31 below are one inside the body and
    // its very last.
    Fill(o, 64);
    std::string msg;
    const fs::path good = dir_ / (GetParam() ? "good.ovf" : "good.ovs");
    ASSERT_TRUE(Save(o, good, msg));
    const auto b = Bytes(good);
    const float nan = NAN;
    const std::size_t body = Body();
    const std::string notValid = "This is not valid spectrum overlay file!";
    struct Case {
        std::string name;
        // Changes a private copy of the good bytes, so the cases do not build on one another.
        std::function<void(std::vector<unsigned char>&)> spoil;
        std::string message;
    };
    // Some counts probe sizes: 128 needs 64 powers where the file has 32, 524288 is twice the
    // largest count, and 2^30 would ask for 2^31 body bytes, more than a signed 32-bit size can
    // hold. The cuts to 3, 7 and 20 bytes end inside the signature, the version and the later
    // header.
    const Case cases[] = {
        {"signature", [](auto& v) { v[1] = 'X'; }, notValid},
        {"the other file's signature", [&](auto& v) { v[2] = GetParam() ? 'S' : 'F'; }, notValid},
        {"version " + std::to_string(Newer()), [&](auto& v) { Put(v, 4, Newer()); },
         "Can't load newer version overlay file!"},
        {"count 0", [](auto& v) { Put(v, 8, std::int32_t{0}); }, notValid},
        {"count -1", [](auto& v) { Put(v, 8, std::int32_t{-1}); }, notValid},
        {"count 3", [](auto& v) { Put(v, 8, std::int32_t{3}); }, notValid},
        {"count 6", [](auto& v) { Put(v, 8, std::int32_t{6}); }, notValid},
        {"count 2^30", [](auto& v) { Put(v, 8, std::int32_t{1 << 30}); }, notValid},
        {"count 524288", [](auto& v) { Put(v, 8, std::int32_t{524288}); }, notValid},
        {"count beyond the file", [](auto& v) { Put(v, 8, std::int32_t{128}); }, notValid},
        {"rate 0", [](auto& v) { Put(v, 16, 0.0f); }, notValid},
        {"rate NaN", [&](auto& v) { Put(v, 16, nan); }, notValid},
        {"bin width infinite", [](auto& v) { Put(v, 12, float(INFINITY)); }, notValid},
        {"level factor 0", [](auto& v) { Put(v, 28, 0.0f); }, notValid},
        {"sensitivity negative", [](auto& v) { Put(v, 24, -1.0f); }, notValid},
        {"NaN power", [&](auto& v) { Put(v, body + 4 * 7, nan); }, notValid},
        {"negative power", [&](auto& v) { Put(v, body + 4 * 31, -1e-9f); }, notValid},
        {"truncated body", [](auto& v) { v.pop_back(); }, notValid},
        {"truncated header", [](auto& v) { v.resize(20); }, notValid},
        {"three bytes", [](auto& v) { v.resize(3); }, notValid},
        {"seven bytes", [](auto& v) { v.resize(7); }, notValid},
        {"empty", [](auto& v) { v.clear(); }, notValid},
    };
    CSpectrumOverlay kept;
    Fill(kept, 256, 5.0f);
    kept.kind = 1;
    // Differs from the bin width, 48000 / 256 = 187.5, so a refused load that set this field would
    // show.
    kept.extraBinWidth = 9.0f;
    // Copies both halves of the buffer, not just the powers, to catch a partial write anywhere in
    // it.
    const std::vector<float> before(kept.buffer.get(), kept.buffer.get() + 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = b;
        c.spoil(v);
        // Cleared so that the message of the case before cannot satisfy the check.
        msg.clear();
        EXPECT_FALSE(Load(kept, WriteBytes("bad.ovx", v), msg));
        EXPECT_EQ(msg, c.message);
        // Fatal, because the comparison below reads 256 floats from the buffer and must not run on
        // a smaller one.
        ASSERT_EQ(kept.pointCount, 256);
        EXPECT_EQ(kept.power, kept.buffer.get() + 128);
        EXPECT_EQ(std::vector<float>(kept.buffer.get(), kept.buffer.get() + 256), before);
        EXPECT_EQ(kept.levelFactor, 2.5f);
        EXPECT_EQ(kept.kind, 1);
        EXPECT_EQ(kept.extraBinWidth, 9.0f);
    }
    // The largest count loads (a file of the header and 2·262,144 bytes).
    std::vector<unsigned char> big(body + 2 * 262144, 0);
    std::memcpy(big.data(), b.data(), body);
    Put(big, 8, std::int32_t{262144});
    ASSERT_TRUE(Load(kept, WriteBytes("big.ovx", big), msg)) << msg;
    EXPECT_EQ(kept.pointCount, 262144);
}

// The parameter false runs the .ovs codec and true the .ovf codec.
INSTANTIATE_TEST_SUITE_P(OvsAndOvf, OverlayHostileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "ovf" : "ovs"; });

// The frequency-response overlay file: version 257 with the bin width again
// before the powers (40 + 2N bytes), read back whole.
TEST_F(OverlayTest, OvfLayoutAndRoundTrip) {
    CSpectrumOverlay o;
    Fill(o, 4096);
    o.kind = 1;
    // A stale value that the save must replace with the bin width, 48000 / 4096 = 11.71875.
    o.extraBinWidth = 123.0f;
    std::string msg;
    const fs::path path = dir_ / "fr_ovl.ovf";
    ASSERT_TRUE(o.SaveOvf(path, msg)) << msg;
    EXPECT_EQ(o.extraBinWidth, o.binWidth);  // set by the save
    const auto b = Bytes(path);
    ASSERT_EQ(b.size(), 40u + 2 * 4096);
    EXPECT_EQ(std::memcmp(b.data(), "OVF\0", 4), 0);
    EXPECT_EQ(GetInt(b, 4), 257);
    EXPECT_EQ(GetInt(b, 8), 4096);
    EXPECT_EQ(GetFloat(b, 12), 48000.0f / 4096);
    EXPECT_EQ(GetFloat(b, 16), 48000.0f);
    EXPECT_EQ(GetInt(b, 20), 1);
    EXPECT_EQ(GetFloat(b, 24), 0.0125f);
    EXPECT_EQ(GetFloat(b, 28), 2.5f);
    EXPECT_EQ(GetInt(b, 32), 1);
    EXPECT_EQ(GetFloat(b, 36), 48000.0f / 4096);
    EXPECT_EQ(GetFloat(b, 40), 0.0f);
    // The last power starts at 40 + 8188 = 8228 and ends the file of 8232 bytes.
    EXPECT_EQ(GetFloat(b, 40 + 4 * 2047), o.power[2047]);

    CSpectrumOverlay r;
    ASSERT_TRUE(r.LoadOvf(path, msg)) << msg;
    EXPECT_EQ(r.pointCount, 4096);
    EXPECT_EQ(std::memcmp(r.power, o.power, 2048 * sizeof(float)), 0);
    EXPECT_EQ(r.extraBinWidth, o.binWidth);
    EXPECT_EQ(r.levelFactor, 2.5f);
    EXPECT_EQ(r.micSensitivity, 0.0125f);
    EXPECT_EQ(r.kind, 1);

    // A .ovs file is no .ovf file, nor the reverse.
    ASSERT_TRUE(o.SaveOvs(dir_ / "sp.ovs", msg));
    EXPECT_FALSE(r.LoadOvf(dir_ / "sp.ovs", msg));
    EXPECT_FALSE(r.LoadOvs(path, msg));
    EXPECT_EQ(msg, "This is not valid spectrum overlay file!");

    // Saving where no file can be made, loading what is not there.
    EXPECT_FALSE(o.SaveOvf(dir_ / "no" / "such" / "dir.ovf", msg));
    EXPECT_EQ(msg, "Can't create the file");
    EXPECT_FALSE(r.LoadOvf(dir_ / "missing.ovf", msg));
    EXPECT_EQ(msg, "Can't create the file");
    CSpectrumOverlay empty;
    EXPECT_FALSE(empty.SaveOvf(dir_ / "none.ovf", msg));
    EXPECT_FALSE(fs::exists(dir_ / "none.ovf"));
}

// A version 256 file, written here byte by byte: the powers at offset 36 and
// the extra word taken from the bin width; saved again it is version 257.
// Older versions and a fourth signature byte other than 0 load too.
TEST_F(OverlayTest, OvfOlderVersionsLoad) {
    for (std::int32_t version : {256, 255, 1}) {
        SCOPED_TRACE(version);
        // Eight points take four powers of 4 bytes, 2 bytes per point, so the file has 36 + 16 =
        // 52 bytes.
        std::vector<unsigned char> v(36 + 2 * 8);
        v[0] = 'O';
        v[1] = 'V';
        v[2] = 'F';
        v[3] = version == 1 ? 'Z' : 0;
        Put(v, 4, version);
        Put(v, 8, std::int32_t{8});
        Put(v, 12, 6000.0f);
        Put(v, 16, 48000.0f);
        Put(v, 20, std::int32_t{0});
        Put(v, 24, 1.0f);
        Put(v, 28, 0.5f);
        Put(v, 32, std::int32_t{0});
        const float p[4] = {0.0f, 0.25f, 1.0f, 4.0f};
        for (int i = 0; i < 4; ++i) Put(v, 36 + 4 * std::size_t(i), p[i]);
        CSpectrumOverlay r;
        std::string msg;
        ASSERT_TRUE(r.LoadOvf(WriteBytes("old.ovf", v), msg)) << msg;
        EXPECT_EQ(r.pointCount, 8);
        EXPECT_EQ(r.binWidth, 6000.0f);
        EXPECT_EQ(r.extraBinWidth, 6000.0f);
        EXPECT_EQ(r.levelFactor, 0.5f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.power[i], p[i]);
        ASSERT_TRUE(r.SaveOvf(dir_ / "again.ovf", msg));
        const auto again = Bytes(dir_ / "again.ovf");
        // Four bytes longer than the file loaded, 56 against 52, for the added word at offset 36.
        ASSERT_EQ(again.size(), 40u + 16);
        EXPECT_EQ(GetInt(again, 4), 257);
        // The save writes its own signature, so the 'Z' loaded with version 1 is not carried over.
        EXPECT_EQ(again[3], 0);
        EXPECT_EQ(GetFloat(again, 36), 6000.0f);
        EXPECT_EQ(GetFloat(again, 40 + 12), 4.0f);
    }
}

TEST(OverlayGlobals, FourInstancesStartEmpty) {
    // The other tests here use local overlays only, so this holds in whatever order they run.
    for (const CSpectrumOverlay* o : {&theVamViewOverlay, &theTranSpectrumOverlay, &theCorrViewOverlay,
                                      &theCtfViewOverlay})
        EXPECT_FALSE(o->Exists());
}

}  // namespace
