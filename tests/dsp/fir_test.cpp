/*
 * Checks the low-pass FIR code against the standard library's Bessel function, closed-form
 * Kaiser-sinc taps and signals whose filtered result is known. FirLowpassIr convolves circularly,
 * and FirLowpassTaps is read after it to get the taps for the rate just passed.
 */
#include "dsp/fir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/kaiser_taps.h"

namespace {

using testsupport::KaiserSincTaps;

TEST(FirBesselI0, MatchesTheStandardLibrary) {
  // I0 is even, so fabs keeps the reference within its non-negative domain; the tolerance scales
  // with I0's rapid growth.
  for (double x : {0.0, 0.5, 5.0, 8.4, 9.0, 12.0, 20.0, -3.0})
    EXPECT_NEAR(FirBesselI0(x), std::cyl_bessel_i(0.0, std::fabs(x)), 1e-12 * std::cyl_bessel_i(0.0, std::fabs(x))) << x;
}

TEST(FirLowpassIr, ImpulseGivesTheClosedFormTapsWithTheLastWrapped) {
  struct Case {
    // 96 kHz expects the same normalised cutoff as 48 kHz, so in hertz it doubles to 42800.
    int rate;
    double fc, beta;
  } cases[] = {{44100, 20800.0 / 44100.0, 5.0}, {48000, 21400.0 / 48000.0, 9.0}, {96000, 21400.0 / 48000.0, 9.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    std::vector<float> in(64, 0.0f), out(64, -1.0f);
    in[0] = 1.0f;
    const std::vector<float> before = in;
    FirLowpassIr(in.data(), out.data(), 64, c.rate);
    EXPECT_EQ(in, before);
    const std::vector<double> t = KaiserSincTaps(float(c.fc), float(c.beta));
    double sum = 0;
    for (int k = 0; k < 65; ++k) {
      EXPECT_NEAR(FirLowpassTaps()[k], t[k], 1e-6) << k;
      sum += FirLowpassTaps()[k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // With 65 taps in 64 samples, tap 64 lands on 64 mod 64 = 0.
    EXPECT_NEAR(out[0], t[0] + t[64], 1e-6);
    for (int k = 1; k < 64; ++k) EXPECT_NEAR(out[k], t[k], 1e-6) << k;
    int peak = 0;
    for (int k = 1; k < 65; ++k)
      if (FirLowpassTaps()[k] > FirLowpassTaps()[peak]) peak = k;
    EXPECT_EQ(peak, 32);
  }
}

TEST(FirDesignKaiserLowpass, EvenCountDropsOneTap) {
  std::vector<float> taps(8, 99.0f);
  FirDesignKaiserLowpass(taps.data(), 8, 0.25f, 5.0f);
  // The sentinel survives: seven taps are written, centred on index 3, so 2 mirrors 4.
  EXPECT_EQ(taps[7], 99.0f);
  double sum = 0;
  for (int k = 0; k < 7; ++k) sum += taps[k];
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_FLOAT_EQ(taps[2], taps[4]);
}

TEST(FirConvolve, LongRecordDelaysBy32AndPassesDc) {
  const int n = 4096;
  std::vector<float> in(n), out(n);
  // Eight whole periods fit the record, so the wrap is seamless: out[0] expects in[4064].
  for (int i = 0; i < n; ++i) in[i] = 0.5f + 0.25f * float(std::sin(2 * std::numbers::pi * 8 * i / n));
  FirLowpassIr(in.data(), out.data(), n, 48000);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], in[(i - 32 + n) % n], 1e-4) << i;
}

}  // namespace
