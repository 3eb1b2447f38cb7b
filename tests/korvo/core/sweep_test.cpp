// The stepped-sine run's computation without devices: the frequency list
// against the grid rules, the step timing as a table, and a step's analysis
// on synthetic records whose levels are closed forms (a gain and a phase, the
// harmonics of a polynomial, the one-channel RMS).
#include "korvo/core/korvo_sweep.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvo/core/korvo_records.h"

namespace {

// Braces on the setup give each field that is not set here its default instead of an indeterminate
// value, so the list tests depend on these four arguments and nothing left over.
KorvoRunSetup RunOf(float start, float stop, int resolution, int rate) {
    KorvoRunSetup r{};
    r.KorvoStartFr = start;
    r.KorvoStopFr = stop;
    r.KorvoResolution = resolution;
    r.SampleRate = rate;
    return r;
}

TEST(KorvoFrequencyList, DefaultsGiveTheGridsFrequencies) {
    std::vector<float> list;
    std::string error, warning;
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(20, 20000, 12, 48000), list, error, warning));
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning, "");
    // 20 Hz to 20 kHz is log2(1000) = 9.97 octaves, or 119.6 steps of a twelfth. The list goes on
    // until the stop is reached or passed, so 120 steps and the start make 121 points.
    ASSERT_EQ(list.size(), 121u);
    // The start is taken as given and not snapped: 20 Hz is 109.23 bins of 0.1831 Hz. That is why
    // the loop below checks the grid from index 1.
    EXPECT_EQ(list[0], 20.0f);
    // 20 Hz raised by a twelfth of an octave is 21.189 Hz, or 115.72 bins; rounded to bin 116 it
    // is 21.240234 Hz.
    EXPECT_NEAR(list[1], 21.240234, 1e-4);
    EXPECT_NEAR(list[2], 22.521973, 1e-4);
    EXPECT_NEAR(list.back(), 20585.816, 2e-3);
    // The last point passes the stop frequency, but by less than one step.
    EXPECT_GT(list.back(), 20000.0f);
    EXPECT_LT(list.back(), 20000.0 * std::pow(2.0, 1.0 / 12));
    const double bin = 48000.0 / 262144.0;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const double k = list[i] / bin;
        // The tolerance scales with the bin number because a float's rounding error is relative:
        // near bin 112,000 it allows about 0.02 bins, near bin 116 about 0.00002.
        EXPECT_NEAR(k, std::round(k), 2e-7 * k) << i;
        EXPECT_GT(list[i], list[i - 1]) << i;
        // Each step is the previous point raised by the resolution, snapped.
        const double expected = std::round(list[i - 1] * std::pow(2.0, 1.0 / 12) / bin) * bin;
        EXPECT_NEAR(list[i], expected, 1e-6 * expected) << i;
    }
}

TEST(KorvoFrequencyList, CountsOfTheOtherResolutions) {
    // At 6 points per octave 59.8 steps round up to 60, plus the start 61. At 36 the same sum
    // gives 360, yet 361 is right: each point is raised from the snapped one before it, so the
    // rounding carries along the list and can add a step.
    for (auto [resolution, count] : {std::pair{6, 61u}, std::pair{24, 241u}, std::pair{36, 361u}}) {
        std::vector<float> list;
        std::string error, warning;
        ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(20, 20000, resolution, 48000), list, error, warning));
        EXPECT_EQ(list.size(), count) << resolution;
    }
}

TEST(KorvoFrequencyList, StepsBelowABinAreSkippedSoTheListRises) {
    std::vector<float> list;
    std::string error, warning;
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(5, 100, 36, 48000), list, error, warning));
    // The start is read next and the loops need points to compare, so a short list stops the test
    // here.
    ASSERT_GT(list.size(), 10u);
    EXPECT_EQ(list[0], 5.0f);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i], list[i - 1]) << i;
    // Below about 9.4 Hz a step is smaller than a bin: fewer points than steps.
    int below = 0;
    for (float f : list) below += f < 9.4f;
    // The formula gives 32 steps from 5 to 9.4 Hz. That span holds bins 28 to 51, so a rising list
    // on the grid can have at most 24 points there plus the start, which is 25.
    EXPECT_LT(below, int(36 * std::log2(9.4 / 5.0)));
}

TEST(KorvoFrequencyList, RefusalsAndWarnings) {
    // The list is filled beforehand so that a refused call can be seen to leave it alone. The
    // later calls reuse it, and their checks would fail if old entries were kept in front.
    std::vector<float> list{1.0f, 2.0f};
    std::string error, warning;
    EXPECT_FALSE(KorvoBuildFrequencyList(RunOf(1000, 500, 12, 48000), list, error, warning));
    EXPECT_EQ(error, "Start frequency greater than stop frequency!");
    EXPECT_EQ(list, (std::vector<float>{1.0f, 2.0f}));  // nothing touched

    // A stop above half the rate is a warning and not a refusal: the call still succeeds and the
    // list ends below 24 kHz.
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(1000, 30000, 12, 48000), list, error, warning));
    EXPECT_EQ(warning, "Stop frequency greater than half of the sampling rate!");
    EXPECT_LT(list.back(), 24000.0f);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i], list[i - 1]);

    // Stop just under half the rate, where the grid's last bin ends the list.
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(20000, 23990, 36, 48000), list, error, warning));
    EXPECT_LT(list.back(), 24000.0f);

    // An edited profile's resolution still ends the list.
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(20, 20000, 0, 48000), list, error, warning));
    // Resolution 0 has no meaningful step, since 1 / 0 octaves is not a number to step by. The
    // test asks just that the call returns with a list of some length, not for particular
    // frequencies.
    EXPECT_GT(list.size(), 5u);
    // At most 1023 points.
    ASSERT_TRUE(KorvoBuildFrequencyList(RunOf(20, 20000, 200, 48000), list, error, warning));
    // 200 points per octave would need nearly 2,000 steps for this range, fewer where a step is
    // below a bin but still far more than the limit.
    EXPECT_EQ(list.size(), 1023u);
}

TEST(KorvoStepTiming, Table) {
    // A negative N, L, T or Tt means that the row makes no claim about that value; the guards in
    // the loop skip it.
    struct Case {
        float f;
        int rate;
        float intg, trans, delay;
        bool ok;
        int N, L;
        float T, Tt;
    };
    // L is the integration time, transient and delay together, with a tenth added, in samples. The
    // second row gives (2.001 + 0.02 + 0.5) * 1.1 * 96000 = 266,217 and is refused; without the
    // half second of delay it is 213,417 and is accepted. The transient of 0.01 s is raised to the
    // shortest one passed in, 0.02 s.
    const Case cases[] = {
        // T = max(0.2, 5 periods) = 0.5 s, N 24,000, then one period more: 0.6 s.
        {10, 48000, 0.2f, 0.0f, 0.0f, true, 28800, int((0.6 + 0.2) * 1.1 * 48000), 0.6f, 0.2f},
        {1000, 96000, 2.0f, 0.01f, 0.5f, false, 192096, 266217, 2.001f, 0.02f},
        {1000, 96000, 2.0f, 0.01f, 0.0f, true, 192096, 213417, 2.001f, 0.02f},
        // Below 20 Hz: 3, 4 and 5 periods at 192, 96 and 48 kHz (plus one).
        {19, 192000, 0.01f, 0.0f, 0.0f, true, -1, -1, 4.0f / 19, -1},
        {19, 96000, 0.01f, 0.0f, 0.0f, true, -1, -1, 5.0f / 19, -1},
        {19, 48000, 0.01f, 0.0f, 0.0f, true, -1, -1, 6.0f / 19, -1},
        {20, 192000, 0.01f, 0.0f, 0.0f, true, -1, -1, 6.0f / 20, -1},
        // At least 2048 samples: 2048 / 48000 s holds 42.67 periods of 1 kHz, so 43.
        {1000, 48000, 0.001f, 0.0f, 0.0f, true, 2064, -1, 0.043f, 0.02f},
        // The transient: at most 1 s, then at least two periods.
        {1, 48000, 0.2f, 5.0f, 0.0f, false, -1, -1, 6.0f, 2.0f},
        {100, 48000, 0.2f, 5.0f, 0.0f, true, -1, -1, -1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " Hz at " + std::to_string(c.rate));
        KorvoStepTiming t{};
        // The timing is filled in for a refused step too, so the checks below also hold for rows
        // whose ok is false.
        EXPECT_EQ(KorvoStepTimingFor(c.f, c.rate, c.intg, c.trans, c.delay, 0.02f, t), c.ok);
        if (c.N >= 0) { EXPECT_EQ(t.N, c.N); }
        if (c.L >= 0) { EXPECT_EQ(t.L, c.L); }
        if (c.T >= 0) { EXPECT_NEAR(t.T, c.T, 1e-5); }
        if (c.Tt >= 0) { EXPECT_NEAR(t.Tt, c.Tt, 1e-6); }
        EXPECT_GE(t.N, 2048);
        // The cast cuts the fraction off, so the expectation repeats the same double product; a
        // rounded count could differ by one sample.
        EXPECT_EQ(t.transSamples, int(double(c.rate) * t.Tt));
        // An accepted record must hold the whole analysis window after the transient has been cut
        // away. Refused rows carry no such promise.
        if (c.ok) { EXPECT_GE(t.L, t.N + t.transSamples); }
    }
    // The voltage-stepped windows' longer shortest transient.
    KorvoStepTiming t{};
    ASSERT_TRUE(KorvoStepTimingFor(1000, 48000, 0.3f, 0.0f, 0.0f, 0.05f, t));
    EXPECT_NEAR(t.Tt, 0.05f, 1e-7);
}

// ---- the analysis of one step

constexpr int kRate = 48000;

std::vector<float> Sine(int n, double f, double amplitude, double phaseDeg) {
    // The fill value has a purpose: x(std::size_t(n)) alone would be read as the declaration of a
    // function with a parameter n.
    std::vector<float> x(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * f * i / kRate + phaseDeg * std::numbers::pi / 180));
    return x;
}

TEST(KorvoAnalyseStep, AGainAndAPhaseShift) {
    struct Case {
        double f, gain, shift;
    };
    // 125.5 Hz has 382.47 samples per period, so its window does not end on a whole period and the
    // tolerances must cover that. The shifts stay inside -180 to 180 degrees, so they compare
    // without wrapping.
    for (const Case& c : {Case{1000, 0.5, 30}, Case{125.5, 2.0, -120}, Case{10000, 0.01, 170}}) {
        SCOPED_TRACE(c.f);
        KorvoStepTiming t{};
        ASSERT_TRUE(KorvoStepTimingFor(float(c.f), kRate, 0.1f, 0, 0, 0.02f, t));
        std::vector<float> ref = Sine(t.N, c.f, 0.3, 10);
        std::vector<float> resp = Sine(t.N, c.f, 0.3 * c.gain, 10 + c.shift);
        auto curve = std::make_unique<KorvoData>();
        // The response comes first and the reference second. The 2 selects the two-channel
        // analysis, which gives the response relative to the reference, so the common amplitude
        // 0.3 and phase 10 cancel.
        KorvoAnalyseStep(resp.data(), ref.data(), t.N, float(c.f), kRate, 2, 1.0f, *curve);
        ASSERT_EQ(curve->count, 1);
        EXPECT_NEAR(curve->magnDb[0], 20 * std::log10(c.gain), 0.005);
        EXPECT_NEAR(curve->phaseDeg[0], c.shift, 0.05);
        EXPECT_EQ(curve->GetCursor(), 0);
        // A compensation factor scales the magnitude.
        resp = Sine(t.N, c.f, 0.3 * c.gain, 10 + c.shift);
        // Both records are made anew, so the second result does not depend on what the first call
        // left in the buffers.
        ref = Sine(t.N, c.f, 0.3, 10);
        KorvoAnalyseStep(resp.data(), ref.data(), t.N, float(c.f), kRate, 2, 0.5f, *curve);
        // The second call appends to the same curve, hence index 1. A gain of 0.5 with a factor of
        // 0.5 reads 20 log10(0.25) = -12.04 dB.
        EXPECT_NEAR(curve->magnDb[1], 20 * std::log10(c.gain * 0.5), 0.005);
        EXPECT_EQ(curve->GetCursor(), 1);
    }
}

TEST(KorvoAnalyseStep, HarmonicsOfAPolynomialAgainstTheirClosedForms) {
    // y = x + a2 x^2 + a3 x^3 with x = A sin: fundamental 1 + 3 a3 A^2 / 4,
    // second harmonic a2 A / 2 and third a3 A^2 / 4 of the reference.
    const double A = 0.5, a2 = 0.02, a3 = 0.05, f = 1000;
    KorvoStepTiming t{};
    ASSERT_TRUE(KorvoStepTimingFor(float(f), kRate, 0.2f, 0, 0, 0.02f, t));
    std::vector<float> ref = Sine(t.N, f, A, 0);
    std::vector<float> resp(ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const double x = ref[i];
        resp[i] = float(x + a2 * x * x + a3 * x * x * x);
    }
    auto curve = std::make_unique<KorvoData>();
    KorvoAnalyseStep(resp.data(), ref.data(), t.N, float(f), kRate, 2, 1.0f, *curve);
    ASSERT_EQ(curve->count, 1);
    // The levels are relative to the reference, not to the response's own fundamental: 0.02 * 0.5
    // / 2 = 0.005 is -46.02 dB and 0.05 * 0.25 / 4 = 0.003125 is -50.10 dB.
    const double d2 = 20 * std::log10(a2 * A / 2), d3 = 20 * std::log10(a3 * A * A / 4);
    EXPECT_NEAR(curve->magnDb[0], 20 * std::log10(1 + 3 * a3 * A * A / 4), 0.002);
    EXPECT_NEAR(curve->d2Db[0], d2, 0.01);
    EXPECT_NEAR(curve->d3Db[0], d3, 0.01);
    // A cubic makes no harmonic above the third, so these read what rounding and the window leave
    // behind.
    EXPECT_LT(curve->d4Db[0], -100);
    EXPECT_LT(curve->d5Db[0], -100);
    EXPECT_LT(curve->d6Db[0], -100);
    // THD adds the harmonics as powers, not as decibels: -46.02 and -50.10 dB together make -44.59
    // dB.
    EXPECT_NEAR(curve->thdDb[0], 10 * std::log10(std::pow(10, d2 / 10) + std::pow(10, d3 / 10)), 0.01);
    EXPECT_EQ(curve->distCount, 1);
    EXPECT_EQ(curve->d6Count, 1);
}

TEST(KorvoAnalyseStep, HarmonicsStopAtHalfTheRate) {
    struct Case {
        float f;
        int dist, d3, d4, d5, d6;
    };
    // At 7 kHz the harmonics at 14 and 21 kHz lie below 24 kHz and the fourth at 28 kHz does not.
    // At 13 kHz even the second is too high. At 2 kHz the sixth is at 12 kHz, so D4 to D6 are
    // counted although the cubic puts nothing there: frequency decides, not level.
    for (const Case& c : {Case{7000, 1, 1, 0, 0, 0}, Case{13000, 0, 0, 0, 0, 0}, Case{2000, 1, 1, 1, 1, 1}}) {
        SCOPED_TRACE(c.f);
        KorvoStepTiming t{};
        ASSERT_TRUE(KorvoStepTimingFor(c.f, kRate, 0.05f, 0, 0, 0.02f, t));
        std::vector<float> ref = Sine(t.N, c.f, 0.5, 0);
        std::vector<float> resp(ref.size());
        for (std::size_t i = 0; i < ref.size(); ++i) resp[i] = ref[i] + 0.1f * ref[i] * ref[i] + 0.1f * ref[i] * ref[i] * ref[i];
        auto curve = std::make_unique<KorvoData>();
        KorvoAnalyseStep(resp.data(), ref.data(), t.N, c.f, kRate, 2, 1.0f, *curve);
        // The magnitude point is stored even when no harmonic fits below half the rate.
        EXPECT_EQ(curve->count, 1);
        EXPECT_EQ(curve->distCount, c.dist);
        EXPECT_EQ(curve->d3Count, c.d3);
        EXPECT_EQ(curve->d4Count, c.d4);
        EXPECT_EQ(curve->d5Count, c.d5);
        EXPECT_EQ(curve->d6Count, c.d6);
        if (c.f == 7000) {
            // THD from D2 and D3 alone.
            const double p = std::pow(10, curve->d2Db[0] / 10) + std::pow(10, curve->d3Db[0] / 10);
            EXPECT_NEAR(curve->thdDb[0], 10 * std::log10(p), 1e-3);
        }
    }
}

TEST(KorvoAnalyseStep, OneChannelIsTheRmsInDbvWithPhaseZero) {
    const double f = 440, A = 0.8;
    KorvoStepTiming t{};
    ASSERT_TRUE(KorvoStepTimingFor(float(f), kRate, 0.2f, 0, 0, 0.02f, t));
    std::vector<float> gen = Sine(t.N, f, 0.1, 0);
    std::vector<float> resp = Sine(t.N, f, A, 73);
    auto curve = std::make_unique<KorvoData>();
    KorvoAnalyseStep(resp.data(), gen.data(), t.N, float(f), kRate, 1, 1.0f, *curve);
    ASSERT_EQ(curve->count, 1);
    // 0.8 / sqrt(2) = 0.566 V is -4.95 dBV. A ratio to the generator's 0.1 would read +18.06 dB,
    // and the 73 degrees must not show in the phase.
    EXPECT_NEAR(curve->magnDb[0], 20 * std::log10(A / std::sqrt(2.0)), 0.005);
    EXPECT_EQ(curve->phaseDeg[0], 0.0f);
    // Silence reads -200 dB.
    std::vector<float> zero(std::size_t(t.N), 0.0f);
    gen = Sine(t.N, f, 0.1, 0);
    KorvoAnalyseStep(zero.data(), gen.data(), t.N, float(f), kRate, 2, 1.0f, *curve);
    // Exact equality holds because silence gives the floor value itself, where a bare logarithm of
    // zero would be minus infinity. THD reads -200 as well, not the -193 dB that five harmonics at
    // -200 would add up to.
    EXPECT_EQ(curve->magnDb[1], -200.0f);
    EXPECT_EQ(curve->d2Db[1], -200.0f);
    EXPECT_EQ(curve->thdDb[1], -200.0f);
}

TEST(KorvoAnalyseStep, AFullCurveTakesNothing) {
    auto curve = std::make_unique<KorvoData>();
    // The curve is filled to its limit, and -50 and -49 mark the last point's distortion. If the
    // analysis went on to set harmonics after its point had been turned down, it would overwrite
    // them.
    for (int i = 0; i < KorvoData::kMaxPoints; ++i) {
        ASSERT_TRUE(curve->PushPoint(100.0f + float(i), -3.0f, 0.0f));
        curve->SetLastD2(-50.0f);
        curve->SetLastThd(-49.0f);
    }
    KorvoStepTiming t{};
    ASSERT_TRUE(KorvoStepTimingFor(1200.0f, kRate, 0.05f, 0, 0, 0.02f, t));
    std::vector<float> ref = Sine(t.N, 1200, 0.5, 0);
    std::vector<float> resp = ref;
    // The square term puts D2 at 0.2 * 0.5 / 2 = 0.05, or -26 dB, far enough from -50 for an
    // overwrite to show.
    for (float& v : resp) v += 0.2f * v * v;
    KorvoAnalyseStep(resp.data(), ref.data(), t.N, 1200.0f, kRate, 2, 1.0f, *curve);
    EXPECT_EQ(curve->count, KorvoData::kMaxPoints);
    EXPECT_EQ(curve->d2Db[KorvoData::kMaxPoints - 1], -50.0f);
    EXPECT_EQ(curve->thdDb[KorvoData::kMaxPoints - 1], -49.0f);
}

TEST(KorvoInputScales, FullScaleGainsAndChannelDifference) {
    KorvoDeviceSetup dev{};
    dev.LineInFSmV = 2000;
    dev.ExtLeftGain = 10;
    dev.ExtRightGain = 0.5f;
    dev.LRdiffdB = 6;
    float l = 0, r = 0;
    KorvoInputScales(dev, l, r);
    // 2000 mV is 2 V at full scale, and the external gain of 10 divides it to 0.2. The right
    // channel also takes the 6 dB difference as a factor of 1.995: 2 * 1.995 / 0.5 = 7.98.
    EXPECT_FLOAT_EQ(l, 0.2f);
    EXPECT_NEAR(r, 2.0 * std::pow(10, 6 / 20.0) / 0.5, 1e-5);
}

}  // namespace
