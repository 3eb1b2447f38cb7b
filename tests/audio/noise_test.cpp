#include "audio/noise.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Reference values computed separately from the generator's definition
// (xorshift seeding, lagged add-rotate recurrence, eight-draw sum, sixteen-row
// Voss-McCartney), not from this implementation.
TEST(Rng, FirstValuesFromTheInitialState)
{
    RngRestart();
    const std::uint32_t words[] = {3406596486u, 1880345542u, 1405673683u, 995018634u, 4256963834u};
    for (std::uint32_t w : words) EXPECT_EQ(RngNextWord(), w);

    RngRestart();
    EXPECT_DOUBLE_EQ(RngUniform(), 0.7931600525043905);
    EXPECT_DOUBLE_EQ(RngUniform(), 0.43780206283554435);
    EXPECT_DOUBLE_EQ(RngUniform(), 0.3272839083801955);

    RngRestart();
    EXPECT_DOUBLE_EQ(RngGaussian(), 0.06219459930434823);
    EXPECT_DOUBLE_EQ(RngGaussian(), 0.011254902929067612);
    EXPECT_DOUBLE_EQ(RngGaussian(), 0.09979011304676533);

    RngRestart();
    const float pink[] = {0.02717200480401516f, 0.04142525792121887f, -0.0060171871446073055f,
                          0.13596786558628082f, 0.001406403142027557f};
    for (float p : pink) EXPECT_FLOAT_EQ(RngPink(), p);
}

TEST(Rng, ExplicitSeeds)
{
    RngRestart();
    const std::uint32_t a = RngNextWord();
    RngSeed(12345);
    EXPECT_EQ(RngNextWord(), a);  // the implicit seed is 12345

    RngSeed(0);
    const std::uint32_t z[3] = {RngNextWord(), RngNextWord(), RngNextWord()};
    EXPECT_EQ(z[0], 1660969991u);
    EXPECT_EQ(z[1], 208901467u);
    EXPECT_EQ(z[2], 3159141811u);
    RngSeed(0xFFFFFFFFu);
    for (std::uint32_t v : z) EXPECT_EQ(RngNextWord(), v);

    RngSeed(1);
    EXPECT_EQ(RngNextWord(), 2827063734u);
}

TEST(Rng, RangesAndMoments)
{
    RngSeed(777);
    double sumU = 0, sumG = 0, sumG2 = 0;
    const int n = 200000;
    for (int k = 0; k < n; ++k) {
        const double u = RngUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sumU += u;
        const double g = RngGaussian();
        ASSERT_GE(g, -1.0);
        ASSERT_LT(g, 1.0);
        sumG += g;
        sumG2 += g * g;
        const float p = RngPink();
        ASSERT_GE(p, -1.0f);
        ASSERT_LT(p, 1.0f);
    }
    EXPECT_NEAR(sumU / n, 0.5, 0.005);
    EXPECT_NEAR(sumG / n, 0.0, 0.005);
    // Sum of eight uniforms on [0, 1/4): variance 8 / (12 * 16) = 1/24.
    EXPECT_NEAR(sumG2 / n, 1.0 / 24.0, 0.001);
}

// Samples 1 ... 65,535 each renew one row and add one white draw (two words);
// sample 65,536 (counter back at 0) renews no row and draws one word only.
TEST(Rng, PinkCounterWrapRenewsNoRow)
{
    RngSeed(42);
    for (int k = 0; k < 2 * 65535 + 1; ++k) RngNextWord();
    const std::uint32_t next = RngNextWord();

    RngRestart();
    RngSeed(42);
    for (int k = 0; k < 65536; ++k) RngPink();
    EXPECT_EQ(RngNextWord(), next);
}

// Spectral slope of the pink source: the power density falls 3 dB per octave.
TEST(Rng, PinkSlopeIsMinusThreeDbPerOctave)
{
    RngRestart();
    const int n = 8192;
    const int blocks = 160;
    const double rate = 48000.0;
    std::vector<double> in(n), power(n / 2 + 1, 0.0);
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < n; ++k) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * k / n);
            in[k] = RngPink() * hann;
        }
        fftw_execute(plan);
        for (int k = 0; k <= n / 2; ++k) power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
    }
    fftw_destroy_plan(plan);

    // Mean power density per bin in octave bands from 50 Hz up to 10 kHz.
    const double df = rate / n;
    std::vector<double> bandDb;
    for (double lo = 50.0; lo * 2 <= 10000.0 * 1.0001; lo *= 2) {
        double sum = 0;
        int count = 0;
        for (int k = static_cast<int>(std::ceil(lo / df)); k * df < 2 * lo; ++k) {
            sum += power[k];
            ++count;
        }
        bandDb.push_back(10 * std::log10(sum / count));
    }
    ASSERT_GE(bandDb.size(), 7u);
    // Least-squares slope in dB per octave over the bands (the average slope),
    // and no band far from the fitted line (the sixteen rows leave some ripple).
    const int m = static_cast<int>(bandDb.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < m; ++i) {
        sx += i;
        sy += bandDb[i];
        sxx += i * i;
        sxy += i * bandDb[i];
    }
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    const double icpt = (sy - slope * sx) / m;
    EXPECT_NEAR(slope, -3.01, 0.5);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(bandDb[i], icpt + slope * i, 0.75) << "octave " << i;
}

// The lock keeps the state whole when two threads draw at once: the words
// drawn by both threads together are exactly the single-thread sequence.
TEST(Rng, ConcurrentDrawsShareOneSequence)
{
    const int each = 20000;
    RngSeed(99);
    std::vector<std::uint32_t> ref(2 * each);
    for (auto& w : ref) w = RngNextWord();

    RngSeed(99);
    std::vector<std::uint32_t> a(each), b(each);
    std::thread t1([&] { for (auto& w : a) w = RngNextWord(); });
    std::thread t2([&] { for (auto& w : b) w = RngNextWord(); });
    t1.join();
    t2.join();
    std::vector<std::uint32_t> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    std::sort(ref.begin(), ref.end());
    EXPECT_EQ(all, ref);
}

}  // namespace
