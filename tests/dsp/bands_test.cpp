#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/bands.h"
#include "dsp/filters.h"

namespace {

TEST(BandTable, ThirdOctaveAt48kHzWith8192Points) {
    FracOctaveBands b;
    b.SetupSpectrum(3, 48000, 8192);
    ASSERT_GT(b.count, 0);
    EXPECT_FLOAT_EQ(b.centres[0], 31.25f);                                  // fmin 25.3 Hz
    EXPECT_FLOAT_EQ(b.centres[b.count - 1], float(1000 * std::pow(2.0, 13.0 / 3)));  // ≈ 20.2 kHz
    EXPECT_EQ(b.count, 29);
    // Exact base-2 fractions through 1 kHz.
    for (int i = 1; i < b.count; ++i) EXPECT_NEAR(b.centres[i] / b.centres[i - 1], std::cbrt(2.0), 1e-6);
    EXPECT_FLOAT_EQ(b.centres[15], 1000.0f);

    // Filter-shaped bands must span two bins: 49.6 Hz is too narrow, 62.5 Hz is first.
    b.filterShaped = 1;
    b.SetupSpectrum(3, 48000, 8192);
    EXPECT_FLOAT_EQ(b.centres[0], 62.5f);

    // Frequency-response table: a quarter band from the limits, no width minimum.
    FracOctaveBands fr;
    fr.SetupFr(3, 48000, 8192);
    EXPECT_FLOAT_EQ(fr.centres[0], 7.8125f);
    EXPECT_FLOAT_EQ(fr.centres[fr.count - 1], float(1000 * std::pow(2.0, 13.0 / 3)));

    // Log grid: 512 centres from fmin to fmax.
    FracOctaveBands grid;
    grid.logGrid = 1;
    grid.SetupFr(6, 48000, 8192);
    ASSERT_EQ(grid.count, 512);
    EXPECT_FLOAT_EQ(grid.centres[0], float(std::pow(2.0, 1.0 / 24) * 48000 / 8192));
    EXPECT_NEAR(grid.centres[511], 24000 * std::pow(2.0, -1.0 / 24), 0.05);
}

TEST(BandTable, EveryFractionAndRateStaysInsideItsArrays) {
    for (int n : {1, 2, 3, 6, 9, 12, 24}) {
        for (float fs : {8000.0f, 44100.0f, 192000.0f}) {
            for (int size : {4, 256, 262144}) {
                FracOctaveBands b;
                b.SetupSpectrum(n, fs, size);
                ASSERT_LE(b.count, FracOctaveBands::kMaxBands);
                for (int i = 0; i < b.count; ++i) EXPECT_LE(b.centres[i], fs / 2);
                b.SetupFr(n, fs, size);
                ASSERT_LE(b.count, FracOctaveBands::kMaxBands);
            }
        }
    }
}

// Half and ninth octaves (offered by the spectrum views) build the 1/n table:
// 1000·2^(j/n) around 1 kHz.
TEST(BandTable, HalfAndNinthOctaves) {
    for (int n : {2, 9}) {
        FracOctaveBands b;
        b.SetupSpectrum(n, 48000, 65536);
        const int k = b.FindBand(999.0f);
        ASSERT_GE(k, 0);
        EXPECT_FLOAT_EQ(b.centres[k], 1000.0f);
        for (int j = 1; j <= n; ++j)
            EXPECT_NEAR(b.centres[k + j], 1000.0 * std::pow(2.0, double(j) / n), 1e-3) << n;
    }
}

// A fraction outside 1, 2, 3, 6, 9, 12, 24 (a damaged setting) gives no
// bands, and every operation on the empty table is harmless.
TEST(BandTable, RefusedFractionsAndSizes) {
    for (int n : {0, -3, 4, 25, 1 << 30}) {
        FracOctaveBands b;
        b.selected = 4;
        EXPECT_EQ(b.SetupSpectrum(n, 48000, 8192), 4);
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.selected, 0);
        EXPECT_EQ(b.FindBand(1000), -1);
        std::vector<float> p(4096, 1.0f), dst(1, 7.0f);
        b.BandPowerLevels(p.data(), 0);
        b.BandAverageLevels(p.data(), 0);
        b.AverageBins(p.data(), dst.data(), 1);
        b.FilterSmooth();
        b.SmoothLevels(dst.data());
        EXPECT_EQ(dst[0], 7.0f);
        EXPECT_EQ(b.BandValue(1000, p.data()), 0.0f);
    }
    FracOctaveBands b;
    b.SetupSpectrum(3, 48000, 2);
    EXPECT_EQ(b.count, 0);
    b.SetupFr(3, NAN, 8192);
    EXPECT_EQ(b.count, 0);
}

TEST(BandTable, FindAndSelect) {
    FracOctaveBands b;
    b.SetupSpectrum(1, 48000, 8192);
    ASSERT_GT(b.count, 2);
    EXPECT_EQ(b.FindBand(1.0f), 0);
    EXPECT_EQ(b.FindBand(1e6f), b.count - 1);
    EXPECT_EQ(b.selected, b.count - 1);
    b.SelectNext();
    EXPECT_EQ(b.selected, b.count - 1);
    const int k = b.FindBand(1000.0f);
    EXPECT_EQ(b.centres[k], 1000.0f);
    EXPECT_EQ(b.FindBand(1001.0f), k + 1);
    b.FindBand(0.0f);
    b.SelectPrev();
    EXPECT_EQ(b.selected, 0);
    b.SelectNext();
    EXPECT_EQ(b.selected, 1);
    // A rebuild keeps a selection that stays in range and returns the old one.
    b.selected = 5;
    EXPECT_EQ(b.SetupSpectrum(3, 48000, 8192), 5);
    EXPECT_EQ(b.selected, 5);
    b.selected = 400;
    EXPECT_EQ(b.SetupSpectrum(3, 48000, 8192), 400);
    EXPECT_EQ(b.selected, 0);
}

// df = 1 Hz; the octave band at 20·√2 Hz runs from 20 to 40 Hz, its edges in
// the middle of bins 20 and 40, which count by half.
TEST(BandValue, RectangularBandsCountEdgeBinsByHalf) {
    FracOctaveBands b;
    b.SetupSpectrum(1, 1024, 1024);
    std::vector<float> flat(512, 1.0f), ramp(512);
    for (int k = 0; k < 512; ++k) ramp[k] = float(k);
    const float fc = float(20 * std::sqrt(2.0));
    EXPECT_NEAR(b.BandValue(fc, flat.data()), 20.0, 1e-4);
    EXPECT_NEAR(b.BandValue(fc, ramp.data()), 0.5 * 20 + 0.5 * 40 + (21 + 39) * 19 / 2.0, 2e-3);
    b.bandMean = 1;
    EXPECT_NEAR(b.BandValue(fc, flat.data()), 1.0, 1e-6);
    EXPECT_NEAR(b.BandValue(fc, ramp.data()), 30.0, 1e-4);
    // One tone inside a band: its sum is the tone's power.
    b.bandMean = 0;
    std::vector<float> tone(512, 0.0f);
    tone[30] = 2.5f;
    EXPECT_FLOAT_EQ(b.BandValue(fc, tone.data()), 2.5f);
    // A band at the top of the spectrum reads no further than the last bin.
    EXPECT_NEAR(b.BandValue(511.0f, flat.data()), 511 - 511 / std::sqrt(2.0), 0.6);
    EXPECT_GE(b.BandValue(1e9f, flat.data()), 0.0f);
    // Band edges around 10^30 bin widths stay inside int arithmetic (UBSan).
    // A band around 10^30 bin widths lies beyond every bin, and its edges stay
    // inside int arithmetic (UBSan).
    EXPECT_EQ(b.BandValue(1e30f * b.binWidth, flat.data()), 0.0f);
}

// Filter-shaped bands weight the bins between the nominal edges by the band
// filter's power response: on a flat spectrum the sum is that response
// integrated over the band, in bins.
TEST(BandValue, FilterShapedBandsWeighByTheBandFilter) {
    FracOctaveBands b;
    b.filterShaped = 1;
    b.SetupSpectrum(3, 48000, 65536);
    std::vector<float> flat(32768, 1.0f);
    const double fc = 1000, lo = fc * std::pow(2.0, -1.0 / 6), hi = fc * std::pow(2.0, 1.0 / 6);
    double integral = 0;
    const int steps = 100000;
    for (int i = 0; i < steps; ++i) {
        const double f = lo + (hi - lo) * (i + 0.5) / steps;
        integral += FiltBandGain(float(f), float(fc), FiltBandQ(3)) * (hi - lo) / steps;
    }
    EXPECT_NEAR(b.BandValue(float(fc), flat.data()), integral / b.binWidth, 0.01 * integral / b.binWidth);
    b.bandMean = 1;
    EXPECT_NEAR(b.BandValue(float(fc), flat.data()), 1.0, 1e-6);
}

TEST(BandLevels, PowerLevels) {
    FracOctaveBands b;
    b.SetupSpectrum(3, 48000, 8192);
    std::vector<float> zero(4096, 0.0f);
    b.BandPowerLevels(zero.data(), 94.0f);
    for (int i = 0; i < b.count; ++i) EXPECT_FLOAT_EQ(b.levels[i], 94.0f - 300.0f);
    b.BandAverageLevels(zero.data(), 10.0f);
    for (int i = 0; i < b.count; ++i) EXPECT_FLOAT_EQ(b.levels[i], 10.0f - 300.0f);
    std::vector<float> flat(4096, 1e-3f);
    flat[0] = 0;
    b.BandAverageLevels(flat.data(), 0.0f);
    for (int i = 0; i < b.count; ++i) EXPECT_NEAR(b.levels[i], -30.0f, 1e-3);
}

// Narrow bands (closer than two bins) are read off an Akima curve through four
// bins, exact for a spectrum linear in frequency; wider bands average their bins.
TEST(BandLevels, AverageBinsInterpolatesNarrowBands) {
    FracOctaveBands b;
    b.logGrid = 1;
    b.SetupFr(3, 48000, 8192);
    const double df = b.binWidth;
    std::vector<float> lin(4096), dst(512);
    for (int k = 0; k < 4096; ++k) lin[k] = float(k);
    b.AverageBins(lin.data(), dst.data(), 0);
    int narrow = 0;
    while (narrow < b.count - 1 && b.centres[narrow + 1] - b.centres[narrow] < 2 * df) ++narrow;
    ASSERT_GT(narrow, 10);
    for (int d = 0; d < narrow; ++d) {
        const double expect = std::max(1.0, b.centres[d] / df);  // held at bin 1 below it
        EXPECT_NEAR(dst[d], expect, 1e-3 * expect) << d;
    }
    // Averaged bands of a linear spectrum lie near their centre's bin.
    for (int d = narrow; d < b.count; ++d) EXPECT_NEAR(dst[d] * df / b.centres[d], 1.0, 0.15) << d;
    // In dB a constant stays the constant, zeros stay finite.
    std::vector<float> c(4096, 0.25f), z(4096, 0.0f);
    b.AverageBins(c.data(), dst.data(), 1);
    for (int d = 0; d < b.count; ++d) EXPECT_NEAR(dst[d], 0.25f, 1e-5);
    b.AverageBins(z.data(), dst.data(), 1);
    for (int d = 0; d < b.count; ++d) EXPECT_TRUE(std::isfinite(dst[d]) && dst[d] >= 0);
}

TEST(BandLevels, SmoothingPasses) {
    FracOctaveBands b;
    b.SetupFr(3, 48000, 8192);
    ASSERT_GT(b.count, 6);
    // Nominal bands: half-width 1.
    std::vector<float> v(b.count, 0.0f);
    v[0] = 3;
    v[4] = 3;
    b.SmoothLevels(v.data());
    EXPECT_FLOAT_EQ(v[0], 1.5f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    EXPECT_FLOAT_EQ(v[5], 1.0f);
    // Band-filter smoothing keeps a constant and spreads a spike by the band
    // filter's power gain at the neighbour's centre.
    for (int i = 0; i < b.count; ++i) b.levels[i] = 2.0f;
    b.FilterSmooth();
    for (int i = 0; i < b.count; ++i) EXPECT_NEAR(b.levels[i], 2.0f, 1e-5);
    for (int i = 0; i < b.count; ++i) b.levels[i] = 0.0f;
    b.levels[5] = 1.0f;
    b.FilterSmooth();
    const float q = FiltBandQ(3);
    const double g = FiltBandGain(b.centres[5], b.centres[4], q);
    const double g2 = FiltBandGain(b.centres[3], b.centres[4], q);
    EXPECT_NEAR(b.levels[4], g / (1 + g + g2), 1e-6);
    EXPECT_EQ(b.levels[10], 1e-30f);
    // The log grid smooths over as many points as lie within half a band.
    FracOctaveBands grid;
    grid.logGrid = 1;
    grid.SetupFr(3, 48000, 8192);
    std::vector<float> w(grid.count, 0.0f);
    w[256] = 1;
    grid.SmoothLevels(w.data());
    int spread = 0;
    for (float x : w) spread += x > 0;
    const double halfBand = std::pow(2.0, 1.0 / 6);
    int expectHalf = 1;
    while (grid.centres[expectHalf] <= grid.centres[0] * halfBand) ++expectHalf;
    EXPECT_EQ(spread, 2 * expectHalf + 1);
}

}  // namespace
