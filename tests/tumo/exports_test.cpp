// The text, ZMA and CSV exports against lines made from their formats, the
// atomic write, and the RLC and File Info texts.
#include "tumo/tumo_exports.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

TumoCurve TwoPoints() {
    TumoCurve c;
    c.count = 2;
    c.cursor = 0;
    c.frequency[0] = 1000.0f, c.magnitude[0] = 6.5f, c.phase[0] = -12.3f;
    // 12.0625 is exact in binary and lies halfway between two three-decimal values; the expected
    // text, 12.062, rounds it to the even digit.
    c.frequency[1] = 20000.0f, c.magnitude[1] = 12.0625f, c.phase[1] = 45.0f;
    return c;
}

// True when each line feed follows a carriage return and the text ends with a line feed. Empty
// text gives false, so the empty ZMA export is compared directly instead.
bool OnlyCrLf(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    return !s.empty() && s.back() == '\n';
}

TEST(TumoExports, GoldenLines) {
    const TumoCurve c = TwoPoints();
    EXPECT_EQ(TumoExportTxt(c),
              "Impedance values for 2 frequencies\r\n"
              "Frequency(Hz)   Magnitude(ohms)    Phase(deg)  \r\n"
              "1000.000  6.500  -12.300\r\n"
              "20000.000  12.062  45.000\r\n");
    EXPECT_EQ(TumoExportZma(c), "1000.000  6.500  -12.300\r\n20000.000  12.062  45.000\r\n");
    EXPECT_EQ(TumoExportCsv(c, '.'),
              "Frequency(Hz), Magnitude(ohms), Phase(deg)\r\n"
              "1000.000, 6.500, -12.300\r\n"
              "20000.000, 12.062, 45.000\r\n");
    // A decimal comma makes the field separator a semicolon, or the numbers could not be split
    // again.
    EXPECT_EQ(TumoExportCsv(c, ','),
              "Frequency(Hz); Magnitude(ohms); Phase(deg)\r\n"
              "1000,000; 6,500; -12,300\r\n"
              "20000,000; 12,062; 45,000\r\n");
    for (const std::string& s : {TumoExportTxt(c), TumoExportZma(c), TumoExportCsv(c, ',')}) EXPECT_TRUE(OnlyCrLf(s));
    TumoCurve empty;
    empty.count = 0;
    EXPECT_EQ(TumoExportZma(empty), "");
    EXPECT_EQ(TumoExportTxt(empty), "Impedance values for 0 frequencies\r\nFrequency(Hz)   Magnitude(ohms)    Phase(deg)  \r\n");
}

TEST(TumoExports, AnUnwritablePathWritesNothing) {
    // The process id keeps test runs at the same time in separate folders.
    const auto dir = std::filesystem::temp_directory_path() / ("tumo_exports_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "curve.zma";
    // This first write is the one that succeeds; its content is read back at the end to show that
    // the two refused writes changed nothing.
    EXPECT_TRUE(TumoWriteExport(file, "one\r\n"));
    EXPECT_FALSE(TumoWriteExport(dir / "missing" / "curve.zma", "two\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // A target that is a folder is refused and left alone.
    std::filesystem::create_directories(dir / "folder.zma");
    EXPECT_FALSE(TumoWriteExport(dir / "folder.zma", "three\r\n"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.zma"));
    // Binary mode, so the carriage return is not translated away on reading.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "one\r\n");
    std::filesystem::remove_all(dir);
}

// Each .tum in the last path part is replaced, even inside .tumo (spk.tumo gives spk.csvo) and
// twice in x.tum.tum. Folder names stay, and a name without .tum is returned unchanged, with no
// extension added.
TEST(TumoExports, ProposedNameReplacesTumInTheFileNameOnly) {
    struct Case {
        const char* document;
        const char* ext;
        const char* proposed;
    } cases[] = {
        {"/data/my.tumo/spk.tum", ".txt", "/data/my.tumo/spk.txt"},
        {"/data/a.tum/b.tum/woofer.tum", ".ZMA", "/data/a.tum/b.tum/woofer.ZMA"},
        {"/data/my.tumo/spk.tumo", ".csv", "/data/my.tumo/spk.csvo"},
        {"/data/x.tum.tum", ".csv", "/data/x.csv.csv"},
        {"/data/my.tum/notes", ".txt", "/data/my.tum/notes"},
        {"Untitled", ".txt", "Untitled"},
        {"drv.tum", ".ZMA", "drv.ZMA"},
    };
    for (const Case& k : cases) EXPECT_EQ(TumoExportProposedName(k.document, k.ext), k.proposed) << k.document;
}

TEST(TumoRlc, EachBranchAndUnit) {
    struct Case {
        float magnitude, phase, frequency;
        const char* text;
    };
    // At 45 degrees resistance and reactance are both 10 cos 45 = 7.07107. At 1000 Hz, L = 7.07107
    // / (2 pi 1000) = 1.1254 mH and C = 1 / (2 pi 1000 7.07107) = 22.5079 uF. The later rows move
    // magnitude and frequency to reach the other units.
    const Case cases[] = {
        {10, 0, 1000, "Impedance at f = 1000.000000Hz\nis resistive: |Z| = R = 10 ohm"},
        {10, 45, 1000, "Impedance  |Z| = 10 at f = 1000.000000Hz\nis inductive: Z = R + jwL\nR=7.07107 ohm, L=1.1254 mH"},
        {10, -45, 1000,
         "Impedance |Z| = 10 at f = 1000.000000Hz\nis capacitive: Z = R + 1/jwC\nR=7.07107 ohm, C=22.5079 uF"},
        {10000, 45, 1, "L=1125.4 H"},
        {10, 45, 1e6f, "L=1.1254 uH"},
        {1, 45, 1e6f, "L=112.54 nH"},
        {0.1f, -45, 1, "C=2.25079 F"},
        {10, -45, 1, "C=22.5079 mF"},
        {10000, -45, 1000, "C=22.5079 nF"},
    };
    for (const Case& c : cases) {
        TumoCurve curve;
        curve.count = 3;
        curve.cursor = 1;
        curve.frequency[1] = c.frequency, curve.magnitude[1] = c.magnitude, curve.phase[1] = c.phase;
        const std::string text = TumoRlcText(curve);
        // A search, not a comparison, as the later rows give just the part with the unit.
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
    TumoCurve empty;
    empty.count = 0;
    // The cursor points past the count, and the text must then be made of zeros instead of
    // whatever the arrays hold at 12.
    empty.cursor = 12;
    EXPECT_EQ(TumoRlcText(empty), "Impedance at f = 0.000000Hz\nis resistive: |Z| = R = 0 ohm");
}

TEST(TumoFileInfo, PathCountAndRange) {
    EXPECT_EQ(TumoFileInfoText(TwoPoints(), "/data/woofer.tum"),
              "File: /data/woofer.tum\nNumPoints: 2\nFrom: 1000.0Hz to 20000.0Hz\n");
    TumoCurve empty;
    // Without points there is no first or last frequency, and both are given as 0.0.
    empty.count = 0;
    EXPECT_EQ(TumoFileInfoText(empty, ""), "File: \nNumPoints: 0\nFrom: 0.0Hz to 0.0Hz\n");
}

}  // namespace
