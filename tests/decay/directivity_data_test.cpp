// The directivity data set built from .pir series: the frequency table against
// the R80 series, flat responses of scaled impulses at their level, band
// curves, Q, DI and the −6 dB angle against closed forms, mirroring, sorting,
// normalising and the transform sizes of the three analysis modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "decay/compensation.h"
#include "decay/directivity_build.h"
#include "decay/directivity_data.h"
#include "tests/decay/directivity_support.h"

namespace {

class DirectivitySet : public dirtest::Folder {};
namespace fs = std::filesystem;

// The R80 series of preferred numbers (ISO 3), one decade.
const double kR80[80] = {1.00, 1.03, 1.06, 1.09, 1.12, 1.15, 1.18, 1.22, 1.25, 1.28, 1.32, 1.36, 1.40, 1.45,
                         1.50, 1.55, 1.60, 1.65, 1.70, 1.75, 1.80, 1.85, 1.90, 1.95, 2.00, 2.06, 2.12, 2.18,
                         2.24, 2.30, 2.36, 2.43, 2.50, 2.58, 2.65, 2.72, 2.80, 2.90, 3.00, 3.07, 3.15, 3.25,
                         3.35, 3.45, 3.55, 3.65, 3.75, 3.87, 4.00, 4.12, 4.25, 4.37, 4.50, 4.62, 4.75, 4.87,
                         5.00, 5.15, 5.30, 5.45, 5.60, 5.80, 6.00, 6.15, 6.30, 6.50, 6.70, 6.90, 7.10, 7.30,
                         7.50, 7.75, 8.00, 8.25, 8.50, 8.75, 9.00, 9.25, 9.50, 9.75};

TEST(DirectivityTable, EntriesAreTheR80SeriesWithBandsOnTheNominalCentres) {
    struct Case {
        float low, high;
        int count, first, thirds, octaves;
        float firstThird, firstOctave, lastOctave;
    };
    // 50 Hz is entry 80 + 56 of the master table, 20 Hz entry 80 + 24.
    const Case cases[] = {{50, 20000, 209, 136, 27, 9, 50, 63, 16000}, {20, 1000, 137, 104, 18, 6, 20, 31.5f, 1000}};
    for (const Case& c : cases) {
        CDirectivityData d;
        d.BuildFrequencyTable(c.low, c.high);
        ASSERT_EQ(d.frequencyCount, c.count) << c.low;
        ASSERT_EQ(int(d.frequencies.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            const int m = c.first + i;
            EXPECT_NEAR(d.frequencies[i], kR80[m % 80] * std::pow(10.0, m / 80), 1e-6 * d.frequencies[i]) << i;
        }
        EXPECT_EQ(d.thirdOctaveCount, c.thirds);
        EXPECT_EQ(d.octaveCount, c.octaves);
        const int firstOctave = int(std::lround(80 * std::log10(c.firstOctave / c.low)));
        for (int k = 0; k < d.thirdOctaveCount; ++k) EXPECT_EQ(d.thirdOctaveIndex[k], 8 * k);
        for (int k = 0; k < d.octaveCount; ++k) EXPECT_EQ(d.octaveIndex[k], firstOctave + 24 * k);
        EXPECT_FLOAT_EQ(d.frequencies[d.thirdOctaveIndex[0]], c.firstThird);
        EXPECT_NEAR(d.frequencies[d.octaveIndex[0]], c.firstOctave, 0.7);  // 63 Hz is R80's 63.0
        EXPECT_FLOAT_EQ(d.frequencies[d.octaveIndex[d.octaveCount - 1]], c.lastOctave);
    }
    // The whole master table: 17 octave centres would not fit the 16 slots.
    CDirectivityData all;
    all.BuildFrequencyTable(1, 100000);
    EXPECT_EQ(all.frequencyCount, 400);
    EXPECT_FLOAT_EQ(all.frequencies.back(), 97500.0f);
    EXPECT_EQ(all.thirdOctaveCount, 50);
    EXPECT_EQ(all.octaveCount, CDirectivityData::kMaxOctaves);
    for (int k = 0; k < all.octaveCount; ++k) EXPECT_LT(all.octaveIndex[k], all.frequencyCount);
}

// A loudspeaker whose level falls 0.15 dB per degree off axis: −6 dB at ±40°.
double LevelDb(double angle) { return -0.15 * std::fabs(angle); }

class DirectivitySeries : public dirtest::Folder {
protected:
    // Writes spk_deg<angle>.pir for each angle, impulses at the level of LevelDb.
    void Write(const std::vector<int>& degrees) {
        for (int a : degrees) Impulse("spk_deg" + std::to_string(a) + ".pir", float(std::pow(10.0, LevelDb(a) / 20)));
    }
    std::string Build(CDirectivityData& d, const DirectivityDefinition& v, const std::string& picked) {
        std::vector<DirectivitySeriesRow> rows;
        EXPECT_TRUE(DirectivityListSeries(dir / picked, rows));
        return DirectivityBuild(v, rows, d);
    }
};

TEST_F(DirectivitySeries, ImpulsesGiveFlatResponsesBandCurvesQAndTheMinus6DbAngle) {
    const std::vector<int> degrees = {-90, -75, -50, -30, -15, -5, 0, 10, 20, 35, 60, 80, 90};
    Write(degrees);
    CDirectivityData d;
    DirectivityDefinition v;
    v.symmetric = 0;
    v.userInfo = "turntable";
    ASSERT_EQ(Build(d, v, "spk_deg0.pir"), "");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(d.responseCount, int(degrees.size()));
    EXPECT_EQ(d.note, "turntable");
    for (int i = 0; i < d.responseCount; ++i) {
        EXPECT_EQ(d.angles[i], float(degrees[i]));
        const auto [lo, hi] = std::minmax_element(d.responses[i].begin(), d.responses[i].end());
        EXPECT_NEAR(*lo, LevelDb(degrees[i]), 0.01) << degrees[i];
        EXPECT_NEAR(*hi, LevelDb(degrees[i]), 0.01) << degrees[i];
    }
    ASSERT_EQ(int(d.bandPolar.size()), 27);
    EXPECT_EQ(d.qValid, 1);
    // Q: the 0° power over the trapezoid mean of the power over the span.
    double num = 0, den = 0;
    for (std::size_t k = 1; k < degrees.size(); ++k) {
        const double span = degrees[k] - degrees[k - 1];
        num += span * (std::pow(10.0, LevelDb(degrees[k]) / 10) + std::pow(10.0, LevelDb(degrees[k - 1]) / 10)) / 2;
        den += span;
    }
    const double q = 1.0 / (num / den);
    for (int b = 0; b < 27; ++b) {
        EXPECT_NEAR(d.bandFrequency[b], d.frequencies[8 * b], 0);
        EXPECT_NEAR(d.bandLevelAtZero[b], 0.0, 0.01);
        for (int i = 0; i < d.responseCount; ++i) EXPECT_NEAR(d.bandPolar[b][i], LevelDb(degrees[i]), 0.01);
        EXPECT_NEAR(d.bandQ[b], q, 1e-3 * q) << b;
        EXPECT_NEAR(d.bandMinus6Angle[b], 80.0, 0.1) << b;  // the level is linear in the angle
    }
    EXPECT_EQ(d.FindNearestBand(1000), 13);
    EXPECT_EQ(d.FindNearestBand(1e9f), 26);
}

TEST_F(DirectivitySeries, AHalfSpanClearsTheQFlagAndMirroringFillsTheNegativeAngles) {
    Write({0, 45, 90, 135, 180});
    CDirectivityData half;
    DirectivityDefinition v;
    v.symmetric = 0;
    ASSERT_EQ(Build(half, v, "spk_deg45.pir"), "");
    ASSERT_EQ(half.responseCount, 5);
    EXPECT_EQ(half.qValid, 0);
    for (int b = 0; b < half.thirdOctaveCount; ++b) EXPECT_EQ(half.bandQ[b], 1.0f);

    fs::remove_all(dir);
    fs::create_directories(dir);
    Write({0, 30, 60});
    CDirectivityData mirrored;
    v.symmetric = 1;
    ASSERT_EQ(Build(mirrored, v, "spk_deg0.pir"), "");
    ASSERT_EQ(mirrored.responseCount, 5);
    const float expected[] = {-60, -30, 0, 30, 60};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mirrored.angles[i], expected[i]);
        EXPECT_NEAR(mirrored.responses[i][100], LevelDb(expected[i]), 0.01);
    }
    EXPECT_EQ(mirrored.qValid, 1);
    EXPECT_NEAR(mirrored.bandMinus6Angle[0], 80.0, 0.1);  // the mirrored side crosses at −40° too
}

TEST_F(DirectivitySeries, NormalisedToZeroDegreesAComb0IsFlat) {
    std::vector<float> comb(4096, 0.0f);
    comb[0] = 1.0f;
    comb[7] = 0.7f;
    Pir("spk_deg0.pir", comb);
    Impulse("spk_deg20.pir", 0.5f);
    CDirectivityData d;
    DirectivityDefinition v;
    v.normalise = 1;
    v.symmetric = 0;
    ASSERT_EQ(Build(d, v, "spk_deg0.pir"), "");
    ASSERT_EQ(d.responseCount, 2);
    const auto [lo, hi] = std::minmax_element(d.responses[0].begin(), d.responses[0].end());
    EXPECT_LT(*hi - *lo, 1e-4);
    // The other response carries the comb's inverse: not flat.
    const auto [lo1, hi1] = std::minmax_element(d.responses[1].begin(), d.responses[1].end());
    EXPECT_GT(*hi1 - *lo1, 6.0);
    EXPECT_NEAR(std::max(*hi, *hi1), 0.0, 1e-4);
    EXPECT_EQ(SorvDirectivityParamsGet()->normalizeZeroDeg, 1);
}

TEST_F(DirectivitySeries, TransformSizesFollowTheModeAndStayInsideTheSamples) {
    struct Case {
        int mode, samples, rate;
        float gateStart, gateLength;
        int fft;
    };
    const Case cases[] = {
        {1, 2048, 48000, 0, 50, 2048},   // c = 960: 4096, halved to the samples
        {1, 64, 8000, 0, 50, 64},        // a short response: four bins still inside
        {0, 8192, 48000, 0, 50, 2048},   // c = 960 from the peak
        {2, 600, 48000, 0, 0, 1024},     // length 0: more window than samples
        {2, 48000, 48000, 100, 10, 1024},  // a 480-sample gate
        {2, 400, 48000, 0, 5, 256},      // shorter than the gate can start: from the peak
    };
    for (const Case& c : cases) {
        DirectivityParams& p = *SorvDirectivityParamsGet();
        p.gateType = c.mode;
        p.gateStart = c.gateStart;
        p.gateLength = c.gateLength;
        CDirectivityData d;
        d.BuildFrequencyTable(50, 20000);
        const int at = c.mode == 2 && c.gateStart > 0 ? 4850 : 0;
        ASSERT_EQ(d.LoadResponse(Impulse("x.pir", 1.0f, c.samples, c.rate, at)), 1);
        EXPECT_EQ(d.fftSize, c.fft) << c.mode << " " << c.samples;
        // An impulse is flat from the second bin up to Nyquist (below the
        // first bin there is no level, and the smoothing reaches down to it).
        const float df = float(c.rate) / float(d.fftSize);
        float ref = 0;
        for (int i = 0; i < d.frequencyCount && d.frequencies[i] <= c.rate / 2; ++i) {
            if (d.frequencies[i] < 2 * df) continue;
            if (ref == 0) ref = d.responses[0][i];
            ASSERT_NEAR(d.responses[0][i], ref, 0.01) << c.mode << " at " << d.frequencies[i];
        }
        EXPECT_LT(ref, 0.0f);
    }
}

TEST_F(DirectivitySet, CompensationIsSubtractedAndHugeSamplesKeepTheirLevel) {
    // A curve of f/1000 dB behind the seam, as the program installs it.
    DecayCompensation seam;
    bool on = true;
    seam.active = [&on] { return on; };
    seam.subtractFromCurve = [](const float* f, float* v, int n) {
        for (int i = 0; i < n; ++i) v[i] -= f[i] / 1000.0f;
    };
    DecaySetCompensation(seam);
    CDirectivityData d;
    ASSERT_EQ(d.LoadResponse(Impulse("a.pir", 1.0f)), 1);
    on = false;
    ASSERT_EQ(d.LoadResponse(Impulse("b.pir", 1.0f)), 1);
    DecaySetCompensation({});
    for (int i = 0; i < d.frequencyCount; i += 20)
        EXPECT_NEAR(d.responses[0][i], d.responses[1][i] - d.frequencies[i] / 1000.0f, 1e-3) << d.frequencies[i];

    // 1e20 overflows a float's power: the level is 400 dB above a unit impulse's.
    ASSERT_EQ(d.LoadResponse(Impulse("c.pir", 1e20f)), 1);
    for (int i = 0; i < d.frequencyCount; i += 20)
        EXPECT_NEAR(d.responses[2][i], d.responses[1][i] + 400.0f, 0.01) << d.frequencies[i];
}

TEST_F(DirectivitySet, MirroringBeyond360AnglesKeepsTheMeasuredOnes) {
    CDirectivityData d;
    d.BuildFrequencyTable(50, 20000);
    for (int a = 0; a <= 180; ++a) {
        d.responses.push_back(std::vector<float>(std::size_t(d.frequencyCount), float(a)));
        d.angles[a] = float(a);
        d.responseCount++;
    }
    d.MirrorAngles();
    EXPECT_EQ(d.responseCount, 181);
    EXPECT_EQ(d.angles[180], 180.0f);
    ASSERT_EQ(boxes.size(), 1u);

    // 0 … 179: 359 angles fit.
    d.responseCount = 180;
    d.responses.resize(180);
    d.MirrorAngles();
    EXPECT_EQ(d.responseCount, 359);
    d.SortByAngle();
    for (int i = 0; i < d.responseCount; ++i) {
        EXPECT_EQ(d.angles[i], float(i - 179));
        EXPECT_EQ(d.responses[i][0], float(std::abs(i - 179)));  // each response moved with its angle
    }
}

TEST_F(DirectivitySet, BandsWithoutAZeroAngleAreClearedAndSaySo) {
    CDirectivityData d;
    d.BuildFrequencyTable(50, 20000);
    for (int a : {-60, 0, 60}) {
        d.angles[d.responseCount++] = float(a);
        d.responses.push_back(std::vector<float>(std::size_t(d.frequencyCount), -0.1f * std::abs(a)));
    }
    d.ComputeBands(1);
    ASSERT_EQ(int(d.bandPolar.size()), d.thirdOctaveCount);
    EXPECT_NE(d.bandQ[3], 1.0f);
    EXPECT_NEAR(d.bandMinus6Angle[3], 120.0, 1e-4);  // exactly 6 dB down at ±60°

    // Levels that never fall 6 dB: the −6 dB points lie beyond the span.
    CDirectivityData flat = d;
    for (auto& r : flat.responses) std::fill(r.begin(), r.end(), -3.0f);
    flat.ComputeBands(1);
    EXPECT_EQ(flat.bandMinus6Angle[3], 360.0f);
    EXPECT_NEAR(flat.bandQ[3], 1.0, 1e-6);

    // Two responses without 0°: the previous curves (three entries each) go.
    d.angles[1] = 30;
    d.responseCount = 2;
    d.responses.resize(2);
    d.ComputeBands(1);
    EXPECT_TRUE(d.bandPolar.empty());
    EXPECT_EQ(d.qValid, 0);
    EXPECT_EQ(d.bandQ[3], 1.0f);
    EXPECT_EQ(d.bandMinus6Angle[3], 0.0f);
    EXPECT_EQ(boxes, std::vector<std::string>{"Zero angle must be specified"});
    EXPECT_EQ(CDirectivityData().FindNearestBand(1000), -1);
}

TEST_F(DirectivitySet, TwoZeroDegreeFilesNormaliseOnTheFirstAndBandOnTheLast) {
    Impulse("spk_deg0.pir", 1.0f);
    Impulse("spk_deg360.pir", 0.5f);
    Impulse("spk_deg90.pir", 0.25f);
    std::vector<DirectivitySeriesRow> rows;
    ASSERT_TRUE(DirectivityListSeries(dir / "spk_deg0.pir", rows));
    ASSERT_EQ(rows.size(), 3u);
    CDirectivityData d;
    DirectivityDefinition v;
    v.symmetric = 0;
    v.normalise = 1;
    ASSERT_EQ(DirectivityBuild(v, rows, d), "");
    ASSERT_EQ(d.responseCount, 3);
    EXPECT_EQ(d.angles[0], 0.0f);
    EXPECT_EQ(d.angles[1], 0.0f);
    // The first 0° response (spk_deg0, listed first) is the reference; after
    // the shift to the maximum it is the loudest, 0 dB.
    EXPECT_NEAR(d.responses[0][50], 0.0, 1e-4);
    EXPECT_NEAR(d.responses[1][50], -6.02, 0.01);
    // The bands read the last 0° response: its level −6.02 is the band's 0°.
    EXPECT_NEAR(d.bandLevelAtZero[2], -6.02, 0.01);
}

TEST_F(DirectivitySet, BuildWritesTheSettingsAndRefusesBadRowCounts) {
    Impulse("a_deg0.pir", 1.0f);
    std::vector<DirectivitySeriesRow> rows;
    ASSERT_TRUE(DirectivityListSeries(dir / "a_deg0.pir", rows));
    CDirectivityData d;
    DirectivityDefinition v;
    v.low = 1000;
    v.high = 1000;
    v.smoothingChoice = 0;
    v.mode = 1;
    v.gateLength = 20;
    v.gateStart = 3;
    v.symmetric = 0;
    SorvDirectivityParamsGet()->polarSymmetrical = 1;
    ASSERT_EQ(DirectivityBuild(v, rows, d), "");
    const DirectivityParams& p = *SorvDirectivityParamsGet();
    EXPECT_EQ(p.freqLow, 500.0f);
    EXPECT_EQ(p.freqHigh, 1000.0f);
    EXPECT_EQ(p.smoothing, 1);
    EXPECT_EQ(p.gateType, 1);
    EXPECT_EQ(p.gateLength, 20.0f);
    EXPECT_EQ(p.gateStart, 3.0f);
    EXPECT_EQ(p.polarSymmetrical, 1);  // not written back
    EXPECT_EQ(d.smoothing, 1);
    EXPECT_FLOAT_EQ(d.frequencies.front(), 500.0f);
    v.smoothingChoice = 4;
    ASSERT_EQ(DirectivityBuild(v, rows, d), "");
    EXPECT_EQ(d.smoothing, 12);

    const std::string before = d.EncodeFile();
    EXPECT_EQ(DirectivityBuild(v, {}, d), "You must choose a file to complete operation!");
    EXPECT_EQ(DirectivityBuild(v, std::vector<DirectivitySeriesRow>(360, rows[0]), d),
              "Number of measured angles must be less than 360!");
    EXPECT_EQ(d.EncodeFile(), before);

    // The values as the dialog opens: N / 3 picks the list entry.
    const std::map<int, int> choices = {{1, 0}, {3, 1}, {6, 2}, {9, 3}, {12, 4}};
    for (auto [n, choice] : choices) {
        DirectivityParams q;
        q.smoothing = n;
        EXPECT_EQ(DirectivityDefinitionFromSettings(q).smoothingChoice, choice);
    }
}

}  // namespace
