#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "meters/averagers.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Db(double ms) { return 10.0 * std::log10(ms); }

struct Weighted {
    ExpAverager slow, fast;
    ImpulseAverager impulse;
    LinAverager linear;
    explicit Weighted(double fs, double T = 0) {
        SetTimeWeightingCoefficients(fs, T, &slow, &fast, &impulse, &linear);
    }
};

// Largest output of an averager fed a tone burst of the given length
// (starting at a zero crossing, squared by AddSquare), then silence long
// enough for the maximum to pass.
double BurstMaximum(Averager& a, double fs, double f, double burstSeconds, double after) {
    a.Reset();
    const long burst = std::lround(burstSeconds * fs);
    const long total = burst + long(after * fs);
    double peak = 0;
    for (long i = 0; i < total; ++i) {
        const double x = i < burst ? std::sin(2 * kPi * f * double(i) / fs) : 0.0;
        peak = std::max(peak, a.AddSquare(x));
    }
    return peak;
}

// IEC 61672-1 tone-burst response (4 kHz): maximum F and S level re the
// steady level of the same tone, for burst durations in ms.
TEST(Averagers, ToneBurstResponseFastAndSlow) {
    struct Row { double ms, fast, slow; bool hasSlow; };
    const Row rows[] = {
        {1000, 0.0, -2.0, true}, {500, -0.1, -4.1, true}, {200, -1.0, -7.4, true},
        {100, -2.6, -10.2, true}, {50, -4.8, -13.1, true}, {20, -8.3, -17.0, true},
        {10, -11.1, -20.0, true}, {5, -14.1, -23.0, true}, {2, -18.0, -27.0, true},
        {1, -21.0, 0, false}, {0.5, -24.0, 0, false}, {0.25, -27.0, 0, false},
    };
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        Weighted w(fs);
        const double steady = 0.5;  // mean square of a unit sine
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, " << r.ms << " ms");
            const double f = BurstMaximum(w.fast, fs, 4000, r.ms / 1000, 1.0);
            EXPECT_NEAR(Db(f / steady), r.fast, 0.15);
            if (r.hasSlow) {
                const double s = BurstMaximum(w.slow, fs, 4000, r.ms / 1000, 5.0);
                EXPECT_NEAR(Db(s / steady), r.slow, 0.15);
            }
        }
    }
}

// IEC 60651 single bursts at 2 kHz through the Impulse weighting.
TEST(Averagers, ImpulseSingleBursts) {
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        Weighted w(fs);
        for (auto [ms, expected] : {std::pair{20.0, -3.6}, {5.0, -8.8}, {2.0, -12.6}}) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, " << ms << " ms");
            EXPECT_NEAR(Db(BurstMaximum(w.impulse, fs, 2000, ms / 1000, 0.5) / 0.5), expected, 0.15);
        }
    }
}

// After a steady signal stops: F falls 34.7 dB/s, S 4.34 dB/s, the Impulse
// hold 2.9 dB/s.
TEST(Averagers, DecayRates) {
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(fs);
        Weighted w(fs);
        auto decay = [&](Averager& a) {
            a.Reset();
            for (long i = 0; i < long(10 * fs); ++i) a.Add(1.0);
            // The Impulse hold decays towards the falling rise: measure it
            // once the rise has gone (from 0.5 s to 1 s after the stop).
            for (long i = 0; i < long(fs / 2); ++i) a.Add(0.0);
            const double start = a.Get();
            for (long i = 0; i < long(fs / 2); ++i) a.Add(0.0);
            return Db(start / a.Get()) * 2.0;  // dB per second
        };
        EXPECT_NEAR(decay(w.fast), 34.7, 0.05);
        EXPECT_NEAR(decay(w.slow), 4.34, 0.01);
        EXPECT_NEAR(decay(w.impulse), 2.9, 0.01);
    }
}

// A 200 ms burst averaged linearly over 1 s reads 10·log10(0.2) = −7.0 dB.
TEST(Averagers, LinearAverageOfABurst) {
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        Weighted w(fs, 1.0);
        w.linear.Reset();
        double out = 0;
        for (long i = 0; i < long(fs); ++i)
            out = w.linear.AddSquare(i < long(0.2 * fs) ? std::sin(2 * kPi * 1000 * i / fs) : 0.0);
        EXPECT_NEAR(Db(out / 0.5), -7.0, 0.02) << fs;
    }
}

TEST(Averagers, LinearCases) {
    struct Case {
        double length, coefficient;
        std::vector<double> inputs, outputs;
    };
    const Case cases[] = {
        {3, 0.5, {1, 2, 3, 6}, {1, 1.5, 2, 4}},     // linear, then exponential
        {0, 0.5, {4, 4}, {2, 3}},                   // N = 0: exponential from output 0
        {1e300, 1, {2, 4, 6, 8}, {2, 3, 4, 5}},     // cumulative mean
    };
    for (const Case& c : cases) {
        LinAverager a;
        a.linearLength = c.length;
        a.coefficient = c.coefficient;
        for (int run = 0; run < 2; ++run) {  // Reset keeps N and the coefficient
            for (size_t i = 0; i < c.inputs.size(); ++i) EXPECT_DOUBLE_EQ(a.Add(c.inputs[i]), c.outputs[i]);
            EXPECT_DOUBLE_EQ(a.Get(), c.outputs.back());
            a.Reset();
            EXPECT_EQ(a.linearLength, c.length);
            EXPECT_EQ(a.coefficient, c.coefficient);
            EXPECT_EQ(a.Get(), 0);
        }
    }
    // AddSquare feeds the square.
    LinAverager b;
    EXPECT_DOUBLE_EQ(b.AddSquare(-3), 9);
}

TEST(Averagers, ConstructionValuesAndCoefficients) {
    ExpAverager e;
    ImpulseAverager im;
    LinAverager l;
    EXPECT_EQ(e.coefficient, 0.001);
    EXPECT_EQ(im.riseCoefficient, 0.001);
    EXPECT_EQ(im.decayCoefficient, 1.0);
    EXPECT_EQ(l.coefficient, 0.0001);
    EXPECT_EQ(l.linearLength, 1e300);

    SetTimeWeightingCoefficients(48000, 0, &e, nullptr, &im, &l);
    EXPECT_DOUBLE_EQ(e.coefficient, 1.0 / 48001.0);
    EXPECT_DOUBLE_EQ(im.riseCoefficient, 1 - std::exp(-1 / (0.035 * 48000)));
    EXPECT_DOUBLE_EQ(im.decayCoefficient, 1 - std::exp(-1 / (1.5 * 48000)));
    EXPECT_EQ(l.coefficient, 1.0);
    EXPECT_EQ(l.linearLength, 1e300);
    SetTimeWeightingCoefficients(48000, 10, nullptr, &e, nullptr, &l);
    EXPECT_DOUBLE_EQ(e.coefficient, 1.0 / 6001.0);
    EXPECT_DOUBLE_EQ(l.coefficient, 1.0 / 480001.0);
    EXPECT_EQ(l.linearLength, 480000.0);

    ExpAverager unity;
    unity.coefficient = 1;
    EXPECT_EQ(unity.Add(0.3), 0.3);
    EXPECT_EQ(unity.AddSquare(-2), 4.0);
}

// Impulse: the output follows the rise up, then holds above the falling rise
// and jumps back to it as soon as the rise reaches it again.
TEST(Averagers, ImpulseHoldsPeaks) {
    ImpulseAverager a;
    a.riseCoefficient = 0.1;
    a.decayCoefficient = 0.001;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(a.Add(1.0), a.rise);
    EXPECT_NEAR(a.Get(), 1.0, 1e-6);
    for (int i = 0; i < 100; ++i) {
        a.Add(0.0);
        EXPECT_GT(a.Get(), a.rise);
    }
    const double held = a.Get();
    EXPECT_GT(held, 0.9);
    int steps = 0;
    while (a.Add(1.0) != a.rise) ++steps;
    EXPECT_GT(steps, 0);
    EXPECT_GE(a.Get(), held * 0.99);
    a.Reset();
    EXPECT_EQ(a.Get(), 0);
    EXPECT_EQ(a.rise, 0);
    EXPECT_TRUE(std::isnan(a.Add(NAN)));  // a NaN passes through as the output
}

}  // namespace
