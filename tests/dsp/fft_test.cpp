// The transforms against FFTW (double precision) on random data, closed forms
// and round trips, in both precision modes.
#include "dsp/fft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/dsp/random_signal.h"
#include "tests/support/fftw_packed.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Restores single precision after each test.
class Fft : public ::testing::Test {
 protected:
  // The precision mode outlives the test that sets it. CheckAgainstFftw(1) ends in double mode,
  // while DoubleModeAgreesWithFloatModeAndFollowsTheLength expects to start in single precision.
  void TearDown() override { FftSetDoublePrecision(0, 0); }
};

using dsptest::Random;

// x[j] = D0 + Dn/2·(−1)^j + 2·Σ Re(Dk·e^(+2πijk/n)) from a packed spectrum D.
std::vector<double> ExactRealInverse(const std::vector<float>& d) {
  // The packed layout holds n floats: element 0 is DC, element 1 is Nyquist (both purely real),
  // and elements 2k and 2k + 1 are the real and imaginary parts of bin k. For n = 2 only DC and
  // Nyquist exist and the loop over k does nothing.
  const int n = int(d.size());
  std::vector<cd> in(n / 2 + 1);
  in[0] = d[0];
  in[n / 2] = d[1];
  for (int k = 1; k < n / 2; ++k) in[k] = cd(d[2 * k], d[2 * k + 1]);
  std::vector<double> out(n);
  // The c2r transform takes bins 0 to n/2 and supplies the conjugate half itself, which gives the
  // factor 2 on the inner bins without any scaling here. FFTW_ESTIMATE plans without touching the
  // arrays; a measuring plan would overwrite the input already filled in.
  fftw_plan p = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.data()), out.data(),
                                     FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  return out;
}

// Σ z[j]·e^(sign·2πijk/n), times scale, as 2n interleaved values.
std::vector<double> ExactComplex(const std::vector<float>& z, int sign, double scale) {
  const int n = int(z.size() / 2);
  std::vector<cd> in(n), out(n);
  for (int j = 0; j < n; ++j) in[j] = cd(z[2 * j], z[2 * j + 1]);
  // FFTW names directions by the exponent: FFTW_BACKWARD is e^(+i...), so sign +1, used for
  // FftComplexForward, selects it. FFTW does not normalise, hence the separate scale below.
  fftw_plan p = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.data()),
                                 reinterpret_cast<fftw_complex*>(out.data()),
                                 sign > 0 ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  std::vector<double> r(2 * n);
  for (int k = 0; k < n; ++k) {
    r[2 * k] = out[k].real() * scale;
    r[2 * k + 1] = out[k].imag() * scale;
  }
  return r;
}

double Rms(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x * x;
  return std::sqrt(s / double(v.size()));
}

// Float mode: every value within tol·RMS of the exact result. Double mode:
// within float rounding of the exact value (relative to the larger of the
// value and the RMS).
void ExpectClose(const std::vector<float>& got, const std::vector<double>& want, bool doubleMode,
                 const std::string& what) {
  // The sizes must match before want is indexed by got's length. A failure leaves only this
  // helper, so the caller goes on to its next transform.
  ASSERT_EQ(got.size(), want.size());
  const int n = int(got.size());
  const double rms = Rms(want);
  // The allowance grows with the number of halvings of n: at n = 1024 it is 3e-5 of the RMS, at n
  // = 2 it is 3e-6.
  const double floatTol = 3e-6 * std::log2(double(n)) * rms;
  double worst = 0;
  int worstAt = -1;
  for (int i = 0; i < n; ++i) {
    const double err = std::abs(double(got[i]) - want[i]);
    // Taking the larger of RMS and value keeps elements near zero from being held to a relative
    // error they cannot meet.
    const double tol = doubleMode ? 1.5e-7 * std::max(rms, std::abs(want[i])) : floatTol;
    // Errors are kept as multiples of their own tolerance, so one message names the worst element
    // instead of one per element.
    if (err / tol > worst) {
      worst = err / tol;
      worstAt = i;
    }
  }
  EXPECT_LE(worst, 1.0) << what << ": worst error at " << worstAt << " is " << worst
                        << " times the tolerance";
}

const int kSizes[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 262144};

void CheckAgainstFftw(int mode) {
  {
    FftSetDoublePrecision(mode, 262144);
    for (int n : kSizes) {
      const std::string tag = (mode ? "double n=" : "float n=") + std::to_string(n);
      std::vector<float> x = Random(n, unsigned(n));
      // The transforms work in place, so x stays untouched as input for the reference.
      std::vector<float> y = x;
      FftRealForward(y.data(), n);
      ExpectClose(y, testsupport::FftwPacked(x), mode, tag + " real forward");

      y = x;  // taken as a packed spectrum
      FftRealInverse(y.data(), n);
      // Any n floats form a valid packed spectrum, because DC and Nyquist take one real each;
      // random data therefore serves here too.
      ExpectClose(y, ExactRealInverse(x), mode, tag + " real inverse");

      std::vector<float> z = Random(2 * n, unsigned(n) + 7u);
      y = z;
      FftComplexForward(y.data(), n);
      // Complex lengths count points, so the array holds 2n floats. The forward direction is
      // unscaled with a positive exponent, and the inverse below has the negative exponent and
      // carries the 1/n.
      ExpectClose(y, ExactComplex(z, +1, 1.0), mode, tag + " complex forward");

      y = z;
      FftComplexInverse(y.data(), n);
      ExpectClose(y, ExactComplex(z, -1, 1.0 / n), mode, tag + " complex inverse");
    }
  }
}

TEST_F(Fft, MatchesFftwOnEveryDispatcherPathInFloatMode) { CheckAgainstFftw(0); }
TEST_F(Fft, MatchesFftwOnEveryDispatcherPathInDoubleMode) { CheckAgainstFftw(1); }

TEST_F(Fft, RoundTripsGiveTheInputBack) {
  for (int mode = 0; mode < 2; ++mode) {
    // The length passed here is 1024, yet the loop also runs 4096 and 262144, so double mode is
    // exercised above the announced length as well.
    FftSetDoublePrecision(mode, 1024);
    for (int n : kSizes) {
      const std::vector<float> x = Random(2 * n, unsigned(n) + 3u);
      std::vector<float> r(x.begin(), x.begin() + n);
      FftRealForward(r.data(), n);
      FftRealInverse(r.data(), n);
      std::vector<float> c = x;
      FftComplexForward(c.data(), n);
      FftComplexInverse(c.data(), n);
      // The inverse runs first here: the pair must give the input back in either order.
      std::vector<float> c2 = x;
      FftComplexInverse(c2.data(), n);
      FftComplexForward(c2.data(), n);
      const double tol = (mode ? 1e-6 : 2e-6 * std::log2(double(n)));
      // ASSERT stops at the first mismatch, which avoids up to 524288 messages for one bad
      // transform.
      for (int i = 0; i < n; ++i) ASSERT_NEAR(r[i], x[i], tol) << "real n=" << n;
      for (int i = 0; i < 2 * n; ++i) {
        ASSERT_NEAR(c[i], x[i], tol) << "complex n=" << n;
        ASSERT_NEAR(c2[i], x[i], tol) << "complex reversed n=" << n;
      }
    }
  }
}

TEST_F(Fft, ClosedForms) {
  for (int mode = 0; mode < 2; ++mode) {
    FftSetDoublePrecision(mode, 64);
    // n = 2: mean and half difference, and back.
    float two[2] = {3.0f, 1.0f};
    // (3 + 1)/2 = 2 goes to DC and (3 − 1)/2 = 1 to Nyquist; the inverse forms 2 + 1 = 3 and 2 − 1
    // = 1.
    FftRealForward(two, 2);
    EXPECT_FLOAT_EQ(two[0], 2.0f);
    EXPECT_FLOAT_EQ(two[1], 1.0f);
    FftRealInverse(two, 2);
    EXPECT_FLOAT_EQ(two[0], 3.0f);
    EXPECT_FLOAT_EQ(two[1], 1.0f);

    for (int n : {4, 8, 64, 4096}) {
      // A cosine on bin k gives element 2k = 0.5, a sine element 2k + 1 = −0.5.
      for (int k : {1, n / 4, n / 2 - 1}) {
        if (k < 1) continue;
        // k stays strictly between DC and Nyquist, for example 1, 16 and 31 at n = 64, so elements
        // 0 and 1 must stay zero.
        std::vector<float> c(n), s(n);
        for (int j = 0; j < n; ++j) {
          c[j] = float(std::cos(2 * kPi * double(k) * j / n));
          s[j] = float(std::sin(2 * kPi * double(k) * j / n));
        }
        FftRealForward(c.data(), n);
        FftRealForward(s.data(), n);
        for (int i = 0; i < n; ++i) {
          // For n = 8, k = 2 the cosine leaves 0.5 in element 4 and the sine −0.5 in element 5.
          // The real forward transform thus divides by n and uses a negative exponent, opposite to
          // the complex one.
          EXPECT_NEAR(c[i], i == 2 * k ? 0.5 : 0.0, 1e-6) << "cos n=" << n << " k=" << k;
          EXPECT_NEAR(s[i], i == 2 * k + 1 ? -0.5 : 0.0, 1e-6) << "sin n=" << n << " k=" << k;
        }
      }
      // A constant gives only DC, the alternating signal only Nyquist.
      std::vector<float> dc(size_t(n), 0.25f), alt(n);
      for (int j = 0; j < n; ++j) alt[j] = j % 2 ? -1.0f : 1.0f;
      FftRealForward(dc.data(), n);
      FftRealForward(alt.data(), n);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(dc[i], i == 0 ? 0.25 : 0.0, 1e-7);
        // Nyquist has no mirror bin to share its amplitude with, so it reads 1.0 where an inner
        // cosine reads 0.5.
        EXPECT_NEAR(alt[i], i == 1 ? 1.0 : 0.0, 1e-7);
      }
      // A complex impulse at point 1 gives e^(+2πik/n), and comes back.
      std::vector<float> z(2 * n);
      // Element 2 is the real part of point 1.
      z[2] = 1.0f;
      FftComplexForward(z.data(), n);
      for (int k = 0; k < n; ++k) {
        // At n = 4 the points are 1, i, −1, −i; a flipped exponent sign would show in the
        // imaginary parts.
        EXPECT_NEAR(z[2 * k], std::cos(2 * kPi * k / n), 1e-6);
        EXPECT_NEAR(z[2 * k + 1], std::sin(2 * kPi * k / n), 1e-6);
      }
      FftComplexInverse(z.data(), n);
      for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(z[i], i == 2 ? 1.0 : 0.0, 1e-6);
    }
  }
}

TEST_F(Fft, DoubleModeAgreesWithFloatModeAndFollowsTheLength) {
  EXPECT_EQ(FftIsDoublePrecision(), 0);
  FftSetDoublePrecision(1, 262144);
  EXPECT_EQ(FftIsDoublePrecision(), 1);
  // Calls of different lengths one after another reuse and resize the buffer.
  for (int n : {1024, 64, 4096, 64, 2}) {
    std::vector<float> x = Random(n, unsigned(n) + 11u);
    std::vector<float> d = x, f = x;
    // The mode is switched back on in each pass, so double mode meets growing, shrinking and
    // repeated lengths across switches.
    FftSetDoublePrecision(1, 262144);
    FftRealForward(d.data(), n);
    FftSetDoublePrecision(0, 0);
    FftRealForward(f.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(d[i], f[i], 1e-6) << "n=" << n;
  }
  EXPECT_EQ(FftIsDoublePrecision(), 0);
}

// Any thread may transform its own arrays in double mode at the same time.
TEST_F(Fft, ThreadsTransformTheirOwnArraysInDoubleMode) {
  // The mode is set once before the threads start, and neither worker changes it.
  FftSetDoublePrecision(1, 262144);
  // The exact results first: the FFTW planner is not for several threads.
  const std::vector<float> x1 = Random(4096, 1u), x2 = Random(8192, 2u);
  const std::vector<double> want1 = testsupport::FftwPacked(x1), want2 = testsupport::FftwPacked(x2);
  // Workers report through a flag of their own, which is read only after join. The lengths differ,
  // 4096 and 8192, so work space shared between the threads would spoil a result.
  auto work = [](const std::vector<float>* x, const std::vector<double>* want, bool* ok) {
    *ok = true;
    for (int round = 0; round < 20; ++round) {
      // Each round needs a fresh copy because the transform overwrites its array.
      std::vector<float> y = *x;
      FftRealForward(y.data(), int(y.size()));
      for (size_t i = 0; i < y.size(); ++i)
        if (std::abs(y[i] - (*want)[i]) > 1e-6) *ok = false;
    }
  };
  // Starting from false, a worker that never ran counts as a failure.
  bool ok1 = false, ok2 = false;
  std::thread t1(work, &x1, &want1, &ok1);
  std::thread t2(work, &x2, &want2, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

TEST_F(Fft, LengthsOutsideTheContractLeaveTheArray) {
  // Six floats also cover the three complex points passed below.
  float a[6] = {1, 2, 3, 4, 5, 6};
  FftRealForward(a, 6);
  FftRealInverse(a, 1);
  FftRealForward(a, 0);
  FftComplexForward(a, 3);
  FftComplexInverse(a, -2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], float(i + 1));
  // One complex point is its own transform.
  FftComplexForward(a, 1);
  // With n = 1 the inverse's factor 1/n is 1, so both directions leave the point as it is.
  FftComplexInverse(a, 1);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 2.0f);
}

TEST(FftPow2, Helpers) {
  struct Case {
    int n;
    int isPow2;
  };
  // 1 is not accepted as a power of two here, in line with the real transforms leaving an array of
  // length 1 alone; 1 << 30 is the largest power an int holds.
  for (Case c : {Case{-4, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 0}, Case{6, 0},
                 Case{1024, 1}, Case{1 << 30, 1}})
    EXPECT_EQ(FftIsPowerOfTwo(c.n), c.isPow2) << c.n;

  struct Up {
    unsigned n, next, above, half;
  };
  // next is the smallest power not below n, above the smallest one strictly greater: 8 gives 8 and
  // 16. Results that need 2^32 come back as 0. half is still 0x80000000 for 0x80000001, so it
  // cannot be had by halving next there.
  for (Up u : {Up{0, 1, 1, 0}, Up{1, 1, 2, 0}, Up{2, 2, 4, 1}, Up{3, 4, 4, 2}, Up{5, 8, 8, 4},
               Up{8, 8, 16, 4}, Up{9, 16, 16, 8}, Up{0x80000000u, 0x80000000u, 0, 0x40000000u},
               Up{0x80000001u, 0, 0, 0x80000000u}}) {
    EXPECT_EQ(FftNextPow2(u.n), u.next) << u.n;
    EXPECT_EQ(FftNextPow2Above(u.n), u.above) << u.n;
    EXPECT_EQ(FftHalfNextPow2(u.n), u.half) << u.n;
  }
}

}  // namespace
