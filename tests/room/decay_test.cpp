#include "room/decay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

PirParams Header(int fs, int n) {
    PirParams h;
    h.sampleRate = fs;
    h.sampleRateKhz = fs / 1000.0f;
    h.sampleCount = n;
    return h;
}

// Index of the first value below level, n when none.
int FirstBelow(const std::vector<float>& c, double level) {
    for (int i = 0; i < int(c.size()); ++i)
        if (c[i] < level) return i;
    return int(c.size());
}

struct ExpCase {
    double t;
    int fs;
};

class ExponentialDecay : public ::testing::TestWithParam<ExpCase> {};

// Energy a^i with a = 10^(−6/(T·fs)) falls 60 dB in T seconds; the record runs
// down to −100 dB.
TEST_P(ExponentialDecay, CurveTimesAndRatiosMatchClosedForms) {
    const auto [t, fs] = GetParam();
    const long double a = std::pow(10.0L, -6.0L / (t * fs));
    const int n = int(t * fs * 100 / 60);
    const PirParams hd = Header(fs, n);
    std::vector<float> e(n);
    for (int i = 0; i < n; ++i) e[i] = float(std::pow(a, i));
    const long double an = std::pow(a, n);

    // Energy ratios against the geometric sums, from sample 0.
    for (double win : {0.05, 0.08}) {
        const int w = int(win * fs);
        const long double aw = std::pow(a, w);
        const double c = double(10 * std::log10((1 - aw) / (aw - an)));
        EXPECT_NEAR(win == 0.05 ? EnergyC50(hd, e.data(), 0) : EnergyC80(hd, e.data(), 0), c, 1e-3);
        if (win == 0.05) {
            EXPECT_NEAR(EnergyD50(hd, e.data(), 0), double(100 * (1 - aw) / (1 - an)), 1e-3);
        }
    }
    // Σ i·a^i / Σ a^i over [0, n).
    const long double sia = a * (1 - n * std::pow(a, n - 1) + (n - 1) * an) / ((1 - a) * (1 - a));
    const long double sa = (1 - an) / (1 - a);
    EXPECT_NEAR(EnergyCentreTime(hd, e.data(), 0, n).value_or(-1), double(1000 * sia / sa / fs),
                1e-4 * t * 1000 / 13.8);

    SchroederIntegrate(e.data(), n, 0, kDecayTruncation);
    for (int i = 0; i < n; i += 997) {
        const double want = double(10 * std::log10((std::pow(a, i) - an) / (1 - an)));
        if (want > -80) {
            ASSERT_NEAR(e[i], want, 2e-3) << i;
        }
    }
    double r = 0;
    const double t30 = DecayTimeFromRange(hd, e.data(), FirstBelow(e, -35), FirstBelow(e, -5), r).value_or(-1);
    EXPECT_NEAR(t30, t, 0.002 * t);
    EXPECT_LT(r, -0.9999);
    EXPECT_NEAR(DecayEdt(hd, e.data(), 0).value_or(-1), t, 0.002 * t);
}

INSTANTIATE_TEST_SUITE_P(Table, ExponentialDecay,
                         ::testing::Values(ExpCase{0.3, 44100}, ExpCase{1.0, 44100}, ExpCase{2.5, 44100},
                                           ExpCase{0.3, 48000}, ExpCase{1.0, 48000}, ExpCase{2.5, 48000}),
                         [](const auto& info) {
                             return "T" + std::to_string(int(info.param.t * 1000)) + "ms_" +
                                    std::to_string(info.param.fs) + "Hz";
                         });

// Impulses 1 at s and A at s + k: the second one is early exactly while k
// lies inside the window.
TEST(EnergyRatios, TwoImpulsesOnBothSidesOfEachWindowEnd) {
    const int fs = 48000, n = 12000, s = 100;
    const double A = 0.5;
    const PirParams hd = Header(fs, n);
    const int w50 = int(0.05 * fs), w80 = int(0.08 * fs);
    for (int k : {w50 - 1, w50, w80 - 1, w80}) {
        std::vector<float> e(n, 0.0f);
        e[s] = 1.0f;
        e[s + k] = float(A);
        SCOPED_TRACE(k);
        // A window holding all the energy leaves no late part: 0.
        EXPECT_DOUBLE_EQ(EnergyC50(hd, e.data(), s), k < w50 ? 0.0 : -10 * std::log10(A));
        EXPECT_DOUBLE_EQ(EnergyC80(hd, e.data(), s), k < w80 ? 0.0 : -10 * std::log10(A));
        EXPECT_DOUBLE_EQ(EnergyD50(hd, e.data(), s), k < w50 ? 100.0 : 100.0 / (1 + A));
        EXPECT_NEAR(EnergyCentreTime(hd, e.data(), s, n).value_or(-1), 1000.0 * k / fs * A / (1 + A), 1e-9);
    }
}

TEST(EnergyRatios, WindowEdgesAndEmptyRecords) {
    const int fs = 1000, n = 200;  // C80 window 80, C50 and D50 window 50
    const PirParams hd = Header(fs, n);
    std::vector<float> e(n, 1.0f);
    EXPECT_EQ(EnergyC80(hd, e.data(), 121), 1.0);  // does not fit
    EXPECT_EQ(EnergyC80(hd, e.data(), 120), 0.0);  // ends at the last sample
    EXPECT_NEAR(EnergyC80(hd, e.data(), -5), 10 * std::log10(80.0 / 120.0), 1e-12);  // start 0
    EXPECT_EQ(EnergyC50(hd, e.data(), 151), 1.0);
    EXPECT_EQ(EnergyC50(hd, e.data(), 150), 0.0);
    EXPECT_EQ(EnergyD50(hd, e.data(), 150), 1.0);
    EXPECT_NEAR(EnergyD50(hd, e.data(), 0), 25.0, 1e-12);
    EXPECT_EQ(EnergyCentreTime(hd, e.data(), 10, 10), std::nullopt);
    std::vector<float> zero(n, 0.0f);
    EXPECT_EQ(EnergyD50(hd, zero.data(), 0), 100.0);
    EXPECT_EQ(EnergyC80(hd, zero.data(), 0), 0.0);
    EXPECT_EQ(EnergyCentreTime(hd, zero.data(), 0, n), std::nullopt);
}

// A rate ≤ 0 or a count outside 1 … 262,144 gives 0 everywhere, and no decay time or centre time.
TEST(HeaderChecks, UnusableHeadersGiveZero) {
    std::vector<float> v(1000, 1.0f);
    for (int i = 0; i < 1000; ++i) v[i] = -0.01f * i;
    for (PirParams hd : {Header(0, 1000), Header(-48000, 1000), Header(48000, 0), Header(48000, 262145)}) {
        double r = 5;
        EXPECT_EQ(DecayTimeFromRange(hd, v.data(), 0, 500, r), std::nullopt);
        EXPECT_EQ(DecayEdt(hd, v.data(), 0), std::nullopt);
        EXPECT_EQ(EnergyC80(hd, v.data(), 0), 0.0);
        EXPECT_EQ(EnergyC50(hd, v.data(), 0), 0.0);
        EXPECT_EQ(EnergyD50(hd, v.data(), 0), 0.0);
        EXPECT_EQ(EnergyCentreTime(hd, v.data(), 0, 1000), std::nullopt);
    }
}

TEST(DecayTimes, RangeChecksAndFlatCurves) {
    const int fs = 1000, n = 1000;
    const PirParams hd = Header(fs, n);
    std::vector<float> line(n), flat(n, -3.0f);
    for (int i = 0; i < n; ++i) line[i] = -0.1f * i;  // −100 dB/s: T = 0.6 s
    double r = 0;
    EXPECT_NEAR(DecayTimeFromRange(hd, line.data(), 100, 600, r).value_or(-1), 0.6, 1e-6);
    EXPECT_NEAR(DecayTimeFromRange(hd, line.data(), 600, 100, r).value_or(-1), 0.6, 1e-6);  // either order
    EXPECT_NEAR(DecayTimeFromRange(hd, line.data(), 100, n, r).value_or(-1), 0.6, 1e-6);    // b may be n
    EXPECT_NEAR(r, -1.0, 1e-9);
    const struct {
        int a, b;
    } refused[] = {{-1, 10}, {n, 10}, {10, n + 1}, {10, -1}, {10, 11}, {10, 10}};
    for (auto [a, b] : refused) EXPECT_EQ(DecayTimeFromRange(hd, line.data(), a, b, r), std::nullopt) << a << " " << b;
    // A flat range has no decay time (and r = 1: every value fits).
    EXPECT_EQ(DecayTimeFromRange(hd, flat.data(), 0, 500, r), std::nullopt);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(DecayEdt(hd, flat.data(), 0), std::nullopt);
    EXPECT_EQ(DecayEdt(hd, line.data(), -1), std::nullopt);
    EXPECT_EQ(DecayEdt(hd, line.data(), n), std::nullopt);
}

TEST(DecayTimes, EdtStartsAtTheLastPointWithinOneDb) {
    const int fs = 1000, n = 400;
    const PirParams hd = Header(fs, n);
    // Flat for 50 samples, then −0.1 dB per sample: the fit runs from the
    // last point within 1 dB (sample 60) over the next 10 dB.
    std::vector<float> c(n);
    for (int i = 0; i < n; ++i) c[i] = i < 50 ? 0.0f : -0.1f * (i - 50);
    EXPECT_NEAR(DecayEdt(hd, c.data(), 0).value_or(-1), 0.6, 1e-4);
}

// Least squares against the mean-centred form.
TEST(DecayFits, MatchTheCentredLeastSquaresForm) {
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.5);
    const int count = 300;
    const double step = 0.01;
    std::vector<float> y(count);
    std::vector<double> p(count);
    for (int i = 0; i < count; ++i) {
        y[i] = float(3.0 - 20.0 * step * i + noise(gen));
        p[i] = std::pow(10.0, y[i] / 10.0);
    }
    double mx = 0, my = 0;
    for (int i = 0; i < count; ++i) mx += step * i / count, my += double(y[i]) / count;
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < count; ++i) {
        const double dx = step * i - mx, dy = y[i] - my;
        sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
    }
    const double slope = sxy / sxx, icpt = my - slope * mx, r = sxy / std::sqrt(sxx * syy);
    double b = 0, c = 0, rr = 0;
    ASSERT_EQ(DecayFit(step, count, b, c, rr, y.data()), 1);
    EXPECT_NEAR(c, slope, 1e-9);
    EXPECT_NEAR(b, icpt, 1e-9);
    EXPECT_NEAR(rr, r, 1e-9);
    ASSERT_EQ(DecayFitDb(step, count, b, c, rr, p.data()), 1);
    EXPECT_NEAR(c, slope, 1e-5);
    EXPECT_NEAR(b, icpt, 1e-5);
    EXPECT_NEAR(rr, r, 1e-6);
}

TEST(DecayFits, DegenerateRows) {
    double b = 9, c = 9, r = 9;
    const float two[2] = {1.0f, 2.0f};
    const double zeros[3] = {0.0, 1e-41, 0.0};
    EXPECT_EQ(DecayFit(1.0, 1, b, c, r, two), 0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(DecayFit(0.0, 2, b, c, r, two), 0);  // all x equal: Sxx' = 0
    const float same[3] = {4.0f, 4.0f, 4.0f};
    ASSERT_EQ(DecayFit(0.5, 3, b, c, r, same), 1);  // Syy' = 0
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(b, 4.0);
    ASSERT_EQ(DecayFitDb(1.0, 3, b, c, r, zeros), 1);  // values below 1e-40 are −400 dB
    EXPECT_EQ(b, -400.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(r, 1.0);
}

TEST(Schroeder, TruncationSubtractionAndEmptyTotals) {
    // Truncation with tail 0 integrates everything.
    std::vector<float> e = {4, 3, 2, 1};
    SchroederIntegrate(e.data(), 4, 0, kDecayTruncation);
    EXPECT_FLOAT_EQ(e[0], 0.0f);
    EXPECT_FLOAT_EQ(e[1], float(10 * std::log10(0.6)));
    EXPECT_FLOAT_EQ(e[3], float(10 * std::log10(0.1)));
    // Truncation of the last two samples.
    e = {4, 3, 2, 1};
    SchroederIntegrate(e.data(), 4, 2, kDecayTruncation);
    EXPECT_FLOAT_EQ(e[1], float(10 * std::log10(3.0 / 7.0)));
    EXPECT_EQ(e[2], -100.0f);
    EXPECT_EQ(e[3], -100.0f);
    // Subtraction of the tail mean 1.5: 2.5 1.5 0.5 −0.5; the negative sum at
    // the end becomes 0, then −100 dB.
    e = {4, 3, 2, 1};
    SchroederIntegrate(e.data(), 4, 2, kDecaySubtraction);
    EXPECT_FLOAT_EQ(e[1], float(10 * std::log10(1.5 / 4.0)));
    EXPECT_EQ(e[2], -100.0f);
    EXPECT_EQ(e[3], -100.0f);
    // A total ≤ 0 after subtraction: −100 dB throughout, nothing divided by it.
    e = {1, 1, 5, 5};
    SchroederIntegrate(e.data(), 4, 2, kDecaySubtraction);
    for (float v : e) EXPECT_EQ(v, -100.0f);
    e = {0, 0, 0};
    SchroederIntegrate(e.data(), 3, 0, kDecayTruncation);
    for (float v : e) EXPECT_EQ(v, -100.0f);
    // Another method leaves the energy as it is; a negative tail counts as 0.
    e = {4, 3, 2, 1};
    SchroederIntegrate(e.data(), 4, 2, 7);
    EXPECT_FLOAT_EQ(e[3], -10.0f);
    e = {4, 3, 2, 1};
    SchroederIntegrate(e.data(), 4, -3, kDecaySubtraction);
    EXPECT_FLOAT_EQ(e[3], -10.0f);
}

TEST(EnvelopeAndOnset, Rows) {
    std::vector<float> e(200, 0.0f);
    e[100] = 2.0f;
    std::vector<float> out(200);
    EnergyEnvelopeDb(e.data(), out.data(), 200);
    // Sums over 64 samples from i: 2 for i in 37 … 100, 0 elsewhere.
    EXPECT_EQ(out[36], -100.0f);
    EXPECT_EQ(out[37], 0.0f);
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_EQ(out[101], -100.0f);
    // n ≤ 64 only copies and normalises.
    std::vector<float> small = {1.0f, 10.0f, 0.0f};
    EnergyEnvelopeDb(small.data(), out.data(), 3);
    EXPECT_FLOAT_EQ(out[0], -10.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], -100.0f);
    std::vector<float> none(10, 0.0f);
    EnergyEnvelopeDb(none.data(), out.data(), 10);
    EXPECT_EQ(out[0], -100.0f);

    const std::vector<float> peakFirst = {5.0f, 1.0f, 4.0f};
    EXPECT_EQ(EnergyOnset(3, peakFirst.data()), 0);
    const std::vector<float> rising = {9.0f, 0.1f, 0.5f, 2.0f, -10.0f, 3.0f};  // index 0 never examined
    EXPECT_EQ(EnergyOnset(6, rising.data()), 3);
    const std::vector<float> ties = {0.0f, -1.0f, 1.0f};  // the first peak wins; nothing before it
    EXPECT_EQ(EnergyOnset(3, ties.data()), 1);
}

// ---- Noise tail ------------------------------------------------------------

// Energy a^i over a floor of squared Gaussian noise 50 dB down.
std::vector<float> DecayOverFloor(double t, int fs, int n, unsigned seed, double floorDb) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> g(0.0, 1.0);
    const double a = std::pow(10.0, -6.0 / (t * fs)), fl = std::pow(10.0, floorDb / 10);
    std::vector<float> e(n);
    double p = 1.0;
    for (int i = 0; i < n; ++i, p *= a) {
        const double x = g(gen);
        e[i] = float(p + fl * x * x);
    }
    return e;
}

TEST(NoiseTail, FindsTheCrossingOfDecayAndFloor) {
    const int fs = 48000, n = 131072;
    for (double t : {0.5, 1.0}) {
        for (unsigned seed : {1u, 2u}) {
            const auto e = DecayOverFloor(t, fs, n, seed, -50.0);
            const double crossing = 50.0 / 60.0 * t * fs;
            // Two intervals of the refined grid at most (3 … 10 per 10 dB).
            const double slack = 2 * (t * fs / 6) / 3;
            SCOPED_TRACE(testing::Message() << "T " << t << " seed " << seed);
            EXPECT_NEAR(DecayNoiseTailLength(e.data(), n, kDecayTruncation, fs), n - crossing, slack);
            // Subtraction estimates the noise from where the decay lies 10 dB below it.
            EXPECT_NEAR(DecayNoiseTailLength(e.data(), n, kDecaySubtraction, fs), n - crossing - t * fs / 6,
                        slack);
        }
    }
}

TEST(NoiseTail, EdgeRows) {
    // A peak followed at once by a constant floor: the estimate stops after
    // the first interval (16 intervals of 100 samples): 14·100 − 50.
    std::vector<float> e(1600, 1e-6f);
    e[0] = 1.0f;
    EXPECT_EQ(DecayNoiseTailLength(e.data(), 1600, kDecayTruncation, 48000), 1350);
    EXPECT_EQ(DecayNoiseTailLength(e.data(), 1600, kDecaySubtraction, 48000), 1350);
    // Fewer than 16 samples, no rate, no energy: no tail.
    EXPECT_EQ(DecayNoiseTailLength(e.data(), 15, kDecayTruncation, 48000), 0);
    EXPECT_EQ(DecayNoiseTailLength(e.data(), 1600, kDecayTruncation, 0.0f), 0);
    EXPECT_EQ(DecayNoiseTailLength(e.data(), 1600, kDecayTruncation, NAN), 0);
    // A record without energy falls below its (zero) threshold at once:
    // 16 intervals of 300 samples, 14·300 − 150.
    std::vector<float> zero(4800, 0.0f);
    for (int m : {0, 1}) EXPECT_EQ(DecayNoiseTailLength(zero.data(), 4800, m, 48000), 4050);
    // A "decay" that rises for ten intervals before the floor has no line to
    // follow down to the noise: no tail.
    std::vector<float> rising(1600, 1e-4f);
    for (int i = 0; i < 100; ++i) rising[i] = 10.0f;
    for (int i = 100; i < 1100; ++i) rising[i] = 0.01f * (1.0f + i / 1000.0f);
    for (int m : {0, 1}) EXPECT_EQ(DecayNoiseTailLength(rising.data(), 1600, m, 48000), 0);
    // Non-finite energy never reaches an integer conversion.
    for (float bad : {NAN, INFINITY}) {
        auto e2 = DecayOverFloor(0.2, 48000, 48000, 4, -50.0);
        e2[20000] = bad;
        for (int m : {0, 1}) {
            const int tail = DecayNoiseTailLength(e2.data(), 48000, m, 48000);
            EXPECT_GE(tail, 0);
            EXPECT_LE(tail, 48000);
        }
    }
}

TEST(NoiseTail, ZeroPaddedRecordsStayInRange) {
    // An imported response padded with exact zeros: interval sums of 0 must
    // not reach a logarithm or an integer conversion.
    const int fs = 44100, n = 65536;
    auto e = DecayOverFloor(0.4, fs, n, 3, -60.0);
    std::fill(e.begin() + n / 2, e.end(), 0.0f);
    for (int m : {0, 1}) {
        const int tail = DecayNoiseTailLength(e.data(), n, m, fs);
        EXPECT_GE(tail, 0);
        EXPECT_LE(tail, n);
    }
    // Exact zeros right after the peak.
    std::vector<float> spike(n, 0.0f);
    spike[10] = 1.0f;
    for (int m : {0, 1}) {
        const int tail = DecayNoiseTailLength(spike.data(), n, m, fs);
        EXPECT_GE(tail, 0);
        EXPECT_LE(tail, n);
    }
    // A long record uses 256 intervals, a short one 16: both stay in range.
    std::vector<float> longRec(262144, 0.0f);
    longRec[0] = 1;
    EXPECT_LE(DecayNoiseTailLength(longRec.data(), 262144, 0, 8000), 262144);
}

}  // namespace

namespace {

// Noise of a known spectrum, a two-pole resonance (x[i] = 1.6·x[i−1] −
// 0.8·x[i−2] + w[i]), whitened by the filter fitted to its second half:
// what comes out is the white noise w that made it; a stretch too short for
// the fit, silent or white already whitens nothing.
TEST(DecayWhitening, AResonantNoiseComesOutAsTheWhiteNoiseThatMadeIt) {
    constexpr int n = 48000;
    std::vector<float> x(static_cast<std::size_t>(n)), w(x.size());
    std::mt19937 rng(4);
    std::normal_distribution<float> g(0.0f, 0.01f);
    double x1 = 0, x2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        w[i] = g(rng);
        const double v = 1.6 * x1 - 0.8 * x2 + w[i];
        x[i] = float(v);
        x2 = x1, x1 = v;
    }
    std::vector<float> energy;
    ASSERT_TRUE(DecayWhitenedEnergy(x.data(), n, n / 2, n, energy));
    ASSERT_EQ(energy.size(), x.size());
    double e = 0, ww = 0, wrong = 0;
    for (int i = 100; i < n; ++i) {
        e += energy[std::size_t(i)];
        ww += double(w[std::size_t(i)]) * w[std::size_t(i)];
        // The whitened sample is ±w: its energy lies on w's.
        wrong += std::fabs(energy[std::size_t(i)] - double(w[std::size_t(i)]) * w[std::size_t(i)]);
    }
    EXPECT_NEAR(e / ww, 1.0, 0.01);
    EXPECT_LT(wrong / ww, 0.05);

    std::vector<float> untouched = {1.0f};
    EXPECT_FALSE(DecayWhitenedEnergy(x.data(), n, 0, kDecayWhitenLeast * kDecayWhitenOrder - 1, untouched));
    EXPECT_EQ(untouched, std::vector<float>{1.0f});
    // White noise is white already.
    EXPECT_FALSE(DecayWhitenedEnergy(w.data(), n, 0, n, untouched));
    const std::vector<float> silent(static_cast<std::size_t>(n), 0.0f);
    EXPECT_FALSE(DecayWhitenedEnergy(silent.data(), n, 0, n, untouched));
    EXPECT_FALSE(DecayWhitenedEnergy(x.data(), 0, 0, n, untouched));
}

}  // namespace
