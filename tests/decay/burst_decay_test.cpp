// Burst decay: the Gaussian envelope of a unit impulse's response in closed
// form, the frequency grid, the spectrum and the convolution against FFTW and
// a direct sum, the peak rule and the empty grid.
#include "decay/burst_decay.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "tests/dsp/random_signal.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

struct Settings {
    float low = 40, high = 20000;
    int periods = 30, points = 3, resolution = 3, axis = 12;
};

int Compute(BurstDecayData& d, const std::vector<float>& x, float fs, const Settings& s,
            BurstDecayProgress* progress = nullptr) {
    return BurstDecayCompute(d, x.data(), static_cast<int>(x.size()), fs, s.low, s.high, s.periods, s.points,
                             s.resolution, s.axis, 0, progress);
}

float Level(const BurstDecayData& d, int row, int k) { return d.levels[static_cast<size_t>(row) * d.frequencyCount + k]; }

TEST(BurstDecay, ImpulseGivesTheGaussianEnvelopeInEveryColumn) {
    const float fs = 48000;
    std::vector<float> x(8192, 0.0f);
    x[0] = 1.0f;
    for (int a : {3, 6}) {
        Settings s;
        s.low = 100;
        s.resolution = a;
        s.points = 4;
        BurstDecayData d;
        const int count = Compute(d, x, fs, s);
        ASSERT_EQ(count, d.frequencyCount);
        ASSERT_EQ(d.rows, 30 * 4);
        ASSERT_EQ(d.levels.size(), size_t(d.rows) * count);
        const double g = (std::pow(2.0, 1.0 / (2 * a)) - std::pow(2.0, -1.0 / (2 * a))) / 2;
        int checked = 0;
        for (int k = 0; k < count; ++k) {
            if (fs / d.frequencies[k] < 20) continue;
            for (int r = 0; r < d.rows; ++r) {
                const double want = -(20 / std::log(10.0)) * std::pow(2 * kPi * g * r / s.points, 2);
                if (want < -60) break;
                ASSERT_NEAR(Level(d, r, k), want, 0.1) << "a " << a << " f " << d.frequencies[k] << " row " << r;
                ++checked;
            }
        }
        EXPECT_GT(checked, 200);
        // Row 0 is the burst's centre: already 0 dB, so normalising changes nothing.
        const std::vector<float> before = d.levels;
        d.Normalize();
        EXPECT_EQ(d.levels, before);
    }
}

TEST(BurstDecay, FrequencyGrid) {
    const float kLast108 = 40 * std::pow(2.0f, 107 / 12.0f);  // 19,330.5 Hz; the next is 20,480
    const struct {
        float fs, low, high;
        int length, axis;
        int count;
        float first, last;
    } cases[] = {
        {48000, 40, 20000, 2048, 12, 108, 40, kLast108},
        {48000, 40, 20000, 2048, 0, 108, 40, kLast108},    // no grid of 0 per octave: 12
        {48000, 40, 20000, 2048, 49, 108, 40, kLast108},   // nor of 49
        {48000, 40, 20000, 2048, -12, 108, 40, kLast108},
        {48000, 40, 20000, 2048, 1, 9, 40, 10240},
        {48000, 40, 20000, 2048, 48, 431, 40, 40 * std::pow(2.0f, 430 / 48.0f)},
        {48000, 40, 20000, 256, 12, 78, 225, 225 * std::pow(2.0f, 77 / 12.0f)},  // low = 1.2 fs / length
        {48000, 1000, 1200, 8192, 12, 13, 1000, 2000},  // high raised to twice the low limit
        {48000, 10, 20000, 65536, 12, 120, 20, 20 * std::pow(2.0f, 119 / 12.0f)},  // 20 Hz at least
    };
    for (const auto& c : cases) {
        std::vector<float> x(static_cast<size_t>(c.length), 0.0f);
        x[3] = 1.0f;
        Settings s;
        s.low = c.low;
        s.high = c.high;
        s.axis = c.axis;
        BurstDecayData d;
        const std::string what = std::to_string(c.fs) + " " + std::to_string(c.low) + "-" + std::to_string(c.high) +
                                 " L " + std::to_string(c.length) + " h " + std::to_string(c.axis);
        ASSERT_EQ(Compute(d, x, c.fs, s), c.count) << what;
        EXPECT_NEAR(d.frequencies.front(), c.first, c.first * 1e-6) << what;
        EXPECT_NEAR(d.frequencies.back(), c.last, c.last * 1e-6) << what;
        for (int k = 1; k < c.count; ++k) ASSERT_GT(d.frequencies[k], d.frequencies[k - 1]);
    }

    // At 44.1 kHz the top falls to fs / 2.35.
    std::vector<float> x(2048, 0.0f);
    x[0] = 1.0f;
    BurstDecayData d;
    const int count = Compute(d, x, 44100, Settings{});
    ASSERT_GT(count, 1);
    EXPECT_LE(d.frequencies.back(), 44100 / 2.35f);
    EXPECT_GT(d.frequencies.back() * std::pow(2.0f, 1 / 12.0f), 44100 / 2.35f);
    EXPECT_LT(d.frequencies.back(), 19330.0f);
}

TEST(BurstDecay, EmptyGridLeavesAnEmptyDataSet) {
    // high 150 becomes 200 (twice the given low), then the 256-sample gate
    // raises the low limit to 225 Hz: nothing lies between.
    std::vector<float> x = dsptest::Random(256, 1u);
    Settings s;
    s.low = 100;
    s.high = 150;
    BurstDecayData d;
    d.Allocate(3, 30, 5);
    struct Counter : BurstDecayProgress {
        int begun = 0, steps = 0;
        void Begin(int, const char*) override { ++begun; }
        void Step() override { ++steps; }
    } progress;
    EXPECT_EQ(Compute(d, x, 48000, s, &progress), 0);
    EXPECT_EQ(d.frequencyCount, 0);
    EXPECT_EQ(d.rows, 0);
    EXPECT_TRUE(d.frequencies.empty());
    EXPECT_TRUE(d.levels.empty());
    EXPECT_EQ(progress.steps, 0);

    // Input that carries no samples or no rate.
    EXPECT_EQ(BurstDecayCompute(d, nullptr, 1024, 48000, 40, 20000, 30, 3, 3, 12, 0, nullptr), 0);
    EXPECT_EQ(BurstDecayCompute(d, x.data(), 256, 0, 40, 20000, 30, 3, 3, 12, 0, nullptr), 0);
    EXPECT_EQ(BurstDecayCompute(d, x.data(), 256, NAN, 40, 20000, 30, 3, 3, 12, 0, nullptr), 0);
}

TEST(BurstDecay, ProgressStepsOncePerFrequency) {
    std::vector<float> x = dsptest::Random(4096, 2u);
    struct Recorder : BurstDecayProgress {
        int range = -1, steps = 0, begun = 0;
        std::string text;
        void Begin(int steps_, const char* t) override {
            range = steps_;
            text = t;
            ++begun;
        }
        void Step() override { ++steps; }
    } progress;
    Settings s;
    s.low = 1000;
    BurstDecayData d;
    const int count = Compute(d, x, 48000, s, &progress);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.range, count);
    EXPECT_EQ(progress.steps, count);
    EXPECT_EQ(progress.text, "Wait few seconds\n\nfor burst response calculation!");
}

TEST(BurstDecay, RealSpectrumUnfoldsToTheFullDft) {
    const int n = 256;
    const std::vector<float> x = dsptest::Random(n, 11u);
    std::vector<float> buffer(2 * n, 123.0f);
    std::copy(x.begin(), x.end(), buffer.begin());
    FftRealToComplexSpectrum(buffer.data(), n);

    std::vector<cd> in(x.begin(), x.end()), out(n);
    fftw_plan p = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.data()), reinterpret_cast<fftw_complex*>(out.data()),
                                   FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(buffer[2 * k], out[k].real() / n, 1e-6) << k;
        ASSERT_NEAR(buffer[2 * k + 1], out[k].imag() / n, 1e-6) << k;
    }
    EXPECT_EQ(buffer[1], 0.0f);
    EXPECT_EQ(buffer[n + 1], 0.0f);
}

TEST(BurstDecay, ConvolutionIsTheCircularSum) {
    const int n = 256;
    const std::vector<float> x = dsptest::Random(n, 12u);
    const std::vector<float> burst0 = dsptest::Random(2 * n, 13u);
    std::vector<float> spectrum(2 * n);
    std::copy(x.begin(), x.end(), spectrum.begin());
    FftRealToComplexSpectrum(spectrum.data(), n);
    std::vector<float> burst(burst0);
    BurstDecayConvolve(burst.data(), spectrum.data(), n);
    for (int j = 0; j < n; ++j) {
        cd sum = 0;
        for (int u = 0; u < n; ++u) sum += cd(burst0[2 * u], burst0[2 * u + 1]) * double(x[((j - u) % n + n) % n]);
        ASSERT_NEAR(burst[2 * j], sum.real(), 2e-4) << j;
        ASSERT_NEAR(burst[2 * j + 1], sum.imag(), 2e-4) << j;
    }
}

TEST(BurstDecay, PeakRule) {
    // The decay starts at the peak when it lies within the first 512 samples
    // and the first half of the gate, else at sample 0. At 240 Hz with three
    // points per period a row is 200/3 samples, so a peak 600 samples late
    // shows at row 9.
    const float fs = 48000;
    Settings s;
    s.low = 240;
    s.high = 2000;
    auto peakRow = [&](int length, int at) {
        std::vector<float> x(static_cast<size_t>(length), 0.0f);
        x[at] = 1.0f;
        BurstDecayData d;
        Compute(d, x, fs, s);
        EXPECT_EQ(d.frequencies[0], 240.0f);
        int best = 0;
        for (int r = 1; r < d.rows; ++r)
            if (Level(d, r, 0) > Level(d, best, 0)) best = r;
        EXPECT_NEAR(Level(d, best, 0), 0.0f, 0.01f) << length << " " << at;
        return best;
    };
    EXPECT_EQ(peakRow(4096, 500), 0);  // at the peak
    EXPECT_EQ(peakRow(4096, 512), 0);
    EXPECT_EQ(peakRow(4096, 600), 9);  // beyond 512: from sample 0
    EXPECT_EQ(peakRow(512, 400), 6);   // beyond half the gate: from sample 0
}

}  // namespace

// Sizes whose product overflows int, or that no window can show, are refused
// and leave the data empty; ordinary sizes are taken.
TEST(BurstDecay, AllocateRefusesSizesBeyondItsLimits) {
    struct Case {
        int points, periods, count;
        bool ok;
    };
    for (const Case c : {Case{INT_MAX, 2, 1, false}, Case{1, 1, INT_MAX, false}, Case{65536, 65536, 1, false},
                         Case{4, 30, 200, true}, Case{-5, 30, 200, true}}) {
        BurstDecayData d;
        d.Allocate(2, 2, 2);
        EXPECT_EQ(d.Allocate(c.points, c.periods, c.count), c.ok) << c.points << " " << c.periods << " " << c.count;
        EXPECT_EQ(d.levels.size(), std::size_t(d.rows) * std::size_t(d.frequencyCount));
        EXPECT_EQ(d.frequencies.size(), std::size_t(d.frequencyCount));
        if (!c.ok) EXPECT_EQ(d.frequencyCount + d.rows, 0);
    }
}
