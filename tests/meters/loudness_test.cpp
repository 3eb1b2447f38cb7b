#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meters/loudness.h"

namespace {

std::vector<double> Levels(double all) { return std::vector<double>(kLoudnessBands, all); }

constexpr int k400Hz = 12, k1kHz = 16;

// Check values of the tables' data file and ISO 532-1 Annex B.2 test signal 1.
TEST(Loudness, CheckValues) {
    struct Case { const char* what; std::vector<double> levels; int field; double sone, tolerance; };
    auto one = [](int band, double level) {
        std::vector<double> l = Levels(-200);
        l[band] = level;
        return l;
    };
    const Case cases[] = {
        {"test signal 1",
         {-60, -60, 78, 79, 89, 72, 80, 89, 75, 87, 85, 79, 86, 80, 71, 70, 72, 71, 72, 74, 69, 65, 67, 77, 68, 58, 45, 30},
         0, 83.2957, 0.0001},
        {"1 kHz 40 dB", one(k1kHz, 40), 0, 0.9268, 0.00005},
        {"1 kHz 60 dB", one(k1kHz, 60), 0, 3.4903, 0.00005},
        {"1 kHz 80 dB", one(k1kHz, 80), 0, 13.9649, 0.00005},
        {"all 60 dB diffuse", Levels(60), 1, 33.866, 0.0005},
        {"silence", Levels(-200), 0, 0, 0},
        {"400 Hz 47.8 dB", one(k400Hz, 47.8), 0, 1.4489, 0.00005},  // passes through USL[12][4]
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double n = LoudnessFromThirdOctaves(c.levels.data(), c.field);
        EXPECT_NEAR(n, c.sone, c.tolerance);
        // The specific loudness integrates to N (0.1 Bark steps).
        double sum = 0;
        for (int k = 0; k < kSpecificLoudnessCount; ++k) sum += LoudnessSpecificGet()[k] * 0.1;
        EXPECT_NEAR(sum, n, 0.03 * n + 1e-12);
        EXPECT_EQ(theCoreLoudness[20], 0);
    }
    LoudnessFromThirdOctaves(Levels(-200).data(), 0);
    for (int k = 0; k < kSpecificLoudnessCount; ++k) EXPECT_EQ(theSpecificLoudness[k], 0);
    for (int i = 0; i < kLoudnessCriticalBands; ++i) EXPECT_EQ(theCoreLoudness[i], 0);
    EXPECT_NEAR(SoneToPhon(0), 2.797, 0.0005);
}

TEST(Loudness, SoneToPhon) {
    EXPECT_DOUBLE_EQ(SoneToPhon(1), 40);
    EXPECT_DOUBLE_EQ(SoneToPhon(2), 50);
    EXPECT_NEAR(SoneToPhon(0.5), 31.39, 0.005);
    EXPECT_NEAR(SoneToPhon(0.9268), 38.96, 0.01);
    EXPECT_NEAR(SoneToPhon(13.9649), 78.04, 0.01);
    EXPECT_NEAR(SoneToPhon(33.866), 90.82, 0.01);
    EXPECT_EQ(SoneToPhon(-3), SoneToPhon(0));
    EXPECT_EQ(SoneToPhon(NAN), SoneToPhon(0));
}

// A critical-band level equal to its threshold gives core loudness 0 (the
// comparison is strict); just above it gives a little.
TEST(Loudness, ThresholdIsStrict) {
    std::vector<double> l = Levels(-200);
    double core[kLoudnessCriticalBands];
    const int k500Hz = 13;  // critical band 5: threshold 6 dB, no corrections
    l[k500Hz] = 6;
    LoudnessCore(l.data(), core, 0);
    EXPECT_EQ(core[5], 0);
    l[k500Hz] = 6.01;
    LoudnessCore(l.data(), core, 0);
    EXPECT_GT(core[5], 0);
}

TEST(Loudness, Stages) {
    std::vector<double> l = Levels(-200);
    double intensities[11], low[3], levels20[20];
    LoudnessLowBandIntensities(l.data(), intensities);
    LoudnessLowCriticalBandLevels(intensities, low);
    // Sums that are not above 0 give −200 dB, never an unset value.
    const double zeros[11] = {};
    LoudnessLowCriticalBandLevels(zeros, low);
    for (double v : low) EXPECT_EQ(v, -200);
    // 80 Hz (no reduction) alone at 50 dB: critical band 0 at 50 dB.
    l[5] = 50;
    LoudnessLowBandIntensities(l.data(), intensities);
    EXPECT_NEAR(intensities[5], 1e5, 1e-6);
    EXPECT_EQ(LoudnessCriticalBandLevels(l.data(), levels20, 0), 20);
    EXPECT_NEAR(levels20[0], 50, 1e-9);
    // 25 Hz at 60 dB lies in range 0 (60 ≤ 45 + 32): reduced by 32 dB; at
    // 80 dB in range 1 (80 ≤ 55 + 29): reduced by 29 dB.
    l = Levels(-200);
    l[0] = 60;
    LoudnessLowBandIntensities(l.data(), intensities);
    EXPECT_NEAR(10 * std::log10(intensities[0]), 28, 1e-9);
    l[0] = 80;
    LoudnessLowBandIntensities(l.data(), intensities);
    EXPECT_NEAR(10 * std::log10(intensities[0]), 51, 1e-9);
    // 2 kHz: transmission −1.6 dB, diffuse −1.4 dB.
    l[19] = 70;
    LoudnessCriticalBandLevels(l.data(), levels20, 0);
    EXPECT_NEAR(levels20[11], 71.6, 1e-9);
    LoudnessCriticalBandLevels(l.data(), levels20, 1);
    EXPECT_NEAR(levels20[11], 70.2, 1e-9);
    // LoudnessTotal without output array gives the same N.
    const double n = LoudnessFromThirdOctaves(l.data(), 0);
    EXPECT_EQ(LoudnessTotal(theCoreLoudness, nullptr), n);
}

// Exactly 240 values for every input (the guard entries beyond stay), and
// NaN levels return, counted as −200 dB.
TEST(Loudness, AlwaysTwoHundredFortyValuesAndNaNReturns) {
    const std::vector<std::vector<double>> inputs = {
        Levels(-200), Levels(0), Levels(40), Levels(60), Levels(90), Levels(120), Levels(140),
        Levels(NAN), Levels(INFINITY),
    };
    for (const auto& in : inputs) {
        for (int field = 0; field < 2; ++field) {
            std::vector<double> core(kLoudnessCriticalBands), out(kSpecificLoudnessCount + 8, -1.0);
            LoudnessCore(in.data(), core.data(), field);
            LoudnessTotal(core.data(), out.data());
            for (int k = 0; k < kSpecificLoudnessCount; ++k) EXPECT_NE(out[k], -1.0) << in[0] << " " << k;
            for (int k = kSpecificLoudnessCount; k < int(out.size()); ++k) EXPECT_EQ(out[k], -1.0);
        }
    }
    std::vector<double> mixed = Levels(60);
    mixed[3] = NAN;
    mixed[20] = NAN;
    const double n = LoudnessFromThirdOctaves(mixed.data(), 0);
    EXPECT_TRUE(std::isfinite(n));
    std::vector<double> asSilence = Levels(60);
    asSilence[3] = -200;
    asSilence[20] = -200;
    EXPECT_EQ(n, LoudnessFromThirdOctaves(asSilence.data(), 0));
    EXPECT_EQ(LoudnessFromThirdOctaves(Levels(NAN).data(), 0), 0);
    // NaN core loudness values return too.
    double core[kLoudnessCriticalBands];
    for (double& c : core) c = NAN;
    EXPECT_EQ(LoudnessTotal(core, nullptr), 0);
}

}  // namespace
