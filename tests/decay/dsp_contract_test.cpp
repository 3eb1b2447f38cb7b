// What the decay analyses rely on of the signal-processing functions: layout,
// sign and scaling of the transforms, the power spectrum in place, the
// four-value interpolation of the log-axis resampling and the log grid.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "dsp/interpolate.h"
#include "tests/dsp/random_signal.h"

namespace {

using cd = std::complex<double>;

// X[k] = Σ x[j]·e^(sign·2πi·jk/n) by FFTW in double.
std::vector<cd> Dft(const std::vector<cd>& x, int sign) {
    const int n = static_cast<int>(x.size());
    std::vector<cd> in(x), out(x.size());
    fftw_plan p = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.data()),
                                   reinterpret_cast<fftw_complex*>(out.data()),
                                   sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    return out;
}

TEST(DecayDspContract, RealForwardIsPackedSpectrumScaledByOneOverN) {
    for (int n : {128, 256, 2048}) {
        const std::vector<float> x = dsptest::Random(n, 7u + n);
        std::vector<cd> xc(x.begin(), x.end());
        const std::vector<cd> want = Dft(xc, -1);
        std::vector<float> got(x);
        FftRealForward(got.data(), n);
        EXPECT_NEAR(got[0], want[0].real() / n, 1e-6) << n;
        EXPECT_NEAR(got[1], want[n / 2].real() / n, 1e-6) << n;
        for (int k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(got[2 * k], want[k].real() / n, 1e-6) << n << " bin " << k;
            ASSERT_NEAR(got[2 * k + 1], want[k].imag() / n, 1e-6) << n << " bin " << k;
        }
    }
}

TEST(DecayDspContract, ComplexForwardIsUnscaledAndInverseUndoesIt) {
    const int n = 256;
    const std::vector<float> x = dsptest::Random(2 * n, 99u);
    std::vector<cd> xc(n);
    for (int j = 0; j < n; ++j) xc[j] = cd(x[2 * j], x[2 * j + 1]);
    const std::vector<cd> want = Dft(xc, +1);  // exponent +, no scaling
    std::vector<float> got(x);
    FftComplexForward(got.data(), n);
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(got[2 * k], want[k].real(), 1e-4) << k;
        ASSERT_NEAR(got[2 * k + 1], want[k].imag(), 1e-4) << k;
    }
    FftComplexInverse(got.data(), n);
    for (int j = 0; j < 2 * n; ++j) ASSERT_NEAR(got[j], x[j], 1e-6) << j;

    // The inverse alone: exponent − and 1/n.
    std::vector<float> inv(x);
    FftComplexInverse(inv.data(), n);
    const std::vector<cd> wantInv = Dft(xc, -1);
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(inv[2 * k], wantInv[k].real() / n, 1e-6) << k;
        ASSERT_NEAR(inv[2 * k + 1], wantInv[k].imag() / n, 1e-6) << k;
    }
}

TEST(DecayDspContract, NextPowerOfTwo) {
    const struct {
        int n;
        unsigned want;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {42001, 65536}};
    for (const auto& c : cases) EXPECT_EQ(FftNextPow2(static_cast<unsigned>(std::max(c.n, 0))), c.want) << c.n;
}

TEST(DecayDspContract, PowerInPlaceWithFloor) {
    const int n = 16;
    std::vector<float> packed(n);
    for (int i = 0; i < n; ++i) packed[i] = 0.5f * static_cast<float>(i) - 3.0f;
    packed[6] = packed[7] = 0.0f;  // bin 3 silent: takes the floor
    std::vector<float> want(n / 2);
    for (int k = 1; k < n / 2; ++k)
        want[k] = std::max(packed[2 * k] * packed[2 * k] + packed[2 * k + 1] * packed[2 * k + 1], 1e-20f);
    SpecPower(n, packed.data(), packed.data(), 1e-20f);
    EXPECT_EQ(packed[0], 0.0f);
    for (int k = 1; k < n / 2; ++k) EXPECT_FLOAT_EQ(packed[k], want[k]) << k;
    EXPECT_EQ(packed[3], 1e-20f);
}

TEST(DecayDspContract, FourValueSlopeWeightedInterpolation) {
    // A quadratic is reproduced exactly (equal slope differences weigh both
    // sides alike, and the end slopes are extended linearly).
    const float v[4] = {4.0f, 1.0f, 0.0f, 1.0f};  // (i − 2)² at x = 10 + 5i
    for (float x = 10.0f; x <= 25.0f; x += 0.625f) {
        const float i = (x - 10.0f) / 5.0f;
        EXPECT_NEAR(SpecInterpolate(4, 10.0f, 5.0f, v, x, 2), (i - 2) * (i - 2), 1e-5) << x;
    }
    // Between two equal slopes the curve stays flat: no overshoot before a step.
    const float step[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (float x = 1.0f; x <= 2.0f; x += 0.125f) EXPECT_EQ(SpecInterpolate(4, 0.0f, 1.0f, step, x, 2), 0.0f) << x;
    // Outside the samples the ends hold.
    EXPECT_EQ(SpecInterpolate(4, 10.0f, 5.0f, v, 0.0f, 2), 4.0f);
    EXPECT_EQ(SpecInterpolate(4, 10.0f, 5.0f, v, 40.0f, 2), 1.0f);
}

TEST(DecayDspContract, LogFrequenciesIncludeBothEnds) {
    const int count = 59;
    std::vector<float> f(count);
    SpecLogFrequencies(count, f.data(), 375.0f, 375.0f * count);
    EXPECT_EQ(f[0], 375.0f);
    EXPECT_NEAR(f[count - 1], 375.0f * count, 375.0f * count * 1e-6);
    for (int i = 1; i < count; ++i)
        EXPECT_NEAR(f[i], 375.0 * std::pow(10.0, std::log10(double(count)) * i / (count - 1)), f[i] * 1e-6) << i;
}

}  // namespace
