// Tumo's FFT helpers against direct sums: the packed real transform and its
// inverse, the complex kernel's sign, and the power and cross averages.
#include "tumo/tumo_fft.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using cd = std::complex<double>;

// A fixed seed makes each run repeat the same samples; callers vary it so that frames and channels
// differ.
std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x) v = u(rng);
    return x;
}

// X[k] = sum x[j] e^(-2 pi i jk/n), in double.
std::vector<cd> Dft(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<cd> X(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        cd s = 0;
        // The product j k is reduced modulo n, a whole turn, so the angle stays small and precise.
        // The cost grows with n squared, so callers should keep n small.
        for (int j = 0; j < n; ++j)
            s += static_cast<double>(x[static_cast<std::size_t>(j)]) *
                 std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(j) * k) % n) / n);
        X[static_cast<std::size_t>(k)] = s;
    }
    return X;
}

// Bins 1 to n/2 - 1 sit at 2k and 2k + 1. Pair 0 is not a complex bin: it holds the two real
// values at 0 and n/2, so the loops here start at k = 1.
cd Bin(const std::vector<float>& packed, int k) {
    return {packed[static_cast<std::size_t>(2 * k)], packed[static_cast<std::size_t>(2 * k + 1)]};
}

TEST(TumoFftHelpers, RealForwardIsTheDftOverNPacked) {
    for (int n : {4, 16, 256, 1024}) {
        SCOPED_TRACE(n);
        std::vector<float> x = Noise(n, static_cast<unsigned>(n));
        const std::vector<cd> X = Dft(x);
        TumoRealFftForward(x.data(), n);
        // For n = 4 the packed result is X0/4, X2/4, Re X1/4, Im X1/4.
        EXPECT_NEAR(x[0], X[0].real() / n, 1e-6);
        EXPECT_NEAR(x[1], X[static_cast<std::size_t>(n / 2)].real() / n, 1e-6);
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(x[static_cast<std::size_t>(2 * k)], X[static_cast<std::size_t>(k)].real() / n, 1e-6) << k;
            EXPECT_NEAR(x[static_cast<std::size_t>(2 * k + 1)], X[static_cast<std::size_t>(k)].imag() / n, 1e-6) << k;
        }
    }
}

TEST(TumoFftHelpers, InverseAfterForwardIsTheIdentity) {
    for (int n : {2, 8, 4096, 131072}) {
        SCOPED_TRACE(n);
        const std::vector<float> x = Noise(n, 7);
        // The transforms work in place, so x is kept for the comparison. The forward one has
        // already divided by n, and the inverse needs no factor. At n = 2 there are just the two
        // real values and no complex pair.
        std::vector<float> y = x;
        TumoRealFftForward(y.data(), n);
        TumoRealFftInverse(y.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_NEAR(y[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], 2e-6);
    }
    // The inverse is the stated sum: x[j] = V0 + V(n/2)(-1)^j + 2 sum Re(Vk e^(+2 pi i jk/n)).
    const int n = 32;
    std::vector<float> v = Noise(n, 3);
    std::vector<float> x = v;
    TumoRealFftInverse(x.data(), n);
    for (int j = 0; j < n; ++j) {
        // The n/2 term alternates in sign: v[1] is added for even j and subtracted for odd.
        double s = v[0] + v[1] * (j % 2 ? -1.0 : 1.0);
        // Twice the real part stands for bin k and its mirror n - k, which the packed form doesn't
        // store.
        for (int k = 1; k < n / 2; ++k) s += 2.0 * (Bin(v, k) * std::polar(1.0, 2.0 * std::numbers::pi * j * k / n)).real();
        EXPECT_NEAR(x[static_cast<std::size_t>(j)], s, 1e-5) << j;
    }
}

TEST(TumoFftHelpers, ComplexKernelSignOfAnImpulseAtPointOne) {
    // The length passed is in floats, two per point: 128 for 64 points.
    const int points = 64, n = 2 * points;
    for (int sign : {1, 0, -1}) {
        SCOPED_TRACE(sign);
        std::vector<float> a(static_cast<std::size_t>(n), 0.0f);
        a[2] = 1.0f;  // point 1, real part
        TumoFft(n, sign, a.data());
        // Zero counts as positive. The kernel then turns the opposite way to the real forward
        // transform, and it does not scale: for sign 1, point 16 of 64 is i.
        const double s = sign >= 0 ? 1.0 : -1.0;
        for (int k = 0; k < points; ++k) {
            const cd expected = std::polar(1.0, s * 2.0 * std::numbers::pi * k / points);
            EXPECT_NEAR(a[static_cast<std::size_t>(2 * k)], expected.real(), 1e-6) << k;
            EXPECT_NEAR(a[static_cast<std::size_t>(2 * k + 1)], expected.imag(), 1e-6) << k;
        }
    }
}

TEST(TumoFftHelpers, RunningAveragesAreTheMeansOfPowerAndCrossSpectrum) {
    const int n = 512, frames = 7;
    // -1 is no possible power, so a first frame that failed to overwrite the old content would
    // show.
    std::vector<float> p(n / 2, -1.0f), g(n, -1.0f);
    std::vector<double> meanP(n / 2, 0.0);
    std::vector<cd> meanG(n / 2, 0.0);
    for (int a = 1; a <= frames; ++a) {
        std::vector<float> x = Noise(n, 100u + a), y = Noise(n, 200u + a);
        TumoRealFftForward(x.data(), n);
        TumoRealFftForward(y.data(), n);
        // The count a is the frame's number from 1, so each call is weighted to leave a plain
        // mean: the third frame counts 1/3 and the earlier two 2/3.
        TumoPowerAverage(a, n, x.data(), p.data(), 0.0f);
        TumoCrossAverage(a, n, x.data(), y.data(), g.data());
        for (int k = 1; k < n / 2; ++k) {
            meanP[static_cast<std::size_t>(k)] += std::norm(Bin(x, k)) / frames;
            // The first spectrum is conjugated, not the second; swapped, the imaginary part would
            // change its sign.
            meanG[static_cast<std::size_t>(k)] += std::conj(Bin(x, k)) * Bin(y, k) / static_cast<double>(frames);
        }
    }
    EXPECT_EQ(p[0], 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        EXPECT_NEAR(p[static_cast<std::size_t>(k)], meanP[static_cast<std::size_t>(k)], 1e-6 + 1e-4 * meanP[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(Bin(g, k).real(), meanG[static_cast<std::size_t>(k)].real(), 1e-6) << k;
        EXPECT_NEAR(Bin(g, k).imag(), meanG[static_cast<std::size_t>(k)].imag(), 1e-6) << k;
    }
}

TEST(TumoFftHelpers, AFixedCountFollowsTheExponentialRecursion) {
    const int n = 64, a = 5;
    std::vector<float> p(n / 2), g(n);
    std::vector<double> refP(n / 2);
    std::vector<cd> refG(n / 2);
    for (int frame = 0; frame < 20; ++frame) {
        std::vector<float> x = Noise(n, 300u + frame), y = Noise(n, 400u + frame);
        TumoRealFftForward(x.data(), n);
        TumoRealFftForward(y.data(), n);
        const int count = frame == 0 ? 1 : a;  // the first frame starts the average
        TumoPowerAverage(count, n, x.data(), p.data(), 0.0f);
        TumoCrossAverage(count, n, x.data(), y.data(), g.data());
        for (int k = 1; k < n / 2; ++k) {
            const auto i = static_cast<std::size_t>(k);
            // With a fixed count of 5 the old average keeps 0.8 and the new frame adds 0.2, so the
            // first frame's share fades to 0.8^19, about 1.4 %, after 20 frames.
            const double w = frame == 0 ? 0.0 : (a - 1.0) / a, v = frame == 0 ? 1.0 : 1.0 / a;
            refP[i] = refP[i] * w + std::norm(Bin(x, k)) * v;
            refG[i] = refG[i] * w + std::conj(Bin(x, k)) * Bin(y, k) * v;
        }
    }
    for (int k = 1; k < n / 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_NEAR(p[i], refP[i], 1e-6 + 1e-4 * refP[i]) << k;
        EXPECT_NEAR(Bin(g, k).real(), refG[i].real(), 1e-6) << k;
        EXPECT_NEAR(Bin(g, k).imag(), refG[i].imag(), 1e-6) << k;
    }
}

TEST(TumoFftHelpers, CountsOfOneOrLessStartAfreshWithTheFloor) {
    const int n = 16;
    std::vector<float> x(n, 0.0f), y = Noise(n, 5);
    x[2] = 3.0f;  // bin 1: |X|^2 = 9, every other bin 0
    for (int a : {1, 0, -4}) {
        SCOPED_TRACE(a);
        // 123 stands for an old average that a count of 1 or less must discard entirely.
        std::vector<float> p(n / 2, 123.0f), g(n, 123.0f);
        TumoPowerAverage(a, n, x.data(), p.data(), 0.01f);
        // Entry 0 is 0 and not the floor; elsewhere the floor is a minimum and not an addition, as
        // 9.0 stays 9.0 and 0 becomes 0.01.
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_EQ(p[1], 9.0f);
        for (int k = 2; k < n / 2; ++k) EXPECT_EQ(p[static_cast<std::size_t>(k)], 0.01f);
        TumoCrossAverage(a, n, x.data(), y.data(), g.data());
        for (int k = 1; k < n / 2; ++k) {
            const cd expected = std::conj(Bin(x, k)) * Bin(y, k);
            EXPECT_FLOAT_EQ(Bin(g, k).real(), static_cast<float>(expected.real()));
            EXPECT_FLOAT_EQ(Bin(g, k).imag(), static_cast<float>(expected.imag()));
        }
    }
    std::vector<float> p(n / 2);
    // The single spectrum treats the floor the same way.
    TumoPowerSpectrum(n, x.data(), p.data(), 0.5f);
    EXPECT_EQ(p[1], 9.0f);
    EXPECT_EQ(p[3], 0.5f);
}

}  // namespace
