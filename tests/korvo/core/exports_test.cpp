// The five exports and File Info's summary against texts printed here with
// the C library's printf from the documented format strings, in both CSV
// separators, and the offset of each sound-pressure unit against its closed form.
#include "korvo/core/korvo_exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "korvo/core/korvo_records.h"

namespace fs = std::filesystem;

namespace {

// Formats in the C library's current locale. Text beyond 511 characters would be cut without
// notice, far more than the longest line here needs.
std::string P(const char* format, ...) {
    char buf[512];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    return buf;
}

// LF to CR LF, as a text-mode file writes it.
std::string Crlf(const std::string& s) {
    std::string out;
    // Both branches must be std::string for the conditional to have one type.
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Binary mode keeps the CR bytes that the comparisons depend on. A file that cannot be opened
// reads as an empty string, so an export that wrote nothing fails the text comparison.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch folder that lives as long as the object. The process id keeps parallel test programs
// apart, but two objects in one process share the path, and the first to be destroyed would remove
// the other's files.
struct Dir {
    fs::path path = fs::temp_directory_path() / ("korvo-exports-" + std::to_string(::getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() { fs::remove_all(path); }
};

// Eight points from 100 Hz with harmonics up to the given counts.
std::unique_ptr<KorvoData> Curve(int dist, int d3, int d4, int d5, int d6) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < 8; ++i) {
        // The extra 0.25 Hz is an exact tie at one decimal, so the exporter has to round as printf
        // does. The phase starts negative and changes sign between the second and third point.
        c->PushPoint(100.0f * float(i + 1) + 0.25f, 85.123f - float(i), -12.34f + float(i) * 7.5f);
        // The six level arrays lie 5 dB apart, so a swapped column gives a different percentage.
        // They are filled for all eight points whatever the counts say, which leaves the counts
        // alone to decide what is exported.
        c->thdDb[i] = 45.0f - float(i);
        c->d2Db[i] = 40.0f - float(i);
        c->d3Db[i] = 35.0f - float(i);
        c->d4Db[i] = 30.0f - float(i);
        c->d5Db[i] = 25.0f - float(i);
        c->d6Db[i] = 20.0f - float(i);
    }
    c->distCount = dist;
    c->d3Count = d3;
    c->d4Count = d4;
    c->d5Count = d5;
    c->d6Count = d6;
    c->resolution = 24;
    c->channels = 2;
    c->micMode = 0;
    return c;
}

// Builds the header block expected in the text exports. The microphone and unit lines come in
// complete with their line ends, and the unit line may be empty.
std::string Info(const KorvoData& c, const char* micLines, const char* unitLine) {
    std::string s = "<Korvo info>\n";
    s += P("Start frequency: %.1f\n", c.freq[0]);
    s += P("Stop  frequency: %.1f\n\n", c.freq[c.count - 1]);
    s += P("Frequency increment: 1/%d octave\n", c.resolution);
    s += P("Num frequency points: %d\n", c.count);
    // A smoothing of 0 means none, and then the line is left out altogether.
    if (c.smoothing) s += P("Frequency smoothing: 1/%d octave\n", c.smoothing);
    s += P("\nNum channels: %d\n\n", c.channels);
    s += micLines;
    s += "\n< Korvo values >\n";
    return s + unitLine;
}

// Turns a level difference into an amplitude ratio in percent: 40 dB below the magnitude is 1 %.
// THD at 45 dB against 85.123 dB gives about 0.986 %.
double Pct(float level, float magn) { return 100.0 * std::pow(10.0, (level - magn) / 20.0); }

TEST(KorvoSplOffset, EachUnitAgainstItsClosedForm) {
    auto c = Curve(0, 0, 0, 0, 0);
    c->micSensitivity = 0.012f;
    // Taken from the float literal, so the closed forms start from the same rounded sensitivity as
    // the code under test.
    const double s = 0.012f;
    for (int u = 0; u < 3; ++u) EXPECT_EQ(KorvoSplOffset(*c, u), 0.0f) << "microphone not on the output";
    c->micMode = 2;
    // 12 mV/Pa referred to 20 uPa gives about 132.4 dB.
    EXPECT_NEAR(KorvoSplOffset(*c, 0), -20 * std::log10(s * 2e-5), 1e-4);
    // The reference of 2.83 V adds about 9.04 dB to unit 0, for about 141.4 dB.
    EXPECT_NEAR(KorvoSplOffset(*c, 1), 20 * std::log10(2.83) - 20 * std::log10(s * 2e-5), 1e-4);
    // Referred to 1 Pa, only the sensitivity counts: about 38.4 dB.
    EXPECT_NEAR(KorvoSplOffset(*c, 2), -20 * std::log10(s), 1e-4);
    // One channel has no voltage reference: unit 1 is unit 0.
    c->channels = 1;
    EXPECT_EQ(KorvoSplOffset(*c, 1), KorvoSplOffset(*c, 0));
    EXPECT_NEAR(KorvoSplOffset(*c, 2), -20 * std::log10(s), 1e-4);
    // A logarithm of these would give an infinity, a NaN or a meaningless offset. The rule is an
    // offset of 0, which leaves the levels as measured.
    for (float bad : {0.0f, -0.01f, NAN, INFINITY}) {
        c->micSensitivity = bad;
        EXPECT_EQ(KorvoSplOffset(*c, 0), 0.0f) << bad;
    }
}

TEST(KorvoExports, MagnitudeAndPhaseTextFrdAndCsvInBothSeparators) {
    Dir dir;
    // With one channel the unit texts lose their "/V" or "/2.83V", and with the microphone on the
    // input there is no unit line at all.
    struct Case {
        int micMode, channels, units;
        bool smoothed;
        const char* micLines;
        const char* unitLine;
    } cases[] = {
        {0, 2, 0, false, "Microphone not used\n", "dBV/V\n"},
        {1, 2, 2, true, "Microphone measures system input\nMicrophone sensitivity: 12.00 mV/Pa\n", ""},
        {2, 2, 0, false, "Microphone measures system output\nMicrophone sensitivity: 12.00 mV/Pa\n",
         "Magnitude units: dB re 20uPa/V\n"},
        {2, 2, 1, false, "Microphone measures system output\nMicrophone sensitivity: 12.00 mV/Pa\n",
         "Magnitude units: dB re 20uPa/2.83V\n"},
        {2, 2, 2, true, "Microphone measures system output\nMicrophone sensitivity: 12.00 mV/Pa\n",
         "Magnitude units: dB re 1Pa/V\n"},
        {2, 1, 1, false, "Microphone measures system output\nMicrophone sensitivity: 12.00 mV/Pa\n",
         "Magnitude units: dB re 20uPa\n"},
        {2, 1, 2, false, "Microphone measures system output\nMicrophone sensitivity: 12.00 mV/Pa\n",
         "Magnitude units: dB re 1Pa\n"},
    };
    for (const Case& k : cases) {
        auto c = Curve(0, 0, 0, 0, 0);
        c->micMode = k.micMode;
        c->channels = k.channels;
        c->micSensitivity = 0.012f;
        c->smoothing = k.smoothed ? 3 : 0;
        // The offset comes from the function itself, as its values are proven in the test above.
        // Here it matters that the exporters add it to the magnitude and leave the phase alone.
        const float r = KorvoSplOffset(*c, k.units);
        std::string rows, csvRows;
        for (int i = 0; i < c->count; ++i) {
            rows += P("%8.1f\t%8.3f\t%8.2f\n", c->freq[i], c->magnDb[i] + r, c->phaseDeg[i]);
            // The CSV row keeps the tabs and puts the separator in front of them.
            csvRows += P("%8.1f,\t%8.3f,\t%8.2f\n", c->freq[i], c->magnDb[i] + r, c->phaseDeg[i]);
        }
        const std::string what = std::to_string(k.micMode) + "/" + std::to_string(k.channels) + "/" +
                                 std::to_string(k.units);
        // The three files share the same rows. The text file has the info block and a heading, the
        // FRD file has bare rows, and the CSV file has a heading without the info block.
        ASSERT_TRUE(KorvoExportMagnPhaseTxt(*c, k.units, dir.path / "magn-ph.txt"));
        EXPECT_EQ(Read(dir.path / "magn-ph.txt"),
                  Crlf(Info(*c, k.micLines, k.unitLine) + "\nFreq(Hz)\t Magn(dB) \tPhase(deg)\n" + rows))
            << what;
        ASSERT_TRUE(KorvoExportFrd(*c, k.units, dir.path / "mgph.frd"));
        EXPECT_EQ(Read(dir.path / "mgph.frd"), Crlf(rows)) << what;
        // The separator is shared by the whole program, so it is set here and not assumed.
        KorvoSetDecimalSep('.');
        ASSERT_TRUE(KorvoExportMagnPhaseCsv(*c, k.units, dir.path / "magn-phase.csv"));
        EXPECT_EQ(Read(dir.path / "magn-phase.csv"), Crlf("Freq(Hz),\t Magn(dB), \tPhase(deg)\n" + csvRows)) << what;
    }

    // The comma as separator: the documented row of 1000 Hz, 85.123 dB, -12.34 degrees.
    auto c = Curve(0, 0, 0, 0, 0);
    // Shortening the count is enough to export a single row; the other seven points stay in the
    // arrays unused.
    c->count = 1;
    c->freq[0] = 1000.0f;
    c->magnDb[0] = 85.123f;
    c->phaseDeg[0] = -12.34f;
    // With a decimal comma the fields are separated by semicolons, otherwise the two could not be
    // told apart.
    KorvoSetDecimalSep(',');
    ASSERT_TRUE(KorvoExportMagnPhaseCsv(*c, 0, dir.path / "comma.csv"));
    EXPECT_EQ(Read(dir.path / "comma.csv"), "Freq(Hz);\t Magn(dB); \tPhase(deg)\r\n  1000,0;\t  85,123;\t  -12,34\r\n");
    // Put back for the tests that run after this one in the same program.
    KorvoSetDecimalSep('.');
}

TEST(KorvoExports, DistortionRowsTakeTheColumnsEachPointHas) {
    Dir dir;
    // The heading follows the highest harmonic that has points, and goes down to Dist3 even when
    // every count is 0. The headings are not built from one pattern: the second CSV heading has an
    // extra space after THD, so they are spelled out whole.
    struct Case {
        int dist, d3, d4, d5, d6;
        const char* txtHeader;
        const char* csvHeader;
    } cases[] = {
        {7, 6, 5, 4, 2, "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\tDist6+(%)\n",
         "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%),\tDist4(%),\tDist5(%),\tDist6+(%)\n"},
        {6, 5, 4, 3, 0, "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\n",
         "Freq(Hz),\tMagn(dB),\t THD(%), \tDist2(%),\tDist3(%),\tDist4(%),\tDist5(%)\n"},
        {5, 4, 2, 0, 0, "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\n",
         "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%),\tDist4(%)\n"},
        {4, 2, 0, 0, 0, "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\n",
         "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%)\n"},
        {0, 0, 0, 0, 0, "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\n",
         "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%)\n"},
    };
    for (const Case& k : cases) {
        auto c = Curve(k.dist, k.d3, k.d4, k.d5, k.d6);
        // The order is that of the columns: THD first, then the harmonics from the second up.
        const float* levels[] = {c->thdDb, c->d2Db, c->d3Db, c->d4Db, c->d5Db, c->d6Db};
        std::string txt, csv;
        for (int i = 0; i < c->count; ++i) {
            // The number of columns in row i, tested from the highest harmonic down because the
            // counts shrink with the order. For the first case rows 0 and 1 have 8 columns, rows 2
            // and 3 have 7, then come 6, 5 and 4, and row 7 has just frequency and magnitude.
            const int n = i < k.d6 ? 8 : i < k.d5 ? 7 : i < k.d4 ? 6 : i < k.d3 ? 5 : i < k.dist ? 4 : 2;
            txt += P("%8.1f\t%8.3f", c->freq[i], c->magnDb[i]);
            // The CSV file prints the magnitude with four decimals, the text file with three.
            csv += P("%8.1f,\t%8.4f", c->freq[i], c->magnDb[i]);
            for (int h = 0; h < n - 2; ++h) {
                const double pct = Pct(levels[h][i], c->magnDb[i]);
                txt += P("\t%8.5f", pct);
                csv += P(",\t%8.5f", pct);
            }
            txt += "\n";
            csv += "\n";
        }
        ASSERT_TRUE(KorvoExportDistTxt(*c, 0, dir.path / "swp-dist.txt"));
        EXPECT_EQ(Read(dir.path / "swp-dist.txt"),
                  Crlf(Info(*c, "Microphone not used\n", "dBV/V\n") + k.txtHeader + txt))
            << k.d6 << k.d5 << k.d4;
        ASSERT_TRUE(KorvoExportDistCsv(*c, 0, dir.path / "magn-dist.csv"));
        EXPECT_EQ(Read(dir.path / "magn-dist.csv"), Crlf(k.csvHeader + csv)) << k.d6 << k.d5 << k.d4;
    }
}

TEST(KorvoExports, AnUnwritablePathWritesNothing) {
    Dir dir;
    auto c = Curve(4, 4, 0, 0, 0);
    // The parent folder does not exist. The exporters must report failure and must not create it.
    const fs::path bad = dir.path / "missing" / "x.txt";
    EXPECT_FALSE(KorvoExportMagnPhaseTxt(*c, 0, bad));
    EXPECT_FALSE(KorvoExportFrd(*c, 0, bad));
    EXPECT_FALSE(KorvoExportDistTxt(*c, 0, bad));
    EXPECT_FALSE(KorvoExportMagnPhaseCsv(*c, 0, bad));
    EXPECT_FALSE(KorvoExportDistCsv(*c, 0, bad));
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    // Also rules out a leftover temporary file beside the target.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(KorvoFileInfoText, SmoothedTwoChannelCurveWithoutMicrophone) {
    auto c = std::make_unique<KorvoData>();
    // 120 points at 12 per octave from 20 Hz, ending at about 19.3 kHz.
    for (int i = 0; i < 120; ++i) c->PushPoint(20.0f * std::pow(2.0f, float(i) / 12.0f), 80.0f, 0.0f);
    c->smoothing = 3;
    c->channels = 2;
    c->resolution = 12;
    c->micMode = 0;
    // Unlike the export header, this summary puts the smoothing on the same line as the number of
    // points and has no blank lines between the later entries.
    EXPECT_EQ(KorvoFileInfoText(*c, "/data/woofer.hsw"),
              "File: /data/woofer.hsw\n\n" + P("Start frequency: %.1f\n", c->freq[0]) +
                  P("Stop  frequency: %.1f\n", c->freq[119]) +
                  "Frequency increment: 1/12 octave\nNum frequency points: 120, smoothed: 1/3 octave\n"
                  "Num channels: 2\nMicrophone not used\n");
    // The second pass covers the other branches: no smoothing text after the count, and a
    // sensitivity line, with 0.0125 V/Pa printed as 12.50 mV/Pa.
    c->smoothing = 0;
    c->micMode = 1;
    c->micSensitivity = 0.0125f;
    const std::string s = KorvoFileInfoText(*c, "");
    // A search is enough here, since the lines before this part were compared in full above.
    EXPECT_NE(s.find("Num frequency points: 120\nNum channels: 2\nMicrophone measures system input\n"
                     "Microphone sensitivity: 12.50 mV/Pa\n"),
              std::string::npos)
        << s;
}

}  // namespace
