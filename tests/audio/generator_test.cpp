/*
 * Generates test signals and compares them with closed forms, mostly through their spectrum or
 * instantaneous frequency computed by FFTW. Level, dither and pink cut-off are settings that
 * persist between the generator calls, so the fixture resets them and restarts the random numbers
 * before each test. Many generators also report the length or the frequencies they really used,
 * and the tests take their analysis length and bins from those. The last test opens a loopback
 * output to check that the generator can close it.
 */
#include "audio/generator.h"

#include "audio/driver_loopback.h"
#include "audio/noise.h"
#include "audio/wave_device.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Unnormalised DFT X[k] = sum x[j] e^{-2 pi i jk/n}, k = 0 ... n/2, by FFTW.
std::vector<cd> Spectrum(const float* x, int n)
{
    std::vector<double> in(x, x + n);
    std::vector<cd> out(n / 2 + 1);
    // FFTW_ESTIMATE plans without touching the arrays, so the input may be filled before the plan
    // is made.
    fftw_plan p = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    return out;
}

// Instantaneous frequency in Hz of x[i] from its analytic signal (FFTW).
std::vector<double> InstantFrequency(const float* x, int n, int rate)
{
    std::vector<cd> z(x, x + n);
    fftw_plan fwd = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(z.data()),
                                     reinterpret_cast<fftw_complex*>(z.data()), FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(fwd);
    fftw_destroy_plan(fwd);
    // Doubling the positive frequencies and clearing the negative ones turns the real signal into
    // its analytic signal. Bins 0 and n/2 have no mirror partner and stay as they are. The factor
    // n left by the unnormalised inverse does not matter, as only phases are read.
    for (int k = 1; k < n / 2; ++k) z[k] *= 2.0;
    for (int k = n / 2 + 1; k < n; ++k) z[k] = 0.0;
    fftw_plan inv = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(z.data()),
                                     reinterpret_cast<fftw_complex*>(z.data()), FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(inv);
    fftw_destroy_plan(inv);
    std::vector<double> f(n, 0.0);
    // The phase step between neighbouring samples gives the frequency: a step of pi/2 at 48 kHz is
    // 12000 Hz. There is no step before the first sample, so f[0] stays 0.
    for (int i = 1; i < n; ++i) f[i] = std::arg(z[i] * std::conj(z[i - 1])) * rate / (2 * kPi);
    return f;
}

class Generator : public ::testing::Test {
protected:
    void SetUp() override
    {
        GenResetSettings();
        RngRestart();
    }
    // Twice the 262144 samples of the longest sine requested here. Each test gets a fresh table of
    // zeros.
    std::vector<float> table_ = std::vector<float>(524288, 0.0f);
};

TEST_F(Generator, Settings)
{
    EXPECT_EQ(GenGetPeakLevel(), 0.25f);
    EXPECT_EQ(GenGetLevel(), 1.0f);
    GenSetPeakLevel(0.5f, -6.0f);
    // The level in dB scales the peak: -6 dB is 10^(-0.3) = 0.501, so 0.5 becomes about 0.2506.
    EXPECT_EQ(GenGetPeakLevel(), static_cast<float>(std::pow(10.0, -0.3)) * 0.5f);
    GenSetLevelDb(-20.0f);
    EXPECT_FLOAT_EQ(GenGetLevel(), 0.1f);

    struct Case {
        int type;
        bool on;
        float amplitude;
    };
    // Type 0 switches dither off but still reports an amount, the same as type 7. The amounts are
    // fractions of one 16-bit step, 1/32767.
    const Case cases[] = {{0, false, 1.0f / (256 * 32767.0f)}, {1, true, 1.0f / 32767},
                          {2, true, 1.0f / (4 * 32767.0f)},    {3, true, 1.0f / (16 * 32767.0f)},
                          {7, true, 1.0f / (256 * 32767.0f)}};
    for (const Case& c : cases) {
        GenSetDitherType(c.type);
        EXPECT_EQ(GenDitherOn(), c.on) << c.type;
        EXPECT_FLOAT_EQ(GenDitherAmount(), c.amplitude) << c.type;
    }
    // A zero amount switches dither off too, although the last type set in the loop had it on.
    GenSetDitherAmount(0.0f);
    EXPECT_FALSE(GenDitherOn());
}

TEST_F(Generator, HelpersAgainstClosedForms)
{
    std::vector<float> x(1000);
    // Ten whole periods of 100 samples put a sample exactly on each crest, so the measured peak is
    // the full 0.8. The minus sign makes the first extreme negative.
    for (int i = 0; i < 1000; ++i) x[i] = static_cast<float>(-0.8 * std::sin(2 * kPi * 10 * i / 1000));
    const GenStats s = GenSignalStats(x.data(), 1000);
    EXPECT_NEAR(s.rms, 0.8 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(s.peak, 0.8, 1e-6);
    EXPECT_NEAR(s.crest, std::sqrt(2.0), 1e-5);
    // The sign of the limit is ignored: -0.5 clips to plus and minus 0.5.
    GenClip(x.data(), 1000, -0.5f);
    EXPECT_EQ(GenSignalStats(x.data(), 1000).peak, 0.5f);

    // Walsh-Hadamard transform equals the Sylvester matrix product.
    const int m = 4, size = 16;
    std::vector<float> w(size), ref(size, 0.0f);
    // Small whole numbers keep each sum exact in float, which allows the comparison for equality
    // below. The sign of a matrix entry is the parity of the bits common to row and column: row 3,
    // column 1 gives -1, row 3, column 3 gives +1.
    for (int i = 0; i < size; ++i) w[i] = static_cast<float>(i * i % 7) - 3.0f;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) ref[r] += (std::popcount(static_cast<unsigned>(r & c)) & 1 ? -1.0f : 1.0f) * w[c];
    GenHadamard(w.data(), m);
    EXPECT_EQ(w, ref);
}

// MLS of every length: one period starts with -A, is balanced, and through a
// sparse FIR (circular convolution) the correlation gives the FIR back.
TEST_F(Generator, MlsOfEveryLengthRecoversAnFir)
{
    GenSetPeakLevel(0.25f, -3.0f);
    const float a = GenGetPeakLevel();
    const int lengths[] = {8191, 16383, 32767, 65535, 131071, 262143, 524287};
    for (int length : lengths) {
        SCOPED_TRACE(length);
        const GenMlsRegister reg = GenMlsSetup(length);
        ASSERT_EQ(reg.length, length);
        // A register of m stages has a period of 2^m - 1, for example m = 13 for 8191.
        ASSERT_EQ((1 << reg.m) - 1, length);
        std::vector<float> x(length);
        GenMls(length, x.data());
        EXPECT_EQ(x[0], -a);
        EXPECT_EQ(GenGetMlsLevel(), a);
        EXPECT_EQ(std::count(x.begin(), x.end(), -a), (length + 1) / 2);
        EXPECT_EQ(std::count(x.begin(), x.end(), a), (length - 1) / 2);

        const std::vector<std::pair<int, float>> fir = {{0, 0.9f}, {3, -0.5f}, {40, 0.25f}, {997, 0.1f}};
        std::vector<float> y(length, 0.0f);
        // Adding the length keeps the index from going negative; the largest lag, 997, is well
        // below the shortest period.
        for (int n = 0; n < length; ++n)
            for (auto [lag, g] : fir) y[n] += g * x[(n - lag + length) % length];
        // The work array has one entry more than the period, which makes it a power of two: 8192
        // for a period of 8191.
        std::vector<float> w(static_cast<std::size_t>(length) + 1);
        // The result replaces y. It is compared with the bare FIR gains, so the sequence's level
        // must already be divided out.
        GenMlsCorrelate(y.data(), w.data(), length);
        std::vector<float> h(length, 0.0f);
        for (auto [lag, g] : fir) h[lag] = g;
        float worst = 0.0f;
        for (int k = 0; k < length; ++k) worst = std::max(worst, std::fabs(y[k] - h[k]));
        EXPECT_LT(worst, 1e-3f);
    }
    EXPECT_EQ(GenMlsSetup(1000).length, 8191);  // an unlisted length
}

TEST_F(Generator, SinesSnapToWholePeriodsOrBins)
{
    GenSetDither(0);
    int count = 0;
    float f = 1000.0f;
    EXPECT_EQ(GenSine(f, 0.5f, count, table_.data(), 48000, 262144), 1000.0f);
    EXPECT_EQ(count, 196608);  // 48 samples, doubled to at least 131,072: 4096 cycles
    auto X = Spectrum(table_.data(), count);
    // A sine of amplitude A on a bin has magnitude A x n / 2, so 0.5 reads 0.25 after division by
    // the count. Bin 4096 is the number of cycles in the table.
    EXPECT_NEAR(std::abs(X[4096]) / count, 0.25, 1e-6);
    EXPECT_NEAR(std::abs(X[4095]) / count, 0.0, 1e-6);

    f = 1000.5f;
    // 1000.5 Hz falls at 5464.06 bins of 48000 / 262144 Hz and moves to bin 5464. The fitted
    // frequency is both returned and written back to f, which is why f is set again before later
    // calls.
    EXPECT_FLOAT_EQ(GenSine(f, 0.5f, count, table_.data(), 48000, 262144), 5464 * 48000.0f / 262144);
    EXPECT_EQ(count, 262144);
    EXPECT_FLOAT_EQ(f, 1000.48828125f);
    X = Spectrum(table_.data(), count);
    EXPECT_NEAR(std::abs(X[5464]) / count, 0.25, 1e-6);

    // Above rate / 2.1: generated at rate / 2.1, which at 48 kHz is bin-fitted.
    f = 23000.0f;
    const float got = GenSine(f, 0.5f, count, table_.data(), 48000, 262144);
    EXPECT_EQ(count, 262144);
    EXPECT_NEAR(got, 48000 / 2.1, 48000.0 / 262144);
    // The level is limited to 0.9995.
    f = 1000.0f;
    GenSine(f, 2.0f, count, table_.data(), 48000, 262144);
    EXPECT_NEAR(GenSignalStats(table_.data(), count).peak, 0.9995f, 1e-6);

    // Dither: within half the amplitude of the clean sine, clipped at 0.9995.
    GenSetDitherType(1);
    f = 1000.0f;
    // The table still holds the undithered sine at this point; changing the dither type affects
    // only the next generation.
    std::vector<float> clean(table_.begin(), table_.begin() + count);
    GenSine(f, 2.0f, count, table_.data(), 48000, 262144);
    float worst = 0.0f;
    for (int i = 0; i < count; ++i) worst = std::max(worst, std::fabs(table_[i] - clean[i]));
    EXPECT_GT(worst, 0.0f);
    EXPECT_LE(worst, 0.5f / 32767 + 1e-7f);
    EXPECT_LE(GenSignalStats(table_.data(), count).peak, 0.9995f);
}

TEST_F(Generator, TwoSines)
{
    GenSetDither(0);
    int count = 0;
    float f1 = 13000.0f, f2 = 14000.0f;
    // The 4 is the amplitude ratio of the first tone to the second, while 0.5 is the peak of their
    // sum.
    ASSERT_EQ(GenTwoSine(f1, f2, 0.5f, 4.0f, count, table_.data(), 48000, 262144), 1);
    EXPECT_EQ(count, 196608);  // gcd 1000: 48 samples doubled
    EXPECT_NEAR(GenSignalStats(table_.data(), count).peak, 0.5f, 1e-6);
    auto X = Spectrum(table_.data(), count);
    EXPECT_NEAR(std::abs(X[13 * 4096]) / std::abs(X[14 * 4096]), 4.0, 1e-5);

    // A frequency at or above rate / 2 becomes rate / 2 - 128.
    f1 = 250.0f;
    f2 = 30000.0f;
    GenTwoSine(f1, f2, 0.5f, 1.0f, count, table_.data(), 48000, 262144);
    EXPECT_EQ(f2, 23872.0f);

    // Non-whole frequencies snap to bins of the sine length.
    f1 = 1000.5f;
    f2 = 2000.25f;
    GenTwoSine(f1, f2, 0.7f, 1.0f, count, table_.data(), 48000, 262144);
    EXPECT_EQ(count, 262144);
    EXPECT_FLOAT_EQ(f1, 5464 * 48000.0f / 262144);
    EXPECT_FLOAT_EQ(f2, 10924 * 48000.0f / 262144);
    X = Spectrum(table_.data(), count);
    EXPECT_NEAR(std::abs(X[5464]) / std::abs(X[10924]), 1.0, 1e-5);
}

// Periodic white noise: flat magnitudes, RMS = table level, crest below 3.
TEST_F(Generator, PeriodicWhiteNoise)
{
    const int n = 32768;
    ASSERT_EQ(GenPeriodicWhite(n, table_.data()), 1);
    const GenStats s = GenSignalStats(table_.data(), n);
    EXPECT_NEAR(s.rms, 0.25f, 1e-5);
    EXPECT_LT(s.crest, 3.0f);
    const auto X = Spectrum(table_.data(), n);
    // Magnitudes are compared with bin 1, so the scale drops out. Bin 0 must be empty, and the bin
    // at half the rate is left unchecked.
    const double ref = std::abs(X[1]);
    for (int k = 1; k < n / 2; ++k) ASSERT_NEAR(std::abs(X[k]) / ref, 1.0, 1e-3) << k;
    EXPECT_NEAR(std::abs(X[0]), 0.0, 1e-3);
    EXPECT_EQ(GenPeriodicWhite(1000, table_.data()), 0);  // not a power of two
}

// Periodic pink noise: flat below the cut-off, 3.01 dB per octave above it.
TEST_F(Generator, PeriodicPinkAndSpeechSpectra)
{
    const int n = 32768, rate = 48000;
    GenSetPinkCutoff(100.0f);
    ASSERT_EQ(GenPeriodicPink(n, table_.data(), rate), 1);
    EXPECT_NEAR(GenSignalStats(table_.data(), n).rms, 0.25f, 1e-5);
    auto X = Spectrum(table_.data(), n);
    const int cut = static_cast<int>(100.0 / (48000.0 / n));  // bin 68
    EXPECT_NEAR(std::abs(X[cut - 1]) / std::abs(X[1]), 1.0, 1e-3);
    // Starting at twice the cut-off keeps the lower bin of each pair at or above it. Halving the
    // power per octave is 10 log10(1/2) = -3.01 dB.
    for (int k = 2 * cut; k <= 8192; k *= 2) {
        const double db = 20 * std::log10(std::abs(X[k]) / std::abs(X[k / 2]));
        EXPECT_NEAR(db, -3.0103, 0.01) << k;
    }

    ASSERT_EQ(GenPeriodicSpeech(n, table_.data(), rate), 1);
    X = Spectrum(table_.data(), n);
    // The expected shape is a second-order low-pass at 500 Hz with Q 0.707, multiplied by a lift
    // that reaches a factor of 2 at 15 kHz. Dividing by bin 100 removes the overall level.
    const auto model = [](double f) {
        const double u = (f / 500) * (f / 500);
        return (1 + (f / 15000) * (f / 15000)) / std::sqrt(u / (0.707 * 0.707) + (1 - u) * (1 - u));
    };
    const int ref = 100;
    for (int k : {10, 341, 1365, 5461, 13653}) {
        const double f = k * 48000.0 / n;
        EXPECT_NEAR(std::abs(X[k]) / std::abs(X[ref]), model(f) / model(ref * 48000.0 / n), 2e-3) << f;
    }
}

TEST_F(Generator, Multitones)
{
    const int n = 32768, rate = 48000;
    const double df = 48000.0 / n;
    std::int32_t count = 0;
    float freqs[kGenMaxTones] = {};

    ASSERT_EQ(GenMultitone(0, n, table_.data(), rate, &count, freqs), 1);
    EXPECT_EQ(count, 40);
    // The lowest tone is bin 20, about 29.3 Hz, because 20 bins lie above 20 Hz at this length.
    // The highest is 20 kHz rounded to bin 13653.
    EXPECT_NEAR(freqs[0], static_cast<int>(20 * df / df + 0.5) * df, 1e-3);
    EXPECT_NEAR(freqs[39], static_cast<int>(20000 / df + 0.5) * df, 1e-3);
    auto X = Spectrum(table_.data(), n);
    int lit = 0;
    for (int k = 1; k < n / 2; ++k) lit += std::abs(X[k]) > 1e-3 * n;
    EXPECT_EQ(lit, 40);
    const GenStats s = GenSignalStats(table_.data(), n);
    // Normally the RMS equals the table level. When the crest factor exceeds 3, the peak is held
    // at 3 x 0.25 = 0.75 instead and the RMS ends up lower, so either outcome is accepted.
    if (s.crest > 3.0f)
        EXPECT_NEAR(s.peak, 3 * 0.25f, 1e-4);
    else
        EXPECT_NEAR(s.rms, 0.25f, 1e-5);

    // ITU-T O.81: tones at 100 Hz steps with the fixed phases -2 pi m / 7.
    ASSERT_EQ(GenMultitone(2, n, table_.data(), rate, &count, freqs), 1);
    EXPECT_EQ(count, 38);
    X = Spectrum(table_.data(), n);
    const int m[] = {4, 0, 0, 0, 0, 0, 6, 0, 1, 2};
    for (int i = 0; i < 10; ++i) {
        const int b = static_cast<int>(100.0 * (i + 1) / df + 0.5);
        EXPECT_NEAR(freqs[i], b * df, 1e-3);
        const double want = -2 * kPi * m[i] / 7;
        // remainder folds the difference into plus or minus pi, since arg may return 2 pi / 7
        // where the formula gives -12 pi / 7.
        EXPECT_NEAR(std::remainder(std::arg(X[b]) - want, 2 * kPi), 0.0, 1e-3) << i;
    }

    // Speech range: fewer tones at low rates.
    for (auto [r, want] : {std::pair{48000, 17}, {16000, 16}, {11025, 14}, {8000, 13}}) {
        GenMultitone(1, 8192, table_.data(), r, &count, freqs);
        EXPECT_EQ(count, want) << r;
    }
    // Third octaves from 100 Hz up to 8.1 kHz at 48 kHz: 100 ... 8063 Hz.
    GenMultitone(9, n, table_.data(), rate, &count, freqs);
    EXPECT_EQ(count, 20);
    // Low decade with coarse bins: from 20 to 200 bins.
    GenMultitone(3, 1024, table_.data(), rate, &count, freqs);
    EXPECT_EQ(count, 13);
    // Bins are 46.875 Hz apart here, so the tones run from 937.5 to 9375 Hz.
    EXPECT_NEAR(freqs[0], 20 * 48000.0 / 1024, 1e-2);
    EXPECT_NEAR(freqs[12], 200 * 48000.0 / 1024, 1e-2);
    // High decade in 64 points: tones that snap to one bin share it, the list keeps both.
    GenMultitone(4, 64, table_.data(), rate, &count, freqs);
    EXPECT_EQ(count, 13);
    X = Spectrum(table_.data(), 64);
    lit = 0;
    for (int k = 1; k < 32; ++k) lit += std::abs(X[k]) > 1e-3 * 64;
    std::vector<float> distinct(freqs, freqs + 13);
    // unique merges only neighbours, so this relies on tones that share a bin standing next to
    // each other in the list.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_LT(distinct.size(), 13u);
    EXPECT_EQ(lit, static_cast<int>(distinct.size()));
    EXPECT_LE(GenSignalStats(table_.data(), 64).peak, 0.9995f);
}

TEST_F(Generator, JitterPattern)
{
    int count = 0;
    // The tone is a quarter of the rate: two samples high, two low. Its first sample is one 16-bit
    // step higher. That step returns at sample 192 but not at 196, and 19200 samples hold 100 such
    // stretches of 192.
    EXPECT_EQ(GenJitterTest(0.1f, count, table_.data(), 48000), 12000);
    ASSERT_EQ(count, 19200);
    EXPECT_EQ(table_[0], static_cast<float>(16385 / 32767.0));
    EXPECT_EQ(table_[1], static_cast<float>(16384 / 32767.0));
    EXPECT_EQ(table_[2], static_cast<float>(-16384 / 32767.0));
    EXPECT_EQ(table_[3], static_cast<float>(-16384 / 32767.0));
    EXPECT_EQ(table_[191], static_cast<float>(-16384 / 32767.0));
    EXPECT_EQ(table_[192], static_cast<float>(16385 / 32767.0));
    EXPECT_EQ(table_[196], static_cast<float>(16384 / 32767.0));
}

TEST_F(Generator, ActivationPulse)
{
    for (auto [rate, want] : {std::pair{48000, 1920}, {44100, 1764}, {8000, 319}}) {
        std::vector<float> t(8000);
        // The pulse lasts about 40 ms and returns its length in samples. Its samples must sum to
        // zero, so it carries no constant offset.
        ASSERT_EQ(GenTestPulse(t.data(), 0.5f, rate), want);
        double sum = 0;
        for (int i = 0; i < want; ++i) sum += t[i];
        EXPECT_NEAR(sum / want, 0.0, 1e-6) << rate;
    }
}

// The log sweep rises from 10 Hz to rate / 2 from lead + pulse on.
TEST_F(Generator, LogSweepFrequencyAndStart)
{
    const int rate = 48000, total = 131072, lead = 4096, n = total / 2;
    GenSweepLog(total, lead, table_.data(), rate, 1);
    for (int i = 0; i < lead; ++i) ASSERT_EQ(table_[i], 0.0f);
    // The table holds 4096 zeros, a pulse of 1920 samples, the sweep of 65536, then zeros to the
    // end.
    const int start = lead + 1920;
    EXPECT_NE(table_[lead], 0.0f);  // the pulse
    EXPECT_EQ(table_[start], 0.0f);  // sin(0), faded in
    for (int i = start + n; i < total; ++i) ASSERT_EQ(table_[i], 0.0f);
    EXPECT_NEAR(GenSignalStats(table_.data() + start, n).peak, 0.25f * 1.412f, 1e-3);

    const auto f = InstantFrequency(table_.data(), total, rate);
    // With this constant the frequency grows from 10 Hz by a factor of rate / 20 = 2400 over n
    // samples, reaching 24000 Hz.
    const double lambda = std::log(rate / 20.0);
    for (int i : {4000, 10000, 20000, 40000, 60000}) {
        const double want = 10.0 * std::exp(i * lambda / n);
        double mean = 0;
        // Averaging 16 neighbouring estimates smooths the ripple of the single phase steps.
        for (int d = -8; d < 8; ++d) mean += f[start + i + d] / 16;
        EXPECT_NEAR(mean / want, 1.0, 0.02) << i;
    }
    // Without the pulse the sweep starts right after the lead.
    std::vector<float> t2(total);
    GenSweepLog(total, lead, t2.data(), rate, 0);
    EXPECT_EQ(std::vector<float>(t2.begin() + lead, t2.begin() + lead + 1000),
              std::vector<float>(table_.begin() + start, table_.begin() + start + 1000));
}

TEST_F(Generator, LinearSweepFrequency)
{
    const int rate = 48000, total = 65536, lead = 4096, n = total / 2;
    GenSetPeakLevel(0.5f, 0.0f);
    GenSweepLinear(total, lead, table_.data(), rate, 0);
    EXPECT_NEAR(GenSignalStats(table_.data(), total).peak, 1.0f, 1e-3);  // 2 x table level
    const auto f = InstantFrequency(table_.data(), total, rate);
    for (int i : {2000, 10000, 20000, 30000}) {
        // The sweep starts at one cycle per n samples, about 1.46 Hz, and rises in a straight line
        // to rate / 2. The tolerance is 120 Hz.
        const double want = rate / static_cast<double>(n) + (rate / 2.0 - rate / static_cast<double>(n)) * i / n;
        EXPECT_NEAR(f[lead + i], want, 0.005 * rate / 2) << i;
    }
    // Lengths that leave no room never write beyond the total.
    std::vector<float> small(100, 7.0f);
    // Only four samples remain after the lead, far fewer than the pulse needs. The 7 just past the
    // total shows whether anything was written there.
    GenSweepLinear(64, 60, small.data(), rate, 1);
    EXPECT_EQ(small[64], 7.0f);
}

TEST_F(Generator, StopOutputClosesAnOpenOutput)
{
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    audio::WaveDeviceList::SetDrivers({&lb});
    audio::WaveSetOutDevice(0);
    GenStopOutput();  // nothing open: nothing happens
    EXPECT_EQ(audio::WaveIsOutputOpen(), 0);
    const auto silence = [](void* buffer, std::uint32_t bytes, int, int) {
        std::memset(buffer, 0, bytes);
        return 1;
    };
    ASSERT_EQ(audio::WaveOutOpen(2, 2, 48000, silence, 0), 0) << audio::WaveErrorText();
    EXPECT_NE(audio::WaveIsOutputOpen(), 0);
    GenStopOutput();
    EXPECT_EQ(audio::WaveIsOutputOpen(), 0);
    // The list was given the address of the local driver, so it is emptied before that driver is
    // destroyed.
    audio::WaveDeviceList::SetDrivers({});
}

}  // namespace
