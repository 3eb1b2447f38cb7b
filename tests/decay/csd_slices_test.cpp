// Cumulative spectral decay: closed forms of the windows through an impulse,
// a decaying sinusoid, FFTW on random data, the axes and the edge cases.
#include "decay/csd_slices.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "shell/core/sorv_records.h"
#include "tests/dsp/random_signal.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The params hold a raw pointer into x, so the vector has to outlive each use of them. The gate is
// the whole vector, and settings not named here keep the defaults of CsdParams.
CsdParams Params(const std::vector<float>& x, float fs, int n, int blocks, int shift) {
    CsdParams p;
    p.sampleRate = fs;
    p.firstSample = x.data();
    p.gatedLength = static_cast<int>(x.size());
    p.fftLength = n;
    p.maxSlices = blocks;
    p.shift = shift;
    p.maxFrequency = 20000.0f;
    return p;
}

// The analysis windows in closed form, at sample i of an n-point block.
double Hann(int i, int n) { return 0.5 - 0.5 * std::cos(2 * kPi * i / n); }
double Apodizing(int i, int n, double riseMs, double fs) {
    // Twice the rise time in samples, plus one, held to half the block: 0.2 ms at 48 kHz gives
    // floor(19.2) + 1 = 20 samples of rise.
    const int r = std::min(static_cast<int>(std::floor(2 * riseMs / 1000 * fs)) + 1, n / 2);
    // The second half mirrors the first about the gap between samples n/2 - 1 and n/2, so those
    // two have equal weights.
    if (i >= n / 2) i = n - 1 - i;
    if (i >= r) return 1.0;
    const double x = kPi * i / r;
    // The cosine terms add up to 1.243525 at i = r, so the divisor brings the rise to 1 where the
    // flat part begins. At i = 0 about 0.0004 is left, not zero.
    return (0.5 - 0.62 * std::cos(x) + 0.122 * std::cos(2 * x) - 0.001525 * std::cos(3 * x)) / 1.243526;
}

// An impulse has a flat spectrum, so each block's level is just the window's weight at the
// impulse. Resampling to the log axis and smoothing leave a constant unchanged, which is why one
// expected value serves all eight combinations.
TEST(CsdSlices, ImpulseGivesFlatSlicesFollowingTheWindow) {
    const float fs = 48000;
    const int n = 256, blocks = 16, shift = 8;
    // The last block starts at 120 and ends before sample 376 of 384, so no block is cut short by
    // the end of the gate.
    std::vector<float> x(n + blocks * shift, 0.0f);
    x[n / 2] = 1.0f;
    for (int stf : {0, 1})
        for (int log : {0, 1})
            for (int smooth : {0, 1}) {
                CsdParams p = Params(x, fs, n, blocks, shift);
                p.analysisMode = stf;
                p.logFrAxis = log;
                p.smooth = smooth;
                CsdSlices csd(p);
                csd.Compute();
                for (int b = 0; b < blocks; ++b) {
                    // Runs from 128 in block 0 to 8 in block 15. It stays off 0, where the Hann
                    // window is zero and its level would be minus infinity.
                    const int at = n / 2 - b * shift;  // where the impulse sits in block b
                    const double w = stf ? Hann(at, n) : Apodizing(at, n, p.riseTime, fs);
                    // No offset for the normalisation is needed: block 0 has the impulse at the
                    // window's middle with weight 1, so it is the peak and sits at 0 dB.
                    const double want = 20 * std::log10(w);
                    for (int i = 0; i < csd.PointCount(); ++i)
                        ASSERT_NEAR(csd.Slice(b)[i], want, 0.01)
                            << "stf " << stf << " log " << log << " smooth " << smooth << " block " << b << " point " << i;
                }
                // Before normalisation the flat level is that of the unit impulse: (1/N)².
                EXPECT_NEAR(csd.PeakLevel(), 20 * std::log10(1.0 / n), 0.01);
            }
}

// Each block is the one before it scaled by a^shift, so the window and the leakage are the same in
// all of them and only the decay remains in the differences.
TEST(CsdSlices, DecayingSineFallsByItsRatePerSlice) {
    const float fs = 48000;
    // 32·8/256 = 1, one full cycle of the sine per shift.
    const int n = 256, k = 32, shift = 8, blocks = 10;  // k·S/N whole: every block sees the same phase
    const double dbPerShift = 3.0;
    // The factor per sample: its 8th power is 10^(-3/20), or -3 dB per slice.
    const double a = std::pow(10.0, -dbPerShift / 20 / shift);
    std::vector<float> x(n + blocks * shift);
    for (size_t j = 0; j < x.size(); ++j) x[j] = static_cast<float>(std::pow(a, j) * std::sin(2 * kPi * k * j / n));
    for (int stf : {0, 1}) {
        CsdParams p = Params(x, fs, n, blocks, shift);
        p.logFrAxis = 0;
        p.analysisMode = stf;
        CsdSlices csd(p);
        csd.Compute();
        // On the linear axis point i is bin i + 1, as DC has no point. Bin 32 is therefore point
        // 31, at 6000 Hz.
        EXPECT_FLOAT_EQ(csd.Frequencies()[k - 1], k * fs / n);
        for (int b = 1; b < blocks; ++b)
            EXPECT_NEAR(csd.Slice(b)[k - 1] - csd.Slice(0)[k - 1], -b * dbPerShift, 0.005) << stf << " " << b;
    }
}

TEST(CsdSlices, LinearSlicesMatchFftw) {
    const float fs = 48000;
    const int n = 512, blocks = 12, shift = 37;
    const std::vector<float> x = dsptest::Random(2048, 5u);
    for (int stf : {0, 1}) {
        CsdParams p = Params(x, fs, n, blocks, shift);
        p.logFrAxis = 0;
        p.analysisMode = stf;
        p.riseTime = 1.0f;
        CsdSlices csd(p);
        csd.Compute();
        const int points = csd.PointCount();
        ASSERT_EQ(points, 213);  // 20 kHz / 93.75 Hz, rounded

        std::vector<double> in(n), want(static_cast<size_t>(blocks) * points);
        std::vector<std::complex<double>> out(n / 2 + 1);
        // The plan is tied to these two buffers, so neither may be reallocated before the last
        // execute. FFTW_ESTIMATE plans without overwriting them.
        fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
        double peak = -1e9;
        for (int b = 0; b < blocks; ++b) {
            for (int j = 0; j < n; ++j)
                in[j] = (stf ? Hann(j, n) : Apodizing(j, n, p.riseTime, fs)) * x[b * shift + j];
            fftw_execute(plan);
            for (int i = 0; i < points; ++i) {
                // The squared magnitude over N², hence 10·log10. Index i + 1 skips DC.
                const double v = 10 * std::log10(std::norm(out[i + 1]) / (double(n) * n));
                want[b * points + i] = v;
                peak = std::max(peak, v);
            }
        }
        fftw_destroy_plan(plan);
        // A second pass is needed because the 0 dB reference is the highest point of all blocks,
        // known only once each has been transformed.
        for (int b = 0; b < blocks; ++b)
            for (int i = 0; i < points; ++i) {
                const double w = want[b * points + i] - peak;
                // Far below the peak a bin is a small remainder of large terms that cancel, so
                // rounding weighs more and the tolerance widens.
                ASSERT_NEAR(csd.Slice(b)[i], w, w > -60 ? 0.01 : 0.1) << stf << " block " << b << " point " << i;
            }
    }
}

TEST(CsdSlices, Axes) {
    const std::vector<float> x(4096, 0.0f);
    CsdParams p = Params(x, 44100, 1024, 10, 2);
    p.maxFrequency = 15000;
    CsdSlices log(p);
    log.Compute();
    const float df = 44100.0f / 1024;
    ASSERT_EQ(log.PointCount(), 348);  // 348.3 bins
    EXPECT_FLOAT_EQ(log.BinSpacing(), df);
    EXPECT_FLOAT_EQ(log.TopFrequency(), df * 348);
    EXPECT_FLOAT_EQ(log.Frequencies()[0], df);
    EXPECT_NEAR(log.Frequencies()[347], df * 348, df * 348 * 1e-6);
    // Ten slices have nine gaps of 2 samples, at 44.1 samples per ms: about 0.408 ms.
    EXPECT_NEAR(log.TimeSpanMs(), 2 * 9 / 44.1, 1e-5);

    p.logFrAxis = 0;
    CsdSlices lin(p);
    lin.Compute();
    for (int i = 0; i < lin.PointCount(); ++i) ASSERT_FLOAT_EQ(lin.Frequencies()[i], (i + 1) * df);

    // Half a bin rounds up, less rounds down.
    p.fftLength = 256;
    p.sampleRate = 48000;
    const struct {
        float top;
        int points;
    } rounding[] = {{1000.0f, 5}, {1031.25f, 6}, {1031.0f, 5}};
    // Bins are 187.5 Hz apart here, so the tops lie at 5.33, 5.5 and 5.499 bins. The count is read
    // without Compute, as the constructor already settles it.
    for (const auto& r : rounding) {
        p.maxFrequency = r.top;
        EXPECT_EQ(CsdSlices(p).PointCount(), r.points) << r.top;
    }
}

TEST(CsdSlices, ShortGateAndBlocksPastTheEnd) {
    const int n = 256;
    // The caller's shortest gate, N/2 samples: block 0 has N/2 zeros, so only
    // frequencies from 2·df on are valid; blocks from sample N/2 on are empty.
    std::vector<float> x = dsptest::Random(n / 2, 3u);
    CsdParams p = Params(x, 48000, n, 10, 16);
    CsdSlices csd(p);
    csd.Compute();
    // Normalisation subtracts the peak level from the floor as well, so the floor moves with the
    // data and is compared exactly.
    const float floorDb = -200.0f - csd.PeakLevel();  // -200 dB before normalisation
    EXPECT_EQ(csd.Slice(0)[0], floorDb);
    // Selected by frequency and not by index, because on a log axis several points can lie between
    // df and 2·df.
    for (int i = 0; i < csd.PointCount(); ++i)
        if (csd.Frequencies()[i] < 2 * csd.BinSpacing())
            EXPECT_EQ(csd.Slice(0)[i], floorDb) << i;
        else
            EXPECT_GT(csd.Slice(0)[i], floorDb + 20) << i;
    for (int b = 8; b < 10; ++b)          // starts 128 and 144: nothing left
        for (int i = 0; i < csd.PointCount(); ++i) ASSERT_EQ(csd.Slice(b)[i], floorDb) << b << " " << i;
}

TEST(CsdSlices, PointCountLimits) {
    // 1024 samples are half a block for the 2048-point case, so that case also runs at the
    // shortest gate.
    const std::vector<float> x = dsptest::Random(1024, 4u);
    const struct {
        float fs, top;
        int n, points;
    } cases[] = {
        {48000, 48000 / 2.1f, 128, 59},  // at most N/2 − 5
        {96000, 1000, 128, 2},           // one bin asked: at least two points
        {192000, 1000, 128, 2},
        {384000, 1000, 128, 2},  // no bin asked
        {48000, 20000, 2048, 853},
    };
    // With 375 Hz bins the first case asks for 61 points and is held to 128/2 - 5 = 59. At 384 kHz
    // the bins are 3000 Hz apart, 1000 Hz rounds to none, and two points are still given.
    for (const auto& c : cases)
        for (int log : {0, 1}) {
            CsdParams p = Params(x, c.fs, c.n, 5, 3);
            p.maxFrequency = c.top;
            p.logFrAxis = log;
            p.smooth = 1;
            p.smoothingRes = 1;
            CsdSlices csd(p);
            csd.Compute();
            ASSERT_EQ(csd.PointCount(), c.points) << c.fs << " " << c.n;
            EXPECT_EQ(csd.Frequencies()[0], c.fs / c.n);
            // A band with no bins or the logarithm of zero would show up here as NaN or infinity,
            // most likely on the two-point axes with octave smoothing.
            for (int b = 0; b < csd.BlockCount(); ++b)
                for (int i = 0; i < csd.PointCount(); ++i) ASSERT_TRUE(std::isfinite(csd.Slice(b)[i]));
        }
}

TEST(CsdSlices, SettingsOutOfRangeTakeTheirLimitOrDefault) {
    const std::vector<float> x = dsptest::Random(4096, 6u);
    const struct {
        int blocks, shift, n, res;
        float rise;
        int wantBlocks, wantShift, wantN, wantRes;
        // Blocks, shift and rise time go to the nearest limit (500 blocks become 200), while an
        // unlisted FFT length or resolution falls back to a default: 4096 becomes 256, not 2048. A
        // NaN rise compares false with both limits and takes 0.2 ms.
        float wantRiseMs;
    } cases[] = {
        {500, 5000, 300, 0, 10.0f, 200, 1024, 256, 3, 3.0f},
        {0, 0, 64, 48, 0.0f, 3, 1, 256, 3, 0.02f},
        {-7, -1, 4096, -3, -1.0f, 3, 1, 256, 3, 0.02f},
        {3, 1, 128, 1, 0.02f, 3, 1, 128, 1, 0.02f},
        {200, 1024, 2048, 12, 3.0f, 200, 1024, 2048, 12, 3.0f},
        {60, 2, 512, 9, NAN, 60, 2, 512, 9, 0.2f},
    };
    for (const auto& c : cases) {
        CsdParams p = Params(x, 48000, c.n, c.blocks, c.shift);
        p.smoothingRes = c.res;
        p.riseTime = c.rise;
        p.smooth = 1;
        CsdSlices csd(p);
        EXPECT_EQ(csd.BlockCount(), c.wantBlocks);
        EXPECT_EQ(csd.Shift(), c.wantShift);
        EXPECT_EQ(csd.FftLength(), c.wantN);
        EXPECT_EQ(csd.SmoothingResolution(), c.wantRes);
        EXPECT_FLOAT_EQ(csd.RiseTimeSeconds(), c.wantRiseMs / 1000);
        csd.Compute();  // the whole table is written (the sanitizer watches)
        // Levels are relative to the peak of the whole table, so no slice may rise above 0 dB.
        EXPECT_EQ(*std::max_element(csd.Slice(csd.BlockCount() - 1), csd.Slice(csd.BlockCount() - 1) + csd.PointCount()) <= 0,
                  true);
    }
}

TEST(CsdSlices, Windows) {
    const std::vector<float> x(512, 0.0f);
    // A rise so long that it reaches N/2: no flat part.
    CsdParams p = Params(x, 48000, 128, 3, 1);
    p.riseTime = 3.0f;
    CsdSlices csd(p);
    csd.Compute();
    for (int i = 0; i < 128; ++i) ASSERT_NEAR(csd.Window()[i], Apodizing(i, 128, 3.0, 48000), 1e-6) << i;
    // 3 ms asks for 289 samples of rise, held to 64. Sample 63 is thus still on the slope, at
    // about 0.9989, and sample 64 is its mirror image.
    EXPECT_LT(csd.Window()[63], 1.0f);
    EXPECT_EQ(csd.Window()[64], csd.Window()[63]);

    // The Hann window ignores the rise time.
    p.analysisMode = 1;
    CsdSlices a(p);
    p.riseTime = 0.02f;
    CsdSlices b(p);
    a.Compute();
    b.Compute();
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(a.Window()[i], b.Window()[i]);
        ASSERT_NEAR(a.Window()[i], Hann(i, 128), 1e-6);
    }
}

TEST(CsdSlices, SmoothingOnlyOnTheLogAxis) {
    const std::vector<float> x = dsptest::Random(1024, 8u);
    CsdParams p = Params(x, 48000, 256, 20, 4);
    p.logFrAxis = 0;
    CsdSlices plain(p);
    p.smooth = 1;
    CsdSlices smoothed(p);
    plain.Compute();
    smoothed.Compute();
    for (int b = 0; b < 20; ++b)
        for (int i = 0; i < plain.PointCount(); ++i) ASSERT_EQ(plain.Slice(b)[i], smoothed.Slice(b)[i]);

    // On the log axis a 1/1-octave average flattens a random spectrum.
    p.logFrAxis = 1;
    p.smoothingRes = 1;
    CsdSlices logPlain(Params(x, 48000, 256, 20, 4));
    CsdSlices logSmooth(p);
    logPlain.Compute();
    logSmooth.Compute();
    auto spread = [](const float* s, int count) {
        // Only the upper half is compared. It starts near bin 10 of 107, where an octave covers
        // several bins; lower down it holds too few to average much.
        const auto [lo, hi] = std::minmax_element(s + count / 2, s + count);
        return *hi - *lo;
    };
    EXPECT_LT(spread(logSmooth.Slice(0), logSmooth.PointCount()), spread(logPlain.Slice(0), logPlain.PointCount()));
}

TEST(CsdSlices, LastLogPointAveragesABandMirroredBelowAndAbove) {
    const std::vector<float> x(512, 0.0f);
    CsdParams p = Params(x, 48000, 128, 3, 1);
    p.maxFrequency = 48000 / 2.1f;  // 59 points
    CsdSlices csd(p);
    csd.Compute();
    const int points = csd.PointCount();
    std::vector<float> power(64);  // N/2 values: anything past them is an overrun
    for (int k = 0; k < 64; ++k) power[k] = static_cast<float>(k);
    std::vector<float> slice(points);
    csd.ResampleToAxis(power.data(), slice.data());
    const double df = csd.BinSpacing();
    const double f1 = csd.Frequencies()[points - 2], f2 = csd.Frequencies()[points - 1];
    // The band's edges are geometric means: between the last two points below, and the same ratio
    // mirrored above. Points 59 bins apart in ratio over 58 steps give 56.96 and 61.11, cut to
    // bins 56 and 61.
    const int lo = static_cast<int>(std::sqrt(f1 * f2) / df);
    const int hi = std::min(static_cast<int>(f2 * std::sqrt(f2 / f1) / df), 63);
    ASSERT_LE(lo, hi);
    // The mean of bins 56 to 61 is 58.5. The ramp comes back as a plain average, so ResampleToAxis
    // leaves its output in power and not in dB.
    EXPECT_FLOAT_EQ(slice[points - 1], (lo + hi) / 2.0f);  // mean of a ramp
}

}  // namespace
