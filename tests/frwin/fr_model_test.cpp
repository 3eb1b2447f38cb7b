// The smoothed frequency response against closed forms: unit impulses, pure
// delays and the two-tap FIR [1, 0.5], whose exact phase and magnitude the
// test projects onto the grid and averages by the same rules, written out
// here in double precision. Spectra come from FFTW.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "frwin/fr_model.h"
#include "shell/core/sorv_records.h"
#include "tests/support/fftw_packed.h"

namespace {

constexpr float kFs = 48000.0f;
constexpr int kN = 4096;

// FFTW's transform of x as the window's floats.
std::vector<float> Packed(const std::vector<double>& x) {
    const auto p = testsupport::FftwPacked(x);
    return {p.begin(), p.end()};
}

// Taps(n, {{0, 1.0}}) is a unit impulse, and {{d, 1.0}, {d + 1, 0.5}} is the FIR delayed by d
// samples. Positions are not checked and have to lie below n.
std::vector<double> Taps(int n, std::initializer_list<std::pair<int, double>> taps) {
    std::vector<double> x(n, 0.0);
    for (auto [i, v] : taps) x[i] = v;
    return x;
}

FrModel Model(const std::vector<float>& packed, int smoothing, int gated = kN, float delayMs = 0.0f, bool spl = false,
              float sens = 1.0f) {
    FrModel m;
    m.SetSmoothing(smoothing);
    // The FFT length is the size of the packed vector, while gated is passed apart and stays at
    // 4096 unless given. Callers hand over temporaries, so the model has to copy the values here:
    // the pointer is dead by the time they compute.
    m.SetSpectrum(packed.data(), static_cast<int>(packed.size()), kFs, gated, delayMs, spl, sens);
    return m;
}

// The projection and averaging written out: a smooth function of frequency
// read at the grid point where the grid is denser than two bins, the mean
// of its bin values over the point's band beyond.
std::vector<double> Project(const FrModel& m, const std::function<double(double)>& f) {
    const int p = m.pointCount, half = m.FftLength() / 2;
    const double df = m.BinWidth();
    std::vector<double> out(p);
    bool bands = false;
    for (int i = 0; i < p; ++i) {
        // Once the step to the next point reaches two bins the rest of the grid uses bands, and
        // the flag is never taken back. With 11.72 Hz bins and steps of 1.05 % this happens near
        // 23.4 / 0.0105 = 2230 Hz.
        if (!bands && i + 1 < p && m.grid[i + 1] - m.grid[i] >= 2 * df) bands = true;
        if (!bands) {
            out[i] = f(m.grid[i]);
            continue;
        }
        // A band reaches from the geometric middle with the previous point to the one with the
        // next, both rounded down to a bin, so the edge bin counts in both neighbouring bands.
        // This needs a point before i: the grid must not start with a step of two bins.
        const int lo = static_cast<int>(std::floor(std::sqrt(double(m.grid[i - 1]) * m.grid[i]) / df));
        int hi = i + 1 < p ? static_cast<int>(std::floor(std::sqrt(double(m.grid[i]) * m.grid[i + 1]) / df))
                           : half - 1;
        // The top bin stays below N/2, and a band narrower than a bin still holds one, so the
        // division below is never by zero.
        hi = std::max(std::min(hi, half - 1), lo);
        double sum = 0;
        for (int k = lo; k <= hi; ++k) sum += f(k * df);
        out[i] = sum / (hi - lo + 1);
    }
    return out;
}

// Counts the points from the first one up to half a band above it, the first included. For n = 3
// the limit is 2^(1/6) = 1.122; eleven steps of 1.0105 stay within it, so c is 12.
int HalfWidthOf(const FrModel& m, int n) {
    int c = 0;
    while (m.grid[c] <= m.grid[0] * std::pow(2.0, 1.0 / (2 * n))) ++c;
    return c;
}

std::vector<double> Averaged(const std::vector<double>& v, int c) {
    const int p = static_cast<int>(v.size());
    std::vector<double> out(p);
    for (int i = 0; i < p; ++i) {
        // Near the ends the window is cut and the sum divided by the points really in it, so the
        // edges are not pulled towards zero. With c = 12, point 0 averages 13 points.
        const int a = std::max(0, i - c), b = std::min(p - 1, i + c);
        double s = 0;
        for (int k = a; k <= b; ++k) s += v[k];
        out[i] = s / (b - a + 1);
    }
    return out;
}

double BandGain(double f, double f0, int n) {
    // q makes the product with (f/f0 - f0/f) equal π/3 at the band edge f = f0 · 2^(1/(2n)), so
    // the gain there is 1 / (1 + 1.047^6) = 0.43 for every n. At f0 it is 1, and the even power
    // makes it equal above and below.
    const double q = (M_PI / 3) / (std::pow(2.0, 1.0 / (2 * n)) - std::pow(2.0, -1.0 / (2 * n)));
    return 1.0 / (1.0 + std::pow(q * (f / f0 - f0 / f), 6));
}

// ---- Grid and smoothing stages ----

TEST(FrModelGrid, ThirdOctaveGridAt48kHz) {
    const FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3);
    ASSERT_EQ(m.grid.size(), 720u);
    EXPECT_NEAR(m.grid[0], 12.416, 0.001);
    EXPECT_NEAR(m.grid[719], 22653, 1.0);
    for (int i : {1, 300, 719}) EXPECT_NEAR(m.grid[i] / m.grid[i - 1], 1.0105, 0.0001);
    const int first = m.FirstBandPoint();
    EXPECT_NEAR(m.grid[first], 2230, 30);
    EXPECT_LT(m.grid[first - 1] * (1.0105 - 1), 2 * m.BinWidth());
}

// The half-width shows as the spread of one non-zero point through the
// moving average: 2c + 1 points.
TEST(FrModelGrid, HalfWidthsOfOneTwoAndTwentyFourthOctaves) {
    for (auto [n, c] : {std::pair{1, 35}, {3, 12}, {24, 2}}) {
        const FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), n);
        // Point 360 is further from both ends than any half-width here, so the window is whole.
        // For 1/3 octave the 1 spreads over 25 points of 0.04 each.
        std::vector<float> v(720, 0.0f);
        v[360] = 1.0f;
        m.AverageOnGrid(v.data());
        const auto nonZero = std::count_if(v.begin(), v.end(), [](float x) { return x != 0.0f; });
        EXPECT_EQ(nonZero, 2 * c + 1) << "1/" << n;
        EXPECT_FLOAT_EQ(v[360], 1.0f / (2 * c + 1));
        EXPECT_EQ(m.HalfWidth(), c);
    }
}

TEST(FrModelGrid, PlainProjectionOfARamp) {
    const FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3);
    std::vector<float> ramp(kN / 2);
    // Each bin holds its own number, so the output tells which bins were read: a point comes out
    // as its frequency counted in bins, 12.416 / 11.72 = 1.06 for the first.
    for (int k = 0; k < kN / 2; ++k) ramp[k] = static_cast<float>(k);
    std::vector<float> g(720);
    m.SmoothToGrid(ramp.data(), g.data(), false);
    const double df = m.BinWidth();
    const int first = m.FirstBandPoint();
    for (int i = 0; i < first; ++i) ASSERT_NEAR(g[i], m.grid[i] / df, 1e-3 * g[i]) << i;
    for (int i = first; i < 720; ++i) {
        const int lo = static_cast<int>(std::floor(std::sqrt(double(m.grid[i - 1]) * m.grid[i]) / df));
        const int hi = i < 719 ? static_cast<int>(std::floor(std::sqrt(double(m.grid[i]) * m.grid[i + 1]) / df))
                               : kN / 2 - 1;
        ASSERT_NEAR(g[i], (lo + std::max(hi, lo)) / 2.0, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(g[719], (std::floor(std::sqrt(double(m.grid[718]) * m.grid[719]) / df) + kN / 2 - 1) / 2);
    // A grid cut to three points is all bands; the first starts at its own frequency.
    FrModel c = m;
    c.pointCount = 3;
    // Setting the count has to be followed by this call, which spreads the three points over the
    // whole range, about 12.4, 530 and 22653 Hz.
    c.MakeLogGrid();
    ASSERT_EQ(c.FirstBandPoint(), 0);
    c.SmoothToGrid(ramp.data(), g.data(), false);
    // Without a point before it, the band starts in bin floor(12.416 / 11.72) = 1; it ends in bin
    // 6, and the mean is 3.5.
    EXPECT_FLOAT_EQ(g[0], (std::floor(c.grid[0] / df) + std::floor(std::sqrt(double(c.grid[0]) * c.grid[1]) / df)) / 2);
}

// A short FFT makes the whole grid an interpolation region: the four bins
// read stay below N/2 (the source holds exactly N/2 values, so a read past
// it is caught by the address sanitizer).
TEST(FrModelGrid, ShortFftReadsNoBinPastTheEnd) {
    for (int n : {16, 64, 256}) {
        FrModel m = Model(Packed(Taps(n, {{0, 1.0}})), 3);
        EXPECT_EQ(m.FirstBandPoint(), m.pointCount) << n;
        std::vector<float> ramp(n / 2);
        for (int k = 0; k < n / 2; ++k) ramp[k] = static_cast<float>(k);
        std::vector<float> g(720);
        m.SmoothToGrid(ramp.data(), g.data(), false);
        // Beyond the last bin the value is held, not extended: with 16 points all frequencies
        // above 7 · 3000 = 21000 Hz read bin 7.
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(g[i], std::min<double>(m.grid[i] / m.BinWidth(), n / 2 - 1), 1e-3 * g[i]);
        m.ComputeMagnitude();
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(m.magnitude[i], 0.0, 0.002);
    }
}

TEST(FrModelGrid, BandWeightsOfOnePoint) {
    const FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 6);
    const int c = m.HalfWidth(), i0 = 400;
    std::vector<float> v(720, 0.0f);
    v[i0] = 1.0f;
    m.BandWeightedSmoothing(v.data());
    for (int i = 0; i < 720; ++i) {
        if (std::abs(i - i0) > c) {
            // Out of reach the result is 1e-30 and not 0, which keeps a logarithm of it finite, at
            // -300 dB.
            ASSERT_EQ(v[i], 1e-30f) << i;
            continue;
        }
        double sum = 0;
        // The weights are centred on the output point i, not on the spike, and are divided by
        // their own sum. i stays within c of 400, so the window never meets an end of the grid.
        for (int k = i - c; k <= i + c; ++k) sum += BandGain(m.grid[k], m.grid[i], 6);
        ASSERT_NEAR(v[i], BandGain(m.grid[i0], m.grid[i], 6) / sum, 1e-6) << i;
    }
}

// ---- Magnitude ----

TEST(FrModelMagnitude, UnitImpulseIsZeroDbAtEverySmoothing) {
    const auto packed = Packed(Taps(kN, {{0, 1.0}}));
    for (int n : {1, 2, 3, 6, 9, 12, 24}) {
        FrModel m = Model(packed, n);
        m.ComputeMagnitude();
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(m.magnitude[i], 0.0, 0.002) << "1/" << n << " at " << i;
    }
}

TEST(FrModelMagnitude, SplReferencesAndLevelOffset) {
    const auto packed = Packed(Taps(kN, {{0, 1.0}}));
    // With sensitivity 0.05 a value of 1 stands for 20, which is 26.02 dB for reference 2.
    // Reference 0 divides by 20 µPa as well, 20·log10(1 / (0.05 · 0.00002)) = 120 dB, and
    // reference 1 adds 9.04 dB for 2.83.
    const struct {
        int ref;
        double db;
    } cases[] = {{0, 120.0}, {1, 120.0 + 20 * std::log10(2.83)}, {2, -20 * std::log10(0.05)}};
    for (const auto& c : cases) {
        FrModel m = Model(packed, 3, kN, 0, true, 0.05f);
        m.splReference = c.ref;
        m.ComputeMagnitude();
        EXPECT_NEAR(m.magnitude[100], c.db, 0.002) << c.ref;
        m.levelOffset = -6.5f;
        m.ComputeMagnitude();
        EXPECT_NEAR(m.magnitude[500], c.db - 6.5, 0.002) << c.ref;
    }
    // Without the SPL flag the reference does not count; a repeated
    // measurement clears the offset.
    FrModel m = Model(packed, 3, kN, 0, false, 0.05f);
    m.splReference = 2;
    m.levelOffset = 3.0f;
    m.UpdateSpectrum(packed.data(), kFs);
    m.ComputeMagnitude();
    EXPECT_NEAR(m.magnitude[300], 0.0, 0.002);
    // A damaged sensitivity does not make every level infinite.
    FrModel bad = Model(packed, 3, kN, 0, true, 0.0f);
    bad.ComputeMagnitude();
    EXPECT_TRUE(std::isfinite(bad.magnitude[300]));
}

TEST(FrModelMagnitude, TimeBandwidthLimit) {
    const auto packed = Packed(Taps(kN, {{0, 1.0}}));
    FrModel gated = Model(packed, 3, 960);  // 20 ms at 48 kHz
    gated.ComputeMagnitude();
    // The limit is one over the gate's length, 48000 / 960 = 50 Hz. The second model calls only
    // ComputePhase, so either computation has to set it.
    EXPECT_FLOAT_EQ(gated.timeBandwidthLimit, 50.0f);
    FrModel full = Model(packed, 3, kN);
    full.ComputePhase();
    EXPECT_FLOAT_EQ(full.timeBandwidthLimit, kFs / kN);
}

TEST(FrModelMagnitude, TwoTapFirAgainstItsExactPower) {
    const int d = 37;
    for (int n : {3, 12}) {
        FrModel m = Model(Packed(Taps(kN, {{d, 1.0}, {d + 1, 0.5}})), n);
        m.ComputeMagnitude();
        const double w = 2 * M_PI / kFs;
        // Level in the interpolation region, power in the bands (the
        // projection's power mode).
        std::vector<double> p(720);
        const auto level = Project(m, [&](double f) { return 10 * std::log10(1.25 + std::cos(w * f)); });
        const auto power = Project(m, [&](double f) { return 1.25 + std::cos(w * f); });
        const int first = m.FirstBandPoint();
        for (int i = 0; i < 720; ++i) p[i] = i < first ? std::pow(10.0, level[i] / 10) : power[i];
        const int c = HalfWidthOf(m, n);
        for (int i = 0; i < 720; ++i) {
            double s = 0, ws = 0;
            for (int k = std::max(0, i - c); k <= std::min(719, i + c); ++k) {
                const double g = BandGain(m.grid[k], m.grid[i], n);
                s += g * p[k];
                ws += g;
            }
            // The logarithm comes last, after the weighted mean of powers; a mean of decibels
            // would come out lower wherever the curve is not flat.
            ASSERT_NEAR(m.magnitude[i], 10 * std::log10(s / ws), 0.01) << "1/" << n << " at " << i;
        }
    }
}

// ---- Phase and group delay ----

TEST(FrModelPhase, PureDelayGroupDelayAndFlatPhase) {
    const int d = 48;
    const auto packed = Packed(Taps(kN, {{d, 1.0}}));
    const float ms = 1000.0f * d / kFs;
    // A pure delay has a flat magnitude and so a minimum phase of zero; the excess group delay
    // must equal the measured one, 48 / 48000 s = 1 ms.
    for (bool excess : {false, true}) {
        FrModel m = Model(packed, 3);
        m.excessGroupDelay = excess;
        m.ComputeGroupDelay();
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(m.groupDelay[i], ms, 1e-4) << excess << " at " << i;
        FrModel removed = Model(packed, 3, kN, ms);
        removed.excessGroupDelay = excess;
        removed.ComputeGroupDelay();
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(removed.groupDelay[i], 0.0, 1e-4) << excess << " at " << i;
    }
    FrModel m = Model(packed, 3, kN, ms);
    m.ComputePhase();
    for (int i = 0; i < 720; ++i) {
        ASSERT_NEAR(m.unwrappedPhase[i], 0.0, 0.01) << i;
        ASSERT_NEAR(m.wrappedPhase[i], 0.0, 0.01) << i;
    }
}

TEST(FrModelPhase, TwoTapFirMinimumMeasuredAndExcessPhase) {
    const int d = 21;
    const auto packed = Packed(Taps(kN, {{d, 1.0}, {d + 1, 0.5}}));
    const float tau = 1000.0f * d / kFs;
    const double w = 2 * M_PI / kFs;
    // The phase of 1 + 0.5·e^(-jωf). Its zero lies at -0.5, inside the unit circle, so the FIR is
    // minimum phase, and one formula serves kind 1 without a delay and kind 0 once the delay is
    // removed.
    auto firPhase = [&](double f) { return std::atan2(-0.5 * std::sin(w * f), 1.0 + 0.5 * std::cos(w * f)); };
    auto deg = [](double r) { return r * 180.0 / M_PI; };
    for (int n : {3, 24}) {
        struct Case {
            // 0 is the measured phase, 1 the minimum phase and 2 the excess phase, the measured
            // minus the minimum. With no delay removed the excess is the delay's straight line,
            // -360 · 1000 · 21 / 48000 = -157.5 degrees at 1 kHz.
            int kind;
            float delay;
            std::function<double(double)> want;
        } cases[] = {
            {1, 0.0f, [&](double f) { return deg(firPhase(f)); }},
            {0, tau, [&](double f) { return deg(firPhase(f)); }},
            {2, tau, [](double) { return 0.0; }},
            {2, 0.0f, [&](double f) { return -360.0 * f * d / kFs; }},
        };
        for (const Case& c : cases) {
            FrModel m = Model(packed, n, kN, c.delay);
            m.phaseKind = c.kind;
            m.ComputePhase();
            const auto want = Averaged(Project(m, c.want), HalfWidthOf(m, n));
            for (int i = 0; i < 720; ++i) {
                ASSERT_NEAR(m.unwrappedPhase[i], want[i], 0.05) << "1/" << n << " kind " << c.kind << " at " << i;
                // Wrapping comes after averaging: a mean of already wrapped values would mix +180
                // and -180 at each jump. An average of -190 becomes 170.
                const double wrapped = deg(std::remainder(want[i] * M_PI / 180, 2 * M_PI));
                // The difference is wrapped again, because close to the jump 179.99 and -179.99
                // are nearly the same angle though 359.98 apart.
                ASSERT_NEAR(std::remainder(m.wrappedPhase[i] - wrapped, 360.0), 0.0, 0.05) << i;
                ASSERT_LE(std::fabs(m.wrappedPhase[i]), 180.0f);
            }
        }
    }
}

// ---- The graph's rules ----

TEST(FrModelGraph, DivisionsOfTheMagnitudeAxis) {
    FrModel m;
    // On the magnitude plots the range decides: 40 gives 8 steps of 5, 70 gives 7 of 10 and 0.9
    // gives 9 of 0.1. Types 2 and 4 have 10 even with ranges that give 8 and 9 on type 1.
    const struct {
        int type;
        float range;
        int divisions;
    } cases[] = {{1, 40, 8}, {1, 45, 9}, {1, 50, 10}, {3, 70, 7}, {3, 0.9f, 9}, {1, 1.2f, 8}, {2, 40, 10}, {4, 45, 10}};
    for (const auto& c : cases) {
        m.plotType = c.type;
        m.magnitudeRange = c.range;
        EXPECT_EQ(m.Divisions(), c.divisions) << c.type << " " << c.range;
    }
    m.plotType = 3;
    m.magnitudeRange = 40;
    EXPECT_EQ(m.RightPhaseTop(), 540.0f);
    EXPECT_EQ(m.RightPhaseLabels(), (std::vector<float>{-180, -90, 0, 90, 180}));
    m.magnitudeRange = 50;
    EXPECT_EQ(m.RightPhaseTop(), 720.0f);
}

TEST(FrModelGraph, CutBelowAndAboveTheCursor) {
    FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3);
    m.ComputeMagnitude();
    const std::vector<float> grid = m.grid;
    // Cutting below drops the points before the cursor and the top one: 720 - 100 - 1 = 619.
    // Cutting above keeps the cursor's point: 500 + 1 = 501. A cut is refused when there is
    // nothing to drop or too little would be left: 717 below would leave 2 points and 2 above
    // would leave 3.
    const struct {
        int count, cursor;
        bool below;
        bool cuts;
        int after;
    } cases[] = {
        {720, 100, true, true, 619},  {720, 0, true, false, 720},   {720, 717, true, false, 720},
        {720, 716, true, true, 3},    {720, 2, false, false, 720},  {720, 719, false, false, 720},
        {720, 3, false, true, 4},     {720, 500, false, true, 501},
    };
    for (const auto& c : cases) {
        m.pointCount = c.count;
        m.grid = grid;
        m.cursor = c.cursor;
        const bool cut = c.below ? m.CutBelowCursor() : m.CutAboveCursor();
        EXPECT_EQ(cut, c.cuts) << c.cursor;
        EXPECT_EQ(m.pointCount, c.after) << c.cursor;
        if (c.below && cut) {
            EXPECT_EQ(m.cursor, 0);
            EXPECT_EQ(m.grid[0], grid[c.cursor]);
            EXPECT_EQ(m.grid[m.pointCount - 1], grid[718]);  // the top point goes as well
        }
    }
    // A new spectrum spreads the shortened count over the whole range.
    m.pointCount = 619;
    const auto packed = Packed(Taps(kN, {{0, 1.0}}));
    m.UpdateSpectrum(packed.data(), kFs);
    m.ComputeMagnitude();
    EXPECT_EQ(m.grid.size(), 619u);
    EXPECT_NEAR(m.grid[618], grid[719], 1.0f);
}

TEST(FrModelGraph, RelativeLevelModeKeepsTheCurveUntilThePlotTypeChanges) {
    FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3);
    m.PrepareCurves(0.0f);
    m.relativeLevel = true;
    // No computation gives 42 dB for a unit impulse, so the value shows whether the curve was
    // computed again.
    m.magnitude[10] = 42.0f;
    m.SetSmoothing(6);
    m.PrepareCurves(0.0f);
    EXPECT_EQ(m.magnitude[10], 42.0f);
    EXPECT_EQ(m.Title(), "Level dBr (smoothed 1/6 oct)");
    // Nor does a new delay for phase estimation: the magnitude does not depend on it.
    m.PrepareCurves(0.5f);
    EXPECT_EQ(m.magnitude[10], 42.0f);
    EXPECT_EQ(m.phaseDelayMs, 0.5f);
    m.plotType = 2;
    m.PrepareCurves(0.0f);
    EXPECT_FALSE(m.relativeLevel);
    EXPECT_TRUE(m.fitMagnitudePending);
    m.plotType = 1;
    m.recomputePending = true;
    m.PrepareCurves(0.0f);
    EXPECT_NEAR(m.magnitude[10], 0.0f, 0.002);
}

TEST(FrModelGraph, ANewDelayRecomputesThePhase) {
    const int d = 48;
    FrModel m = Model(Packed(Taps(kN, {{d, 1.0}})), 3);
    m.plotType = 4;
    m.PrepareCurves(0.0f);
    EXPECT_NEAR(m.groupDelay[400], 1.0f, 1e-4);
    m.PrepareCurves(1.0f);
    EXPECT_EQ(m.phaseDelayMs, 1.0f);
    EXPECT_NEAR(m.groupDelay[400], 0.0f, 1e-4);
}

TEST(FrModelGraph, AutoFit) {
    FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3);
    FrViewParams settings{};
    settings.phaseRange = 360;
    m.settings = &settings;
    m.ComputeMagnitude();
    m.magnitude[200] = 13.2f;
    m.FitMagnitude();  // 50 dB over 10 divisions: multiples of 5
    EXPECT_EQ(m.magnitudeTop, 15.0f);
    EXPECT_EQ(settings.magnTop, 15.0f);
    m.unwrappedPhase.assign(720, -400.0f);
    m.unwrappedPhase[5] = -95.0f;
    m.unwrap = true;
    m.phaseRange = 720;  // step 72: m = -23 -> floor -> -72
    m.FitPhase();
    EXPECT_FLOAT_EQ(m.phaseTop, -72.0f);
    // The unwrapped axis has its own top and range in the settings, so fitting it does not
    // overwrite the wrapped one.
    EXPECT_FLOAT_EQ(settings.phaseTop2, -72.0f);
    m.unwrap = false;
    m.phaseTop = 40;
    m.FitPhase();
    EXPECT_EQ(m.phaseTop, 180.0f);
    EXPECT_EQ(m.phaseRange, 360.0f);
    // Group delay: from the last point below the low limit upwards.
    m.groupDelay.assign(720, 1.0f);
    // Point 0 lies at 12.4 Hz, under the axis; counted in, its 900 ms would push the top far above
    // the curve that is shown.
    m.groupDelay[0] = 900.0f;
    m.lowFrequency = 20.0f;
    m.groupDelayRange = 10.0f;  // step 1: m = 2.5 -> 3
    m.groupDelay[600] = 1.5f;
    m.FitGroupDelay();
    EXPECT_FLOAT_EQ(m.groupDelayTop, 3.0f);
}

TEST(FrModelGraph, PhaseAndGroupDelayShiftAndZoom) {
    FrModel m;
    FrViewParams s{};
    m.settings = &s;
    m.plotType = 2;
    m.phaseRange = 360;
    m.phaseTop = -340;
    // A step is a tenth of the range, 36 degrees: -340 would become -376 and is held at -360,
    // because the bottom lies 360 below the top.
    m.ShiftValueAxis(1);  // the bottom stops at -720
    EXPECT_EQ(m.phaseTop, -360.0f);
    EXPECT_EQ(s.phaseTop, -360.0f);
    m.phaseTop = 700;
    m.ShiftValueAxis(-1);
    EXPECT_EQ(m.phaseTop, 720.0f);
    m.phaseRange = 20;  // step at least 5
    m.ShiftValueAxis(1);
    EXPECT_EQ(m.phaseTop, 715.0f);
    m.ZoomValueAxis(-1);
    EXPECT_EQ(m.phaseRange, 50.0f);
    m.phaseRange = 720;
    m.ZoomValueAxis(-1);  // the wrapped list ends at 720
    EXPECT_EQ(m.phaseRange, 720.0f);
    m.unwrap = true;
    m.ZoomValueAxis(-1);
    EXPECT_EQ(m.phaseRange, 1000.0f);
    EXPECT_EQ(s.phaseRange2, 1000.0f);
    m.phaseTop = 0;
    m.ShiftValueAxis(1);
    EXPECT_EQ(m.phaseTop, -100.0f);

    m.plotType = 4;
    m.groupDelayTop = 19999;
    m.groupDelayRange = 0.0001f;
    m.ShiftValueAxis(-1);
    EXPECT_FLOAT_EQ(m.groupDelayTop, 19999.0001f);
    m.groupDelayRange = 10;
    m.groupDelayTop = 20001;
    EXPECT_FALSE(m.ShiftValueAxis(-1));
    m.ZoomValueAxis(1);
    EXPECT_EQ(m.groupDelayRange, 5.0f);
    EXPECT_EQ(s.gdRange, 5.0f);
}

TEST(FrModelGraph, CursorPlacementAndTheTimeBandwidthLimit) {
    FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 3, 960);
    m.ComputeMagnitude();
    m.SetCursorAtFrequency(1000.0f);
    EXPECT_GE(m.grid[m.cursor], 1000.0f);
    EXPECT_LT(m.grid[m.cursor - 1], 1000.0f);
    const int before = m.cursor;
    m.SetCursorAtFrequency(30000.0f);
    EXPECT_EQ(m.cursor, before);
    m.lowFrequency = 20.0f;
    EXPECT_TRUE(m.ShowsLimitBar());
    m.cursor = 0;
    m.ClampCursor();  // into the axis
    EXPECT_GE(m.grid[m.cursor], 20.0f);
    EXPECT_LT(m.grid[m.cursor - 1], 20.0f);
    // With the switch on, the curve itself begins at the 50 Hz limit: the bar goes away and the
    // cursor may go no lower than the first drawn point.
    m.timeBandwidth = true;
    EXPECT_FALSE(m.ShowsLimitBar());
    m.ClampCursor();  // not below the limit
    EXPECT_GE(m.grid[m.cursor], 50.0f);
    EXPECT_LT(m.grid[m.cursor - 1], 50.0f);
    EXPECT_EQ(m.FirstDrawnPoint(), m.cursor);
}

TEST(FrModelGraph, TitlesLabelsAndReadouts) {
    FrModel m = Model(Packed(Taps(kN, {{0, 1.0}})), 12, kN, 0, true, 0.05f);
    m.splReference = 1;
    m.ComputeMagnitude();
    EXPECT_EQ(m.Title(), "FR Magnitude dB re 20uPa/2.83V (smoothed 1/12 oct)");
    m.magnitudeRange = 5;
    EXPECT_EQ(m.ValueLabel(-1.5f), "  -1.50");
    m.plotType = 4;
    m.excessGroupDelay = true;
    EXPECT_EQ(m.Title(), "Excess group delay (ms) - averaged in 1/12 oct.");
    // Each label is 8 characters wide and gains a decimal each time the range falls tenfold, so
    // neighbouring labels stay distinct.
    for (auto [range, label] : {std::pair{0.05f, " 1.00000"}, {0.5f, "  1.0000"}, {5.0f, "   1.000"}, {50.0f, "    1.00"},
                                {500.0f, "     1.0"}}) {
        m.groupDelayRange = range;
        EXPECT_EQ(m.ValueLabel(1.0f), label);
    }
    m.plotType = 2;
    m.phaseKind = 1;
    EXPECT_EQ(m.Title(), "Minimum phase (\xC2\xB0) - averaged in 1/12 oct.");
    m.plotType = 1;
    m.cursor = 300;
    EXPECT_EQ(m.Readout().rfind("Cursor: ", 0), 0u);
    EXPECT_NE(m.Readout().find(" dB "), std::string::npos);
}

// An empty settings record (as before the defaults are set) opens a usable
// graph: 1/3 octave and the 20 Hz - 20 kHz axis.
TEST(FrModelGraph, EmptySettingsFallBackToUsableValues) {
    FrModel m;
    // All fields are zero here; an axis from 0 to 0 could not be drawn and a smoothing of 1/0
    // octave has no width, so zeros are replaced.
    m.LoadFrom(FrViewParams{});
    m.SetSmoothing(0);
    EXPECT_EQ(m.Smoothing(), 3);
    EXPECT_EQ(m.lowFrequency, 20.0f);
    EXPECT_EQ(m.highFrequency, 20000.0f);
    EXPECT_EQ(m.plotType, 1);
}

TEST(FrModelGraph, FrequencyLinesAndDenseLabels) {
    const auto lines = FrFrequencyLines(20, 20000, true);
    ASSERT_EQ(lines.front().f, 20.0f);
    ASSERT_EQ(lines.back().f, 20000.0f);
    int labelled = 0;
    for (const auto& l : lines) labelled += l.labelled;
    EXPECT_EQ(labelled, 3 + 6 + 1);  // 100, 1k, 10k; 20, 50, 200, 500, 2k, 5k; 20k
    // This span needs a plot at least 300 wide, as 299 fails below. The two wider spans fail even
    // at 600.
    EXPECT_TRUE(FrDenseLabels(20, 20000, 300, true));
    EXPECT_FALSE(FrDenseLabels(0.5f, 20000, 600, true));
    EXPECT_FALSE(FrDenseLabels(1, 30000, 600, true));
    EXPECT_FALSE(FrDenseLabels(20, 20000, 299, true));
}

}  // namespace

// A negative length (or values without an array) is refused and leaves the
// spectrum the model had.
TEST(FrModel, SetSpectrumRefusesANegativeLengthAndKeepsTheSpectrum) {
    FrModel m = Model(Packed(Taps(kN, {{10, 1.0}})), 3);
    const std::vector<float> grid = m.grid;
    // The entries test different refusals: INT_MIN comes with a real array and cannot be made
    // positive by negation, and 8 is a valid length without an array.
    for (auto [data, n] : {std::pair<const float*, int>{nullptr, -1}, {m.grid.data(), INT_MIN}, {nullptr, 8}}) {
        EXPECT_FALSE(m.SetSpectrum(data, n, kFs, kN, 0.0f, false, 1.0f)) << n;
        EXPECT_EQ(m.FftLength(), kN);
        EXPECT_EQ(m.grid, grid);
    }
}
