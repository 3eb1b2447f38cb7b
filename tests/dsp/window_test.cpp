// Window weights against their formulas and known values, the correction
// table against the windows' own means, and I0 against the standard library.
#include "dsp/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> Make(int type, int n) {
  std::vector<float> w(n, -7.0f);
  WinMake(type, w.data(), n);
  return w;
}

TEST(Window, KnownWeights) {
  // Periodic Hann of 8 points.
  const double hann8[8] = {0, 0.1464466, 0.5, 0.8535534, 1, 0.8535534, 0.5, 0.1464466};
  std::vector<float> w = Make(1, 8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(w[i], hann8[i], 1e-6) << i;

  // Periodic cosine sums: end value, peak at n/2.
  struct Case {
    int type;
    double end, peak;
  };
  for (Case c : {Case{2, 0.0, 1.0}, Case{3, 0.35875 - 0.48829 + 0.14128 - 0.01168, 1.0},
                 Case{6, (1 - 1.93 + 1.29 - 0.388 + 0.0322) / 4.6402, 1.0}}) {
    w = Make(c.type, 64);
    EXPECT_NEAR(w[0], c.end, 1e-6) << c.type;
    EXPECT_NEAR(w[32], c.peak, 1e-6) << c.type;
    EXPECT_NEAR(w[1], w[63], 1e-6) << c.type;
  }

  // Kaiser: both ends 1/I0(β), the middle of an odd length 1, symmetric.
  for (int type : {4, 5}) {
    const double beta = type == 4 ? 5 * kPi : 7 * kPi;
    const double end = 1.0 / std::cyl_bessel_i(0.0, beta);
    for (int n : {2, 9, 1001}) {
      w = Make(type, n);
      EXPECT_NEAR(w[0] / end, 1.0, 1e-6) << type;
      EXPECT_NEAR(w[n - 1] / end, 1.0, 1e-6) << type;
      if (n % 2) {
        EXPECT_FLOAT_EQ(w[(n - 1) / 2], 1.0f);
      }
      for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(w[i], w[n - 1 - i]);
    }
  }
  EXPECT_NEAR(Make(4, 16)[0], 1.485e-6, 0.001e-6);

  // Exponential of 4 points.
  w = Make(7, 4);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(w[i], float(std::exp(-0.5 * i))) << i;
}

TEST(Window, OtherTypesLeaveTheArray) {
  for (int type : {0, -1, 8}) {
    std::vector<float> w = Make(type, 16);
    for (float x : w) EXPECT_EQ(x, -7.0f);
    WinApply(type, w.data(), 16);
    for (float x : w) EXPECT_EQ(x, -7.0f);
    WinApplyHannTail(type == 0 ? 4 : type, w.data(), 16);
    for (float x : w) EXPECT_EQ(x, -7.0f);
  }
}

TEST(Window, ApplyMultipliesByTheTableWeights) {
  for (int type = 1; type <= 7; ++type) {
    const int n = 100;
    std::vector<float> w = Make(type, n), d(n);
    for (int i = 0; i < n; ++i) d[i] = float(i) - 40.0f;
    std::vector<float> k = d;
    WinApply(type, d.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], k[i] * w[i]) << type;
  }
  // The Kaiser functions serve any β.
  std::vector<float> t(5), d(5, 2.0f);
  WinKaiserMake(5, t.data(), 3.0f);
  WinKaiserApply(5, d.data(), 3.0f);
  for (int i = 0; i < 5; ++i) {
    const double b = (2.0 * i - 4) / 4;
    const double want = std::cyl_bessel_i(0.0, 3.0 * std::sqrt(1 - b * b)) / std::cyl_bessel_i(0.0, 3.0);
    EXPECT_NEAR(t[i], want, 1e-6);
    EXPECT_FLOAT_EQ(d[i], 2.0f * t[i]);
  }
  float one = 5.0f;
  WinKaiserApply(1, &one, 3.0f);
  EXPECT_EQ(one, 5.0f);
}

TEST(Window, HannTail) {
  std::vector<float> d(16, 1.0f);
  WinApplyHannTail(1, d.data(), 16);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(d[i], 1.0f) << i;
  EXPECT_FLOAT_EQ(d[14], 0.75f);
  EXPECT_FLOAT_EQ(d[15], 0.0f);

  d.assign(16, 1.0f);
  WinApplyHannTail(3, d.data(), 16);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d[i], 1.0f) << i;
  for (int i = 8; i < 16; ++i)
    EXPECT_NEAR(d[i], 0.5 - 0.5 * std::cos(2 * kPi * i / 15), 1e-7) << i;

  d.assign(16, 1.0f);
  WinApplyHannTail(2, d.data(), 16);  // Hann of 8 over samples 8 … 15, second half
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d[i], 1.0f) << i;
  for (int j = 4; j < 8; ++j) EXPECT_NEAR(d[8 + j], 0.5 - 0.5 * std::cos(2 * kPi * j / 7), 1e-7);

  // Too short for a Hann window: nothing changes (and no division by zero).
  d.assign(4, 1.0f);
  WinApplyHannTail(1, d.data(), 4);
  for (float x : d) EXPECT_EQ(x, 1.0f);
}

TEST(Window, CorrectionMatchesTheWindowsMeans) {
  const int n = 4096;
  for (int type = 1; type <= 6; ++type) {
    std::vector<float> w = Make(type, n);
    double sum = 0, sum2 = 0;
    for (float x : w) {
      sum += x;
      sum2 += double(x) * x;
    }
    EXPECT_NEAR(WinCorrection(type, 1) / (1.0 / std::sqrt(sum2 / n)), 1.0, 2e-4) << type;
    EXPECT_NEAR(WinCorrection(type, 2) / (1.0 / (sum / n)), 1.0, 5e-4) << type;
  }
  // The table's own values stand as given.
  EXPECT_FLOAT_EQ(WinCorrection(2, 2), 2.3812f);
  EXPECT_FLOAT_EQ(WinCorrection(3, 2), 2.7878f);
  for (int type : {0, 7, 8, -1})
    for (int kind : {1, 2}) EXPECT_EQ(WinCorrection(type, kind), 1.0f);
}

TEST(Window, Names) {
  const char* want[] = {"Uniform", "Hanning", "Blackman3", "Blackman4",
                        "Kaiser5", "Kaiser7", "Flat-top"};
  for (int t = 0; t < 7; ++t) EXPECT_EQ(std::string(WinName(t)), want[t]);
  EXPECT_EQ(std::string(WinName(7)), "Uniform");
  EXPECT_EQ(std::string(WinName(-3)), "Uniform");
}

TEST(Window, BesselI0) {
  EXPECT_EQ(WinBesselI0(0.0), 1.0);
  EXPECT_EQ(WinBesselI0(INFINITY), INFINITY);
  EXPECT_EQ(WinBesselI0(-INFINITY), INFINITY);
  EXPECT_TRUE(std::isnan(WinBesselI0(NAN)));
  // Values from an arbitrary-precision evaluation.
  EXPECT_NEAR(WinBesselI0(1.0) / 1.2660658777520083356, 1.0, 2.5e-16);
  EXPECT_NEAR(WinBesselI0(15.75) / 701410.312304096222363, 1.0, 2.5e-16);
  EXPECT_NEAR(WinBesselI0(50.0) / 2.9325537838493363267e+20, 1.0, 2.5e-16);
  // Against the standard library (a few units in the last place of its own) over
  // the whole range, across the joins of any piecewise evaluation.
  for (double x : {1e-3, 0.5, 1.0, 2.5, 5.0, 8.4999, 8.5, 12.4999, 12.5, 15.707963, 21.991148,
                   29.999, 30.0, 30.001, 50.0, 120.0, 700.0}) {
    const double want = std::cyl_bessel_i(0.0, x);
    EXPECT_NEAR(WinBesselI0(x) / want, 1.0, 4e-15) << x;
    EXPECT_EQ(WinBesselI0(-x), WinBesselI0(x)) << x;
  }
}

}  // namespace
