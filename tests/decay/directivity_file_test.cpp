// The directivity data set's files: .pir loads refused with their messages, a
// .dpf written byte by byte from its layout read back and written back the
// same, hostile .dpf files refused with the set unchanged, the six exports as
// golden text, and the listing of a series.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "decay/directivity_build.h"
#include "decay/directivity_data.h"
#include "shell/ui/graph_colors.h"
#include "tests/decay/directivity_support.h"

namespace {

namespace fs = std::filesystem;
// Checks the directivity files at byte level, using the temporary folder and the recorded message
// boxes of the shared fixture. Good images are built in memory, one field is patched or the end
// cut off, and the result is written out and loaded. A set that already holds data is reduced to a
// string by Face before the bad loads and compared after each, so a partial change shows up.
// DpfImage supplies the small set that the read, refusal and export tests share, with values
// simple enough to work out by hand. Where a single message is expected, the box list must hold no
// earlier ones.
class DirectivityFiles : public dirtest::Folder {};

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps \r\n as it is in the file, so comparisons are byte for byte. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class T>
void Put(std::string& s, T v) {
    // Appends the value's own bytes in the machine's order; the argument's type decides the field
    // width, so a double literal would write eight bytes instead of four.
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
void PutAt(std::string& s, std::size_t at, T v) {
    // Overwrites in place without a bounds check: the field must lie wholly inside the string,
    // whose length stays the same.
    std::memcpy(s.data() + at, &v, sizeof v);
}

// What a set looks like from outside: its file image, counts, bands and path.
std::string Face(const CDirectivityData& d) {
    // The image alone would miss state that is not stored, such as the transform size, so that
    // state is added after it.
    std::string s = d.EncodeFile();
    s += "|" + std::to_string(d.responseCount) + "|" + std::to_string(d.frequencyCount) + "|" +
         std::to_string(d.bandPolar.size()) + "|" + d.filePath.string() + "|" + std::to_string(d.fftSize);
    // The Q values are derived from the responses, so a refused load that had recomputed the bands
    // would show here. They are compared to six decimals.
    for (float q : d.bandQ) s += "," + std::to_string(q);
    return s;
}

TEST_F(DirectivityFiles, PirLoadsRefusedWithTheirMessagesLeaveTheSetAlone) {
    CDirectivityData d;
    // One good response goes in first; with an empty set, a refusal that wiped the data could not
    // be told from one that kept it.
    ASSERT_EQ(d.LoadResponse(Impulse("good_deg0.pir", 1.0f)), 1);
    ASSERT_EQ(d.responseCount, 1);
    const std::string before = Face(d);

    PirParams p;
    p.sampleRate = 48000;
    p.sampleRateKhz = 48.0f;
    p.sampleCount = 1024;
    std::vector<float> x(1024, 0.0f);
    x[0] = 1;
    // The note is empty, so the samples end the file and dropping the last four bytes removes
    // exactly one sample.
    const auto encoded = PirEncode(p, x, "");
    const std::string good(encoded.begin(), encoded.end());
    // Works on a copy of the good file, so each case differs from it in one 32-bit head field: 4
    // is the version, 8 the note length, 24 the sample rate and 28 the sample count.
    const auto patched = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        PutAt(s, at, v);
        return s;
    };
    std::string nan = good;
    // The samples start at byte 80, so this is sample 5, well inside the block: the values
    // themselves have to be checked, not just the length.
    PutAt(nan, 80 + 4 * 5, std::numeric_limits<float>::quiet_NaN());
    std::string signature = good;
    signature[0] = 'X';
    // This text has a space after the colon while the one for a bad signature has none; they are
    // two different messages and the table tells them apart.
    const std::string notValid = "Error: This is not valid .pir file";
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"signature", signature, "Error:This is not valid .pir file"},
        {"short head", good.substr(0, 10), "Error:This is not valid .pir file"},
        {"version 16", patched(4, 16), "Error: old .pir format\n save file in new format"},
        {"version 257", patched(4, 257), "Error: this .pir file was made with newer version of SORV!"},
        {"300,000 samples", patched(28, 300000), notValid},
        {"rate 0", patched(24, 0), notValid},
        {"no sample", patched(28, 0), notValid},
        {"short block", good.substr(0, 50), notValid},
        {"truncated samples", good.substr(0, good.size() - 4), notValid},
        {"a NaN sample", nan, notValid},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below proves one message and no second one.
        boxes.clear();
        EXPECT_EQ(d.LoadResponse(Bytes("bad.pir", c.bytes)), 0) << c.name;
        EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(Face(d), before) << c.name;
    }
    boxes.clear();
    EXPECT_EQ(d.LoadResponse(dir / "missing.pir"), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't open the .PIR file"});
    EXPECT_EQ(Face(d), before);
    // A note the head announces but the file lacks does not matter here.
    EXPECT_EQ(d.LoadResponse(Bytes("note.pir", patched(8, 1000))), 1);
}

TEST_F(DirectivityFiles, The361stLoadIsRefusedAndChangesNothing) {
    CDirectivityData d;
    for (int i = 0; i < 360; ++i) {
        // Gains of 1 to 360 make every response different, so replacing or moving one of them
        // would change the image.
        ASSERT_EQ(d.LoadResponse(Impulse("a.pir", 1.0f + i, 64, 8000)), 1);
        d.angles[i] = float(i);
    }
    ASSERT_EQ(d.responseCount, 360);
    const std::string before = Face(d);
    // At −60 dB this impulse is unlike all the loaded ones and would be seen if it slipped into
    // the set.
    EXPECT_EQ(d.LoadResponse(Impulse("b.pir", 0.001f, 64, 8000)), 0);
    EXPECT_EQ(Face(d), before);
    // The boxes were not cleared since the start, so this also shows that the 360 accepted loads
    // were silent.
    EXPECT_EQ(boxes.size(), 1u);
}

// A .dpf image from the file layout: F = 3, B3 = 2, B1 = 1, R = 3, N = 6.
struct DpfImage {
    // The whole file as a string; tests patch copies of it through the offsets below, which hold
    // only for these counts.
    std::string bytes;
    // Offsets of the fields.
    static constexpr std::size_t kVersion = 4, kF = 8, kB3 = 12, kB1 = 16, kR = 20, kN = 24, kL = 28;
    // Each offset follows from the counts: 4 signature bytes and eight integers end at 36, three
    // angles at 48, three frequencies at 60, two third-octave indices at 68, one octave index at
    // 72 and 3 × 3 levels at 108. Changing a count means moving every later offset.
    static constexpr std::size_t kAngles = 36, kFreqs = 48, kThird = 60, kOctave = 68, kLevels = 72, kNote = 108;
    DpfImage() {
        // Four bytes, so the terminating zero of the literal is part of the signature.
        bytes.append("DPF", 4);
        // In order: the version, F, B3, B1, R, N, the note length L and a zero that ends the head
        // at byte 36.
        for (std::int32_t v : {256, 3, 2, 1, 3, 6, 4, 0}) Put(bytes, v);
        for (float a : {-60.0f, 0.0f, 60.0f}) Put(bytes, a);
        for (float f : {100.0f, 1000.0f, 10000.0f}) Put(bytes, f);
        for (std::int32_t i : {0, 1}) Put(bytes, i);
        // The only octave band points at frequency 2, 10000 Hz, while the third-octave bands use 0
        // and 1; the exports therefore show different columns.
        Put(bytes, std::int32_t(2));
        // Levels are stored response by response: frequency f of response r is number 3r + f, so
        // number 7 is 1000 Hz at 60°.
        for (float v : {-6.0f, -6.0f, -12.5f, 0.0f, 0.0f, 0.0f, -6.0f, -6.0f, -12.5f}) Put(bytes, v);
        bytes += "note";
    }
};

TEST_F(DirectivityFiles, ADpfFromTheLayoutReadsBackAndWritesBackTheSame) {
    const DpfImage image;
    ASSERT_EQ(image.bytes.size(), DpfImage::kNote + 4);
    CDirectivityData d;
    // Given a value beforehand so that the check below can tell a field left alone from one reset
    // by the read.
    d.fftSize = 4096;
    ASSERT_EQ(d.ReadFile(Bytes("set.dpf", image.bytes)), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(d.frequencyCount, 3);
    EXPECT_EQ(d.thirdOctaveCount, 2);
    EXPECT_EQ(d.octaveCount, 1);
    EXPECT_EQ(d.responseCount, 3);
    EXPECT_EQ(d.smoothing, 6);
    EXPECT_EQ(d.fftSize, 4096);  // not stored
    EXPECT_EQ(d.frequencies, (std::vector<float>{100, 1000, 10000}));
    EXPECT_EQ(d.thirdOctaveIndex[0], 0);
    EXPECT_EQ(d.thirdOctaveIndex[1], 1);
    EXPECT_EQ(d.octaveIndex[0], 2);
    EXPECT_EQ(d.angles[0], -60.0f);
    EXPECT_EQ(d.angles[2], 60.0f);
    EXPECT_EQ(d.responses[2], (std::vector<float>{-6, -6, -12.5f}));
    EXPECT_EQ(d.note, "note");
    EXPECT_EQ(d.GetFilePath(), dir / "set.dpf");
    // The bands are derived again.
    ASSERT_EQ(d.bandPolar.size(), 2u);
    // Turned round against the file: one band's level at each angle, here the 1000 Hz column of
    // the three responses.
    EXPECT_EQ(d.bandPolar[1], (std::vector<float>{-6, 0, -6}));
    EXPECT_EQ(d.qValid, 1);
    // With p = 10^−0.6 ≈ 0.251 at ±60° and 1 at 0°, the trapezoid mean over the span is (1 + p) /
    // 2 ≈ 0.626, so Q = 2 / (1 + p) ≈ 1.60.
    EXPECT_NEAR(d.bandQ[0], 2.0 / (1.0 + std::pow(10.0, -0.6)), 1e-5);
    // The level reaches −6 dB exactly at −60° and at 60°, which are 120° apart.
    EXPECT_NEAR(d.bandMinus6Angle[0], 120.0, 1e-4);

    ASSERT_EQ(d.WriteFile(dir / "again.dpf"), 1);
    EXPECT_EQ(ReadAll(dir / "again.dpf"), image.bytes);
    // Saving moves the set's path to the new file, as reading did before.
    EXPECT_EQ(d.GetFilePath(), dir / "again.dpf");
    CDirectivityData again;
    ASSERT_EQ(again.ReadFile(dir / "again.dpf"), 1);
    dirtest::ExpectSameStored(again, d);

    // An empty set writes nothing and says nothing.
    CDirectivityData empty;
    // Returns 0 like a failure, but without a message, and the path keeps its default name.
    EXPECT_EQ(empty.WriteFile(dir / "empty.dpf"), 0);
    EXPECT_FALSE(fs::exists(dir / "empty.dpf"));
    EXPECT_EQ(empty.GetFilePath(), "Untitled.dpf");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DirectivityFiles, HostileDpfFilesAreRefusedAndTheSetStays) {
    const DpfImage image;
    CDirectivityData d;
    ASSERT_EQ(d.ReadFile(Bytes("set.dpf", image.bytes)), 1);
    const std::string before = Face(d);
    const std::string bad = "Bad data in directivity file!";
    // The width of the patch comes from the type of v, hence the explicit std::int32_t for whole
    // numbers and float values for the rest.
    const auto with = [&](std::size_t at, auto v) {
        std::string s = image.bytes;
        PutAt(s, at, v);
        return s;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name, bytes, message;
    };
    // Each entry spoils one field and leaves the rest valid, so a refusal can only come from that
    // field. The limits are tried one step outside: index 3 with F = 3, a note of 5 bytes where 4
    // remain, 17 octave bands for 16 slots.
    std::vector<Case> cases = {
        {"signature", with(0, std::int32_t(0x00475044)), "Bad file signature"},
        {"version 257", with(DpfImage::kVersion, std::int32_t(257)), "Wrong file version"},
        {"version -1 (unsigned)", with(DpfImage::kVersion, std::int32_t(-1)), "Wrong file version"},
        {"B3 50", with(DpfImage::kB3, std::int32_t(50)), bad},
        {"B3 -1", with(DpfImage::kB3, std::int32_t(-1)), bad},
        {"B1 17", with(DpfImage::kB1, std::int32_t(17)), bad},
        {"B1 -1", with(DpfImage::kB1, std::int32_t(-1)), bad},
        {"a third-octave index beyond F", with(DpfImage::kThird + 4, std::int32_t(3)), bad},
        {"a negative octave index", with(DpfImage::kOctave, std::int32_t(-1)), bad},
        {"N 0", with(DpfImage::kN, std::int32_t(0)), bad},
        {"N 2", with(DpfImage::kN, std::int32_t(2)), bad},
        {"a NaN level", with(DpfImage::kLevels + 4 * 7, nan), bad},
        {"an infinite angle", with(DpfImage::kAngles + 4, inf), bad},
        {"a frequency 0", with(DpfImage::kFreqs, 0.0f), bad},
        {"a NaN frequency", with(DpfImage::kFreqs + 8, nan), bad},
        {"a note beyond the file", with(DpfImage::kL, std::int32_t(5)), bad},
        {"a negative note", with(DpfImage::kL, std::int32_t(-1)), bad},
    };
    // 361 is one above the limit of 360 responses. The largest integer, multiplied by the four
    // bytes of a float, no longer fits 32 bits, so a size computed that way would come out wrong.
    for (std::int32_t count : {-1, 361, std::numeric_limits<std::int32_t>::max()})
        cases.push_back({"R " + std::to_string(count), with(DpfImage::kR, count), bad});
    // A set needs at least one frequency and at most 400, the length of the full master table; 0
    // and 401 lie just outside.
    for (std::int32_t count : {-1, 0, 401, std::numeric_limits<std::int32_t>::max()})
        cases.push_back({"F " + std::to_string(count), with(DpfImage::kF, count), bad});
    // Cut at every field boundary and one byte into the note.
    for (std::size_t cut = 0; cut < DpfImage::kNote + 4; cut += cut < DpfImage::kNote ? 4 : 3)
        cases.push_back({"cut at " + std::to_string(cut), image.bytes.substr(0, cut),
                         cut < 4 ? "Bad file signature" : bad});
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(d.ReadFile(Bytes("bad.dpf", c.bytes)), 0) << c.name;
        EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.name;
        // Compared after each case rather than once at the end, so the case that changed the set
        // is named.
        EXPECT_EQ(Face(d), before) << c.name;
    }
    boxes.clear();
    EXPECT_EQ(d.ReadFile(dir / "missing.dpf"), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't create the file"});
    EXPECT_EQ(Face(d), before);
}

TEST_F(DirectivityFiles, TheSixExportsAsGoldenTextWithEitherSeparator) {
    CDirectivityData d;
    ASSERT_EQ(d.ReadFile(Bytes("set.dpf", DpfImage().bytes)), 1);
    // The separator is a process-wide setting; it is put back after the loop for the tests that
    // follow.
    const int keep = SorvDecimalSeparatorGet();
    struct Export {
        // A pointer to a const member function lets one loop run all six exports, none of which
        // may alter the set.
        int (CDirectivityData::*write)(const fs::path&) const;
        // An empty comma text means that the export ignores the setting and must give the dot text
        // both times.
        std::string dot, comma;
    };
    // The numbers come from DpfImage: Q ≈ 1.60 gives DI = 10·log10(1.60) ≈ 2.04 dB. In the CSV
    // texts a decimal comma also changes the field separator to a semicolon, or the columns could
    // not be told apart.
    const Export exports[] = {
        {&CDirectivityData::ExportPolar3Text,
         "* 1/3 octave polar data\r\ndeg/freq    100.00   1000.00\r\n"
         "-60.0        -6.00     -6.00\r\n  0.0         0.00      0.00\r\n 60.0        -6.00     -6.00\r\n",
         ""},
        {&CDirectivityData::ExportPolar3Csv,
         "deg/freq,   100.00,  1000.00\r\n-60.0,    -6.00,    -6.00\r\n  0.0,     0.00,     0.00\r\n"
         " 60.0,    -6.00,    -6.00\r\n",
         "deg/freq;   100,00;  1000,00\r\n-60,0;    -6,00;    -6,00\r\n  0,0;     0,00;     0,00\r\n"
         " 60,0;    -6,00;    -6,00\r\n"},
        {&CDirectivityData::ExportPolar1Text,
         "deg/freq   10000.00\r\n-60.0       -12.50\r\n  0.0         0.00\r\n 60.0       -12.50\r\n", ""},
        {&CDirectivityData::ExportPolar1Csv,
         "deg/freq , 10000.00\r\n-60.0,   -12.50\r\n  0.0,     0.00\r\n 60.0,   -12.50\r\n",
         "deg/freq ; 10000,00\r\n-60,0;   -12,50\r\n  0,0;     0,00\r\n 60,0;   -12,50\r\n"},
        {&CDirectivityData::ExportDiText,
         "   F(Hz)       Q      DI   Angle(-6dB)\r\n  100.00    1.60    2.04   120.00\r\n"
         " 1000.00    1.60    2.04   120.00\r\n\r\n",
         ""},
        {&CDirectivityData::ExportDiCsv,
         "F(Hz), Q, DI, Angle(-6dB)\r\n  100.00,   1.60,   2.04, 120.00\r\n 1000.00,   1.60,   2.04, 120.00\r\n\r\n",
         "F(Hz); Q; DI; Angle(-6dB)\r\n  100,00;   1,60;   2,04; 120,00\r\n 1000,00;   1,60;   2,04; 120,00\r\n\r\n"},
    };
    for (int separator : {'.', ','}) {
        SorvDecimalSeparatorSet(separator);
        for (const Export& e : exports) {
            // The same file is used for all twelve exports, so each must replace the earlier
            // content; text left over from a longer one would break the comparison.
            const fs::path out = dir / "export.txt";
            ASSERT_EQ((d.*e.write)(out), 1);
            const std::string expected = separator == ',' && !e.comma.empty() ? e.comma : e.dot;
            EXPECT_EQ(ReadAll(out), expected) << char(separator);
        }
    }
    SorvDecimalSeparatorSet(keep);
    // The parent folders do not exist and are not created, so opening fails: 0 and a single
    // message, the only one of this test.
    EXPECT_EQ(d.ExportDiText(dir / "no" / "such" / "folder.txt"), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't create the file"});
}

TEST_F(DirectivityFiles, ASeriesListsItsParsedPirFilesInNameOrder) {
    // The content is filler, since the listing reports names and sizes without decoding the files.
    const auto file = [&](const std::string& name, std::size_t size) { Bytes(name, std::string(size, 'x')); };
    file("spk_deg0.pir", 10240);
    // One byte below 10240 is still shown in bytes, while 10240 itself becomes 10 KB.
    file("spk_deg-30.pir", 10239);
    // Angles above 180 wrap: 330 − 360 = −30. The row stays even though another file already gives
    // −30.
    file("spk_deg330.pir", 100);
    file("spk_deg+30.pir", 100);
    file("spk_deg15.PIR", 100);
    // From here on nothing may be listed: no number, letters for a number, another extension,
    // another prefix, and a folder whose name would fit.
    file("spk_deg.pir", 100);
    file("spk_degx.pir", 100);
    file("spk_deg20.txt", 100);
    file("other_deg10.pir", 100);
    fs::create_directory(dir / "spk_deg45.pir");
    std::vector<DirectivitySeriesRow> rows;
    ASSERT_TRUE(DirectivityListSeries(dir / "spk_deg+30.pir", rows));
    const std::string folder = dir.string() + "/";
    // The order is that of the names as text, not of the angles: '+' sorts before '-', and both
    // before the digits.
    const std::vector<std::vector<std::string>> expected = {
        {"  30", "spk_deg+30.pir", "100 B"}, {" -30", "spk_deg-30.pir", "10239 B"},
        {"   0", "spk_deg0.pir", "10 KB"},   {"  15", "spk_deg15.PIR", "100 B"},
        {" -30", "spk_deg330.pir", "100 B"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].angle, expected[i][0]);
        EXPECT_EQ(rows[i].name, expected[i][1]);
        EXPECT_EQ(rows[i].size, expected[i][2]);
        EXPECT_EQ(rows[i].folder, folder);
    }
    // The refusal also empties the rows of the previous listing, so a caller cannot go on with a
    // stale series.
    EXPECT_FALSE(DirectivityListSeries(dir / "spk.pir", rows));
    EXPECT_TRUE(rows.empty());

    // A '*' in the prefix stands for itself.
    file("a*_deg10.pir", 10);
    file("a*_deg20.pir", 10);
    file("ab_deg20.pir", 10);
    ASSERT_TRUE(DirectivityListSeries(dir / "a*_deg10.pir", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "a*_deg20.pir");
}

TEST_F(DirectivityFiles, ATenthOfADegreeIsUsedAsTheListShowsIt) {
    Impulse("x_deg0.pir", 1.0f);
    // 1126 is read as 112.6°, which the list rounds to 113.
    Impulse("x_deg1126.pir", 0.5f);
    std::vector<DirectivitySeriesRow> rows;
    ASSERT_TRUE(DirectivityListSeries(dir / "x_deg0.pir", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].angle, " 113");
    CDirectivityData d;
    DirectivityDefinition v;
    // With mirroring on, a third response at −113° would come first and index 1 would be 0°.
    v.symmetric = 0;
    ASSERT_EQ(DirectivityBuild(v, rows, d), "");
    ASSERT_EQ(d.responseCount, 2);
    // The build takes the angle from the row's text, so the set holds the rounded 113 and not
    // 112.6.
    EXPECT_EQ(d.angles[1], 113.0f);
}

}  // namespace
