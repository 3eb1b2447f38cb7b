// The streaming partitioned convolution against the linear convolution that
// FFTW computes of the whole signal at once, for filters shorter than, equal
// to and longer than one block, and its restart.
#include "dsp/partitioned_convolver.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

// Σ h[k] x[t − k] for t < x.size(), through FFTW's transforms of the zero-padded pair.
std::vector<double> FftwConvolve(const std::vector<double>& h, const std::vector<double>& x) {
    int n = 1;
    while (n < int(h.size() + x.size())) n *= 2;
    std::vector<double> a(static_cast<std::size_t>(n), 0.0), b(a), y(a);
    std::copy(h.begin(), h.end(), a.begin());
    std::copy(x.begin(), x.end(), b.begin());
    std::vector<std::complex<double>> fa(std::size_t(n / 2 + 1)), fb(std::size_t(n / 2 + 1));
    auto forward = [n](std::vector<double>& in, std::vector<std::complex<double>>& out) {
        fftw_plan p = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
        fftw_execute(p);
        fftw_destroy_plan(p);
    };
    forward(a, fa);
    forward(b, fb);
    for (std::size_t k = 0; k < fa.size(); ++k) fa[k] *= fb[k] / double(n);
    fftw_plan p = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(fa.data()), y.data(), FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    y.resize(x.size());
    return y;
}

TEST(PartitionedConvolver, EqualsTheLinearConvolutionForEveryLength) {
    std::mt19937 rng(11);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> x(9000);
    for (double& v : x) v = g(rng);
    const int b = PartitionedConvolver::kBlock;
    for (int taps : {1, 5, b - 1, b, b + 1, 3 * b + 17, 5000}) {
        SCOPED_TRACE(taps);
        std::vector<double> h(static_cast<std::size_t>(taps));
        for (int k = 0; k < taps; ++k) h[std::size_t(k)] = g(rng) * std::exp(-k / 700.0);
        const std::vector<double> want = FftwConvolve(h, x);
        PartitionedConvolver c(h);
        EXPECT_EQ(c.Taps(), taps);
        for (int round = 0; round < 2; ++round) {  // the second time after a restart
            double worst = 0;
            for (std::size_t t = 0; t < x.size(); ++t) worst = std::max(worst, std::fabs(c.Process(x[t]) - want[t]));
            EXPECT_LT(worst, 1e-11);
            c.Reset();
        }
    }
    PartitionedConvolver none{std::vector<double>()};
    EXPECT_EQ(none.Process(1.0), 0.0);
}

}  // namespace
