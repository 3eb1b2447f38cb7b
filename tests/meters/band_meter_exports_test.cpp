// Exports of the band meters as golden lines written from their formats.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meters/band_meter_exports.h"
#include "meters/noise_rating.h"
#include "meters/third_oct_2ch_data.h"
#include "platform/message_box.h"
#include "shell/ui/graph_colors.h"

namespace fs = std::filesystem;

namespace {

// Exports octave, third-octave and two-channel records to a folder of its own, reads the files
// back as lines and compares them with expected text. A test fills a record, adds overlays, calls
// an export and hands the path to Lines, which also checks the line ends. The message-box hook
// gathers what would have been shown, so failed exports can be checked too. The decimal separator
// and the C locale are process-wide, which is why the fixture puts both back after a test, and the
// separator before it as well.
class BandMeterExports : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps two runs at the same time from sharing, and deleting,
        // one folder.
        dir_ = fs::temp_directory_path() / ("band_meter_exports_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Answering at once keeps a message from waiting for a user. The hook holds this, so
        // TearDown has to take it out before the fixture is destroyed.
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return plat::kBoxOk;
        });
        SorvDecimalSeparatorSet('.');
    }
    // Runs even when an ASSERT ends the test early, so a failure in the German-locale test doesn't
    // leave its locale or its ',' separator to the next one.
    void TearDown() override {
        plat::SetMessageBoxHook({});
        fs::remove_all(dir_);
        SorvDecimalSeparatorSet('.');
        std::setlocale(LC_ALL, "C");
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }
    // The file's lines; every line must end in CR LF.
    std::vector<std::string> Lines(const fs::path& p) {
        // Binary mode, so no platform turns CR LF into LF before the line ends are checked.
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> lines;
        std::size_t at = 0;
        // For two lines of one letter each, at goes 0, 3, 6 and the loop stops at the text's size
        // of 6. An empty or unopened file yields no lines.
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            EXPECT_NE(end, std::string::npos) << "a line without CR LF";
            // Without the break, npos + 2 would wrap round to 1 and the loop would go over the
            // same text for ever.
            if (end == std::string::npos) break;
            const std::string line = text.substr(at, end - at);
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line end";
            lines.push_back(line);
            at = end + 2;
        }
        return lines;
    }
    // Current record at 60 dB in every band and 65 dB broadband, never rated;
    // five overlays at 50 ... 54 dB, the second and fourth hidden.
    void OctaveFixture(COctaveSplData& cur, MeterOverlays<COctaveSplData>& o) {
        for (double& l : cur.bandLevels) l = 60;
        cur.level = 65;
        for (int i = 0; i < 5; ++i) {
            COctaveSplData r = cur;
            for (double& l : r.bandLevels) l = 50 + i;
            r.level = 55 + i;
            o.AddCopy(r);
            // Overlays 0, 2 and 4 stay visible: 50, 52 and 54 dB in the bands, 55, 57 and 59 dB
            // broadband.
            o[i].visible = i % 2 == 0;
        }
    }
    fs::path dir_;
    std::vector<std::string> messages_;
};

TEST_F(BandMeterExports, OctaveTextWithThreeVisibleOfFiveOverlays) {
    COctaveSplData cur;
    MeterOverlays<COctaveSplData> o;
    OctaveFixture(cur, o);
    ASSERT_EQ(OctSplExportText(Path("oct.txt"), cur, o), 1);
    const auto lines = Lines(Path("oct.txt"));
    ASSERT_EQ(lines.size(), 1u + 10 + 1 + 5);
    // Visible overlays are numbered without gaps: the ones at index 0, 2 and 4 become L1, L2 and
    // L3.
    EXPECT_EQ(lines[0], "F(Hz)    L(dB)  L1(dB) L2(dB) L3(dB) ");
    EXPECT_EQ(lines[1], "   31.5  60.00  50.00  52.00  54.00");
    EXPECT_EQ(lines[10], "16000.0  60.00  50.00  52.00  54.00");
    EXPECT_EQ(lines[11], "SPL      65.00  55.00  57.00  59.00");
    // Never rated: NR within at 0, the others below their lower marks.
    EXPECT_EQ(lines[12], "NR           0      0      0      0");
    EXPECT_EQ(lines[13], "NC      <   15 <   15 <   15 <   15");
    EXPECT_EQ(lines[14], "PNC     <   15 <   15 <   15 <   15");
    EXPECT_EQ(lines[15], "RC      <   25 <   25 <   25 <   25");
    EXPECT_EQ(lines[16], "NCB     <   10 <   10 <   10 <   10");
}

TEST_F(BandMeterExports, OctaveRatingFormsAndTenOverlays) {
    COctaveSplData cur;
    // Printed as 37: the fraction is cut off, not rounded.
    cur.nr = 37.9;
    cur.nc = 80;
    cur.pnc = 40;
    cur.rc = 30;
    cur.rcFlags = kRatingRumble | kRatingVibration;
    cur.ncb = 35;
    cur.ncbFlags = kRatingHiss;
    MeterOverlays<COctaveSplData> o;
    for (int i = 0; i < 10; ++i) o.AddCopy(cur);
    // The tenth overlay alone differs, so the end of a line shows other forms than its start: no
    // letters for RC, and > 130 for an NR of 140.
    o[9].rc = 40;
    o[9].rcFlags = 0;
    o[9].nr = 140;
    ASSERT_EQ(OctSplExportText(Path("r.txt"), cur, o), 1);
    const auto lines = Lines(Path("r.txt"));
    ASSERT_EQ(lines.size(), 17u);
    // L1(dB) with its space and L10(dB) without one both take seven characters, so the tenth
    // heading keeps the column width.
    EXPECT_EQ(lines[0], "F(Hz)    L(dB)  L1(dB) L2(dB) L3(dB) L4(dB) L5(dB) L6(dB) L7(dB) L8(dB) L9(dB) L10(dB)");
    auto starts = [](const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; };
    auto ends = [](const std::string& s, const std::string& tail) {
        // The size test comes first because s.size() - tail.size() would wrap for a shorter line
        // and compare would throw.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(starts(lines[12], "NR          37     37")) << lines[12];
    EXPECT_TRUE(ends(lines[12], "     37 >  130")) << lines[12];
    EXPECT_TRUE(starts(lines[13], "NC      >   75 >   75")) << lines[13];
    EXPECT_TRUE(starts(lines[14], "PNC         40     40")) << lines[14];
    EXPECT_TRUE(starts(lines[15], "RC       30(RV)  30(RV)")) << lines[15];
    EXPECT_TRUE(ends(lines[15], "  30(RV)     40")) << lines[15];
    EXPECT_TRUE(starts(lines[16], "NCB      35(H)  35(H)")) << lines[16];

    ASSERT_EQ(OctSplExportCsv(Path("r.csv"), cur, o), 1);
    const auto csv = Lines(Path("r.csv"));
    ASSERT_EQ(csv.size(), 17u);
    EXPECT_TRUE(ends(csv[0], ",L9(dB),L10(dB)")) << csv[0];
    // NR and NC put a space after each comma; PNC, RC and NCB with letters put one after the first
    // comma only.
    EXPECT_TRUE(starts(csv[12], "NR, 37, 37")) << csv[12];
    EXPECT_TRUE(ends(csv[12], ", 37, > 130")) << csv[12];
    EXPECT_TRUE(starts(csv[13], "NC, > 75, > 75")) << csv[13];
    EXPECT_TRUE(starts(csv[14], "PNC, 40,40")) << csv[14];
    EXPECT_TRUE(starts(csv[15], "RC, 30(RV),30(RV)")) << csv[15];
    EXPECT_TRUE(ends(csv[15], ",30(RV),40")) << csv[15];
    EXPECT_TRUE(starts(csv[16], "NCB, 35(H),35(H)")) << csv[16];
    // Without letters and below the marks: NCB's own spacing.
    COctaveSplData plain;
    plain.ncb = 40;
    MeterOverlays<COctaveSplData> none;
    ASSERT_EQ(OctSplExportCsv(Path("p.csv"), plain, none), 1);
    const auto p = Lines(Path("p.csv"));
    EXPECT_EQ(p[12], "NR, 0");
    EXPECT_EQ(p[13], "NC, < 15");
    EXPECT_EQ(p[14], "PNC, < 15");
    EXPECT_EQ(p[15], "RC, < 25");
    EXPECT_EQ(p[16], "NCB,40");
    // Zero is below NCB's lower mark of 10. The second export to the same path replaces the first
    // file.
    plain.ncb = 0;
    ASSERT_EQ(OctSplExportCsv(Path("p.csv"), plain, none), 1);
    EXPECT_EQ(Lines(Path("p.csv"))[16], "NCB,< 10");
}

TEST_F(BandMeterExports, OctaveCsvWithTheCommaSeparatorAndAGermanLocale) {
    COctaveSplData cur;
    MeterOverlays<COctaveSplData> o;
    OctaveFixture(cur, o);
    // With this locale the C library writes a decimal comma, so the exports show here whether they
    // take their separator from SorvDecimalSeparatorSet or from the locale.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"))
        << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    ASSERT_EQ(OctSplExportCsv(Path("dot.csv"), cur, o), 1);
    const auto dot = Lines(Path("dot.csv"));
    EXPECT_EQ(dot[0], "F(Hz), L(dB),L1(dB),L2(dB),L3(dB)");
    EXPECT_EQ(dot[1], "   31.5,   60.00,   50.00,   52.00,   54.00");
    EXPECT_EQ(dot[11], "SPL,   65.00,   55.00,   57.00,   59.00");
    // With ',' as the decimal sign the fields are parted by ';', so 31,5 can't be read as two
    // fields.
    SorvDecimalSeparatorSet(',');
    ASSERT_EQ(OctSplExportCsv(Path("comma.csv"), cur, o), 1);
    const auto comma = Lines(Path("comma.csv"));
    EXPECT_EQ(comma[0], "F(Hz); L(dB);L1(dB);L2(dB);L3(dB)");
    EXPECT_EQ(comma[1], "   31,5;   60,00;   50,00;   52,00;   54,00");
    // The text export in the same locale keeps its points.
    ASSERT_EQ(OctSplExportText(Path("de.txt"), cur, o), 1);
    // The separator is still ',' here, so the text export follows neither that setting nor the
    // locale.
    EXPECT_EQ(Lines(Path("de.txt"))[1], "   31.5  60.00  50.00  52.00  54.00");
}

TEST_F(BandMeterExports, ThirdOctaveBandsAndSpecificLoudness) {
    CThirdOctSplData cur;
    for (int k = 0; k < 30; ++k) cur.bandLevels[k] = 40 + k;
    cur.spl = 70.5;
    cur.loudness = 12.25;
    for (int k = 0; k < 240; ++k) cur.specificLoudness[k] = k / 100.0;
    MeterOverlays<CThirdOctSplData> o;
    for (int i = 0; i < 3; ++i) {
        CThirdOctSplData r = cur;
        for (double& l : r.bandLevels) l = 30 + i;
        r.spl = 60 + i;
        r.loudness = 5 + i;
        o.AddCopy(r);
    }
    o[1].visible = 0;
    // The last argument chooses what fills the rows: false the 30 bands, true the 240 entries of
    // specific loudness.
    ASSERT_EQ(ThirdOctSplExportText(Path("t.txt"), cur, o, false), 1);
    auto t = Lines(Path("t.txt"));
    ASSERT_EQ(t.size(), 33u);
    EXPECT_EQ(t[0], "F(Hz)   SPL(dB)");
    EXPECT_EQ(t[1], "   20.0  40.00  30.00  32.00");
    EXPECT_EQ(t[30], "16000.0  69.00  30.00  32.00");
    EXPECT_EQ(t[31], "SPL      70.50  60.00  62.00");
    EXPECT_EQ(t[32], "N(Sone)  12.25   5.00   7.00");

    ASSERT_EQ(ThirdOctSplExportText(Path("s.txt"), cur, o, true), 1);
    t = Lines(Path("s.txt"));
    ASSERT_EQ(t.size(), 243u);
    EXPECT_EQ(t[0], "Bark    Ns");
    // Entry k is N' at (k + 1) / 10 Bark: 0.1 ... 24.0.
    EXPECT_EQ(t[1], "    0.1   0.00   0.00   0.00");
    EXPECT_EQ(t[240], "   24.0   2.39   2.39   2.39");

    SorvDecimalSeparatorSet(',');
    ASSERT_EQ(ThirdOctSplExportCsv(Path("s.csv"), cur, o, true), 1);
    t = Lines(Path("s.csv"));
    EXPECT_EQ(t[0], "Bark;   Ns");
    EXPECT_EQ(t[11], "    1,1;    0,10;    0,10;    0,10");
    EXPECT_EQ(t[241], "SPL;   70,50;   60,00;   62,00");
    EXPECT_EQ(t[242], "N;   12,25;    5,00;    7,00");
    SorvDecimalSeparatorSet('.');
    MeterOverlays<CThirdOctSplData> none;
    ASSERT_EQ(ThirdOctSplExportCsv(Path("b.csv"), cur, none, false), 1);
    t = Lines(Path("b.csv"));
    EXPECT_EQ(t[0], "F(Hz),   SPL");
    EXPECT_EQ(t[1], "   20.0,   40.00");
    EXPECT_EQ(t[32], "N,   12.25");
}

TEST_F(BandMeterExports, TwoChannelTextAndCsv) {
    CThirdOct2ChData r;
    for (int k = 0; k < 30; ++k) {
        // These values are exact in binary, so three decimals print with no rounding: -20.125 -
        // (-26.5) = 6.375 in the last column.
        r.leftLevels[k] = -20.125;
        r.rightLevels[k] = -26.5;
    }
    r.leftLevel = -3.5;
    r.rightLevel = -9.25;
    r.weighting = 'C';
    ASSERT_EQ(r.ExportText(Path("v.txt")), 1);
    auto t = Lines(Path("v.txt"));
    ASSERT_EQ(t.size(), 33u);
    EXPECT_EQ(t[0], "F(Hz)  Left(dBV) Right(dBV) Left/Right(dB)");
    EXPECT_EQ(t[1], "   20.0  -20.125  -26.500    6.375");
    EXPECT_EQ(t[31], "Left  dBV(C): -3.500");
    EXPECT_EQ(t[32], "Right dBV(C): -9.250");
    SorvDecimalSeparatorSet(',');
    ASSERT_EQ(r.ExportCsv(Path("v.csv")), 1);
    t = Lines(Path("v.csv"));
    EXPECT_EQ(t[0], "F(Hz); Left(dBV); Right(dBV); Left/Right(dB)");
    EXPECT_EQ(t[1], "   20,0; -20,125; -26,500; 6,375");
    EXPECT_EQ(t[31], "Left;  dBV(C); -3,500");
    EXPECT_EQ(t[32], "Right; dBV(C); -9,250");
}

TEST_F(BandMeterExports, AFileThatCannotBeCreatedIsSaidAndNothingIsWritten) {
    const fs::path p = Path("no/such/folder/x.txt");
    COctaveSplData oct;
    MeterOverlays<COctaveSplData> o;
    EXPECT_EQ(OctSplExportText(p, oct, o), 0);
    CThirdOct2ChData two;
    EXPECT_EQ(two.ExportCsv(p), 0);
    EXPECT_EQ(two.WriteFile(p), 0);
    // A failed write leaves the record's path as it was, so the record doesn't claim a file that
    // isn't there.
    EXPECT_EQ(two.filePath, "Untitled.VL3");
    EXPECT_EQ(messages_, std::vector<std::string>(3, "Can't create the file"));
    EXPECT_FALSE(fs::exists(p));
}

}  // namespace
