// Tumo's periodic noises through FFTW: the pink corner bin and slope per bin,
// white flatness, the RMS at two levels, the clip, and the refused lengths.
#include "tumo/tumo_generator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "audio/noise.h"
#include "tests/support/fftw_packed.h"

namespace {

// |X[k]| / n of a real signal, k = 0 ... n/2, by FFTW in double precision.
std::vector<double> Magnitudes(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    const std::vector<std::complex<double>> out = testsupport::FftwBins(x);
    std::vector<double> m(out.size());
    // Dividing by n makes the result independent of length: a sine of amplitude A that fits the
    // period reads A / 2 in its bin.
    for (std::size_t k = 0; k < out.size(); ++k) m[k] = std::abs(out[k]) / n;
    return m;
}

double Rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += static_cast<double>(v) * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

// Level and corner are set through free functions and outlive a test, so they are reset on both
// sides. The last test relies on this to see the defaults.
class TumoNoise : public ::testing::Test {
protected:
    void SetUp() override {
        TumoGeneratorReset();
        RngRestart();
    }
    void TearDown() override { TumoGeneratorReset(); }
};

TEST_F(TumoNoise, PinkHasItsCornerBinAndFallsThreeDbPerOctave) {
    const int n = 32768, fs = 48000;
    TumoSetPinkCorner(100.0f);
    TumoSetNoiseLevel(-6.0f);  // far from the clip
    std::vector<float> x(n);
    ASSERT_EQ(TumoPinkNoisePeriodic(n, x.data(), fs), 1);
    // The n samples are one whole period, so each component falls on its own bin and no window is
    // needed.
    const std::vector<double> m = Magnitudes(x);
    // Corner bin trunc(100 / (48000 / 32768)) = 68, at 99.6 Hz.
    const int c = 68;
    EXPECT_NEAR(c * static_cast<double>(fs) / n, 99.6, 0.05);
    double flat = 0;
    // Mean of bins 1 to 67, the flat part below the corner, used as the reference for both loops.
    for (int k = 1; k < c; ++k) flat += m[static_cast<std::size_t>(k)] / (c - 1);
    for (int k = 1; k < c; ++k) ASSERT_NEAR(m[static_cast<std::size_t>(k)] / flat, 1.0, 1e-3) << k;
    // Power falls as 1 / k from the corner on, scaled to meet the flat part at bin 67: bin 268 has
    // sqrt(67 / 268) = 0.5 of the flat magnitude.
    for (int k = c; k < n / 2; ++k)
        ASSERT_NEAR(m[static_cast<std::size_t>(k)] / flat, std::sqrt((c - 1.0) / k), 2e-3 * std::sqrt((c - 1.0) / k))
            << k;
    for (int k : {100, 1000, 5000}) {
        // Twice the frequency gives sqrt(1/2) of the magnitude, which is -3.0103 dB.
        const double db = 20.0 * std::log10(m[static_cast<std::size_t>(2 * k)] / m[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(db, -3.0103, 0.01) << k;
    }
    EXPECT_LT(m[0], 1e-6);  // no DC
}

TEST_F(TumoNoise, RmsFollowsTheLevelAndNoSampleExceedsTheClip) {
    const int n = 32768;
    TumoSetPinkCorner(100.0f);
    struct Case {
        float db;
        double rms, tolerance;
    };
    // At RMS 0.25 the clip of 0.99 is only about four times the RMS, so the tolerance is wider
    // than at -6 dB, where the RMS is 0.125. The level of +6 dB must give the same as 0 dB.
    for (const Case& c : {Case{0.0f, 0.25, 1e-3}, Case{-6.0f, 0.25 * std::pow(10.0, -6.0 / 20.0), 1e-4},
                          Case{6.0f, 0.25, 1e-3}}) {
        SCOPED_TRACE(c.db);
        TumoSetNoiseLevel(c.db);
        for (int white : {0, 1}) {
            std::vector<float> x(n);
            ASSERT_EQ(white ? TumoWhiteNoisePeriodic(n, x.data()) : TumoPinkNoisePeriodic(n, x.data(), 48000), 1);
            EXPECT_NEAR(Rms(x), c.rms, c.tolerance) << "white " << white;
            const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
            EXPECT_GE(*lo, -0.99f);
            EXPECT_LE(*hi, 0.99f);
        }
    }
}

TEST_F(TumoNoise, WhiteIsFlat) {
    const int n = 16384;
    TumoSetNoiseLevel(-6.0f);  // far from the clip
    std::vector<float> x(n);
    ASSERT_EQ(TumoWhiteNoisePeriodic(n, x.data()), 1);
    const std::vector<double> m = Magnitudes(x);
    // By Parseval the squares of all bins add up to A squared. Bins 1 to 8191 count twice, the one
    // at n / 2 once and DC is empty, so 16383 equal shares remain.
    const double expected = TumoNoiseAmplitude() / std::sqrt(2.0 * (n / 2 - 1) + 1.0);  // RMS A spread over the bins
    for (int k = 1; k < n / 2; ++k) ASSERT_NEAR(m[static_cast<std::size_t>(k)] / expected, 1.0, 2e-3) << k;
}

TEST_F(TumoNoise, LengthsThatAreNoPowerOfTwoFromFourAreRefused) {
    // The fill value shows whether a refused call wrote anything.
    std::vector<float> x(5000, 0.5f);
    for (int n : {0, 2, 3, 5, 1000, -8}) {
        EXPECT_EQ(TumoWhiteNoisePeriodic(n, x.data()), 0) << n;
        EXPECT_EQ(TumoPinkNoisePeriodic(n, x.data(), 48000), 0) << n;
    }
    // The length is valid here; the zero sample rate alone causes the refusal.
    EXPECT_EQ(TumoPinkNoisePeriodic(4096, x.data(), 0), 0);
    for (float v : x) ASSERT_EQ(v, 0.5f);
    // Runs after the buffer check because it writes. Bins are 12000 Hz apart, so the default
    // corner of 20 Hz truncates to bin 0, and the call must still succeed.
    EXPECT_EQ(TumoPinkNoisePeriodic(4, x.data(), 48000), 1);
}

TEST_F(TumoNoise, LevelIsCappedAtAQuarterOfFullScale) {
    EXPECT_FLOAT_EQ(TumoNoiseAmplitude(), 0.25f);
    TumoSetNoiseLevel(-20.0f);
    // -20 dB is a factor of 0.1 on 0.25. Levels above 0 dB, such as the 3 dB below, stay at 0.25.
    EXPECT_FLOAT_EQ(TumoNoiseAmplitude(), 0.025f);
    TumoSetNoiseLevel(3.0f);
    EXPECT_FLOAT_EQ(TumoNoiseAmplitude(), 0.25f);
    EXPECT_FLOAT_EQ(TumoPinkCorner(), 20.0f);
}

}  // namespace
