// The ISO 3382 hand-over: the band table and method of the settings, the
// estimate over the samples, the title.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shell/pir_iso.h"

namespace {

TEST(PirIso, EstimatesTheBandsOfTheSettings) {
    // Exponentially decaying noise, T = 0.8 s at 48 kHz, after 300 samples of silence.
    const int n = 65536;
    std::vector<float> s(n, 0.0f);
    std::mt19937 rng(7);
    std::normal_distribution<float> d(0.0f, 1.0f);
    const double k = 6.9078 / (0.8 * 48000.0);
    for (int i = 300; i < n; ++i) s[std::size_t(i)] = d(rng) * float(std::exp(-k * (i - 300)));
    PirParams h;
    h.sampleRate = 48000;
    h.sampleRateKhz = 48.0f;
    h.sampleCount = n;
    h.contentKind = 1;

    AcEstParams settings;
    settings.method = kDecaySubtraction;
    settings.extendedRange = 0;
    CRevEstData est;
    ASSERT_TRUE(PirIsoEstimate(est, 1, settings, s.data(), h, "/tmp/hall.pir"));
    EXPECT_EQ(est.bandType, 1);
    EXPECT_EQ(est.bandCount, 7);
    EXPECT_EQ(est.noiseMethod, kDecaySubtraction);
    EXPECT_EQ(est.name, "/tmp/hall.pir");
    EXPECT_TRUE(est.computed[0]);
    EXPECT_NEAR(est.t20[0], 0.8, 0.08);  // wideband

    settings.extendedRange = 1;
    ASSERT_TRUE(PirIsoEstimate(est, 3, settings, s.data(), h, "third"));
    EXPECT_EQ(est.bandType, 3);
    EXPECT_EQ(est.bandCount, 23);
    EXPECT_EQ(est.name, "third");

    h.sampleCount = 0;  // an unusable header: not run, named all the same
    EXPECT_FALSE(PirIsoEstimate(est, 1, settings, s.data(), h, "empty"));
    EXPECT_EQ(est.name, "empty");
}

}  // namespace
