// The .tum codec and the document model over byte tables written here: the
// current and the older layout, the count limits, and hostile files that must
// be refused without touching the document.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tumo/tumo_doc_model.h"
#include "tumo/tumo_file.h"

namespace {

// Appends the value low byte first by shifting, so the tables are the same on any host. The cast
// to unsigned comes before the shift, so -1 gives four FF bytes and 257 gives 01 01 00 00.
void I32(std::string& s, std::int32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
}
void F32(std::string& s, float v) {
    std::int32_t i = 0;
    // Copies the bit pattern. Passing v to I32 directly would convert the value, so 44100.0f would
    // be stored as the integer 44100.
    std::memcpy(&i, &v, 4);
    I32(s, i);
}

struct Point {
    float f, m, p;
};

// 28 + 12n + 4 + L bytes: header, triples (frequency, magnitude, phase), note.
std::string Current(std::int32_t count, std::int32_t cursor, const std::vector<Point>& points,
                    const std::string& note, std::int32_t version = 257) {
    // The explicit length keeps the zero byte. Without it the string would end after "TUM" and
    // each later field would sit one byte too early.
    std::string s("TUM\0", 4);
    I32(s, version);
    I32(s, 0);
    // The count is written as given, not taken from points, so a test can pair -1 with an empty
    // list.
    I32(s, count);
    I32(s, cursor);
    I32(s, 65536);
    F32(s, 44100.0f);
    for (const Point& p : points) {
        F32(s, p.f);
        F32(s, p.m);
        F32(s, p.p);
    }
    I32(s, std::int32_t(note.size()));
    return s + note;
}

// Frequencies climb by 1 from 10, as the codec demands a strictly rising curve. The steps are 1
// and 1/8, which a float holds exactly, so tests may compare decoded values with EXPECT_EQ: point
// 1 is 11, 6.625, -11.25.
std::vector<Point> Rising(int n) {
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) v.push_back({10.0f + float(i), 6.5f + float(i) / 8, -12.25f + float(i)});
    return v;
}

TEST(TumFile, ReadsTheCurrentLayoutAndWritesItBack) {
    const std::string bytes = Current(3, 2, Rising(3), "driver A\r\nfree air");
    ASSERT_EQ(bytes.size(), 28u + 36 + 4 + 18);
    TumoCurve curve;
    std::string note;
    ASSERT_EQ(TumDecode(bytes, curve, &note), "");
    EXPECT_EQ(curve.count, 3);
    EXPECT_EQ(curve.cursor, 2);
    EXPECT_EQ(curve.fftLength, 65536);
    EXPECT_EQ(curve.sampleRate, 44100.0f);
    EXPECT_EQ(curve.frequency[1], 11.0f);
    EXPECT_EQ(curve.magnitude[1], 6.625f);
    EXPECT_EQ(curve.phase[2], -10.25f);
    EXPECT_EQ(note, "driver A\r\nfree air");
    // Encoding must give back each byte, so the CR LF in the note passes through unconverted and
    // the version comes out as 257 again.
    EXPECT_EQ(TumEncode(curve, note), bytes);
    // Any version is read.
    EXPECT_EQ(TumDecode(Current(1, 0, Rising(1), "", 3), curve, &note), "");
}

TEST(TumFile, OlderLayoutReadsWithoutNoteAndSavesAsVersion257) {
    // The fourth byte is 'O' where the current layout has zero. Count, cursor, length and rate
    // follow at once, a header of 20 bytes instead of 28, and the data ends with the last triple.
    std::string old = "TUMO";
    I32(old, 2);
    I32(old, 1);
    I32(old, 32768);
    F32(old, 48000.0f);
    for (const Point& p : Rising(2)) {
        F32(old, p.f);
        F32(old, p.m);
        F32(old, p.p);
    }
    TumoDocModel doc;
    // Both fields are set beforehand so that the checks after Open prove it resets them even when
    // the file holds no note.
    doc.note = "left from before";
    doc.newData = true;
    ASSERT_EQ(doc.Open(old), "");
    EXPECT_FALSE(doc.newData);
    EXPECT_EQ(doc.note, "");
    EXPECT_EQ(doc.curve.count, 2);
    EXPECT_EQ(doc.curve.cursor, 1);
    const std::string saved = doc.Save();
    EXPECT_EQ(saved.substr(0, 8), std::string("TUM\0\x01\x01\0\0", 8));
    TumoDocModel again;
    ASSERT_EQ(again.Open(saved), "");
    EXPECT_EQ(TumEncode(again.curve, again.note), saved);
}

TEST(TumFile, CountLimits) {
    TumoCurve curve;
    std::string note;
    EXPECT_EQ(TumDecode(Current(576, 0, Rising(576), ""), curve, &note), "");
    EXPECT_EQ(curve.count, 576);
    // One point past the limit. The tag is right, so the message differs from the one for a wrong
    // or too short tag below.
    EXPECT_EQ(TumDecode(Current(577, 0, Rising(577), ""), curve, &note), "This is not proper tum file!");
    EXPECT_EQ(TumDecode(Current(-1, 0, {}, ""), curve, &note), "This is not proper tum file!");
    EXPECT_EQ(TumDecode("RIFF....", curve, &note), "This is not .tum file!");
    EXPECT_EQ(TumDecode("TU", curve, &note), "This is not .tum file!");
}

// Everything of a document a refused file must leave alone.
std::string Image(const TumoDocModel& d) { return TumEncode(d.curve, d.note) + TumEncode(d.overlay, "") + (d.newData ? "1" : "0"); }

TEST(TumFile, HostileFilesAreRefusedAndChangeNothing) {
    const std::string good = Current(3, 1, Rising(3), "note");
    std::vector<std::pair<std::string, std::string>> hostile;
    // Every truncation of a good file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) hostile.push_back({"cut " + std::to_string(cut), good.substr(0, cut)});
    // With an empty note the last four bytes are the note length, so replacing them changes
    // nothing else.
    std::string negative = Current(3, 1, Rising(3), "");
    negative.replace(negative.size() - 4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    hostile.push_back({"note length -1", negative});
    std::string huge = Current(3, 1, Rising(3), "");
    // Low byte first this is the largest signed 32-bit value. Adding an offset to it in 32-bit
    // arithmetic would overflow.
    huge.replace(huge.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    hostile.push_back({"note length 2^31-1", huge});
    auto with = [&](int point, Point p) {
        auto pts = Rising(3);
        pts[std::size_t(point)] = p;
        return Current(3, 1, pts, "");
    };
    hostile.push_back({"NaN magnitude", with(1, {11, std::numeric_limits<float>::quiet_NaN(), 0})});
    hostile.push_back({"infinite phase", with(2, {12, 1, std::numeric_limits<float>::infinity()})});
    hostile.push_back({"frequency 0", with(0, {0, 1, 0})});
    // The frequencies become 10, 11, 10.5; the next case gives 10, 10, 12. Equal neighbours are
    // refused as well as falling ones.
    hostile.push_back({"descending", with(2, {10.5f, 1, 0})});
    hostile.push_back({"repeated", with(1, {10, 1, 0})});

    TumoDocModel doc;
    ASSERT_EQ(doc.Open(Current(2, 1, Rising(2), "mine")), "");
    // Curve, note, overlay and flag now all hold something, so a partial write by a refused load
    // would show in the image.
    doc.SetAsOverlay();
    doc.newData = true;
    const std::string before = Image(doc);
    for (const auto& [what, bytes] : hostile) {
        EXPECT_NE(doc.Open(bytes), "") << what;
        // The overlay load reads no note: a fault in the note is no fault for it.
        const bool inNote = what.rfind("note", 0) == 0 || (what.rfind("cut ", 0) == 0 && std::stoul(what.substr(4)) >= 28 + 36);
        // The header and three triples end at byte 64. "cut 63" breaks the last triple and must
        // fail here too, while "cut 64" leaves the whole curve and loses only the note.
        if (!inNote) EXPECT_NE(doc.LoadOverlay(bytes), "") << what;
        // Stops at the first difference, since after a changed document the later comparisons with
        // the old image would mean nothing.
        ASSERT_EQ(Image(doc), before) << what;
    }
}

TEST(TumFile, CursorIsBroughtIntoTheCurve) {
    TumoCurve curve;
    std::string note;
    // The cursor is an index, so it is clamped to 0 ... count - 1 instead of the file being
    // refused: 9999 becomes 2 and -4 becomes 0.
    ASSERT_EQ(TumDecode(Current(3, 9999, Rising(3), ""), curve, &note), "");
    EXPECT_EQ(curve.cursor, 2);
    ASSERT_EQ(TumDecode(Current(3, -4, Rising(3), ""), curve, &note), "");
    EXPECT_EQ(curve.cursor, 0);
    // An empty curve is a valid file. Its cursor rests at 0 and not at count - 1, which would be
    // -1.
    ASSERT_EQ(TumDecode(Current(0, 7, {}, ""), curve, &note), "");
    EXPECT_EQ(curve.cursor, 0);
}

TEST(TumoDocModel, ConstructionNewAndOverlays) {
    TumoDocModel doc;
    EXPECT_EQ(doc.left.size(), 131072u);
    EXPECT_EQ(doc.curve.count, 576);
    EXPECT_EQ(doc.overlay.count, 0);
    EXPECT_EQ(doc.sampleCount, 32768);
    ASSERT_EQ(doc.Open(Current(3, 2, Rising(3), "n")), "");
    doc.SetAsOverlay();
    EXPECT_EQ(doc.overlay.count, 3);
    // Marks one sample so the check after New can tell a cleared buffer from an untouched one.
    doc.left[5] = 1;
    doc.New();
    EXPECT_EQ(doc.left[5], 0.0f);
    EXPECT_EQ(doc.curve.cursor, 0);
    EXPECT_EQ(doc.curve.fftLength, 32768);
    EXPECT_EQ(doc.curve.count, 576);
    // This was 6.75 in the opened curve, so New must clear the points as well as set the count
    // back to 576.
    EXPECT_EQ(doc.curve.magnitude[2], 0.0f);
    EXPECT_EQ(doc.note, "");
    EXPECT_EQ(doc.overlay.count, 3);  // the overlay stays
    // A refused overlay keeps the overlay; an accepted one takes no note.
    EXPECT_NE(doc.LoadOverlay(Current(577, 0, Rising(577), "")), "");
    EXPECT_EQ(doc.overlay.count, 3);
    ASSERT_EQ(doc.LoadOverlay(Current(4, 0, Rising(4), "other")), "");
    EXPECT_EQ(doc.overlay.count, 4);
    EXPECT_EQ(doc.note, "");
    doc.DeleteOverlay();
    EXPECT_EQ(doc.overlay.count, 0);
}

}  // namespace
