// The band meters' file information texts, as written out by hand: the
// octave record's bands, integration time, level and the five ratings with
// their range marks and quality letters; the third-octave record's SPL,
// loudness with its loudness level (40 + 10 log2 N phon from 1 sone up) and
// its 30 bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"

namespace {

TEST(BandMeterInfoText, OctaveRecordWithAUserTimeAndEveryRatingForm) {
    COctaveSplData r;
    const double levels[10] = {62.5, 58.25, 51, 47.75, 44.5, 40, 36.25, 33.5, 30, 22.75};
    for (int k = 0; k < 10; ++k) r.bandLevels[k] = levels[k];
    r.timeConstant = OctSplTimeConstant(3, 2.5);  // "User def" at 2.5 s
    r.level = 63.25;
    r.nr = 37.9;
    r.nc = kRatingAboveTable;
    r.pnc = 10;
    r.rc = 35;
    r.rcFlags = 0;
    r.ncb = 35;
    r.ncbFlags = kRatingRumble | kRatingVibration;
    const std::string expected =
        "Octave band SPL data:\r\n"
        "   31.5  62.50\r\n"
        "   63.0  58.25\r\n"
        "  125.0  51.00\r\n"
        "  250.0  47.75\r\n"
        "  500.0  44.50\r\n"
        " 1000.0  40.00\r\n"
        " 2000.0  36.25\r\n"
        " 4000.0  33.50\r\n"
        " 8000.0  30.00\r\n"
        "16000.0  22.75\r\n"
        "Integration time: 2.50 s\r\n"
        "SPL = 63.25 dB\r\n"
        "Noise rating: \r\n"
        "NR = 37\r\n"
        "NC > 75\r\n"
        "PNC < 15\r\n"
        "RC = 35\r\n"
        "NCB = 35(RV)";
    EXPECT_EQ(OctSplInfoText(r), expected);

    // A record read from a file may hold fewer bands: only those are listed.
    r.bandCount = 2;
    const std::string head = "Octave band SPL data:\r\n   31.5  62.50\r\n   63.0  58.25\r\nIntegration time:";
    EXPECT_EQ(OctSplInfoText(r).rfind(head, 0), 0u);
}

TEST(BandMeterInfoText, RatingLinesAtAndBeyondTheirMarks) {
    struct Case {
        int scheme;
        double value;
        std::int32_t flags;
        const char* line;
    };
    const Case cases[] = {
        {kRatingNR, 130.7, 0, "NR = 130"},  // NR has no marks: truncated only
        {kRatingNR, 141.2, 0, "NR = 141"},
        {kRatingNR, -0.5, 0, "NR = 0"},
        {kRatingNC, 75, 0, "NC = 75"},
        {kRatingNC, 80, 0, "NC > 75"},
        {kRatingNC, 15, 0, "NC = 15"},
        {kRatingNC, 14, 0, "NC < 15"},
        {kRatingPNC, 66, 0, "PNC > 65"},
        {kRatingRC, 30, kRatingHiss, "RC = 30(H)"},
        {kRatingRC, 30, kRatingHiss | kRatingRumble | kRatingVibration, "RC = 30(RHV)"},
        {kRatingRC, 51, kRatingRumble, "RC > 50"},  // no letters beyond the marks
        {kRatingRC, 24, 0, "RC < 25"},
        {kRatingNCB, 9, 0, "NCB < 10"},
        {kRatingNCB, 65, kRatingHiss, "NCB = 65(H)"},
        {kRatingNone, 30, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoiseRatingInfoLine(c.scheme, c.value, c.flags), c.line) << c.scheme << " " << c.value;
}

TEST(BandMeterInfoText, IntegrationTimeIsNamedOnlyForTheExactConstants) {
    const std::pair<double, const char*> cases[] = {
        {OctSplTimeConstant(0, 7), " Slow"},    {OctSplTimeConstant(1, 7), " Fast"},
        {OctSplTimeConstant(2, 7), " Impulse"}, {OctSplTimeConstant(3, 1.0), " Slow"},
        {1.0000001, " 1.00 s"},                 {10000, " 10000.00 s"},
    };
    for (const auto& [t, name] : cases) {
        CThirdOctSplData r;
        r.timeConstant = t;
        const std::string text = ThirdOctSplInfoText(r);
        const std::string line = std::string("Integration time:") + name + "\r\n";
        EXPECT_NE(text.find(line), std::string::npos) << t;
        COctaveSplData o;
        o.timeConstant = t;
        EXPECT_NE(OctSplInfoText(o).find(line), std::string::npos) << t;
    }
}

TEST(BandMeterInfoText, ThirdOctaveRecordWithLoudnessAndThirtyBands) {
    CThirdOctSplData r;
    r.spl = 63.25;
    r.timeConstant = OctSplTimeConstant(3, 1.0);  // a user time of exactly 1 s reads as Slow
    r.loudness = 4;                               // 40 + 10 log2 4 = 60 phon
    for (int k = 0; k < 30; ++k) r.bandLevels[k] = 20 + 0.5 * k;
    std::string expected =
        "SPL =   63.25 (dB)\r\n"
        "Integration time: Slow\r\n"
        "Loudness N =    4.00 (Sone)\r\n"
        "Loudness level LN =   60.00 (Phon)\r\n"
        "Band(Hz) L(dB)\r\n"
        "    20.0  20.00\r\n"
        "    25.0  20.50\r\n"
        "    31.5  21.00\r\n";
    const std::string text = ThirdOctSplInfoText(r);
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    const std::string tail = " 12500.0  34.00\r\n 16000.0  34.50\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Five head lines and a line per band, each ending in CR LF.
    std::size_t lines = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 35u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);

    // Below 1 sone the loudness level follows 40 (N + 0.0005)^0.35: 0.5 sone is 31.39 phon.
    r.loudness = 0.5;
    EXPECT_NE(ThirdOctSplInfoText(r).find("Loudness level LN =   31.39 (Phon)\r\n"), std::string::npos);
}

}  // namespace
