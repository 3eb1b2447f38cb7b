#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/filters.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every sample rate the programs offer, and the half rates of the decimating meter.
const double kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000,
                         4000, 5512.5, 24000};

double Db(double linear) { return 20.0 * std::log10(linear); }

// Roots of z² + a1·z + a2 inside the unit circle (with a margin for rounding).
bool PolesInside(double a1, double a2) { return std::abs(a2) < 1.0 && std::abs(a1) < 1.0 + a2; }

// Amplitude of a steady sine of frequency f after the filter: settle for half a
// second, then correlate over two seconds (a whole number of periods for the
// nominal frequencies, all multiples of 0.5 Hz).
template <class Filter>
double SineGain(Filter& filter, double f, double fs) {
    filter.Reset();
    const int settle = int(fs / 2), span = int(2 * fs);
    std::complex<double> acc = 0;
    for (int i = 0; i < settle + span; ++i) {
        const double phase = 2 * kPi * f * i / fs;
        const double y = filter.Process(std::sin(phase));
        if (i >= settle) acc += y * std::complex<double>(std::cos(phase), -std::sin(phase));
    }
    return 2.0 * std::abs(acc) / span;
}

// |H| of a float cascade at f from its impulse response (a direct DFT at f).
double ImpulseGain(BiquadCascade& filter, double f, double fs, int length) {
    filter.Reset();
    std::complex<double> acc = 0;
    for (int i = 0; i < length; ++i) {
        const double y = filter.Process(i == 0 ? 1.0f : 0.0f);
        acc += y * std::polar(1.0, -2 * kPi * f * i / fs);
    }
    return std::abs(acc);
}

// IEC 61672-1 nominal frequencies with the A and C weightings in dB and the
// class 1 limits; the B column is the classic B curve of IEC 60651.
struct WeightRow {
    double nominal, a, b, c, plus, minus;
};
const WeightRow kWeights[] = {
    {10, -70.4, -38.2, -14.3, 3.5, -99},   {12.5, -63.4, -33.2, -11.2, 3.0, -99},
    {16, -56.7, -28.5, -8.5, 2.5, -4.5},   {20, -50.5, -24.2, -6.2, 2.5, -2.5},
    {25, -44.7, -20.4, -4.4, 2.5, -2.0},   {31.5, -39.4, -17.1, -3.0, 2.0, -1.5},
    {40, -34.6, -14.2, -2.0, 1.5, -1.5},   {50, -30.2, -11.6, -1.3, 1.5, -1.5},
    {63, -26.2, -9.3, -0.8, 1.5, -1.5},    {80, -22.5, -7.4, -0.5, 1.5, -1.5},
    {100, -19.1, -5.6, -0.3, 1.5, -1.5},   {125, -16.1, -4.2, -0.2, 1.5, -1.5},
    {160, -13.4, -3.0, -0.1, 1.5, -1.5},   {200, -10.9, -2.0, 0.0, 1.5, -1.5},
    {250, -8.6, -1.3, 0.0, 1.4, -1.4},     {315, -6.6, -0.8, 0.0, 1.4, -1.4},
    {400, -4.8, -0.5, 0.0, 1.4, -1.4},     {500, -3.2, -0.3, 0.0, 1.4, -1.4},
    {630, -1.9, -0.1, 0.0, 1.4, -1.4},     {800, -0.8, 0.0, 0.0, 1.4, -1.4},
    {1000, 0.0, 0.0, 0.0, 1.1, -1.1},      {1250, 0.6, 0.0, 0.0, 1.4, -1.4},
    {1600, 1.0, 0.0, -0.1, 1.6, -1.6},     {2000, 1.2, -0.1, -0.2, 1.6, -1.6},
    {2500, 1.3, -0.2, -0.3, 1.6, -1.6},    {3150, 1.2, -0.4, -0.5, 1.6, -1.6},
    {4000, 1.0, -0.7, -0.8, 1.6, -1.6},    {5000, 0.5, -1.2, -1.3, 2.1, -2.1},
    {6300, -0.1, -1.9, -2.0, 2.1, -2.6},   {8000, -1.1, -2.9, -3.0, 2.1, -3.1},
    {10000, -2.5, -4.3, -4.4, 2.6, -3.6},  {12500, -4.3, -6.1, -6.2, 3.0, -6.0},
    {16000, -6.6, -8.4, -8.5, 3.5, -17.0}, {20000, -9.3, -11.1, -11.2, 4.0, -99},
};

// The table's values belong to the exact base-ten frequencies 1000·10^(k/10).
double ExactFrequency(double nominal) {
    return 1000.0 * std::pow(10.0, std::round(10.0 * std::log10(nominal / 1000.0)) / 10.0);
}

TEST(Weighting, FormulasMatchTheStandardsTables) {
    for (const auto& row : kWeights) {
        SCOPED_TRACE(row.nominal);
        const float f = float(ExactFrequency(row.nominal));
        // The tables are rounded to 0.1 dB; the A curve's 107.2 Hz corner (the
        // standard has 107.7 Hz) adds up to 0.04 dB at the lowest frequencies.
        EXPECT_NEAR(Db(WeightingGainA(f)), row.a, 0.05 + 0.04);
        EXPECT_NEAR(Db(WeightingGainB(f)), row.b, 0.05 + 0.005);
        EXPECT_NEAR(Db(WeightingGainC(f)), row.c, 0.05 + 0.005);
    }
    EXPECT_EQ(WeightingGainA(0), 0.0f);
    EXPECT_EQ(WeightingGainB(0), 0.0f);
    EXPECT_EQ(WeightingGainC(0), 0.0f);
    EXPECT_NEAR(Db(WeightingGainA(100)), -19.12, 0.01);
    EXPECT_NEAR(Db(WeightingGainB(100)), -5.65, 0.01);
    EXPECT_NEAR(Db(WeightingGainC(100)), -0.30, 0.01);
}

TEST(Weighting, IirFiltersAt48kHzMeetClassOne) {
    const double fs = 48000;
    WeightingFilter a, c;
    a.Design('A', fs);
    c.Design('c', fs);
    for (const auto& row : kWeights) {
        if (row.nominal > 10000) break;
        SCOPED_TRACE(row.nominal);
        const double ga = Db(SineGain(a, row.nominal, fs));
        const double gc = Db(SineGain(c, row.nominal, fs));
        EXPECT_LE(ga - row.a, row.plus);
        EXPECT_GE(ga - row.a, row.minus);
        EXPECT_LE(gc - row.c, row.plus);
        EXPECT_GE(gc - row.c, row.minus);
        // Well below Nyquist the digital filters follow the curves closely
        // (higher up the prewarped 12.2 kHz corner lifts them a little).
        if (row.nominal <= 1250) {
            EXPECT_NEAR(ga, Db(WeightingGainA(float(row.nominal))), 0.1);
            EXPECT_NEAR(gc, Db(WeightingGainC(float(row.nominal))), 0.1);
        }
    }
    EXPECT_NEAR(Db(SineGain(a, 1000, fs)), 0.0, 0.05);
    EXPECT_NEAR(Db(SineGain(c, 1000, fs)), 0.0, 0.05);
    EXPECT_NEAR(Db(SineGain(a, 100, fs)), -19.15, 0.05);
}

TEST(Weighting, DesignLetterAndReset) {
    WeightingFilter upper, lower, z, c;
    upper.Design('A', 44100);
    lower.Design('a', 44100);
    z.Design('Z', 44100);
    c.Design('C', 44100);
    EXPECT_EQ(upper.sectionCount, 4);
    EXPECT_EQ(z.sectionCount, 2);
    WeightingFilter b;
    b.Design('b', 44100);
    EXPECT_EQ(b.sectionCount, 3);
    for (int i = 0; i < 300; ++i) {
        const double x = std::sin(0.05 * i) + (i % 7 == 0 ? 0.5 : 0.0);
        EXPECT_EQ(upper.Process(x), lower.Process(x));
        EXPECT_EQ(z.Process(x), c.Process(x));
    }
    // After Reset the filter answers as freshly designed.
    WeightingFilter fresh;
    fresh.Design('A', 44100);
    upper.Reset();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(upper.Process(i == 0), fresh.Process(i == 0));
}

// Below 24.4 kHz the 12.2 kHz corner lies at or above Nyquist; the filter must
// stay stable and finite at every offered rate, with 1 kHz still at 0 dB.
TEST(Weighting, StableAtEveryRate) {
    for (double fs : kRates) {
        for (int curve : {'A', 'B', 'C'}) {
            SCOPED_TRACE(testing::Message() << fs << " " << char(curve));
            WeightingFilter w;
            w.Design(curve, fs);
            ASSERT_TRUE(std::isfinite(w.gain));
            for (int i = 0; i < w.sectionCount; ++i) {
                const auto& s = w.sections[i];
                EXPECT_TRUE(std::isfinite(s.b1) && std::isfinite(s.b2));
                EXPECT_TRUE(PolesInside(s.a1, s.a2)) << "section " << i;
            }
            double last = 0;
            for (int i = 0; i < int(fs); ++i) {
                last = w.Process(i == 0 ? 1.0 : 0.0);
                ASSERT_TRUE(std::isfinite(last));
            }
            EXPECT_LT(std::abs(last), 1e-9);
            if (fs >= 8000) {
                EXPECT_NEAR(Db(SineGain(w, 1000, fs)), 0.0, 0.1);
            }
        }
    }
}

TEST(BandFilter, QualityAndPowerGain) {
    EXPECT_NEAR(FiltBandQ(3), 4.5223, 1e-4);
    EXPECT_NEAR(FiltBandQ(1), 1.48096, 1e-5);
    const float q = 2.5f, f0 = 1000;
    EXPECT_FLOAT_EQ(FiltBandGain(f0, f0, q), 1.0f);
    // q·(f/f0 − f0/f) = ±1 where f/f0 = (1/q ± √(1/q² + 4)) / 2.
    const double r = (1.0 / q + std::sqrt(1.0 / (q * q) + 4.0)) / 2.0;
    EXPECT_NEAR(FiltBandGain(float(f0 * r), f0, q), 0.5f, 1e-5);
    EXPECT_NEAR(FiltBandGain(float(f0 / r), f0, q), 0.5f, 1e-5);
}

// IEC 61260-1 class 1 limits of relative attenuation (dB) at the normalised
// frequencies G^x of an octave filter (G = 10^0.3); for a 1/b-octave filter the
// breakpoints map as 1 + (G^(1/2b) − 1)/(G^(1/2) − 1)·(G^x − 1).
struct BandLimit {
    double x, minAtt, maxAtt;
};
const BandLimit kBandLimits[] = {
    {0, -0.4, 0.4},   {0.125, -0.4, 0.6}, {0.25, -0.4, 0.8}, {0.375, -0.4, 1.4},
    {0.5, 1.2, 5.3},  {1, 16.6, 1e9},     {2, 40.5, 1e9},    {3, 60, 1e9},
};

TEST(BandFilter, OctaveAndThirdOctaveAt48kHzMeetClassOne) {
    const double fs = 48000, G = std::pow(10.0, 0.3);
    for (int b : {1, 3}) {
        for (double fm : {125.0, 1000.0, 4000.0}) {
            SCOPED_TRACE(testing::Message() << "1/" << b << " at " << fm);
            BiquadCascade f;
            f.DesignBandPass(b, float(fm), float(fs));
            EXPECT_NEAR(Db(ImpulseGain(f, fm, fs, 1 << 16)), 0.0, 0.05);
            for (const auto& lim : kBandLimits) {
                const double omega =
                    1 + (std::pow(G, 1.0 / (2 * b)) - 1) / (std::sqrt(G) - 1) * (std::pow(G, lim.x) - 1);
                for (double fr : {fm * omega, fm / omega}) {
                    if (fr >= fs / 2) continue;
                    const double att = -Db(ImpulseGain(f, fr, fs, 1 << 16));
                    EXPECT_GE(att, lim.minAtt) << fr;
                    EXPECT_LE(att, lim.maxAtt) << fr;
                }
            }
        }
    }
    // The octave at 1 kHz: −3 dB at 1000/h and 1000·h with h ≈ 1.3931.
    BiquadCascade oct;
    oct.DesignBandPass(1, 1000, 48000);
    EXPECT_NEAR(Db(ImpulseGain(oct, 1000 * 1.3931, fs, 1 << 16)), -3.01, 0.03);
    EXPECT_NEAR(Db(ImpulseGain(oct, 1000 / 1.3931, fs, 1 << 16)), -3.01, 0.03);
}

// Nominal octave and third-octave centres of the meters at every rate (and
// the half rates of the decimating meter): always stable and finite; a band
// that reaches past Nyquist still passes what lies below it, and a band
// centred above Nyquist is silent.
TEST(BandFilter, StableAtEveryRate) {
    std::vector<double> centres;
    for (int k = -17; k <= 13; ++k) centres.push_back(1000.0 * std::pow(2.0, k / 3.0));
    for (double fs : kRates) {
        for (int n : {1, 3}) {
            for (double fc : centres) {
                SCOPED_TRACE(testing::Message() << fs << " 1/" << n << " " << fc);
                BiquadCascade f;
                f.DesignBandPass(n, float(fc), float(fs));
                ASSERT_EQ(f.sectionCount, 3);
                ASSERT_TRUE(std::isfinite(f.gain));
                for (const auto& s : f.sections) {
                    ASSERT_TRUE(std::isfinite(s.b1) && std::isfinite(s.b2));
                    EXPECT_TRUE(PolesInside(s.a1, s.a2));
                }
                if (fc >= fs / 2) {
                    EXPECT_EQ(f.gain, 0.0f);
                } else if (fc < 0.45 * fs && fc * std::pow(2.0, 0.5 / n) > 0.4 * fs) {
                    EXPECT_GT(Db(ImpulseGain(f, fc, fs, 1 << 14)), -1.5);
                }
            }
        }
    }
    // The 16 kHz octave at 44.1 kHz, whose design edge is past Nyquist.
    BiquadCascade f;
    f.DesignBandPass(1, 16000, 44100);
    EXPECT_NEAR(Db(ImpulseGain(f, 16000, 44100, 1 << 14)), 0.0, 1.0);
    EXPECT_LT(Db(ImpulseGain(f, 5000, 44100, 1 << 14)), -16.6);
}

TEST(BandFilter, ForwardThenBackwardIsZeroPhase) {
    const int n = 4001, mid = 2000;
    std::vector<float> buf(n, 0.0f);
    for (int i = -20; i <= 20; ++i) buf[mid + i] = float(std::exp(-0.01 * i * i));
    FiltBandForward(buf.data(), n, 1, 1000, 48000);
    FiltBandBackward(buf.data(), n, 1, 1000, 48000);
    double peak = 0;
    for (float v : buf) peak = std::max(peak, double(std::abs(v)));
    ASSERT_GT(peak, 1e-3);
    for (int i = 1; i < 1500; ++i) EXPECT_NEAR(buf[mid - i], buf[mid + i], 1e-4 * peak) << i;
    // Each call starts from zero state: the same call twice gives the same result.
    std::vector<float> a(256, 0.0f), b(256, 0.0f);
    a[0] = b[0] = 1;
    FiltBandForward(a.data(), 256, 3, 500, 48000);
    FiltBandForward(b.data(), 256, 3, 500, 48000);
    EXPECT_EQ(a, b);
}

TEST(BandFilter, ButterworthPrototype) {
    double re[4], im[4];
    ASSERT_EQ(BiquadCascade::ButterworthPoles(3, re, im, 4), 2);
    EXPECT_DOUBLE_EQ(re[0], -1.0);
    EXPECT_NEAR(re[1], -0.5, 1e-12);
    EXPECT_NEAR(im[1], std::sqrt(3.0) / 2, 1e-12);
}

}  // namespace
