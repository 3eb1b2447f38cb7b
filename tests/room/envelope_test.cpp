#include "room/envelope.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<float> Random(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = g(gen);
    return v;
}

// Envelope in dB of the analytic signal of x through FFTW: the record
// zero-padded to N, DC and Nyquist zeroed, bins 1 … N/2 − 1 doubled and
// weighted by w, the rest zero.
std::vector<double> FftwEnvelopeDb(const std::vector<float>& x, int N, const std::vector<double>& w) {
    const int n = int(x.size());
    std::vector<double> in(N, 0.0);
    std::copy(x.begin(), x.end(), in.begin());
    std::vector<std::complex<double>> spectrum(N / 2 + 1), z(N);
    fftw_plan p = fftw_plan_dft_r2c_1d(N, in.data(), reinterpret_cast<fftw_complex*>(spectrum.data()), FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    std::vector<std::complex<double>> full(N, 0.0);
    for (int k = 1; k < N / 2; ++k) full[k] = 2.0 * w[k] * spectrum[k];
    p = fftw_plan_dft_1d(N, reinterpret_cast<fftw_complex*>(full.data()), reinterpret_cast<fftw_complex*>(z.data()),
                         FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    std::vector<double> db(n);
    for (int i = 0; i < n; ++i) db[i] = 10 * std::log10(std::max(std::norm(z[i] / double(N)), 1e-20));
    const double peak = *std::max_element(db.begin(), db.end());
    for (double& v : db) v -= peak;
    return db;
}

struct EnvCase {
    int n, type, fs;
};

class EnvelopeAgainstFftw : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvelopeAgainstFftw, WithinAHundredthOfADecibel) {
    const auto [n, type, fs] = GetParam();
    int N = 2;
    while (N < n) N *= 2;
    // A decaying noise burst after a silent start, so the curve spans decades.
    auto x = Random(n, 4);
    for (int i = 0; i < n; ++i) x[i] *= i < n / 10 ? 0.0f : float(std::exp(-8.0 * i / n));
    const int m = N / 2;
    std::vector<double> w(m, 1.0);
    if (type == kEtcHalfHann || type == kEtcSpeech) {  // any other type is uniform
        for (int i = 1; i < m; ++i) w[i] = 0.5 + 0.5 * std::cos(std::numbers::pi * i / (m - 1));
        const int b = int(300.0 / (double(fs) / N));
        if (type == kEtcSpeech)
            for (int i = 1; i < b; ++i) w[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / b);
    }
    const auto want = FftwEnvelopeDb(x, N, w);
    std::vector<float> out(n);
    EtcEnvelopeDb(x.data(), out.data(), n, type, fs);
    int compared = 0;
    for (int i = 0; i < n; ++i) {
        if (want[i] < -80) continue;
        ++compared;
        ASSERT_NEAR(out[i], want[i], 0.01) << i;
    }
    EXPECT_GT(compared, n / 2);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, EnvelopeAgainstFftw,
                         ::testing::Values(EnvCase{4096, kEtcUniform, 48000}, EnvCase{1000, kEtcUniform, 48000},
                                           EnvCase{4096, kEtcHalfHann, 48000}, EnvCase{3000, kEtcSpeech, 44100},
                                           EnvCase{65536, kEtcSpeech, 48000}, EnvCase{777, 9, 48000}),
                         [](const auto& info) {
                             return "n" + std::to_string(info.param.n) + "_type" + std::to_string(info.param.type) +
                                    "_" + std::to_string(info.param.fs) + "Hz";
                         });

TEST(Envelope, EdgeRows) {
    // DC is removed: a constant record is −200 dB everywhere, 0 dB after
    // normalising.
    std::vector<float> dc(1024, 0.5f), out(1024, 7.0f);
    EtcEnvelopeDb(dc.data(), out.data(), 1024, kEtcUniform, 48000);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    // One sample: nothing to transform, no write past the record.
    std::vector<float> one = {1.0f}, o1 = {5.0f};
    EtcEnvelopeDb(one.data(), o1.data(), 1, kEtcHalfHann, 48000);
    EXPECT_EQ(o1[0], 0.0f);
    // Only the first n values are written.
    std::vector<float> x = Random(1000, 1), o(1001, 7.0f);
    EtcEnvelopeDb(x.data(), o.data(), 1000, kEtcUniform, 48000);
    EXPECT_EQ(o[1000], 7.0f);
}

// Direct sum of a centred FIR, written out.
std::vector<float> DirectSum(const std::vector<float>& taps, int k0, const std::vector<float>& in) {
    const int n = int(in.size());
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int t = 0; t < int(taps.size()); ++t) {
            const int j = i - (k0 + t);
            if (j >= 0 && j < n) s += double(taps[t]) * in[j];
        }
        out[i] = float(s);
    }
    return out;
}

TEST(Envelope, CentredConvolutionIsTheDirectSum) {
    const auto in = Random(50, 2), taps = Random(7, 3);
    for (int k0 : {-3, 0, 2, -10, 45}) {
        std::vector<float> out(50);
        FirConvolveCentred(out.data(), taps.data(), 7, k0, in.data(), 50);
        const auto want = DirectSum(taps, k0, in);
        for (int i = 0; i < 50; ++i) ASSERT_NEAR(out[i], want[i], 1e-5) << k0 << " " << i;
    }
}

TEST(Envelope, HilbertFirTapsAndShortRecords) {
    std::vector<float> taps(61, 0.0f);
    for (int k = 1; k <= 30; k += 2) {
        const double w = 0.54 + 0.46 * std::cos(k * 2 * std::numbers::pi / 60);
        taps[30 + k] = float(-2 * w / (std::numbers::pi * k));
        taps[30 - k] = -taps[30 + k];
    }
    for (int n : {10, 31, 200}) {  // shorter records use only the taps inside them
        const auto in = Random(n, 8);
        std::vector<float> out(n);
        EtcHilbertFir(n, in.data(), out.data());
        const auto want = DirectSum(taps, -30, in);
        for (int i = 0; i < n; ++i) ASSERT_NEAR(out[i], want[i], 1e-5) << n << " " << i;
    }
    // An impulse in the middle shows the kernel itself.
    std::vector<float> imp(101, 0.0f), h(101);
    imp[50] = 1.0f;
    EtcHilbertFir(101, imp.data(), h.data());
    EXPECT_NEAR(h[51], -2 * (0.54 + 0.46 * std::cos(2 * std::numbers::pi / 60)) / std::numbers::pi, 1e-6);
    EXPECT_EQ(h[52], 0.0f);
}

TEST(Envelope, CausalEnvelopeOfASineIsFlat) {
    // At a quarter of the sample rate the windowed FIR passes the sine with a
    // gain close to 1, so sin² + (−cos)² is constant away from the ends (the
    // ends, where the kernel is cut, set the peak).
    const int n = 2000;
    std::vector<float> x(n), out(n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(std::numbers::pi / 2 * i + 0.3));
    EtcEnvelopeDb(x.data(), out.data(), n, kEtcCausal, 48000);
    const auto [lo, hi] = std::minmax_element(out.begin() + 40, out.end() - 40);
    EXPECT_LT(*hi - *lo, 0.03);
    std::vector<float> zero(100, 0.0f), oz(100);
    EtcEnvelopeCausalDb(zero.data(), oz.data(), 100);
    for (float v : oz) EXPECT_EQ(v, 0.0f);  // −240 dB everywhere, normalised
}

}  // namespace

// Counts at the ends of int: no tap is summed (no overflow of the last tap's
// index), the output is zeros.
TEST(Envelope, CentredConvolutionWithExtremeCountsGivesZeros) {
    const auto in = Random(50, 2), taps = Random(7, 3);
    for (auto [count, first] : {std::pair{INT_MIN, 0}, {0, 0}, {-1, 5}, {INT_MIN, INT_MAX}, {1, INT_MAX}}) {
        std::vector<float> out(50, 9.0f);
        FirConvolveCentred(out.data(), taps.data(), count, first, in.data(), 50);
        for (float v : out) ASSERT_EQ(v, 0.0f) << count << " " << first;
    }
}
