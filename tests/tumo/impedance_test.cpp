// The impedance formulas without devices: the FFT-mode estimator on periodic
// frames built here (every bin exact) against the networks' closed forms,
// its averaging and calibration; the stepped-sine frequency list, step
// timing and the analysis of synthetic whole-period steps.
#include "tumo/tumo_impedance.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "korvo/core/korvo_tone.h"
#include "tumo/tumo_fft.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kRref = 100.0;

enum class Load { R8, RL, Driver };

// The load's impedance at f, from its equivalent circuit.
cd LoadZ(Load load, double f) {
    const cd j(0, 1);
    const double w = 2 * kPi * f;
    switch (load) {
    case Load::R8: return 8.0;
    case Load::RL: return 6.0 + j * w * 0.001;
    case Load::Driver: {
        const double re = 6, fs = 50, qms = 4, qes = 0.5, le = 0.0003, ws = 2 * kPi * fs;
        return re + j * w * le + (re * qms / qes) / (1.0 + j * qms * (w / ws - ws / w));
    }
    }
    return 0;
}

double PhaseDeg(cd z) { return std::atan(z.imag() / z.real()) * 180.0 / kPi; }

cd Bin(const std::vector<float>& s, int k) { return {s[std::size_t(2 * k)], s[std::size_t(2 * k + 1)]}; }
void SetBin(std::vector<float>& s, int k, cd v) {
    s[std::size_t(2 * k)] = float(v.real());
    s[std::size_t(2 * k + 1)] = float(v.imag());
}

class TumoImpedance : public ::testing::Test {
protected:
    static constexpr int kN = 32768, kRate = 48000;
    void SetUp() override {
        TumoGeneratorReset();
        std::vector<float> period(kN);
        ASSERT_EQ(TumoPinkNoisePeriodic(kN, period.data(), kRate), 1);
        TumoRealFftForward(period.data(), kN);
        x = period;
        cal.spectrum = nullptr;
        cal.fftLength = 0;
        cal.sampleRate = kRate;
        cal.ratio = 1;
    }
    // The loudspeaker side: X Z / (Z + Rref) per bin.
    std::vector<float> LoadSide(Load load) const {
        std::vector<float> y(kN, 0.0f);
        for (int k = 1; k < kN / 2; ++k) {
            const cd z = LoadZ(load, double(k) * kRate / kN);
            SetBin(y, k, Bin(x, k) * z / (z + kRref));
        }
        return y;
    }
    TumoImpedanceEstimator::Frame FrameOf(const std::vector<float>& left, const std::vector<float>& right, int avg,
                                          int ref = 1) const {
        return {left.data(), right.data(), kN, kRate, avg, float(kRref), ref, 20.0f, 20000.0f};
    }
    // Largest relative error of |Z| and largest phase error over bins 2 .. n/2 - 1.
    void Errors(const TumoImpedanceEstimator& e, Load load, double& mag, double& phase) const {
        mag = phase = 0;
        for (int k = 2; k < kN / 2; ++k) {
            const cd z = LoadZ(load, double(k) * kRate / kN);
            mag = std::max(mag, std::fabs(e.BinMagnitude()[std::size_t(k)] - std::abs(z)) / std::abs(z));
            phase = std::max(phase, std::fabs(e.BinPhase()[std::size_t(k)] - PhaseDeg(z)));
        }
    }
    std::vector<float> x;
    TumoCalibration cal{};
    TumoCurve curve;
};

}  // namespace

TEST(TumoImpedanceFormula, ZIsRrefGOverPMinusGAndEqualInputsCarryNoCurrent) {
    // P the generator side against itself, G the loudspeaker side against the
    // generator side: for a divider V_load = V_gen Z / (Z + Rref), G / P = Z / (Z + Rref).
    struct Case {
        cd z;        // the load; infinite for an open circuit
        bool current;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{8.0, true}, Case{cd(6, 6.283185307), true}, Case{0.0, true}, Case{1e6, true},
                          Case{inf, false}}) {
        SCOPED_TRACE(c.z.real());
        for (double p : {1.0, 3.7e-9}) {
            const cd g = std::isinf(c.z.real()) ? cd(p) : p * c.z / (c.z + 100.0);
            cd z(-1, -1);
            ASSERT_EQ(TumoImpedanceOf(p, g, 100, z), c.current);
            if (c.current) EXPECT_NEAR(std::abs(z - c.z), 0.0, 1e-9 * std::abs(c.z) + 1e-12);
            else EXPECT_EQ(z, cd(-1, -1));
        }
    }
    // Both sides silent carry no current either.
    cd z;
    EXPECT_FALSE(TumoImpedanceOf(0.0, 0.0, 100, z));
    EXPECT_EQ(TumoPrincipalPhaseDeg(cd(0, 0)), 0.0);
    EXPECT_EQ(TumoPrincipalPhaseDeg(cd(0, 2)), 90.0);
    EXPECT_NEAR(TumoPrincipalPhaseDeg(cd(-1, 1)), -45.0, 1e-12);  // the principal value
}

// A short (silent loudspeaker side) reads 0 ohm in every bin; an open load
// (the loudspeaker side equal to the generator side) leaves the curve
// without points and says so; a load after it reads again.
TEST_F(TumoImpedance, AShortReadsZeroAndAnOpenLoadStoresNothing) {
    const std::vector<float> silent(kN, 0.0f), normal = LoadSide(Load::R8);
    TumoImpedanceEstimator e;
    e.Process(FrameOf(silent, x, 0), cal, curve);
    EXPECT_FALSE(e.NoCurrent());
    ASSERT_GT(curve.count, 100);
    for (int i = 0; i < curve.count; ++i) ASSERT_EQ(curve.magnitude[i], 0.0f) << curve.frequency[i];
    for (int k = 1; k < kN / 2; ++k) ASSERT_EQ(e.BinMagnitude()[std::size_t(k)], 0.0f) << k;

    for (int ref : {1, 0}) {
        TumoCurve open = curve;
        e.Process(FrameOf(x, x, 0, ref), cal, open);
        EXPECT_TRUE(e.NoCurrent());
        EXPECT_EQ(open.count, 0);
    }

    e.Process(FrameOf(normal, x, 0), cal, curve);
    EXPECT_FALSE(e.NoCurrent());
    EXPECT_NEAR(curve.magnitude[curve.count / 2], 8.0f, 1e-3f);

    // Equal inputs only outside the curve's range do not count.
    std::vector<float> outside = normal;
    for (int k = 1; k < 10; ++k) SetBin(outside, k, Bin(x, k));  // below 15 Hz
    e.Process(FrameOf(outside, x, 0), cal, curve);
    EXPECT_FALSE(e.NoCurrent());
}

TEST_F(TumoImpedance, EveryBinGivesTheNetworksImpedanceForEitherReferenceInput) {
    for (Load load : {Load::R8, Load::RL, Load::Driver}) {
        for (int ref : {1, 0}) {
            SCOPED_TRACE(int(load) * 10 + ref);
            const std::vector<float> y = LoadSide(load);
            TumoImpedanceEstimator e;
            e.Process(ref == 1 ? FrameOf(y, x, 0, 1) : FrameOf(x, y, 0, 0), cal, curve);
            double mag = 0, phase = 0;
            Errors(e, load, mag, phase);
            EXPECT_LT(mag, 1e-4);
            EXPECT_LT(phase, 1e-2);
            EXPECT_EQ(e.BinMagnitude()[0], 0.0f);
            // The curve on its grid from 20 Hz to 20 kHz.
            EXPECT_NEAR(curve.frequency[0], 20.0f, 0.01f);
            EXPECT_NEAR(curve.frequency[curve.count - 1], 20000.0f, 1.0f);
            const int mid = curve.count / 2;
            EXPECT_NEAR(curve.magnitude[mid], std::abs(LoadZ(load, curve.frequency[mid])),
                        0.01 * std::abs(LoadZ(load, curve.frequency[mid])));
        }
    }
}

TEST_F(TumoImpedance, LinearAveragingOfNoiseOnTheLoadSideFallsAsOneOverRootK) {
    const std::vector<float> y = LoadSide(Load::RL);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    // Noise at about a tenth of the load signal's bin magnitude.
    double scale = 0;
    for (int k = 1; k < kN / 2; ++k) scale += std::norm(Bin(y, k));
    scale = 0.1 * std::sqrt(scale / (kN / 2));
    auto rmsError = [&](int frames) {
        TumoImpedanceEstimator e;
        for (int i = 0; i < frames; ++i) {
            std::vector<float> noisy = y;
            for (int k = 1; k < kN / 2; ++k) SetBin(noisy, k, Bin(y, k) + scale * cd(noise(rng), noise(rng)));
            e.Process(FrameOf(noisy, x, 1), cal, curve);
        }
        EXPECT_EQ(e.Averages(), frames);
        double sum = 0;
        int count = 0;
        for (int k = 100; k < 2000; ++k) {
            const double z = std::abs(LoadZ(Load::RL, double(k) * kRate / kN));
            sum += std::pow((e.BinMagnitude()[std::size_t(k)] - z) / z, 2);
            ++count;
        }
        return std::sqrt(sum / count);
    };
    const double e4 = rmsError(4), e64 = rmsError(64);
    EXPECT_GT(e4 / e64, 4.0 * 0.75);
    EXPECT_LT(e4 / e64, 4.0 * 1.3);
}

TEST_F(TumoImpedance, ExponentialAveragingWeightsTheNewestFrameOneFifth) {
    const std::vector<float> y1 = LoadSide(Load::R8), y2 = LoadSide(Load::RL);
    TumoImpedanceEstimator e;
    e.Process(FrameOf(y1, x, 2), cal, curve);
    EXPECT_EQ(e.Averages(), 5);
    e.Process(FrameOf(y2, x, 2), cal, curve);
    EXPECT_EQ(e.Averages(), 5);
    for (int k : {10, 300, 5000}) {
        const cd yMix = 0.8 * cd(Bin(y1, k)) + 0.2 * cd(Bin(y2, k));
        const cd want = kRref / (cd(Bin(x, k)) / yMix - 1.0);
        EXPECT_NEAR(e.BinMagnitude()[std::size_t(k)], std::abs(want), 1e-4 * std::abs(want)) << k;
        EXPECT_NEAR(e.BinPhase()[std::size_t(k)], PhaseDeg(want), 1e-2) << k;
    }
    // Reset and a change of averaging type restart the average.
    e.RequestReset();
    e.Process(FrameOf(y2, x, 1), cal, curve);
    EXPECT_EQ(e.Averages(), 1);
    e.Process(FrameOf(y2, x, 2), cal, curve);
    EXPECT_EQ(e.Averages(), 5);
    double mag = 0, phase = 0;
    Errors(e, Load::RL, mag, phase);  // the R8 frame is forgotten
    EXPECT_LT(mag, 1e-4);
}

TEST_F(TumoImpedance, ACalibrationOfTheSameLengthAndRateCorrectsTheRightInput) {
    // The right (reference) input reads 0.9 of the signal, 3 samples late.
    const double gain = 0.9, delay = 3;
    std::vector<float> right(kN, 0.0f), spectrum(kN, 0.0f);
    spectrum[0] = spectrum[1] = 1.0f;
    for (int k = 1; k < kN / 2; ++k) {
        const cd r = gain * std::polar(1.0, -2 * kPi * k * delay / kN);
        SetBin(right, k, cd(Bin(x, k)) * r);
        SetBin(spectrum, k, 1.0 / r);  // left / right with both on one signal
    }
    const std::vector<float> y = LoadSide(Load::Driver);
    cal.spectrum = spectrum.data();
    struct Case {
        int length, rate;
        bool applied;
    };
    for (const Case& c : {Case{kN, kRate, true}, Case{2 * kN, kRate, false}, Case{kN, 44100, false}}) {
        SCOPED_TRACE(c.length + c.rate);
        cal.fftLength = c.length;
        cal.sampleRate = c.rate;
        TumoImpedanceEstimator e;
        e.Process(FrameOf(y, right, 0), cal, curve);
        double mag = 0, phase = 0;
        Errors(e, Load::Driver, mag, phase);
        if (c.applied) {
            EXPECT_LT(mag, 1e-4);
            EXPECT_LT(phase, 1e-2);
        } else {
            EXPECT_GT(mag, 0.05);
        }
    }
}

TEST_F(TumoImpedance, ALengthThatIsNotAPowerOfTwoChangesNothing) {
    const std::vector<float> y = LoadSide(Load::R8);
    TumoImpedanceEstimator e;
    TumoImpedanceEstimator::Frame f = FrameOf(y, x, 1);
    f.n = 30000;
    curve.count = 7;
    e.Process(f, cal, curve);
    EXPECT_TRUE(e.BinMagnitude().empty());
    EXPECT_EQ(curve.count, 7);
}

// ---- stepped sine

namespace {

TumoMeasureSetup RangeSetup(float low, float high, int perOctave, int rate) {
    TumoRecordsReset();
    TumoSetRecordDefaults();
    TumoMeasureSetup s = *TumoMeasureSetupGet();
    s.LowCutOffHz = low;
    s.HighCutOffHz = high;
    s.SwResolution = perOctave;
    s.SampleRate = rate;
    return s;
}

}  // namespace

TEST(TumoFrequencyList, FollowsTheOctaveStepsOnTheSnapGrid) {
    std::vector<float> list;
    std::string error, warning;
    ASSERT_TRUE(TumoBuildFrequencyList(RangeSetup(20, 20000, 24, 48000), list, error, warning));
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(list.front(), 20.0f);
    EXPECT_NEAR(double(list.size()), 240.0, 2.0);
    const double r = std::pow(2.0, 1.0 / 24);
    std::vector<float> want{20.0f};
    for (double g = r * 20; g < r * 20000 && g < 24000;) {
        float v = KorvoSnapToBin(float(g), 262144, 48000);
        while (v <= want.back()) v = KorvoSnapToBin(float(g *= r), 262144, 48000);
        want.push_back(v);
        g = r * v;
    }
    EXPECT_EQ(list, want);
    for (std::size_t i = 1; i < list.size(); ++i) ASSERT_GT(list[i], list[i - 1]);
    EXPECT_LT(list.back(), 20000 * r);
}

TEST(TumoFrequencyList, StopsAt575AndRefusesOrWarnsOnTheRange) {
    std::vector<float> list;
    std::string error, warning;
    ASSERT_TRUE(TumoBuildFrequencyList(RangeSetup(2, 45000, 48, 96000), list, error, warning));
    EXPECT_EQ(list.size(), 575u);

    EXPECT_FALSE(TumoBuildFrequencyList(RangeSetup(1000, 500, 24, 48000), list, error, warning));
    EXPECT_EQ(error, kTumoStartAboveStopText);

    // Above fs / 2 / r only warns; the list ends below half the rate.
    ASSERT_TRUE(TumoBuildFrequencyList(RangeSetup(10000, 24000, 24, 48000), list, error, warning));
    EXPECT_EQ(warning, kTumoStopAboveHalfRateText);
    EXPECT_LT(list.back(), 24000.0f);
    for (std::size_t i = 1; i < list.size(); ++i) ASSERT_GT(list[i], list[i - 1]);
}

TEST(TumoStepTiming, WholePeriodsAtLeast2048SamplesAndTheBufferLimit) {
    struct Case {
        float f, intg, transient;
        int rate;
        bool ok;
        int N, transientSamples, record;
    };
    const Case cases[] = {
        // 0.2 s holds 200 periods: one more, 0.201 s; transient 0.1 s.
        {1000, 0.2f, 0.1f, 48000, true, 9648, 4800, 15892},
        // 8 samples would be too few: 2048 / 8000 s, then one more whole period.
        {5000, 0.001f, 0.0f, 8000, true, 2050, 80, 2342},
        // At least 5 periods (0.25 s), then one more: 0.3 s; transient at least 2 periods.
        {20, 0.001f, 0.05f, 48000, true, 14400, 4800, 21119},
        // 1 s of transient at most; 4 s of integration does not fit.
        {1000, 4.0f, 2.0f, 48000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        TumoMeasureSetup s = RangeSetup(20, 20000, 24, c.rate);
        s.IntgTime = c.intg;
        s.TransitTime = c.transient;
        TumoStepTiming t{};
        ASSERT_EQ(TumoStepTimingFor(c.f, s, t), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t.N, c.N);
        EXPECT_EQ(t.transientSamples, c.transientSamples);
        EXPECT_NEAR(t.recordLength, c.record, 1);
        // Whole periods of f in T.
        const double periods = t.T * c.f;
        EXPECT_NEAR(periods, std::round(periods), 1e-3);
        EXPECT_GE(t.N, 2048);
    }
}

namespace {

// A whole-period sine of amplitude a and phase p (degrees), s[i] = a sin(w i + p).
std::vector<float> Sine(int n, double f, int rate, double a, double phaseDeg, int delay = 0) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] = float(a * std::sin(2 * kPi * f * (i - delay) / rate + phaseDeg * kPi / 180));
    return s;
}

}  // namespace

TEST(TumoStepAnalysis, SyntheticStepsGiveTheLoadsImpedance) {
    TumoCalibration none{nullptr, 1.0f, 44100, 0};
    const int rate = 48000, n = 9648;  // 201 periods of 1 kHz
    struct Case {
        cd z;
        double magnitude, phase;
    };
    for (const Case& c : {Case{8.0, 8.0, 0.0}, Case{cd(6, 2 * kPi * 1000 * 0.001), 8.6878, 46.32}}) {
        const cd hd = c.z / (c.z + 100.0);
        std::vector<float> right = Sine(n, 1000, rate, 1.0, 0), left = Sine(n, 1000, rate, std::abs(hd),
                                                                              std::arg(hd) * 180 / kPi);
        const TumoStepPoint p = TumoAnalyseStep(left.data(), right.data(), n, 1000, rate, 100, 1, none);
        EXPECT_NEAR(p.magnitude, c.magnitude, 1e-3 * c.magnitude);
        EXPECT_NEAR(p.phase, c.phase, 0.01);
        EXPECT_NEAR(p.ampRef, 1 / std::sqrt(2.0), 1e-3);
        EXPECT_GT(p.ampRef, p.ampLoad);
        // The same inputs with the left one named the reference: the reference is the smaller.
        left = Sine(n, 1000, rate, std::abs(hd), std::arg(hd) * 180 / kPi);
        right = Sine(n, 1000, rate, 1.0, 0);
        const TumoStepPoint swapped = TumoAnalyseStep(left.data(), right.data(), n, 1000, rate, 100, 0, none);
        EXPECT_LE(swapped.ampRef, swapped.ampLoad);
    }
}

TEST(TumoStepAnalysis, AShortReadsZeroAndAnOpenLoadHasNoCurrent) {
    TumoCalibration none{nullptr, 1.0f, 44100, 0};
    const int rate = 48000, n = 9648;
    for (int ref : {1, 0}) {
        SCOPED_TRACE(ref);
        std::vector<float> gen = Sine(n, 1000, rate, 1.0, 30), silent(std::size_t(n), 0.0f);
        TumoStepPoint p = ref == 1 ? TumoAnalyseStep(silent.data(), gen.data(), n, 1000, rate, 100, ref, none)
                                   : TumoAnalyseStep(gen.data(), silent.data(), n, 1000, rate, 100, ref, none);
        EXPECT_FALSE(p.noCurrent);
        EXPECT_NEAR(p.magnitude, 0.0f, 1e-6f);
        gen = Sine(n, 1000, rate, 1.0, 30);
        std::vector<float> same = gen;
        p = TumoAnalyseStep(same.data(), gen.data(), n, 1000, rate, 100, ref, none);
        EXPECT_TRUE(p.noCurrent);
    }
}

TEST(TumoStepAnalysis, TheCalibrationCorrectsGainAndDelayBeyondNinetyDegrees) {
    // The right input reads 0.9 of the signal 3 samples late: at 6 kHz and
    // 48 kHz that turns the channel ratio by 135 degrees.
    const int rate = 48000, length = 32768;
    const double gain = 0.9, delay = 3;
    std::vector<float> spectrum(std::size_t(length), 0.0f);
    for (int k = 1; k < length / 2; ++k) {
        const cd c = 1.0 / (gain * std::polar(1.0, -2 * kPi * k * delay / length));
        spectrum[std::size_t(2 * k)] = float(c.real());
        spectrum[std::size_t(2 * k + 1)] = float(c.imag());
    }
    TumoCalibration cal{spectrum.data(), 1.0f, rate, length};
    const double f = 6000.0 * 4096 / 4096;  // bin 4096 of the calibration
    const int n = 9600;                     // 1200 periods
    const cd z(6, 2 * kPi * f * 0.001);
    const cd hd = z / (z + 100.0);
    for (int ref : {1, 0}) {
        SCOPED_TRACE(ref);
        // The reference side on `ref`, read through that input's gain and delay when it is the right one.
        std::vector<float> refSide = Sine(n, f, rate, 1.0, 0), load = Sine(n, f, rate, std::abs(hd),
                                                                             std::arg(hd) * 180 / kPi);
        std::vector<float> left, right;
        if (ref == 1) {
            right = Sine(n, f, rate, gain, 0, int(delay));
            left = load;
        } else {
            left = refSide;
            right = Sine(n, f, rate, gain * std::abs(hd), std::arg(hd) * 180 / kPi, int(delay));
        }
        const TumoStepPoint p = TumoAnalyseStep(left.data(), right.data(), n, float(f), rate, 100, ref, cal);
        EXPECT_NEAR(p.magnitude, std::abs(z), 1e-3 * std::abs(z));
        EXPECT_NEAR(p.phase, PhaseDeg(z), 0.05);
    }
}
