/*
 * Builds a Kaiser-windowed sinc and applies it to an impulse response by circular convolution.
 * FirLowpassIr designs into the shared table gTaps and then convolves with it, so overlapping
 * calls would mix their taps. FirLowpassTaps hands out that same table, which is all zeros before
 * the first design.
 */
#include "dsp/fir.h"

#include <cmath>
#include <numbers>

#include "dsp/window.h"

namespace {
float gTaps[kFirLowpassTaps];
}

double FirBesselI0(double x) { return WinBesselI0(x); }

void FirDesignKaiserLowpass(float* taps, int count, float fc, float beta) {
  if (count < 1) return;
  if (count % 2 == 0) --count;
  const int m = (count - 1) / 2;
  // Limit of sin(2π·fc·i)/(π·i) at i = 0, where the loop's formula would divide by zero.
  taps[m] = 2.0f * fc;
  const double i0Beta = FirBesselI0(beta);
  for (int i = 1; i <= m; ++i) {
    const double sinc = std::sin(2.0 * std::numbers::pi * fc * i) / (std::numbers::pi * i);
    const double r = double(i) / m;
    const double w = FirBesselI0(double(beta) * std::sqrt(1.0 - r * r)) / i0Beta;
    taps[m + i] = taps[m - i] = float(sinc * w);
  }
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += taps[i];
  for (int i = 0; i < count; ++i) taps[i] = float(taps[i] / sum);
}

void FirConvolve(int count, const float* taps, int n, const float* in, float* out) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    double acc = 0.0;
    // From here on i − j cannot go negative. Earlier outputs wrap round: with n = 1000, i = 10 and
    // j = 64 read in[946].
    if (i >= count - 1) {
      const float* x = in + i;
      for (int j = 0; j < count; ++j) acc += double(taps[j]) * x[-j];
    } else {
      for (int j = 0; j < count; ++j) {
        int k = (i - j) % n;
        if (k < 0) k += n;
        acc += double(taps[j]) * in[k];
      }
    }
    out[i] = float(acc);
  }
}

void FirLowpassIr(const float* in, float* out, int n, int sampleRate) {
  float fc = 21400.0f / 48000.0f;
  float beta = 9.0f;
  if (sampleRate == 44100) {
    fc = 20800.0f / 44100.0f;
    beta = 5.0f;
  }
  FirDesignKaiserLowpass(gTaps, kFirLowpassTaps, fc, beta);
  FirConvolve(kFirLowpassTaps, gTaps, n, in, out);
}

const float* FirLowpassTaps() { return gTaps; }
