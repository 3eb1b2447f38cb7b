#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/halfband.h"
#include "dsp/interpolate.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<double> ImpulseResponse(HalfbandFilter& f, int n) {
    f.Reset();
    std::vector<double> h(n);
    for (int i = 0; i < n; ++i) h[i] = f.Process(i == 0 ? 1.0f : 0.0f);
    return h;
}

// |H| at a fraction of the sample rate, by a direct DFT of the impulse response.
double Gain(const std::vector<double>& h, double fraction) {
    std::complex<double> acc = 0;
    for (size_t i = 0; i < h.size(); ++i) acc += h[i] * std::polar(1.0, -2 * kPi * fraction * double(i));
    return std::abs(acc);
}

TEST(Halfband, UnitGainAtDcZeroAtNyquistHalfPowerAtQuarterRate) {
    for (bool steep : {false, true}) {
        for (int order : {0, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << order << (steep ? " steep" : ""));
            HalfbandFilter f;
            f.Design(order, steep);
            const auto h = ImpulseResponse(f, 8192);
            EXPECT_NEAR(Gain(h, 0.0), 1.0, 1e-6);
            EXPECT_NEAR(Gain(h, 0.5), 0.0, 1e-6);
            EXPECT_NEAR(Gain(h, 0.25) * Gain(h, 0.25), 0.5, 1e-6);
            // The first output of a unit impulse is half the product of chain A.
            double product = 1;
            for (int i = 0; i < f.chainA.stageCount; ++i) product *= f.chainA.stages[i].c;
            EXPECT_FLOAT_EQ(float(h[0]), float(0.5 * product));
        }
    }
}

// The meter's decimator: flat pass band below 0.225·fs, deep stop band above 0.275·fs.
TEST(Halfband, MeterDesignPassAndStopBand) {
    HalfbandFilter f;
    f.Design(5, false);
    EXPECT_EQ(f.chainA.stageCount, 5);
    EXPECT_DOUBLE_EQ(f.chainA.stages[0].c, 0.02366831419883467);
    EXPECT_DOUBLE_EQ(f.chainB.stages[0].c, 0.090565559049933866);
    const auto h = ImpulseResponse(f, 8192);
    double worstPass = 0, worstStop = 0;
    for (int i = 0; i <= 100; ++i) {
        worstPass = std::max(worstPass, std::abs(20 * std::log10(Gain(h, 0.225 * i / 100))));
        worstStop = std::max(worstStop, Gain(h, 0.275 + 0.225 * i / 100));
    }
    EXPECT_LT(worstPass, 1e-4);
    EXPECT_LT(20 * std::log10(worstStop), -120);
}

TEST(Halfband, DesignKeepsDelaysResetClearsThem) {
    HalfbandFilter a, b;
    a.Design(5, false);
    b.Design(5, false);
    b.Reset();
    for (int i = 0; i < 20; ++i) a.Process(float(i % 3));
    a.Design(5, false);
    EXPECT_NE(a.chainA.stages[0].x1, 0.0);
    a.Reset();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Process(i == 0), b.Process(i == 0));
}

TEST(Interpolate, ExactOnLinearDataInEveryMode) {
    const std::vector<float> v = {2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f};
    for (int mode : {0, 1, 2}) {
        for (int i = 0; i <= 70; ++i) {
            const float x = 100.0f + float(i);
            SCOPED_TRACE(testing::Message() << mode << " " << x);
            EXPECT_NEAR(SpecInterpolate(8, 100.0f, 10.0f, v.data(), x, mode), 2.0 + 0.05 * i, 1e-5);
        }
    }
}

// Arrays are exactly count long: the last sample must be read from v[count − 1].
TEST(Interpolate, SamplePointsAndLastSample) {
    const std::vector<float> v = {1.0f, -4.0f, 9.0f, 0.5f, 7.0f, -2.0f};
    const int n = int(v.size());
    for (int mode : {0, 1, 2}) {
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(SpecInterpolate(n, 20.0f, 0.5f, v.data(), 20.0f + 0.5f * i, mode), v[i]);
        EXPECT_EQ(SpecInterpolate(n, 20.0f, 0.5f, v.data(), 22.5f, mode), v[n - 1]);
        // Held to the sampled range.
        EXPECT_EQ(SpecInterpolate(n, 20.0f, 0.5f, v.data(), 99.0f, mode), v[n - 1]);
        EXPECT_EQ(SpecInterpolate(n, 20.0f, 0.5f, v.data(), -99.0f, mode), v[0]);
        EXPECT_EQ(SpecInterpolate(n, 20.0f, 0.5f, v.data(), NAN, mode), v[0]);
    }
    // Short curves: two samples are linear in every mode, one is a constant.
    const float two[] = {1.0f, 3.0f};
    for (int mode : {0, 1, 2}) {
        EXPECT_FLOAT_EQ(SpecInterpolate(2, 0.0f, 1.0f, two, 0.25f, mode), 1.5f);
        EXPECT_EQ(SpecInterpolate(2, 0.0f, 1.0f, two, 1.0f, mode), 3.0f);
        EXPECT_EQ(SpecInterpolate(1, 0.0f, 1.0f, two, 0.5f, mode), 1.0f);
        EXPECT_EQ(SpecInterpolate(0, 0.0f, 1.0f, two, 0.5f, mode), 0.0f);
    }
}

// Catmull-Rom has exact tangents for a parabola, and the end points are
// extrapolated quadratically: it reproduces x² everywhere.
TEST(Interpolate, CatmullRomReproducesAParabola) {
    std::vector<float> v(7);
    for (int i = 0; i < 7; ++i) v[i] = float(i * i);
    for (int i = 0; i <= 60; ++i) {
        const double x = i / 10.0;
        EXPECT_NEAR(SpecInterpolate(7, 0.0f, 1.0f, v.data(), float(x), 1), x * x, 1e-4) << x;
    }
}

// Akima's tangents ignore the far side of a step: no overshoot, and the step's
// interval is symmetric about its midpoint.
TEST(Interpolate, AkimaDoesNotOvershootAStep) {
    const float v[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i <= 50; ++i) {
        const float r = SpecInterpolate(6, 0.0f, 1.0f, v, i / 10.0f, 2);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
    EXPECT_NEAR(SpecInterpolate(6, 0.0f, 1.0f, v, 2.5f, 2), 0.5f, 1e-6);
    EXPECT_EQ(SpecInterpolate(6, 0.0f, 1.0f, v, 1.5f, 2), 0.0f);
    // The cubic overshoots the same step.
    EXPECT_LT(SpecInterpolate(6, 0.0f, 1.0f, v, 1.5f, 1), 0.0f);
}

}  // namespace
