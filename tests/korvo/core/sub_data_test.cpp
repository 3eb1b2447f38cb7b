// The displacement, distortion and linearity records: files built here byte
// by byte from the layouts (never by the writer under test), hostile files,
// the cursor rule, and the text and CSV exports against typed goldens.
#include "korvo/core/korvo_sub_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "korvo/core/korvo_records.h"
#include "platform/ui.h"
#include "tests/support/named_pipe.h"

namespace fs = std::filesystem;

namespace {

// A file image in the layout's words: int32 and float32 little-endian.
class Bytes {
public:
    // Takes exactly three characters and adds a zero byte, so the signature fills one four-byte
    // word. Like the other writers it returns the object, which lets a header be chained in file
    // order.
    Bytes& Sig(const char* three) {
        s_.append(three, 3);
        s_ += '\0';
        return *this;
    }
    // Shifts the bytes out lowest first, so the image does not depend on the host's byte order:
    // 256 becomes 00 01 00 00. The unsigned copy gives negative values a defined bit pattern, with
    // -1 as four FF bytes.
    Bytes& I(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) s_ += static_cast<char>((u >> (8 * k)) & 0xFF);
        return *this;
    }
    // Copies the bit pattern instead of converting the number: 0.5 is 3F000000 and lands in the
    // file as 00 00 00 3F. This also carries NaN and infinity into the files that must be refused.
    Bytes& F(float v) {
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return I(bits);
    }
    Bytes& Fs(std::initializer_list<float> v) {
        for (float x : v) F(x);
        return *this;
    }
    // Writes a rising series, not one repeated value: Repeat(0.25, 3) gives 0.25, 1.25, 2.25.
    // Distinct values reveal an array read from the wrong offset. A count of zero or less writes
    // nothing.
    Bytes& Repeat(float v, int n) {
        for (int i = 0; i < n; ++i) F(v + i);
        return *this;
    }
    // Returns a shortened copy and leaves the original whole. A length beyond the end gives the
    // full image.
    Bytes Cut(std::size_t keep) const {
        Bytes b;
        b.s_ = s_.substr(0, keep);
        return b;
    }
    const std::string& str() const { return s_; }

private:
    // A std::string counts its length, so the many zero bytes of an image do not end it.
    std::string s_;
};

// Reads in binary mode, so line ends arrive unchanged. A file that cannot be opened gives an empty
// string, which makes the caller's comparison fail.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test its own folder, a list of the messages shown, and the point as decimal
// separator. The message hook and the separator are process-wide, so TearDown has to put them
// back.
class KorvoSubData : public ::testing::Test {
protected:
    void SetUp() override {
        // The random part keeps test processes that run side by side out of each other's folder.
        dir_ = fs::temp_directory_path() / ("korvo-sub-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        // The hook replaces the real box with an entry in the list, so no test waits for a click.
        // It captures this object and must be removed before the fixture is destroyed.
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return 0;
        });
        KorvoSetDecimalSep('.');
    }
    void TearDown() override {
        plat::SetMessageBoxHook({});
        KorvoSetDecimalSep('.');
        // With an error code, the removal reports a failure without throwing out of the tear-down.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const Bytes& b) {
        const fs::path p = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the path is handed to a loader. An existing file of that name is overwritten.
        std::ofstream(p, std::ios::binary) << b.str();
        return p;
    }
    // Files in the folder other than the ones named.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order; sorting makes the result comparable with a
        // typed list. Folders are listed too, not only files.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    // Texts in the order shown. A test that checks several operations clears the list between
    // them.
    std::vector<std::string> messages_;
};

// ---- byte images of the three layouts

// .vdx: count 3, D2 on two points, D3 on one, F1 50 Hz, F2 1000 Hz, cursor 1.
Bytes VdxBoth(std::int32_t version = 256) {
    Bytes b;
    // After signature and version come the three counts, three floats with F1 and F2 as the last
    // two, and four integers: 48 bytes before the first value. The first of those four integers
    // marks the displacement as measured.
    b.Sig("VDX").I(version).I(3).I(2).I(1).F(0).F(50).F(1000).I(1).I(1).I(1).I(0);
    b.Fs({0.5f, 1, 2});            // voltage
    b.Fs({0.25f, 0.5f, 4});        // THD
    b.Fs({0.125f, 0.375f});        // D2
    b.Fs({0.0625f});               // D3
    // MD2 and MD3 have one value for each of the three points, while D2 and D3 above hold only as
    // many as their own counts say.
    b.Fs({1.5f, 2.5f, 3.5f});      // MD2
    b.Fs({0.75f, 1.25f, 1.75f});   // MD3
    b.Fs({0.1f, 0.2f, 0.4f});      // displacement
    return b;
}

// .vdx without the IMD block: the displacement follows D3 directly.
Bytes VdxDisplacementOnly(std::int32_t version) {
    Bytes b;
    // Two points, one D2 value and no D3. Of the last four words only the displacement mark is
    // set, so a reader has to skip the MD2 and MD3 arrays.
    b.Sig("VDX").I(version).I(2).I(1).I(0).F(0).F(40).F(0).I(1).I(0).I(0).I(0);
    b.Fs({1, 2});     // voltage
    b.Fs({3, 4});     // THD
    b.Fs({5});        // D2
    b.Fs({7, 8});     // displacement
    return b;
}

// The mode changes only its own header word; points and frequencies stay the same. With 40 bytes
// of header and nine floats the image is 76 bytes long.
Bytes Vsd(std::int32_t mode, std::int32_t version = 256) {
    Bytes b;
    b.Sig("VSD").I(version).I(mode).I(3).F(1000).F(60).F(7000).F(0).I(2).I(0);
    b.Fs({0.1f, 0.2f, 0.4f});     // excitation
    b.Fs({1.5f, 3, 6});           // response
    b.Fs({0.01f, 0.02f, 0.5f});   // distortion
    return b;
}

// The count goes into the header and also sets how many values follow, so even a count beyond the
// limit gives a complete file. The header is 24 bytes. The cursor is written as given, in range or
// not.
Bytes Vsl(std::int32_t count = 3, std::int32_t cursor = 1, std::int32_t version = 256) {
    Bytes b;
    b.Sig("VSL").I(version).I(count).F(1000).I(cursor).I(0);
    b.Repeat(0.25f, count);  // excitation
    b.Repeat(10.5f, count);  // response
    return b;
}

TEST_F(KorvoSubData, VdxWithBothBlocksReadsAndWritesBackByteForByte) {
    const fs::path in = Write("both.vdx", VdxBoth());
    auto d = std::make_unique<DisplaceKorvoData>();
    // Fatal on failure, because the field checks below mean nothing for a record that was not
    // filled.
    ASSERT_TRUE(d->Load(in));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(d->count, 3);
    EXPECT_EQ(d->d2Count, 2);
    EXPECT_EQ(d->d3Count, 1);
    EXPECT_EQ(d->freq1, 50.0f);
    EXPECT_EQ(d->freq2, 1000.0f);
    EXPECT_EQ(d->cursor, 1);
    EXPECT_EQ(d->voltage[2], 2.0f);
    EXPECT_EQ(d->thdPct[2], 4.0f);
    EXPECT_EQ(d->d2Pct[1], 0.375f);
    EXPECT_EQ(d->d3Pct[0], 0.0625f);
    EXPECT_EQ(d->md2Pct[2], 3.5f);
    EXPECT_EQ(d->md3Pct[0], 0.75f);
    EXPECT_EQ(d->displacementMm[2], 0.4f);
    // A successful load makes the file the record's path, and a successful save does the same with
    // the new file.
    EXPECT_EQ(d->path.GetFullPath(), in.string());

    const fs::path out = dir_ / "again.vdx";
    ASSERT_TRUE(d->Save(out));
    // The byte comparison also covers the header words that no field check above looks at.
    EXPECT_EQ(ReadAll(out), VdxBoth().str());
    EXPECT_EQ(d->path.GetFullPath(), out.string());
}

TEST_F(KorvoSubData, OlderVdxWithoutImdReadsTheDisplacementAfterD3) {
    // Version 255 is still read for this kind of file.
    const fs::path in = Write("old.vdx", VdxDisplacementOnly(255));
    auto d = std::make_unique<DisplaceKorvoData>();
    ASSERT_TRUE(d->Load(in));
    EXPECT_EQ(d->imdMeasured, 0);
    EXPECT_EQ(d->displacementMeasured, 1);
    EXPECT_EQ(d->d2Pct[0], 5.0f);
    // A reader that expected the MD2 array here would take 7 and 8 for MD2 values and then run out
    // of file.
    EXPECT_EQ(d->displacementMm[0], 7.0f);
    EXPECT_EQ(d->displacementMm[1], 8.0f);
    // Written back as the current version.
    ASSERT_TRUE(d->Save(dir_ / "new.vdx"));
    // The expected image differs from the one loaded only in the version word, 256 in place of
    // 255.
    EXPECT_EQ(ReadAll(dir_ / "new.vdx"), VdxDisplacementOnly(256).str());
}

// Loads each kind, checks fields from the header and the arrays, and compares the saved file with
// the image built by hand.
TEST_F(KorvoSubData, VsdInEachModeAndVslRoundTrip) {
    for (int mode : {0, 1, 3}) {
        const fs::path in = Write("m" + std::to_string(mode) + ".vsd", Vsd(mode));
        auto d = std::make_unique<DistortionKorvoData>();
        ASSERT_TRUE(d->Load(in)) << mode;
        EXPECT_EQ(d->mode, mode);
        EXPECT_EQ(d->count, 3);
        EXPECT_EQ(d->f0, 1000.0f);
        EXPECT_EQ(d->f1, 60.0f);
        EXPECT_EQ(d->f2, 7000.0f);
        EXPECT_EQ(d->cursor, 2);
        EXPECT_EQ(d->excitationV[2], 0.4f);
        EXPECT_EQ(d->responseV[1], 3.0f);
        EXPECT_EQ(d->distortionPct[2], 0.5f);
        const fs::path out = dir_ / ("out" + std::to_string(mode) + ".vsd");
        ASSERT_TRUE(d->Save(out));
        EXPECT_EQ(ReadAll(out), Vsd(mode).str()) << mode;
    }
    auto l = std::make_unique<LinearityKorvoData>();
    ASSERT_TRUE(l->Load(Write("a.vsl", Vsl())));
    EXPECT_EQ(l->frequency, 1000.0f);
    EXPECT_EQ(l->count, 3);
    EXPECT_EQ(l->cursor, 1);
    // The third value of the series that starts at 0.25: 0.25 + 2 = 2.25.
    EXPECT_EQ(l->excitationV[2], 2.25f);
    EXPECT_EQ(l->responseV[0], 10.5f);
    ASSERT_TRUE(l->Save(dir_ / "b.vsl"));
    EXPECT_EQ(ReadAll(dir_ / "b.vsl"), Vsl().str());
    EXPECT_TRUE(messages_.empty());
}

// Compares the arrays over their full capacity, not just up to the count, so values that a refused
// load left behind the last point are found as well. The count, the cursor and the path are left
// to Unchanged.
bool ReadBackSame(const DisplaceKorvoData& a, const DisplaceKorvoData& b) {
    auto same = [](const float* x, const float* y) { return std::equal(x, x + kKorvoSubPoints, y); };
    return a.d2Count == b.d2Count && a.d3Count == b.d3Count && a.freq1 == b.freq1 && a.freq2 == b.freq2 &&
           a.imdMeasured == b.imdMeasured && a.displacementMeasured == b.displacementMeasured &&
           same(a.voltage, b.voltage) && same(a.thdPct, b.thdPct) && same(a.d2Pct, b.d2Pct) &&
           same(a.d3Pct, b.d3Pct) && same(a.md2Pct, b.md2Pct) && same(a.md3Pct, b.md3Pct) &&
           same(a.displacementMm, b.displacementMm);
}
// The same comparison for the distortion record; Unchanged picks the overload by the record's
// type.
bool ReadBackSame(const DistortionKorvoData& a, const DistortionKorvoData& b) {
    auto same = [](const float* x, const float* y) { return std::equal(x, x + kKorvoSubPoints, y); };
    return a.mode == b.mode && a.f0 == b.f0 && a.f1 == b.f1 && a.f2 == b.f2 && same(a.excitationV, b.excitationV) &&
           same(a.responseV, b.responseV) && same(a.distortionPct, b.distortionPct);
}
// The same for the linearity record, which has one frequency and two arrays.
bool ReadBackSame(const LinearityKorvoData& a, const LinearityKorvoData& b) {
    auto same = [](const float* x, const float* y) { return std::equal(x, x + kKorvoSubPoints, y); };
    return a.frequency == b.frequency && same(a.excitationV, b.excitationV) && same(a.responseV, b.responseV);
}

// What a refused load must not touch: a record loaded from a good file.
template <class Record>
bool Unchanged(const Record& r, const Record& was) {
    // The path belongs to the check because a refused file must not become the record's file.
    return r.count == was.count && r.cursor == was.cursor && r.path.GetFullPath() == was.path.GetFullPath() &&
           ReadBackSame(r, was);
}

// Feeds damaged files to three records that already hold good data. Each load must return false,
// show exactly one message and leave its record as it was.
TEST_F(KorvoSubData, HostileFilesAreRefusedAndLeaveTheRecord) {
    // Chooses which record's Load gets the file.
    enum Kind { kVdx, kVsd, kVsl };
    struct Case {
        const char* what;
        Kind kind;
        Bytes bytes;
        // The one message expected, which also tells which check stopped the load.
        const char* message;
    };
    Bytes vdxHeader;
    vdxHeader.Sig("VDX").I(256);
    // The table fixes the order of the checks. An empty file fails on the signature, not on its
    // length. A count of a million without any data gives the count message, so counts are judged
    // before the arrays are read. The file with 202 points is complete and fails only because 201
    // is the most a record holds. The D2 count must not exceed the number of points either: 4
    // against 3 is refused although enough values follow.
    const std::vector<Case> cases = {
        {"bad signature", kVdx, Bytes().Sig("VDY").I(256).I(0), kKorvoBadSignature},
        {"lower-case signature", kVsl, Bytes().Sig("vsl").I(256), kKorvoBadSignature},
        {"empty file", kVsd, Bytes(), kKorvoBadSignature},
        {"signature only", kVsd, Bytes().Sig("VSD"), kKorvoFileTruncated},
        {".vdx 257", kVdx, VdxBoth(257), kKorvoVersionTooNew},
        {".vsd 255", kVsd, Vsd(0, 255), kKorvoWrongVersion},
        {".vsd 257", kVsd, Vsd(0, 257), kKorvoWrongVersion},
        {".vsl 255", kVsl, Vsl(3, 1, 255), kKorvoWrongVersion},
        {".vsl 257", kVsl, Vsl(3, 1, 257), kKorvoWrongVersion},
        {"count 202 with its values", kVsl, Vsl(202, 0), kKorvoBadCounts},
        {"count -1", kVsl, Bytes().Sig("VSL").I(256).I(-1).F(1000).I(0).I(0), kKorvoBadCounts},
        {"count 10^6", kVsd, Bytes().Sig("VSD").I(256).I(0).I(1000000).F(0).F(0).F(0).F(0).I(0).I(0),
         kKorvoBadCounts},
        {"vdx count 202", kVdx, Bytes().Sig("VDX").I(256).I(202).I(0).I(0).F(0).F(0).F(0).I(0).I(0).I(0).I(0)
                                    .Repeat(1, 202 * 3), kKorvoBadCounts},
        {"d2Count 202", kVdx, Bytes().Sig("VDX").I(256).I(3).I(202).I(0).F(0).F(0).F(0).I(0).I(0).I(0).I(0)
                                  .Repeat(1, 300), kKorvoBadCounts},
        {"d2Count above count", kVdx, Bytes().Sig("VDX").I(256).I(3).I(4).I(0).F(0).F(0).F(0).I(0).I(0).I(0).I(0)
                                          .Repeat(1, 40), kKorvoBadCounts},
        {"d3Count -5", kVdx, Bytes().Sig("VDX").I(256).I(3).I(1).I(-5).F(0).F(0).F(0).I(0).I(0).I(0).I(0)
                                 .Repeat(1, 40), kKorvoBadCounts},
        {"truncated header", kVdx, VdxBoth().Cut(30), kKorvoFileTruncated},
        {"truncated vsl header", kVsl, Vsl().Cut(19), kKorvoFileTruncated},
        {"truncated arrays", kVdx, VdxBoth().Cut(VdxBoth().str().size() - 1), kKorvoFileTruncated},
        {"vsd missing its last value", kVsd, Vsd(1).Cut(Vsd(1).str().size() - 4), kKorvoFileTruncated},
        {"vsl without responses", kVsl, Vsl().Cut(24 + 12), kKorvoFileTruncated},
        {"vsl frequency NaN", kVsl, Bytes().Sig("VSL").I(256).I(1).F(std::nanf("")).I(0).I(0).Fs({1, 2}),
         kKorvoNotFinite},
        {"vsl response infinite", kVsl, Bytes().Sig("VSL").I(256).I(1).F(1000).I(0).I(0).Fs({1, INFINITY}),
         kKorvoNotFinite},
        {"vsd distortion NaN", kVsd,
         Bytes().Sig("VSD").I(256).I(0).I(1).F(1000).F(60).F(7000).F(0).I(0).I(0).Fs({0.1f, 1.5f, std::nanf("")}),
         kKorvoNotFinite},
        {"vdx displacement infinite", kVdx,
         Bytes().Sig("VDX").I(256).I(1).I(0).I(0).F(0).F(50).F(0).I(1).I(0).I(0).I(0).Fs({0.5f, 0.25f, -INFINITY}),
         kKorvoNotFinite},
    };
    auto vdx = std::make_unique<DisplaceKorvoData>();
    auto vsd = std::make_unique<DistortionKorvoData>();
    auto vsl = std::make_unique<LinearityKorvoData>();
    // Real data goes in first; with empty records a load that wrongly cleared the record could
    // pass unnoticed.
    ASSERT_TRUE(vdx->Load(Write("good.vdx", VdxBoth())));
    ASSERT_TRUE(vsd->Load(Write("good.vsd", Vsd(1))));
    ASSERT_TRUE(vsl->Load(Write("good.vsl", Vsl())));
    // Full copies taken before the first refusal, used as the reference for the comparisons below.
    const auto vdxWas = std::make_unique<DisplaceKorvoData>(*vdx);
    const auto vsdWas = std::make_unique<DistortionKorvoData>(*vsd);
    const auto vslWas = std::make_unique<LinearityKorvoData>(*vsl);

    int n = 0;
    for (const Case& k : cases) {
        // Each image gets its own name without an extension, so the outcome rests on the content
        // and the record that reads it.
        const fs::path p = Write("hostile" + std::to_string(n++), k.bytes);
        messages_.clear();
        // Starts as true, so the check below passes only if Load itself returned false.
        bool loaded = true;
        switch (k.kind) {
            case kVdx: loaded = vdx->Load(p); break;
            case kVsd: loaded = vsd->Load(p); break;
            case kVsl: loaded = vsl->Load(p); break;
        }
        EXPECT_FALSE(loaded) << k.what;
        // Comparing the whole list also catches a second message or a missing one.
        EXPECT_EQ(messages_, std::vector<std::string>{k.message}) << k.what;
    }
    // Compared once after the whole table, since anything a refused load left behind would still
    // be there unless a later one overwrote it.
    EXPECT_TRUE(Unchanged(*vdx, *vdxWas));
    EXPECT_TRUE(Unchanged(*vsd, *vsdWas));
    EXPECT_TRUE(Unchanged(*vsl, *vslWas));

    // A missing file and a folder cannot be opened.
    for (const fs::path& p : {dir_ / "missing.vsl", dir_}) {
        messages_.clear();
        EXPECT_FALSE(vsl->Load(p));
        // A file that cannot be opened for reading gives the same message as a save that cannot
        // create its file.
        EXPECT_EQ(messages_, std::vector<std::string>{kKorvoCantCreateTheFile});
    }
    EXPECT_TRUE(Unchanged(*vsl, *vslWas));

    // Nor can a named pipe, and no reader waits for a writer to it.
    testpipe::NamedPipe pipe;
    // Without the pipe the checks below would only repeat the missing-file case.
    ASSERT_TRUE(pipe.Made());
    for (Kind kind : {kVdx, kVsd, kVsl}) {
        messages_.clear();
        bool loaded = true;
        // Opening a named pipe for reading normally blocks until a writer appears, so the load
        // must turn the pipe down without waiting. The lambda passes its result out through the
        // captured flag.
        EXPECT_TRUE(pipe.ReturnsAtOnce([&] {
            loaded = kind == kVdx ? vdx->Load(pipe.Path()) : kind == kVsd ? vsd->Load(pipe.Path()) : vsl->Load(pipe.Path());
        })) << kind;
        EXPECT_FALSE(loaded) << kind;
        EXPECT_EQ(messages_, std::vector<std::string>{kKorvoCantCreateTheFile}) << kind;
    }
    EXPECT_TRUE(Unchanged(*vdx, *vdxWas));
    EXPECT_TRUE(Unchanged(*vsd, *vsdWas));
    EXPECT_TRUE(Unchanged(*vsl, *vslWas));
}

// With three points the cursor may be 0 to 2, so a stored 500 becomes 2 and -3 becomes 0. The file
// itself is still accepted.
TEST_F(KorvoSubData, AStoredCursorOutsideThePointsIsHeldToThem) {
    auto l = std::make_unique<LinearityKorvoData>();
    ASSERT_TRUE(l->Load(Write("c1.vsl", Vsl(3, 500))));
    EXPECT_EQ(l->cursor, 2);
    ASSERT_TRUE(l->Load(Write("c2.vsl", Vsl(3, -3))));
    EXPECT_EQ(l->cursor, 0);
    // A file without points loads, and its cursor is 0, not the -1 that count - 1 would give.
    ASSERT_TRUE(l->Load(Write("c3.vsl", Vsl(0, 7))));
    EXPECT_EQ(l->cursor, 0);
    EXPECT_EQ(l->count, 0);
}

TEST_F(KorvoSubData, CursorSearchAndPushesOfTheThreeRecords) {
    auto d = std::make_unique<DisplaceKorvoData>();
    auto a = std::make_unique<DistortionKorvoData>();
    auto l = std::make_unique<LinearityKorvoData>();
    // An empty record has no point to find, and below there is no last point whose value could be
    // set.
    EXPECT_EQ(d->FindCursor(1), -1);
    EXPECT_EQ(a->FindCursor(1), -1);
    EXPECT_EQ(l->FindCursor(1), -1);
    EXPECT_FALSE(d->SetLastThd(1));
    EXPECT_FALSE(d->SetLastDisplacement(1));
    // The uneven steps give two different midpoints for the search, 1.5 and 3.
    for (float v : {1.0f, 2.0f, 4.0f}) {
        d->PushVoltage(v);
        a->PushPoint(v, 0, 0);
        l->PushPoint(v, 0);
    }
    struct Case {
        float x;
        int want;
    };
    // A value below the first point finds the first, and one above the last finds nothing. In
    // between, 1.4 goes to the point at 1 and 1.9 to the point at 2; a value exactly halfway goes
    // to the upper point, as 1.5 and 3 show.
    for (const Case& k : {Case{0.5f, 0}, Case{1.0f, 0}, Case{1.4f, 0}, Case{1.5f, 1}, Case{1.9f, 1}, Case{3.0f, 2},
                          Case{4.0f, 2}, Case{5.0f, -1}}) {
        // All three cursors start from 1, so it can be seen whether a search moved them.
        d->cursor = a->cursor = l->cursor = 1;
        // The cursor expected afterwards: the point found, or still 1 when the search returned -1.
        const int keep = k.want >= 0 ? k.want : 1;
        EXPECT_EQ(d->FindCursor(k.x), k.want) << k.x;
        EXPECT_EQ(a->FindCursor(k.x), k.want) << k.x;
        EXPECT_EQ(l->FindCursor(k.x), k.want) << k.x;
        EXPECT_EQ(d->cursor, keep);
        EXPECT_EQ(a->cursor, keep);
        EXPECT_EQ(l->cursor, keep);
    }

    // The displacement window's order for one step.
    ASSERT_TRUE(d->SetLastDisplacement(0.7f));
    // D2 keeps its own count, so this first push makes d2Count 1 although the record has three
    // voltages. The setters around it write to the last voltage's index, 2.
    ASSERT_TRUE(d->PushD2(0.2f));
    ASSERT_TRUE(d->SetLastThd(0.3f));
    ASSERT_TRUE(d->SetLastMd2(0.4f));
    ASSERT_TRUE(d->SetLastMd3(0.5f));
    EXPECT_EQ(d->displacementMm[2], 0.7f);
    EXPECT_EQ(d->thdPct[2], 0.3f);
    EXPECT_EQ(d->md2Pct[2], 0.4f);
    EXPECT_EQ(d->md3Pct[2], 0.5f);
    EXPECT_EQ(d->d2Count, 1);
    // The last point is count - 1, here 2.
    d->CursorToLast();
    EXPECT_EQ(d->cursor, 2);

    // The 202nd push of every array is refused.
    for (int i = 3; i < kKorvoSubPoints; ++i) {
        ASSERT_TRUE(d->PushVoltage(1));
        ASSERT_TRUE(a->PushPoint(1, 1, 1));
        ASSERT_TRUE(l->PushPoint(1, 1));
    }
    // Starts at 1 because one D2 value was pushed above; D3 has none yet and starts at 0.
    for (int i = 1; i < kKorvoSubPoints; ++i) ASSERT_TRUE(d->PushD2(1));
    for (int i = 0; i < kKorvoSubPoints; ++i) ASSERT_TRUE(d->PushD3(1));
    // The arrays hold 201 values, with 200 as the last index. A push beyond that must return false
    // and leave count and data alone.
    EXPECT_FALSE(d->PushVoltage(9));
    EXPECT_FALSE(d->PushD2(9));
    EXPECT_FALSE(d->PushD3(9));
    EXPECT_FALSE(a->PushPoint(9, 9, 9));
    EXPECT_FALSE(l->PushPoint(9, 9));
    EXPECT_EQ(d->count, 201);
    EXPECT_EQ(a->count, 201);
    EXPECT_EQ(l->count, 201);
    // The last slot still holds 1, so the refused 9 did not overwrite it.
    EXPECT_EQ(l->excitationV[200], 1.0f);

    // Gives Reset a name to undo; it must bring back the untitled name along with the zero counts.
    d->path.SetPath("/x/run.vdx");
    d->Reset();
    EXPECT_EQ(d->count + d->d2Count + d->d3Count + d->cursor, 0);
    EXPECT_EQ(d->path.GetFullPath(), "untitled.vdx");
    a->Reset();
    l->Reset();
    EXPECT_EQ(a->path.GetFullPath(), "untitled.vsd");
    EXPECT_EQ(l->path.GetFullPath(), "untitled.vsl");
}

// Having nothing to write is not treated as an error: the calls return false without a message,
// create no file and leave the path as it was.
TEST_F(KorvoSubData, EmptyRecordsSaveAndExportNothing) {
    auto d = std::make_unique<DisplaceKorvoData>();
    auto a = std::make_unique<DistortionKorvoData>();
    auto l = std::make_unique<LinearityKorvoData>();
    EXPECT_FALSE(d->Save(dir_ / "e.vdx"));
    EXPECT_FALSE(a->Save(dir_ / "e.vsd"));
    EXPECT_FALSE(l->Save(dir_ / "e.vsl"));
    EXPECT_FALSE(d->ExportText(dir_ / "e.txt"));
    EXPECT_FALSE(d->ExportCsv(dir_ / "e.csv"));
    EXPECT_FALSE(a->ExportText(dir_ / "e.txt", true));
    EXPECT_FALSE(a->ExportCsv(dir_ / "e.csv", false));
    EXPECT_FALSE(l->ExportText(dir_ / "e.txt"));
    EXPECT_FALSE(l->ExportCsv(dir_ / "e.csv"));
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(d->path.GetFullPath(), "untitled.vdx");
}

TEST_F(KorvoSubData, FailedWritesShowTheirMessageAndLeaveNoFile) {
    auto d = std::make_unique<DisplaceKorvoData>();
    auto a = std::make_unique<DistortionKorvoData>();
    auto l = std::make_unique<LinearityKorvoData>();
    // One point each is needed, because an empty record returns before it tries to open a file.
    d->PushVoltage(1);
    a->PushPoint(1, 1, 1);
    l->PushPoint(1, 1);
    // The parent folder does not exist, so the file cannot be created.
    const fs::path nowhere = dir_ / "no-such-folder" / "f";
    struct Case {
        const char* what;
        // Wraps saves and exports alike, so one loop can run them against the same bad targets.
        // The lambdas refer to the records above and must not outlive them.
        std::function<bool(const fs::path&)> write;
        const char* message;
    };
    // The message depends on the operation: the three saves share one text, the distortion exports
    // use their own, and the remaining exports a third.
    const std::vector<Case> cases = {
        {"vdx", [&](const fs::path& p) { return d->Save(p); }, kKorvoCantCreateTheFile},
        {"vsd", [&](const fs::path& p) { return a->Save(p); }, kKorvoCantCreateTheFile},
        {"vsl", [&](const fs::path& p) { return l->Save(p); }, kKorvoCantCreateTheFile},
        {"displacement text", [&](const fs::path& p) { return d->ExportText(p); }, kKorvoCantCreateFile},
        {"displacement csv", [&](const fs::path& p) { return d->ExportCsv(p); }, kKorvoCantCreateFile},
        {"distortion text", [&](const fs::path& p) { return a->ExportText(p, false); }, kKorvoCantCreateFileBang},
        {"distortion csv", [&](const fs::path& p) { return a->ExportCsv(p, true); }, kKorvoCantCreateFileBang},
        {"linearity text", [&](const fs::path& p) { return l->ExportText(p); }, kKorvoCantCreateFile},
        {"linearity csv", [&](const fs::path& p) { return l->ExportCsv(p); }, kKorvoCantCreateFile},
    };
    // The second bad target: a folder exists under the name, so no file can take its place.
    fs::create_directory(dir_ / "a-folder");
    for (const Case& k : cases) {
        for (const fs::path& p : {nowhere, dir_ / "a-folder"}) {
            messages_.clear();
            EXPECT_FALSE(k.write(p)) << k.what << " " << p;
            EXPECT_EQ(messages_, std::vector<std::string>{k.message}) << k.what;
        }
    }
    // Only the folder made above may be left, so a helper file from a failed write would be
    // noticed here.
    EXPECT_EQ(Files(), std::vector<std::string>{"a-folder"});
    EXPECT_EQ(d->path.GetFullPath(), "untitled.vdx");

    // A write that fails half-way (the process may not write more than 16
    // bytes to a file) keeps the old file whole and leaves no other.
    const fs::path old = Write("old.vdx", VdxBoth());
    // Keeps the old limit so that it can be restored; it applies to the whole process, not just to
    // this test.
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the code under test can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again. A .vdx header alone takes 48 bytes, so 16 bytes stop the save inside it.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    messages_.clear();
    // The results are stored and checked after the limit is lifted, because test output redirected
    // to a file would fall under the same limit.
    const bool saved = d->Save(old);
    const bool exported = l->ExportCsv(dir_ / "old.csv");
    ::setrlimit(RLIMIT_FSIZE, &was);
    // The earlier handler returns only after the limit does, so no write under the small limit can
    // end the process.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(exported);
    EXPECT_EQ(messages_, (std::vector<std::string>{kKorvoCantCreateTheFile, kKorvoCantCreateFile}));
    EXPECT_EQ(ReadAll(old), VdxBoth().str());
    // Neither a partial export nor a helper file from the save may remain beside the old one.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a-folder", "old.vdx"}));
}

TEST_F(KorvoSubData, InformationTexts) {
    auto d = std::make_unique<DisplaceKorvoData>();
    // Only the frequencies are set: a new record counts displacement and IMD as measured, which
    // the first text shows. F0 and F1 both print 50.0.
    d->freq1 = 50;
    d->freq2 = 1000;
    EXPECT_EQ(d->InfoText(),
              "Distortion/displacement measurement:\r\nDisplacement: measured.\r\nTHD, D2,D3: measured.\r\n"
              "Base frequency F0 = 50.0\r\nIMD: measured.\r\nFrequencies F1=50.0,  F2= 1000.0\r\n");
    d->displacementMeasured = 0;
    d->imdMeasured = 0;
    EXPECT_EQ(d->InfoText(),
              "Distortion/displacement measurement:\r\nDisplacement: not measured.\r\nTHD, D2,D3: measured.\r\n"
              "Base frequency F0 = 50.0\r\nIMD: not measured.\r\n");

    auto a = std::make_unique<DistortionKorvoData>();
    a->f0 = 1000;
    a->f1 = 60;
    a->f2 = 7000;
    // Indexed by mode. Entry 5 is a mode without a name, which leaves only the unit in the text.
    const char* want[] = {
        "Distortion measured:\r\nTHD for f0=1000.0Hz (%)\r\n",
        "Distortion measured:\r\nDIN IMD for f1=60.0Hz and f2=7000.0Hz (%)\r\n",
        "Distortion measured:\r\nSMPTE IMD for f1=60.0Hz and f2=7000.0Hz (%)\r\n",
        "Distortion measured:\r\nCCIF IMD for 13+14kHz (%)\r\n",
        "Distortion measured:\r\nCCIF for 19+20kHz (%)\r\n",
        "Distortion measured:\r\n (%)\r\n",
    };
    for (int mode = 0; mode < 6; ++mode) {
        a->mode = mode;
        EXPECT_EQ(a->InfoText(), want[mode]) << mode;
    }

    auto l = std::make_unique<LinearityKorvoData>();
    l->frequency = 1000;
    EXPECT_EQ(l->InfoText(), "Linearity measured for frequency: 1000.0 Hz");
    l->Info();
    a->Info();
    // The loop left the mode at 5, hence the text without a name. The box gets plain line feeds
    // where InfoText has carriage return and line feed.
    EXPECT_EQ(messages_, (std::vector<std::string>{"Linearity measured for frequency: 1000.0 Hz",
                                                   "Distortion measured:\n (%)\n"}));
}

// ---- exports against goldens typed from the format strings

class KorvoSubExports : public KorvoSubData {
protected:
    std::string Exported(const std::function<bool(const fs::path&)>& write) {
        const fs::path p = dir_ / "export.out";
        // Removes the output of the previous export, so a call that writes nothing cannot pass on
        // old content.
        fs::remove(p);
        EXPECT_TRUE(write(p));
        // If the export failed, this returns an empty string and the comparison in the test fails
        // too.
        return ReadAll(p);
    }
};

TEST_F(KorvoSubExports, DisplacementTextAndCsv) {
    auto d = std::make_unique<DisplaceKorvoData>();
    ASSERT_TRUE(d->Load(Write("both.vdx", VdxBoth())));
    // The columns D2 and D3 stop at their own counts, and a cell without a value is left out
    // together with its separator. With two D2 values and one D3 value, the rows hold seven, six
    // and five numbers.
    EXPECT_EQ(Exported([&](const fs::path& p) { return d->ExportText(p); }),
              "Distortions and loudspeaker displacement measurement\r\n"
              "Displacement: measured.\r\n"
              "THD, D2,D3 measured for sine frequency 50.0 Hz\r\n"
              "IMD measured for sine frequencies F1=50.0Hz and F2= 1000.0Hz\r\n"
              "\r\n"
              "Voltage(V)\tTHD(%)    \tD2(%)    \tD3(%)    \tMD2(%)   \tMD3(%)   \tDisplacement(mm)\r\n"
              "0.500000\t0.250000\t0.125000\t0.062500\t1.500000\t0.750000\t0.100000\r\n"
              "1.000000\t0.500000\t0.375000\t2.500000\t1.250000\t0.200000\r\n"
              "2.000000\t4.000000\t3.500000\t1.750000\t0.400000\r\n");
    // The CSV has no description lines; the column names come first.
    EXPECT_EQ(Exported([&](const fs::path& p) { return d->ExportCsv(p); }),
              "Voltage(V), THD(%), D2(%), D3(%), MD2(%), MD3(%), Displacement(mm)\r\n"
              "0.500000, 0.250000, 0.125000, 0.062500, 1.500000, 0.750000, 0.100000\r\n"
              "1.000000, 0.500000, 0.375000, 2.500000, 1.250000, 0.200000\r\n"
              "2.000000, 4.000000, 3.500000, 1.750000, 0.400000\r\n");
    // With a decimal comma the columns have to be parted by semicolons, or the two commas could
    // not be told apart.
    KorvoSetDecimalSep(',');
    EXPECT_EQ(Exported([&](const fs::path& p) { return d->ExportCsv(p); }),
              "Voltage(V); THD(%); D2(%); D3(%); MD2(%); MD3(%); Displacement(mm)\r\n"
              "0,500000; 0,250000; 0,125000; 0,062500; 1,500000; 0,750000; 0,100000\r\n"
              "1,000000; 0,500000; 0,375000; 2,500000; 1,250000; 0,200000\r\n"
              "2,000000; 4,000000; 3,500000; 1,750000; 0,400000\r\n");
    // The text export keeps the C locale's point.
    EXPECT_NE(Exported([&](const fs::path& p) { return d->ExportText(p); }).find("0.500000\t"), std::string::npos);

    // Without D2, IMD and displacement only the THD column remains.
    KorvoSetDecimalSep('.');
    // The record is edited in place: the cleared marks drop the IMD and displacement columns, and
    // the zero counts drop D2 and D3. The values stay in the arrays.
    d->d2Count = d->d3Count = 0;
    d->imdMeasured = d->displacementMeasured = 0;
    d->count = 1;
    EXPECT_EQ(Exported([&](const fs::path& p) { return d->ExportText(p); }),
              "Distortions and loudspeaker displacement measurement\r\n"
              "Displacement: not measured.\r\n"
              "THD, D2,D3 measured for sine frequency 50.0 Hz\r\n"
              "\r\n"
              "Voltage(V)\tTHD(%)    \r\n"
              "0.500000\t0.250000\r\n");
    EXPECT_EQ(Exported([&](const fs::path& p) { return d->ExportCsv(p); }),
              "Voltage(V), THD(%)\r\n"
              "0.500000, 0.250000\r\n");
}

TEST_F(KorvoSubExports, DistortionTextAndCsvForBothAxes) {
    auto a = std::make_unique<DistortionKorvoData>();
    ASSERT_TRUE(a->Load(Write("m1.vsd", Vsd(1))));
    // The flag picks the first column: false for the excitation, true for the response. The
    // distortion column stays the same.
    EXPECT_EQ(Exported([&](const fs::path& p) { return a->ExportText(p, false); }),
              "Voltage sweep dependant distortions\r\n"
              "Excitation(V)\tDIN IMD for f1=60.0Hz and f2=7000.0Hz (%)\r\n"
              "0.100000\t0.010000\r\n"
              "0.200000\t0.020000\r\n"
              "0.400000\t0.500000\r\n");
    EXPECT_EQ(Exported([&](const fs::path& p) { return a->ExportText(p, true); }),
              "Voltage sweep dependant distortions\r\n"
              "Response(V)\tDIN IMD for f1=60.0Hz and f2=7000.0Hz (%)\r\n"
              "1.500000\t0.010000\r\n"
              "3.000000\t0.020000\r\n"
              "6.000000\t0.500000\r\n");
    EXPECT_EQ(Exported([&](const fs::path& p) { return a->ExportCsv(p, false); }),
              "Excitation(V), DIN IMD for f1=60.0Hz and f2=7000.0Hz (%)\r\n"
              "0.100000, 0.010000\r\n"
              "0.200000, 0.020000\r\n"
              "0.400000, 0.500000\r\n");
    KorvoSetDecimalSep(',');
    // The frequencies in the heading get the decimal comma as well, not only the rows.
    EXPECT_EQ(Exported([&](const fs::path& p) { return a->ExportCsv(p, true); }),
              "Response(V); DIN IMD for f1=60,0Hz and f2=7000,0Hz (%)\r\n"
              "1,500000; 0,010000\r\n"
              "3,000000; 0,020000\r\n"
              "6,000000; 0,500000\r\n");
    // The headings below are typed with points, so the separator has to go back first.
    KorvoSetDecimalSep('.');

    // The headings of the other modes; the CSV closes modes 3 and 4 with ')'.
    struct Case {
        int mode;
        const char* text;
        const char* csv;
    };
    for (const Case& k : {Case{0, "Excitation(V)\tTHD for f0=1000.0Hz (%)", "Excitation(V), THD for f0=1000.0Hz (%)"},
                          Case{2, "Excitation(V)\tSMPTE IMD for f1=60.0Hz and f2=7000.0Hz (%)",
                               "Excitation(V), SMPTE IMD for f1=60.0Hz and f2=7000.0Hz (%)"},
                          Case{3, "Excitation(V)\tCCIF IMD for 13+14kHz (%)",
                               "Excitation(V), CCIF IMD for 13+14kHz) (%)"},
                          Case{4, "Excitation(V)\tCCIF for 19+20kHz (%)", "Excitation(V), CCIF for 19+20kHz) (%)"}}) {
        // Only the mode changes; the points loaded above serve for every heading.
        a->mode = k.mode;
        const std::string text = Exported([&](const fs::path& p) { return a->ExportText(p, false); });
        const std::string csv = Exported([&](const fs::path& p) { return a->ExportCsv(p, false); });
        // Cuts in front of the first data row, which starts with the excitation 0.1, so only the
        // title and the column line are compared.
        EXPECT_EQ(text.substr(0, text.find("\r\n0.1")),
                  std::string("Voltage sweep dependant distortions\r\n") + k.text) << k.mode;
        EXPECT_EQ(csv.substr(0, csv.find("\r\n")), k.csv) << k.mode;
    }
}

TEST_F(KorvoSubExports, LinearityTextAndCsv) {
    auto l = std::make_unique<LinearityKorvoData>();
    // Two points are enough here: the series gives excitations 0.25 and 1.25 with responses 10.5
    // and 11.5.
    ASSERT_TRUE(l->Load(Write("a.vsl", Vsl(2))));
    EXPECT_EQ(Exported([&](const fs::path& p) { return l->ExportText(p); }),
              "Linearity test, for sine frequency 1000.0Hz\r\n"
              "Excitation(V)\tResponse(V)\r\n"
              "0.250000\t10.500000\r\n"
              "1.250000\t11.500000\r\n");
    EXPECT_EQ(Exported([&](const fs::path& p) { return l->ExportCsv(p); }),
              "Linearity test, for sine frequency 1000.0Hz\r\n"
              "Excitation(V), Response(V)\r\n"
              "0.250000, 10.500000\r\n"
              "1.250000, 11.500000\r\n");
    KorvoSetDecimalSep(',');
    // The separators are exchanged in the title line too, so its comma becomes a semicolon and
    // 1000.0 becomes 1000,0.
    EXPECT_EQ(Exported([&](const fs::path& p) { return l->ExportCsv(p); }),
              "Linearity test; for sine frequency 1000,0Hz\r\n"
              "Excitation(V); Response(V)\r\n"
              "0,250000; 10,500000\r\n"
              "1,250000; 11,500000\r\n");
    // The first 45 characters are the title of 43 with its line end. The text export ignores the
    // separator and keeps the point.
    EXPECT_EQ(Exported([&](const fs::path& p) { return l->ExportText(p); }).substr(0, 45),
              "Linearity test, for sine frequency 1000.0Hz\r\n");
}

// Two calls must return the same address, since windows that each got their own copy would not see
// one another's data. The name checks need records that no earlier test has left renamed.
TEST(KorvoSubInstances, OneRecordOfEachKindForTheWholeProcess) {
    EXPECT_EQ(&KorvoDisplaceData(), &KorvoDisplaceData());
    EXPECT_EQ(&KorvoDistortionData(), &KorvoDistortionData());
    EXPECT_EQ(&KorvoLinearityData(), &KorvoLinearityData());
    EXPECT_EQ(KorvoDisplaceData().path.GetFullPath(), "untitled.vdx");
    EXPECT_EQ(KorvoDistortionData().path.GetFullPath(), "untitled.vsd");
    EXPECT_EQ(KorvoLinearityData().path.GetFullPath(), "untitled.vsl");
    // An overlay is a copy of the current curve, owned by the list.
    KorvoLinearityData().PushPoint(1, 2);
    KorvoLinearityCurves().push_back(std::make_unique<LinearityKorvoData>(KorvoLinearityData()));
    KorvoDistortionCurves().push_back(std::make_unique<DistortionKorvoData>(KorvoDistortionData()));
    // The count of 1 comes from the point pushed before the copy was made.
    EXPECT_EQ(KorvoLinearityCurves().front()->count, 1);
    // Lists and records live as long as the process, so both are emptied here to keep this test's
    // point and curves away from later tests.
    KorvoLinearityCurves().clear();
    KorvoDistortionCurves().clear();
    KorvoLinearityData().Reset();
}

}  // namespace
