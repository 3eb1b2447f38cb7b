// The stepped-sine generator and single-frequency analysis against closed
// forms: the DFT sum, the amplitude and phase of a sine, the harmonics of a
// polynomial, and the worked numbers of the generator and snapping.
#include "korvo/core/korvo_tone.h"

#include <climits>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "audio/generator.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Here w is in radians per sample, so a frequency f goes in as 2 pi f / rate. The phase is in
// degrees, as KorvoToneAmplitude returns it.
std::vector<float> Sine(int n, double w, double a, double phiDeg) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(a * std::sin(w * i + phiDeg * std::numbers::pi / 180.0));
    return x;
}

TEST(KorvoGoertzel, EqualsTheDirectDftSumOnRandomData) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Lengths 1 and 2 leave the recurrence hardly any steps, and at w = 0 and pi its sine term
    // vanishes; these are the ends where a shortcut would show.
    for (int n : {1, 2, 17, 1000, 4099}) {
        std::vector<float> x(static_cast<std::size_t>(n));
        for (float& v : x) v = u(rng);
        for (double w : {0.0, 0.001, 0.7, 2.5, std::numbers::pi}) {
            std::complex<double> sum = 0.0;
            for (int i = 0; i < n; ++i) sum += double(x[static_cast<std::size_t>(i)]) * std::polar(1.0, -w * i);
            double re = 0, im = 0;
            KorvoGoertzel(n, x.data(), w, &re, &im);
            // The allowed error grows with n because the rounding errors of n terms add up in both
            // sums.
            EXPECT_NEAR(re, sum.real(), 1e-9 * n) << n << " " << w;
            EXPECT_NEAR(im, sum.imag(), 1e-9 * n) << n << " " << w;
        }
    }
}

TEST(KorvoToneAmplitude, SineOverWholePeriodsGivesRmsAndPhase) {
    const int rate = 48000, n = 48000;
    const float f = 1000.0f;
    const double a = 0.8;
    // The phases stop at 179.5 because -180 and 180 are the same angle but 360 apart as numbers,
    // and a plain comparison would fail there.
    for (double phi : {-179.5, -90.0, -30.0, 0.0, 45.0, 90.0, 179.5}) {
        // The windows have mean one, so the level of a sine over whole periods is the same with
        // window 2 as with none.
        for (int window : {0, 2}) {
            std::vector<float> x = Sine(n, kTwoPi * f / rate, a, phi);
            KorvoApplyWindow(window, x.data(), n);
            float rms = 0;
            const float p = KorvoToneAmplitude(x.data(), f, rate, n, &rms);
            EXPECT_NEAR(rms, a / std::sqrt(2.0), 2e-4) << phi << " window " << window;
            EXPECT_NEAR(p, phi, 0.05) << "window " << window;
        }
    }
    std::vector<float> zero(1024, 0.0f);
    // Starting at 1 shows that silence writes a zero level and does not leave the argument alone.
    float rms = 1;
    EXPECT_EQ(KorvoToneAmplitude(zero.data(), f, rate, 1024, &rms), 0.0f);
    EXPECT_EQ(rms, 0.0f);
}

TEST(KorvoToneAmplitude, HarmonicsOfACubicNonlinearity) {
    const int rate = 48000, n = 48000;
    const double f = 500, A = 0.5, a2 = 0.1, a3 = 0.05;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = A * std::sin(kTwoPi * f * i / rate);
        y[static_cast<std::size_t>(i)] = static_cast<float>(x + a2 * x * x + a3 * x * x * x);
    }
    KorvoApplyWindow(2, y.data(), n);
    // Peak amplitudes from the powers of a sine: 0.5 + 0.0046875 = 0.5046875 for the fundamental,
    // 0.0125 for the second and 0.0015625 for the third. The function returns RMS, hence the
    // factor sqrt(2) below.
    const double expected[] = {A + 3 * a3 * A * A * A / 4, a2 * A * A / 2, a3 * A * A * A / 4};
    for (int h = 1; h <= 3; ++h) {
        float rms = 0;
        KorvoToneAmplitude(y.data(), static_cast<float>(h * f), rate, n, &rms);
        EXPECT_NEAR(rms * std::sqrt(2.0), expected[h - 1], 1e-4 * expected[0]) << "harmonic " << h;
    }
}

TEST(KorvoGenSine, WorkedNumbersOfTheGenerator) {
    std::vector<float> out(262144);
    // 5461 periods in the buffer.
    EXPECT_NEAR(KorvoGenSine(1000.0f, 0.5f, out.data(), 48000, 262144), 5461.0 * 48000 / 262144, 1e-3);
    // 1000 Hz is 5461.33 bins, so the buffer gets 5461 whole periods and the return value is the
    // frequency really made. A caller that analyses the tone has to use that one.
    EXPECT_NEAR(KorvoGenSine(1000.0f, 0.5f, out.data(), 48000, 262144), 999.939, 1e-3);
    // 0 Hz becomes rate / 65,536: bin 4 of 262,144 points, bin 1 of 65,536.
    EXPECT_FLOAT_EQ(KorvoGenSine(0.0f, 0.5f, out.data(), 48000, 262144), 4 * 48000.0f / 262144);
    EXPECT_FLOAT_EQ(KorvoGenSine(0.0f, 0.5f, out.data(), 48000, 65536), 48000.0f / 65536);
    // Above rate / 2.1 the frequency is lowered first.
    EXPECT_LE(KorvoGenSine(30000.0f, 0.5f, out.data(), 48000, 262144), 48000 / 2.1 + 48000.0 / 262144);

    int length = 0;
    EXPECT_EQ(GenSineWholePeriods(1000, 0.5f, &length, out.data(), 48000, nullptr), 1000);
    EXPECT_EQ(length, 49152);
    float rms = 0;
    KorvoToneAmplitude(out.data(), 1000.0f, 48000, length, &rms);
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 1e-4);  // 1024 whole periods, no leakage
    // 997 and 44,100 have no common divisor, so the pattern repeats only after 44,100 samples. At
    // 48,000 and 1000 the divisor is 1000 and a period is 48 samples, which 49,152 holds 1024
    // times.
    GenSineWholePeriods(997, 0.5f, &length, out.data(), 44100, nullptr);
    EXPECT_EQ(length, 44100);
    EXPECT_EQ(GenGcd(48000, 1000), 1000);
    // The divisor comes out positive for a negative argument, and a zero argument gives the other
    // number.
    EXPECT_EQ(GenGcd(-12, 18), 6);
    EXPECT_EQ(GenGcd(0, 5), 5);
}

TEST(KorvoGenSinePeriodic, TakesTheBinPathWhenThePeriodDoesNotFit) {
    // The buffer is larger than the n passed below and filled with 9, so a write past n can be
    // seen.
    std::vector<float> out(65536, 9.0f);
    int length = 0;
    // 997 Hz at 44,100 needs 44,100 samples: more than 32,768.
    const float f = KorvoGenSinePeriodic(997.0f, 0.5f, &length, out.data(), 44100, 32768);
    EXPECT_EQ(length, 32768);
    // A bin is 1.3458 Hz here, so 997 Hz is 740.8 bins and becomes bin 741, about 997.26 Hz.
    EXPECT_NEAR(f, std::round(997.0 / (44100.0 / 32768)) * 44100.0 / 32768, 1e-3);
    EXPECT_EQ(out[32768], 9.0f);  // nothing written beyond n
    // 1000 Hz at 48,000 fits 65,536: whole periods.
    EXPECT_EQ(KorvoGenSinePeriodic(1000.0f, 0.5f, &length, out.data(), 48000, 65536), 1000.0f);
    EXPECT_EQ(length, 49152);
    // A fractional frequency takes the bin grid of n.
    KorvoGenSinePeriodic(1000.5f, 0.5f, &length, out.data(), 48000, 65536);
    EXPECT_EQ(length, 65536);
}

TEST(KorvoGenSine, DitherIsAddedUnclipped) {
    // The dither settings are shared by the whole generator, so the test resets them before and
    // after; otherwise its dither would reach other tests' samples.
    GenResetSettings();
    GenSetDither(1);
    GenSetDitherAmount(1.0f / 65534.0f);
    EXPECT_EQ(GenIsDither(), 1);
    std::vector<float> out(262144);
    KorvoGenSine(1000.0f, 1.0f, out.data(), 48000, 262144);
    float peak = 0, maxDither = 0;
    for (int i = 0; i < 262144; ++i) {
        peak = std::max(peak, std::fabs(out[static_cast<std::size_t>(i)]));
        const double clean = std::sin(kTwoPi * 5461.0 * i / 262144);
        maxDither = std::max(maxDither, static_cast<float>(std::fabs(out[static_cast<std::size_t>(i)] - clean)));
    }
    EXPECT_GT(peak, 0.9995f);  // not clipped to the table limit
    // The amount is the full width of the dither, so a sample moves by at most half of it either
    // way. The 1e-7 covers the rounding to float.
    EXPECT_LE(maxDither, 0.5f / 65534.0f + 1e-7f);
    EXPECT_GT(maxDither, 0.0f);
    EXPECT_NEAR(GenDitherSample(0.25f), 0.25f, 0.5f / 65534.0f + 1e-7f);
    GenSetDither(0);
    EXPECT_EQ(GenIsDither(), 0);
    KorvoGenSine(1000.0f, 0.5f, out.data(), 48000, 262144);
    // With dither off the sample is the rounded sine exactly, so equality shows that no noise is
    // left.
    EXPECT_EQ(out[1], static_cast<float>(0.5 * std::sin(kTwoPi * 5461.0 / 262144)));
    GenResetSettings();
}

TEST(KorvoSnapToBin, StaysInsideTheGrid) {
    // 24 kHz is exactly bin 131,072, half the length, and is held one bin lower. At the other end
    // 0.01 Hz would round to bin 0 and is raised to bin 1.
    EXPECT_NEAR(KorvoSnapToBin(24000.0f, 262144, 48000), 131071 * 48000.0 / 262144, 1e-3);
    EXPECT_NEAR(KorvoSnapToBin(24000.0f, 262144, 48000), 23999.817, 1e-3);
    EXPECT_FLOAT_EQ(KorvoSnapToBin(0.01f, 262144, 48000), 48000.0f / 262144);
    EXPECT_FLOAT_EQ(KorvoSnapToBin(1000.0f, 262144, 48000), static_cast<float>(5461 * 48000.0 / 262144));
}

TEST(KorvoPhase, HelpersAndRounding) {
    // The arguments are the real part, then the imaginary part. The axes and the origin are tested
    // apart because a plain arctangent of im / re would divide by zero on them.
    EXPECT_EQ(KorvoPhaseDeg(-1, 0), 180.0f);
    EXPECT_EQ(KorvoPhaseDeg(0, 1), 90.0f);
    EXPECT_EQ(KorvoPhaseDeg(0, -1), -90.0f);
    EXPECT_EQ(KorvoPhaseDeg(0, 0), 0.0f);
    EXPECT_NEAR(KorvoPhaseDeg(-1, -1), -135.0f, 1e-3);
    EXPECT_NEAR(KorvoPhaseDeg(-1, 1), 135.0f, 1e-3);
    // The two angles are added and brought back into range: 190 becomes -170, and -190 becomes
    // 170.
    EXPECT_NEAR(KorvoWrapPhase(170, 20), -170.0f, 1e-4);
    EXPECT_NEAR(KorvoWrapPhase(-170, -20), 170.0f, 1e-4);
    // Halves round away from zero on both sides. Values beyond the int range stop at its limits,
    // where a plain cast would be undefined.
    EXPECT_EQ(KorvoRoundNearest(2.5f), 3);
    EXPECT_EQ(KorvoRoundNearest(-2.5f), -3);
    EXPECT_EQ(KorvoRoundNearest(-0.4f), 0);
    EXPECT_EQ(KorvoRoundNearest(1e10f), INT_MAX);
    EXPECT_EQ(KorvoRoundNearestAlt(-1e10f), INT_MIN);
    EXPECT_EQ(KorvoCeil(1.2f), 2.0f);
    const float neg[] = {-0.5f, -0.25f};
    EXPECT_EQ(KorvoPeakAbs(neg, 2), 0.5f);
    EXPECT_EQ(KorvoPeakAbs(neg, 0), 0.0f);
}

TEST(KorvoApplyWindow, EveryWindowHasMeanOneAndOthersLeaveTheData) {
    // With this many samples the ends count for little: one sample more or less moves the mean by
    // 1e-5, inside the 5e-5 allowed.
    const int n = 100001;
    for (int type = 1; type <= 4; ++type) {
        std::vector<float> x(n, 1.0f);
        KorvoApplyWindow(type, x.data(), n);
        double sum = 0;
        for (float v : x) sum += v;
        EXPECT_NEAR(sum / n, 1.0, 5e-5) << "type " << type;
    }
    for (int type : {0, 5, -1}) {
        std::vector<float> x(16, 0.5f);
        KorvoApplyWindow(type, x.data(), 16);
        for (float v : x) EXPECT_EQ(v, 0.5f);
    }
    float one = 0.5f;
    KorvoApplyWindow(2, &one, 1);  // 2 pi / 0 would make it NaN
    EXPECT_EQ(one, 0.5f);
}

}  // namespace
