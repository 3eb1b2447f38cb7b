// The .hsw file against images built here byte by byte from the file's
// layout: every version the reader takes, the image the writer makes, and
// hostile files that must be refused without a change.
#include "korvo/core/korvo_hsw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A little-endian image, field by field.
struct Image {
    std::string b;
    // Takes exactly three characters and adds a zero byte, so the signature fills 4 bytes and the
    // version starts at offset 4.
    Image& Sig(const char* s = "HSW") {
        b.append(s, 3);
        b.push_back('\0');
        return *this;
    }
    Image& I(std::int32_t v) {
        // The value is shifted as unsigned, lowest byte first, so negative numbers split cleanly
        // too: 260 becomes 04 01 00 00.
        for (int k = 0; k < 4; ++k) b.push_back(char((std::uint32_t(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Image& F(float v) {
        std::int32_t w;
        std::memcpy(&w, &v, 4);
        return I(w);
    }
    Image& Fs(std::initializer_list<float> v) {
        for (float x : v) F(x);
        return *this;
    }
    Image& Text(const std::string& s) {
        b += s;
        return *this;
    }
};

// The header from channels to micSensitivity: 2 channels, 12 per octave,
// unsmoothed, cursor 1, microphone on the output at 12 mV/Pa.
Image& Settings(Image& im, std::int32_t cursor = 1) { return im.I(2).I(12).I(0).I(cursor).I(2).F(0.012f); }

// Two points at 100 and 200 Hz; distortion counts from the caller.
Image& Points(Image& im) { return im.Fs({100, 200}).Fs({80, 81}).Fs({-10, -20}); }

std::unique_ptr<KorvoData> Empty() { return std::make_unique<KorvoData>(); }

TEST(HswDecode, Version256RebuildsThdFromD2AndD3AndReadsNoNote) {
    Image im;
    // After the version come the point count 2, the D2 count 2 and the D3 count 1. The D3 array is
    // therefore one value shorter than the others.
    im.Sig().I(256).I(2).I(2).I(1);
    Settings(im);
    Points(im).Fs({-40, -50}).Fs({-40});  // d2 of both points, d3 of the first
    auto c = Empty();
    std::string note = "earlier note";
    const HswRead r = HswDecode(im.b, *c, &note);
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.newer);
    EXPECT_EQ(c->count, 2);
    // The levels are added as powers: -40 dB is 1e-4, so D2 and D3 together make 2e-4, which is
    // -36.99 dB.
    EXPECT_NEAR(c->thdDb[0], 10.0 * std::log10(2e-4), 1e-4);  // about -36.99 dB
    EXPECT_NEAR(c->thdDb[0], -36.99, 0.01);
    EXPECT_NEAR(c->thdDb[1], -50.0, 1e-4);  // D2 alone past the D3 count
    EXPECT_EQ(c->d4Count + c->d5Count + c->d6Count, 0);
    // This version carries no note, and the caller's earlier text is cleared, not left standing
    // beside the new curve.
    EXPECT_EQ(note, "");
    EXPECT_EQ(c->cursor, 1);
    EXPECT_FLOAT_EQ(c->micSensitivity, 0.012f);
    EXPECT_EQ(c->micMode, 2);
}

TEST(HswDecode, EveryVersionReadsItsLayout) {
    // The flags say what a version carries: d4 a D4 count and array alone, d456 the counts and
    // arrays of D4, D5 and D6, thd a stored THD array, and note a length followed by text.
    struct Case {
        int version;
        bool d4, d456, thd, note;
    } cases[] = {{257, false, false, true, false},
                 {258, false, false, true, true},
                 {259, true, false, true, true},
                 {260, false, true, true, true},
                 {261, true, false, true, true}};  // newer: read as 259
    for (const Case& k : cases) {
        Image im;
        im.Sig().I(k.version).I(2).I(2).I(2);
        // The extra counts stand before the settings, while their arrays follow D3 further down,
        // so each flag is used in two places.
        if (k.d4) im.I(1);
        if (k.d456) im.I(2).I(1).I(1);
        Settings(im);
        Points(im).Fs({-40, -41}).Fs({-50, -51});
        if (k.d4) im.Fs({-60});
        if (k.d456) im.Fs({-60, -61}).Fs({-70}).Fs({-80});
        // The stored THD differs on purpose from what D2 and D3 would give: -40 and -50 dB add up
        // to about -39.6, not -30. The checks below thus show that it is read and not rebuilt.
        if (k.thd) im.Fs({-30, -31});
        if (k.note) im.I(5).Text("hello");
        auto c = Empty();
        std::string note = "earlier";
        const HswRead r = HswDecode(im.b, *c, &note);
        ASSERT_EQ(r.error, "") << k.version;
        EXPECT_EQ(r.newer, k.version > 260) << k.version;
        EXPECT_EQ(c->count, 2);
        EXPECT_EQ(c->d3Count, 2);
        EXPECT_EQ(c->magnDb[1], 81.0f);
        EXPECT_EQ(c->d3Db[1], -51.0f);
        EXPECT_EQ(c->thdDb[0], -30.0f) << k.version;
        EXPECT_EQ(c->thdDb[1], -31.0f) << k.version;
        // The lone D4 count was written as 1 and the one in the group of three as 2, so mixing up
        // the two layouts would show here.
        EXPECT_EQ(c->d4Count, k.d4 ? 1 : k.d456 ? 2 : 0) << k.version;
        if (k.d4 || k.d456) {
            EXPECT_EQ(c->d4Db[0], -60.0f);
        }
        EXPECT_EQ(c->d5Count, k.d456 ? 1 : 0);
        EXPECT_EQ(c->d6Count, k.d456 ? 1 : 0);
        if (k.d456) {
            EXPECT_EQ(c->d6Db[0], -80.0f);
        }
        EXPECT_EQ(note, k.note ? "hello" : "") << k.version;
    }
}

TEST(HswEncode, WritesTheLayoutByteForByte) {
    auto c = Empty();
    c->PushPoint(100, 80, -10);
    c->PushPoint(200, 81, -20);
    // The distortion counts are set by hand after the points. D5 and D6 are kept shorter than the
    // rest to show that each array is written to its own length.
    c->distCount = 2;
    c->d3Count = 2;
    c->d4Count = 2;
    c->d5Count = 1;
    c->d6Count = 1;
    for (int i = 0; i < 2; ++i) {
        c->d2Db[i] = -40.0f - i;
        c->d3Db[i] = -50.0f - i;
        c->d4Db[i] = -60.0f - i;
        c->thdDb[i] = -30.0f - i;
    }
    c->d5Db[0] = -70;
    c->d6Db[0] = -80;
    c->channels = 2;
    c->resolution = 12;
    c->cursor = 1;
    c->micMode = 2;
    c->micSensitivity = 0.012f;
    Image im;
    im.Sig().I(260).I(2).I(2).I(2).I(2).I(1).I(1);
    Settings(im);
    Points(im).Fs({-40, -41}).Fs({-50, -51}).Fs({-60, -61}).Fs({-70}).Fs({-80}).Fs({-30, -31}).I(2).Text("hi");
    EXPECT_EQ(HswEncode(*c, "hi"), im.b);

    // Without distortion: 56 + 12 x count + 4 + L bytes, and it reads back.
    auto plain = Empty();
    for (int i = 0; i < 120; ++i) plain->PushPoint(20.0f + i, 70.0f, 0.0f);
    const std::string bytes = HswEncode(*plain, "note!");
    // The 56 bytes are 4 of signature, 28 for the version and six counts, and 24 of settings. Each
    // point adds three floats, so this file has 56 + 1440 + 4 + 5 = 1505 bytes.
    EXPECT_EQ(bytes.size(), 56u + 12u * 120u + 4u + 5u);
    auto back = Empty();
    std::string note;
    ASSERT_EQ(HswDecode(bytes, *back, &note).error, "");
    EXPECT_EQ(note, "note!");
    // Encoding the curve again and comparing bytes covers every written field without listing
    // them.
    EXPECT_EQ(HswEncode(*back, note), bytes);
}

// Hostile files: each is refused and leaves curve and note as they were.
TEST(HswDecode, HostileFilesAreRefusedWithoutAChange) {
    // The arrays always hold two points and the note text is always "ab", whatever counts are
    // passed, so a wrong count contradicts the data behind it.
    auto good = [](std::int32_t count, std::int32_t dist, std::int32_t d3, std::int32_t noteLength) {
        Image im;
        im.Sig().I(260).I(count).I(dist).I(d3).I(0).I(0).I(0);
        Settings(im);
        Points(im).Fs({-40, -41}).Fs({-50, -51}).Fs({-30, -31}).I(noteLength).Text("ab");
        return im.b;
    };
    const std::string valid = good(2, 2, 2, 2);
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The signature case replaces the first 3 bytes, the version case the first 8. A D3 count of 3
    // exceeds the 2 points, and a note length of 3 has only two characters behind it.
    std::vector<Case> cases = {
        {"signature", "HSX" + valid.substr(3), kHswNotValid},
        {"version 255", Image().Sig().I(255).b + valid.substr(8), kHswNotValid},
        {"count 1024", good(1024, 0, 0, 2), kHswDamaged},
        {"count -1", good(-1, 0, 0, 2), kHswDamaged},
        {"d3 above count", good(2, 2, 3, 2), kHswDamaged},
        {"note length -1", good(2, 2, 2, -1), kHswDamaged},
        {"note beyond the file", good(2, 2, 2, 3), kHswDamaged},
        {"empty", "", kHswNotValid},
    };
    // Cut at every field boundary before the note's end.
    for (std::size_t cut = 4; cut < valid.size(); cut += 4)
        cases.push_back({"truncated", valid.substr(0, cut), cut < 8 ? kHswNotValid : kHswDamaged});
    // Of the cuts, only the one at 4 bytes lacks the version and counts as not valid. From 8 bytes
    // on the file is recognised but damaged, up to 108, where the note length is there but its
    // text is not.
    for (const Case& k : cases) {
        auto c = Empty();
        c->PushPoint(1000, 90, 5);
        c->cursor = 0;
        std::string note = "kept";
        // The encoded image serves as a snapshot of curve and note together, so a reader that
        // stored some fields before refusing the file would be caught.
        const std::string before = HswEncode(*c, note);
        const HswRead r = HswDecode(k.bytes, *c, &note);
        EXPECT_EQ(r.error, k.message) << k.what << " " << k.bytes.size();
        EXPECT_EQ(HswEncode(*c, note), before) << k.what;
        EXPECT_EQ(note, "kept");
    }
    // The valid image itself reads.
    auto c = Empty();
    // The image has a note, but a caller that doesn't want it may pass a null pointer.
    EXPECT_EQ(HswDecode(valid, *c, nullptr).error, "");
}

// Values the program cannot show or measure with: each refused as out of
// range, the curve and note left as they were.
TEST(HswDecode, ValuesOutOfRangeAreRefusedWithoutAChange) {
    // The defaults make an image that reads, and each case below changes a single field, so the
    // refusal can only come from that one.
    struct Fields {
        std::int32_t channels = 2, resolution = 12, smoothing = 1, micMode = 2;
        float sensitivity = 0.012f;
        float f0 = 100, f1 = 200, magnitude = 80, phase = -10, d2 = -40, d3 = -50, thd = -30;
    };
    auto image = [](const Fields& f) {
        Image im;
        im.Sig().I(260).I(2).I(2).I(2).I(0).I(0).I(0);
        im.I(f.channels).I(f.resolution).I(f.smoothing).I(0).I(f.micMode).F(f.sensitivity);
        im.Fs({f.f0, f.f1}).Fs({f.magnitude, 81}).Fs({f.phase, -20}).Fs({f.d2, -41}).Fs({f.d3, -51}).Fs({f.thd, -31});
        return im.I(0).b;
    };
    const float nan = std::nanf(""), inf = INFINITY;
    // The changes are plain function pointers, so their lambdas can't capture anything; NaN and
    // infinity are handed in as arguments instead. Frequencies must rise strictly: against a
    // second point at 200 Hz, a first one at 300 or at 200 is refused.
    const std::vector<std::pair<const char*, void (*)(Fields&, float, float)>> cases = {
        {"0 channels", [](Fields& f, float, float) { f.channels = 0; }},
        {"3 channels", [](Fields& f, float, float) { f.channels = 3; }},
        {"1/0 octave", [](Fields& f, float, float) { f.resolution = 0; }},
        {"1/-12 octave", [](Fields& f, float, float) { f.resolution = -12; }},
        {"smoothing 4", [](Fields& f, float, float) { f.smoothing = 4; }},
        {"smoothing -1", [](Fields& f, float, float) { f.smoothing = -1; }},
        {"microphone mode 3", [](Fields& f, float, float) { f.micMode = 3; }},
        {"sensitivity 0", [](Fields& f, float, float) { f.sensitivity = 0; }},
        {"sensitivity NaN", [](Fields& f, float n, float) { f.sensitivity = n; }},
        {"frequency 0", [](Fields& f, float, float) { f.f0 = 0; }},
        {"frequency negative", [](Fields& f, float, float) { f.f0 = -100; }},
        {"frequencies falling", [](Fields& f, float, float) { f.f0 = 300; }},
        {"frequencies equal", [](Fields& f, float, float) { f.f0 = 200; }},
        {"frequency NaN", [](Fields& f, float n, float) { f.f0 = n; }},
        {"frequency infinite", [](Fields& f, float, float i) { f.f1 = i; }},
        {"level NaN", [](Fields& f, float n, float) { f.magnitude = n; }},
        {"level infinite", [](Fields& f, float, float i) { f.magnitude = -i; }},
        {"phase NaN", [](Fields& f, float n, float) { f.phase = n; }},
        {"D2 infinite", [](Fields& f, float, float i) { f.d2 = i; }},
        {"D3 NaN", [](Fields& f, float n, float) { f.d3 = n; }},
        {"THD NaN", [](Fields& f, float n, float) { f.thd = n; }},
    };
    for (const auto& [what, change] : cases) {
        Fields f;
        change(f, nan, inf);
        auto c = Empty();
        c->PushPoint(1000, 90, 5);
        std::string note = "kept";
        const std::string before = HswEncode(*c, note);
        EXPECT_EQ(HswDecode(image(f), *c, &note).error, kHswOutOfRange) << what;
        EXPECT_EQ(HswEncode(*c, note), before) << what;
        EXPECT_EQ(note, "kept") << what;
    }
    // The same image with the values left alone reads.
    auto c = Empty();
    EXPECT_EQ(HswDecode(image(Fields{}), *c, nullptr).error, "");
    // A version-256 file whose D2 is so low that the THD rebuilt from it is not finite.
    Image old;
    old.Sig().I(256).I(2).I(1).I(0);
    Settings(old);
    // -1e38 is itself finite, so it isn't refused as a D2 level. Turned into a power it underflows
    // to 0, and the logarithm of 0 is minus infinity.
    Points(old).Fs({-1e38f});
    EXPECT_EQ(HswDecode(old.b, *c, nullptr).error, kHswOutOfRange);
}

TEST(HswDecode, AStoredCursorIsBroughtOntoThePoints) {
    // With two points the cursor can only be 0 or 1: 5000 comes down to 1, -3 goes up to 0, and 1
    // stays. A bad cursor is corrected, where other bad settings get the file refused.
    for (auto [stored, expected] : {std::pair{5000, 1}, std::pair{-3, 0}, std::pair{1, 1}}) {
        Image im;
        // With both distortion counts at 0 there are no D2, D3 or THD values, so the note length
        // follows the points directly.
        im.Sig().I(258).I(2).I(0).I(0);
        Settings(im, stored);
        Points(im).I(0);
        auto c = Empty();
        ASSERT_EQ(HswDecode(im.b, *c, nullptr).error, "");
        EXPECT_EQ(c->cursor, expected) << stored;
    }
}

}  // namespace
