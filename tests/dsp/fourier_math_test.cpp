// Spectrum arithmetic: closed forms (delays, a two-tap minimum-phase filter),
// round trips through the FFT and the small cases of every routine.
#include "dsp/fourier_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/fft.h"

#include "tests/dsp/random_signal.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Packed spectrum of a signal that is zero but for the given taps at `at`.
std::vector<float> SpectrumOf(int n, std::vector<float> taps, int at = 0) {
  std::vector<float> x(n);
  for (size_t i = 0; i < taps.size(); ++i) x[(at + int(i)) % n] = taps[i];
  FftRealForward(x.data(), n);
  return x;
}

using dsptest::Random;

TEST(Spectrum, PowerAndItsAverages) {
  // An all-zero spectrum: 0 at entry 0, the floor elsewhere.
  std::vector<float> zero(16), p(8, -1.0f);
  SpecPower(16, zero.data(), p.data(), 1e-20f);
  EXPECT_EQ(p[0], 0.0f);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(p[k], 1e-20f);

  // Powers 3, 6, 9 in bin 2 average to 3, 4.5, 6; peak hold keeps 9 over a
  // later 4; the sum is 18.
  std::vector<float> avg(8), peak(8), sum(8);
  const float powers[] = {3, 6, 9, 4};
  const float means[] = {3, 4.5f, 6};
  for (int count = 1; count <= 4; ++count) {
    std::vector<float> s(16);
    s[4] = std::sqrt(powers[count - 1] / 2);
    s[5] = -s[4];
    if (count <= 3) {
      SpecPowerAverage(count, 16, s.data(), avg.data(), 1e-20f);
      EXPECT_NEAR(avg[2], means[count - 1], 1e-5) << count;
      SpecPowerAccumulate(count, 16, s.data(), sum.data(), 1e-20f);
    }
    SpecPowerPeakHold(count, 16, s.data(), peak.data(), 1e-20f);
  }
  EXPECT_NEAR(peak[2], 9.0, 1e-5);
  EXPECT_NEAR(sum[2], 18.0, 1e-5);
  // Only the first block carries the floor.
  EXPECT_NEAR(avg[3], 1e-20 / 3, 1e-27);
  EXPECT_EQ(sum[3], 1e-20f);
  EXPECT_EQ(avg[0], 0.0f);
}

TEST(Spectrum, CrossSpectraAndQuotients) {
  const int n = 8;
  const std::vector<float> x = {2, -1, 1, 2, 0, 1, 3, 0};
  const std::vector<float> y = {1, 3, -2, 1, 4, 0, 1, 1};
  std::vector<float> c(n);
  SpecCrossSpectrum(n, x.data(), y.data(), c.data());
  // conj(1 + 2i)(−2 + i) = 0 + 5i; conj(i)·4 = −4i; conj(3)(1 + i) = 3 + 3i.
  const std::vector<float> want = {2, -3, 0, 5, 0, -4, 3, 3};
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(c[i], want[i]) << i;

  // The running average of the same block twice is the block; of X·Y and 3·X·Y
  // twice, 2·X·Y.
  std::vector<float> avg(n);
  std::vector<float> y3 = y;
  for (float& v : y3) v *= 3;
  SpecCrossSpectrumAverage(1, n, x.data(), y.data(), avg.data());
  SpecCrossSpectrumAverage(2, n, x.data(), y3.data(), avg.data());
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(avg[i], 2 * want[i]) << i;

  // Accumulated sums: DC 0, bins summed, Nyquist slot = real part of the last bin.
  std::vector<float> sum(n, 9.0f);
  SpecCrossAccumulate(1, n, x.data(), y.data(), sum.data());
  SpecCrossAccumulate(2, n, x.data(), y.data(), sum.data());
  EXPECT_EQ(sum[0], 0.0f);
  EXPECT_FLOAT_EQ(sum[1], 6.0f);
  for (int i = 2; i < n; ++i) EXPECT_FLOAT_EQ(sum[i], 2 * want[i]) << i;

  // A spectrum divided by itself: 1 + 0i where it has power, 0 at DC, and the
  // last bin's real part in the Nyquist slot; an all-zero divisor gives 0.
  std::vector<float> h(n, 7.0f), zero(n);
  SpecDivide(n, x.data(), x.data(), h.data());
  const std::vector<float> self = {0, 1, 1, 0, 1, 0, 1, 0};
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(h[i], self[i]) << i;
  SpecDivide(n, zero.data(), y.data(), h.data());
  for (float v : h) EXPECT_EQ(v, 0.0f);

  // Ratios accumulate like the quotient.
  std::vector<float> q(n), r(n);
  SpecDivide(n, x.data(), y.data(), q.data());
  SpecRatioAccumulate(1, n, x.data(), y.data(), r.data());
  SpecRatioAccumulate(2, n, x.data(), y.data(), r.data());
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(r[i], 2 * q[i]) << i;

  // In place over y: the same quotient.
  std::vector<float> inPlace = y;
  SpecDivide(n, x.data(), inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, q);
}

// Circular convolution with a short h, then division by the excitation's
// spectrum and the inverse FFT give h back (without its DC, and with the
// Nyquist bin replaced by the real part of the bin below, as specified).
TEST(Spectrum, DeconvolutionRoundTrip) {
  const int n = 4096;
  const std::vector<float> x = Random(n, 5u);
  const std::vector<double> h = {0.9, -0.4, 0.25, 0.1, -0.05};
  std::vector<float> y(n);
  for (int j = 0; j < n; ++j) {
    double s = 0;
    for (size_t i = 0; i < h.size(); ++i) s += h[i] * x[(j - int(i) + n) % n];
    y[j] = float(s);
  }
  std::vector<float> X = x, Y = y, H(n);
  FftRealForward(X.data(), n);
  FftRealForward(Y.data(), n);
  SpecDivide(n, X.data(), Y.data(), H.data());
  FftRealInverse(H.data(), n);

  double dc = 0, nyq = 0, lastRe = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    dc += h[i];
    nyq += h[i] * (i % 2 ? -1 : 1);
    lastRe += h[i] * std::cos(2 * kPi * double(i) * (n / 2 - 1) / n);
  }
  for (int j = 0; j < n; ++j) {
    const double want = (j < int(h.size()) ? h[j] : 0.0) - dc / n + (lastRe - nyq) * (j % 2 ? -1 : 1) / n;
    ASSERT_NEAR(H[j] / n, want, 2e-6) << j;
  }
}

TEST(Spectrum, UnwrapPhase) {
  struct Case {
    float in[3], out[3];
  };
  const float tp = 6.2831855f;
  for (const Case& c : {Case{{0, 3, -3}, {3, 3, -3 + tp}}, Case{{0, -3, 3}, {-3, -3, 3 - tp}},
                        Case{{0, 0, 3.5f}, {0, 0, 3.5f}}, Case{{0, 0, -3.5f}, {0, 0, -3.5f + tp}}}) {
    float p[3] = {c.in[0], c.in[1], c.in[2]};
    SpecUnwrapPhase(3, p);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[i], c.out[i]) << c.in[1] << " " << c.in[2];
  }
  // A falling linear phase wrapped into (−π, π] comes back whole.
  const int count = 500;
  std::vector<float> p(count);
  for (int i = 0; i < count; ++i) p[i] = float(std::remainder(-0.37 * i, 2 * kPi));
  SpecUnwrapPhase(count, p.data());
  for (int i = 1; i < count; ++i) EXPECT_NEAR(p[i], -0.37 * i, 2e-4) << i;
  EXPECT_EQ(p[0], p[1]);
  float one = 1.0f;
  SpecUnwrapPhase(1, &one);  // too short: unchanged
  EXPECT_EQ(one, 1.0f);
}

TEST(Spectrum, PureDelay) {
  const int n = 1024, d = 37;
  const float fs = 48000.0f;
  const std::vector<float> s = SpectrumOf(n, {1.0f}, d);
  std::vector<float> gd(n / 2), phase(n / 2), egd(n / 2);
  SpecGroupDelay(n, fs, s.data(), gd.data());
  EXPECT_EQ(gd[0], 0.0f);
  for (int k = 1; k < n / 2; ++k) EXPECT_NEAR(gd[k], d / fs, 1e-8) << k;

  // With the delay removed the phase is 0, and so is the excess phase.
  SpecPhaseDelayRemoved(n, s.data(), phase.data(), fs, 1000.0f * d / fs);
  for (int k = 1; k < n / 2; ++k) EXPECT_NEAR(phase[k], 0.0, 1e-4) << k;
  SpecExcessPhase(n, s.data(), phase.data());
  for (int k = 0; k < n / 2; ++k) EXPECT_NEAR(phase[k], 0.0, 1e-4) << k;
  // The delay is all excess group delay.
  SpecExcessGroupDelay(n, fs, s.data(), egd.data());
  for (int k = 1; k < n / 2; ++k) EXPECT_NEAR(egd[k], d / fs, 1e-8) << k;
}

// h = [1, 0.5] is minimum phase: its phase is −atan(0.5 sin ω / (1 + 0.5 cos ω))
// and it has no excess phase; a copy delayed by D has an excess delay of D/fs.
TEST(Spectrum, MinimumAndExcessPhase) {
  const int n = 2048, d = 100;
  const float fs = 44100.0f;
  for (int mode = 0; mode < 2; ++mode) {
    FftSetDoublePrecision(mode, n);
    const std::vector<float> s = SpectrumOf(n, {1.0f, 0.5f});
    std::vector<float> mp(n / 2), phase(n / 2), gd(n / 2);
    SpecMinimumPhase(n, s.data(), mp.data());
    EXPECT_EQ(mp[0], 0.0f);
    for (int k = 1; k < n / 2; ++k) {
      const double w = 2 * kPi * k / n;
      EXPECT_NEAR(mp[k], -std::atan2(0.5 * std::sin(w), 1 + 0.5 * std::cos(w)), 2e-5) << k;
    }
    SpecPhase(n, s.data(), phase.data());
    SpecExcessPhase(n, s.data(), phase.data());
    for (int k = 0; k < n / 2; ++k) EXPECT_NEAR(phase[k], 0.0, 2e-5) << k;

    const std::vector<float> late = SpectrumOf(n, {1.0f, 0.5f}, d);
    SpecExcessGroupDelay(n, fs, late.data(), gd.data());
    EXPECT_EQ(gd[0], 0.0f);
    // (float phases of up to 100π rad: a few thousandths of a sample)
    for (int k = 1; k < n / 2; ++k) EXPECT_NEAR(gd[k] * fs, d, 1e-2) << k;
  }
  FftSetDoublePrecision(0, 0);
}

TEST(Spectrum, MagnitudePhaseAndNormalization) {
  const int n = 8;
  std::vector<float> s = {5, 6, 3, 4, 0, 0, -1, 1};
  std::vector<float> mag(4), phase(4), ss = s;
  SpecMagnitude(n, s.data(), mag.data());
  SpecPhase(n, s.data(), phase.data());
  const float wantMag[] = {0, 5, 0, std::sqrt(2.0f)};
  const float wantPhase[] = {0, std::atan2(4.0f, 3.0f), 0, float(3 * kPi / 4)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(mag[k], wantMag[k]) << k;
    EXPECT_FLOAT_EQ(phase[k], wantPhase[k]) << k;
  }
  SpecNormalizeMagnitude(n, ss.data());
  const float want[] = {0, 1, 0.6f, 0.8f, 0, 0, -float(std::sqrt(0.5)), float(std::sqrt(0.5))};
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(ss[i], want[i]) << i;

  const float big[] = {1e8f, 1.0f, 3.0f};
  EXPECT_EQ(SpecSumSquares(big, 3), 1e16 + 10.0);
}

TEST(Spectrum, CrossCorrelationPeaksAtTheLag) {
  const int n = 512, lag = 77;
  std::vector<float> a = Random(n, 9u), b(n), r(n);
  for (int j = 0; j < n; ++j) b[(j + lag) % n] = a[j];
  const double energy = SpecSumSquares(a.data(), n);
  SpecCrossCorrelate(n, a.data(), b.data(), r.data());
  int best = 0;
  for (int m = 1; m < n; ++m)
    if (r[m] > r[best]) best = m;
  EXPECT_EQ(best, lag);
  EXPECT_NEAR(r[lag], energy, 1e-4 * energy);
}

TEST(Spectrum, LogFrequencies) {
  float f[3];
  SpecLogFrequencies(3, f, 20.0f, 20000.0f);
  EXPECT_EQ(f[0], 20.0f);
  EXPECT_NEAR(f[1], 632.456, 0.01);
  EXPECT_NEAR(f[2], 20000.0f, 0.01);
  float one = 0;
  SpecLogFrequencies(1, &one, 50.0f, 60.0f);
  EXPECT_EQ(one, 50.0f);
}

}  // namespace
