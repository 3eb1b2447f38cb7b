/*
 * Derives power, cross, ratio, phase and delay curves from packed real spectra, and combines them
 * over successive blocks. Where a function takes both count and n, count is the number of the
 * current block: 1 or less overwrites the result buffer, larger values build on what the previous
 * call left there. The delay curves come from wrapped phase, then unwrapping, then differences
 * between neighbouring bins. Minimum phase goes through the cepstrum and so needs a power-of-two
 * n.
 */
#include "dsp/fourier_math.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "dsp/fft.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMinPower = 1e-20f;

// re² + im² of bin k, rounded to float.
inline float BinPower(const float* bins, int k) {
  const float re = bins[2 * k], im = bins[2 * k + 1];
  return re * re + im * im;
}

// conj(X)·Y of bin k.
inline void CrossBin(const float* x, const float* y, int k, float& re, float& im) {
  const float xr = x[2 * k], xi = x[2 * k + 1], yr = y[2 * k], yi = y[2 * k + 1];
  re = xr * yr + xi * yi;
  im = xr * yi - xi * yr;
}

// Y/X of bin k with |X|² floored.
inline void RatioBin(const float* x, const float* y, int k, float& re, float& im) {
  CrossBin(x, y, k, re, im);
  // The floor turns a silent x bin into 0/1e-20 = 0 instead of NaN.
  const float d = std::max(BinPower(x, k), kMinPower);
  re /= d;
  im /= d;
}

// Bins 1 … n/2 − 1 of sum set (count ≤ 1) or increased by bin(x, y, k).
template <class Bin>
void AccumulateBins(int count, int n, const float* x, const float* y, float* sum, Bin bin) {
  for (int k = 1; k < n / 2; ++k) {
    float re, im;
    bin(x, y, k, re, im);
    if (count <= 1) {
      sum[2 * k] = re;
      sum[2 * k + 1] = im;
    } else {
      sum[2 * k] += re;
      sum[2 * k + 1] += im;
    }
  }
}

// The weights of a running mean of `count` blocks: a = 1/count, b = (count − 1)·a.
inline void MeanWeights(int count, float& a, float& b) {
  a = 1.0f / float(count);
  b = float(count - 1) * a;
}

// A temporary array of `count` zeroed floats, empty when it cannot be had.
std::vector<float> Scratch(int count) {
  try {
    return std::vector<float>(size_t(std::max(count, 0)));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Group delay from an unwrapped phase of n/2 entries: one-sided difference at
// entry 1, central differences inside, the last entry repeated, entry 0 = 0.
void DelayFromPhase(int n, float fs, const float* phi, float* gd) {
  const int half = n / 2;
  // b is one over the bin spacing in rad/s, and earlier minus later phase gives −dφ/dω, so the
  // delay is in seconds.
  const float b = float(n / (2.0 * kPi * fs));
  gd[0] = 0.0f;
  // With fewer than three entries phi[2] would lie outside the n/2 valid ones.
  if (half < 3) {
    std::fill(gd, gd + half, 0.0f);
    return;
  }
  gd[1] = (phi[1] - phi[2]) * b;
  for (int i = 2; i <= half - 2; ++i) gd[i] = b * (phi[i - 1] - phi[i + 1]) / 2.0f;
  gd[half - 1] = gd[half - 2];
}

}  // namespace

void SpecPower(int n, const float* bins, float* power, float floor) {
  if (n < 2) return;
  power[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) {
    const float p = BinPower(bins, k);
    // Written as p > floor so that a NaN power also becomes the floor.
    power[k] = p > floor ? p : floor;
  }
}

void SpecPowerAverage(int count, int n, const float* bins, float* avg, float floor) {
  if (count <= 1) return SpecPower(n, bins, avg, floor);
  if (n < 2) return;
  float a, b;
  MeanWeights(count, a, b);
  avg[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) avg[k] = a * BinPower(bins, k) + b * avg[k];
}

void SpecPowerPeakHold(int count, int n, const float* bins, float* peak, float floor) {
  if (count <= 1) return SpecPower(n, bins, peak, floor);
  if (n < 2) return;
  peak[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) peak[k] = std::max(peak[k], BinPower(bins, k));
}

void SpecPowerAccumulate(int count, int n, const float* bins, float* sum, float floor) {
  if (count <= 1) return SpecPower(n, bins, sum, floor);
  if (n < 2) return;
  sum[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) sum[k] += BinPower(bins, k);
}

void SpecCrossSpectrum(int n, const float* x, const float* y, float* out) {
  if (n < 2) return;
  // Slots 0 and 1 are two separate real bins, not one complex value, so each is multiplied on its
  // own.
  const float dc = x[0] * y[0], nyq = x[1] * y[1];
  for (int k = 1; k < n / 2; ++k) {
    float re, im;
    CrossBin(x, y, k, re, im);
    out[2 * k] = re;
    out[2 * k + 1] = im;
  }
  out[0] = dc;
  out[1] = nyq;
}

void SpecCrossSpectrumAverage(int count, int n, const float* x, const float* y, float* avg) {
  if (count <= 1) return SpecCrossSpectrum(n, x, y, avg);
  if (n < 2) return;
  float a, b;
  MeanWeights(count, a, b);
  avg[0] = a * (x[0] * y[0]) + b * avg[0];
  avg[1] = a * (x[1] * y[1]) + b * avg[1];
  for (int k = 1; k < n / 2; ++k) {
    float re, im;
    CrossBin(x, y, k, re, im);
    avg[2 * k] = a * re + b * avg[2 * k];
    avg[2 * k + 1] = a * im + b * avg[2 * k + 1];
  }
}

void SpecCrossAccumulate(int count, int n, const float* x, const float* y, float* sum) {
  if (n < 2) return;
  if (count <= 1) sum[0] = 0.0f;
  AccumulateBins(count, n, x, y, sum, CrossBin);
  // The Nyquist slot repeats the real part of the last ordinary bin (n = 8: sum[6], bin 3); it is
  // copied afresh on each call, not summed.
  sum[1] = sum[n - 2];
}

void SpecDivide(int n, const float* x, const float* y, float* h) {
  if (n < 2) return;
  // h may be y but not x: the cross product is written into h before |X|² is read from x.
  for (int k = 1; k < n / 2; ++k) RatioBin(x, y, k, h[2 * k], h[2 * k + 1]);
  h[0] = 0.0f;
  h[1] = h[n - 2];
}

void SpecRatioAccumulate(int count, int n, const float* x, const float* y, float* sum) {
  if (n < 2) return;
  sum[0] = 0.0f;
  AccumulateBins(count, n, x, y, sum, RatioBin);
  sum[1] = sum[n - 2];
}

void SpecNormalizeMagnitude(int n, float* bins) {
  if (n < 2) return;
  for (int k = 1; k < n / 2; ++k) {
    const float m = std::sqrt(BinPower(bins, k));
    // An empty bin has no direction to keep and stays zero.
    if (m > 0.0f) {
      bins[2 * k] /= m;
      bins[2 * k + 1] /= m;
    }
  }
  bins[0] = 0.0f;
  bins[1] = 1.0f;
}

double SpecSumSquares(const float* x, int n) {
  long double s = 0.0L;
  // Widening before the product avoids float overflow: 1e20f squared would already be infinite.
  for (int i = 0; i < n; ++i) s += static_cast<long double>(x[i]) * x[i];
  return double(s);
}

void SpecMagnitude(int n, const float* bins, float* mag) {
  if (n < 2) return;
  mag[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) mag[k] = std::sqrt(BinPower(bins, k));
}

void SpecPhase(int n, const float* bins, float* phase) {
  if (n < 2) return;
  phase[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) phase[k] = std::atan2(bins[2 * k + 1], bins[2 * k]);
}

void SpecPhaseDelayRemoved(int n, const float* bins, float* phase, float fs, float delayMs) {
  if (delayMs == 0.0f) return SpecPhase(n, bins, phase);
  if (n < 2) return;
  // Phase in radians that the delay adds per bin. With fs = n = 48000 and 1 ms it is 2π/1000, so
  // bin 250 is turned back by a quarter turn.
  const double c = double(fs) * (2.0 * kPi / 1000.0) * double(delayMs) / n;
  phase[0] = 0.0f;
  for (int k = 1; k < n / 2; ++k) {
    const double cs = std::cos(k * c), sn = std::sin(k * c);
    const double re = bins[2 * k], im = bins[2 * k + 1];
    // Rotating the bin before atan2, rather than adding k·c to its angle, keeps the result within
    // ±π.
    phase[k] = float(std::atan2(re * sn + im * cs, re * cs - im * sn));
  }
}

void SpecUnwrapPhase(int count, float* phase) {
  if (count < 2) return;
  // Entry 0 is a placeholder; copying its neighbour avoids a false step at the start.
  phase[0] = phase[1];
  float s = 0.0f;
  float p = phase[1];
  for (int i = 2; i < count; ++i) {
    const float d = phase[i] - p;
    // The limits differ: a fall beyond π counts as a wrap, a rise must exceed about 3.77. Raw 3.0
    // followed by −3.0 gives d = −6, s = −2π and an output of 3.28.
    if (d > 3.7699113f) s += kTwoPi;
    if (d < -float(kPi)) s -= kTwoPi;
    // p keeps the raw value, because s already carries the earlier wraps and comparing with a
    // corrected entry would count them again.
    p = phase[i];
    phase[i] -= s;
  }
}

void SpecGroupDelay(int n, float fs, const float* bins, float* gd) {
  if (n < 2) return;
  const int half = n / 2;
  std::vector<float> phi = Scratch(half + 1);
  if (phi.empty()) return std::fill(gd, gd + half, 0.0f);
  SpecPhase(n, bins, phi.data());
  SpecUnwrapPhase(half, phi.data());
  DelayFromPhase(n, fs, phi.data(), gd);
}

void SpecMinimumPhase(int n, const float* bins, float* phase) {
  if (n < 2) return;
  const int half = n / 2;
  std::vector<float> c = Scratch(n);
  if (c.empty()) return std::fill(phase, phase + half, 0.0f);
  // Log magnitude as a packed spectrum; DC takes the value of bin 1.
  for (int k = 1; k < half; ++k) {
    c[2 * k] = 0.5f * std::log(std::max(BinPower(bins, k), kMinPower));
    c[2 * k + 1] = 0.0f;
  }
  // A zeroed DC bin would otherwise enter as ln(1e-10) ≈ −23 and distort the whole cepstrum.
  c[0] = half > 1 ? c[2] : 0.0f;
  c[1] = 0.5f * std::log(std::max(bins[1] * bins[1], kMinPower));
  FftRealInverse(c.data(), n);  // n times the real cepstrum
  // Folds the even cepstrum onto positive times, which makes the imaginary part of its spectrum
  // the minimum phase. For n = 8, entries 1 to 3 double, 5 to 7 clear, and 0 and 4 stay.
  for (int j = 1; j < half; ++j) {
    c[j] *= 2.0f;
    c[n - j] = 0.0f;
  }
  FftRealForward(c.data(), n);
  phase[0] = 0.0f;
  for (int k = 1; k < half; ++k) phase[k] = c[2 * k + 1];
}

// phase is input and output: it must hold the phase of bins on entry and leaves holding the
// unwrapped excess.
void SpecExcessPhase(int n, const float* bins, float* phase) {
  if (n < 2) return;
  const int half = n / 2;
  std::vector<float> minPhase = Scratch(half + 1);
  if (minPhase.empty()) return std::fill(phase, phase + half, 0.0f);
  SpecUnwrapPhase(half, phase);
  SpecMinimumPhase(n, bins, minPhase.data());
  // Both curves are unwrapped before subtracting, since their 2π jumps fall on different bins.
  SpecUnwrapPhase(half, minPhase.data());
  for (int i = 0; i < half; ++i) phase[i] -= minPhase[i];
}

void SpecExcessGroupDelay(int n, float fs, const float* bins, float* gd) {
  if (n < 2) return;
  const int half = n / 2;
  std::vector<float> phi = Scratch(half + 1);
  if (phi.empty()) return std::fill(gd, gd + half, 0.0f);
  SpecPhase(n, bins, phi.data());
  // Needs the phase written by the line above; the difference comes back already unwrapped, so it
  // can be differentiated directly.
  SpecExcessPhase(n, bins, phi.data());
  DelayFromPhase(n, fs, phi.data(), gd);
}

// a and b must be separate arrays and end up holding their spectra. If b lags a by d samples, the
// peak is at r[d]; negative lags wrap, −3 landing at r[n − 3].
void SpecCrossCorrelate(int n, float* a, float* b, float* r) {
  if (!FftIsPowerOfTwo(n)) return;
  FftRealForward(a, n);
  FftRealForward(b, n);
  SpecCrossSpectrum(n, a, b, r);
  FftRealInverse(r, n);
  // Each forward transform divided by n and the inverse restores one of the two factors, so one n
  // remains to reach the plain sum Σ a[j]·b[j + m].
  const float scale = float(n);
  for (int m = 0; m < n; ++m) r[m] *= scale;
}

void SpecLogFrequencies(int n, float* f, float f1, float f2) {
  if (n < 1) return;
  f[0] = f1;
  if (n < 2) return;
  const float span = float(std::log10(double(f2) / double(f1)));
  const double step = double(span) / (n - 1);
  // Each point is computed from f1, so rounding does not build up. From 20 to 20000 with n = 4 the
  // step is 1 decade: 20, 200, 2000, 20000.
  for (int i = 1; i < n; ++i) f[i] = float(f1 * std::pow(10.0, i * step));
}
