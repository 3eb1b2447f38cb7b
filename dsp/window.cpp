#include "dsp/window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kKaiser5Beta = 15.707963f;  // 5π
constexpr float kKaiser7Beta = 21.991148f;  // 7π

// Calls put(i, w) with the Kaiser weight of every sample.
template <class Put>
void KaiserWeights(int n, float beta, Put put) {
  if (n < 2) return;
  const double scale = 1.0 / WinBesselI0(beta);
  const double inv = 1.0 / (n - 1);
  for (int i = 0; i < n; ++i) {
    const double b = (2.0 * i - n + 1) * inv;
    const double r = std::sqrt(std::max(0.0, 1.0 - b * b));
    put(i, float(WinBesselI0(double(beta) * r) * scale));
  }
}

// Calls put(i, w) with the weight of every sample of window type 1 … 7;
// returns false (and calls nothing) for any other type.
template <class Put>
bool Weights(int type, int n, Put put) {
  if (n <= 0) return type >= 1 && type <= 7;
  // Cosine sums: coefficients of cos 0θ … cos 4θ, divided by `norm`.
  double a[5] = {0, 0, 0, 0, 0};
  double norm = 1.0;
  switch (type) {
    case 1:
      a[0] = 0.5, a[1] = -0.5;
      break;
    case 2:
      a[0] = 0.42, a[1] = -0.5, a[2] = 0.08;
      break;
    case 3:
      a[0] = 0.35875, a[1] = -0.48829, a[2] = 0.14128, a[3] = -0.01168;
      break;
    case 6:
      a[0] = 1.0, a[1] = -1.93, a[2] = 1.29, a[3] = -0.388, a[4] = 0.0322;
      norm = 4.6402;
      break;
    case 4:
      KaiserWeights(n, kKaiser5Beta, put);
      return true;
    case 5:
      KaiserWeights(n, kKaiser7Beta, put);
      return true;
    case 7:
      for (int i = 0; i < n; ++i) put(i, float(std::exp(-2.0 * i / n)));
      return true;
    default:
      return false;
  }
  const float step = float(2.0 * kPi / n);
  for (int i = 0; i < n; ++i) {
    const float theta = float(i) * step;
    double sum = a[0];
    for (int h = 1; h < 5; ++h)
      if (a[h] != 0.0) sum += a[h] * double(float(std::cos(h * double(theta))));
    put(i, float(sum / norm));
  }
  return true;
}

}  // namespace

void WinMake(int type, float* table, int n) {
  Weights(type, n, [table](int i, float w) { table[i] = w; });
}

void WinApply(int type, float* data, int n) {
  Weights(type, n, [data](int i, float w) { data[i] *= w; });
}

void WinApplyHannTail(int type, float* data, int n) {
  int len = 0;
  switch (type) {
    case 1:
      len = n / 4;
      break;
    case 2:
      len = n / 2;
      break;
    case 3:
      len = n;
      break;
    default:
      return;
  }
  if (len < 2) return;  // no Hann window of fewer than two points
  const double step = 2.0 * kPi / (len - 1);
  for (int j = len / 2; j < len; ++j)
    data[n - len + j] *= float(0.5 - 0.5 * std::cos(step * j));
}

float WinCorrection(int type, int kind) {
  struct Pair {
    float rms, amplitude;
  };
  static constexpr Pair kTable[7] = {{1.0f, 1.0f},          {1.6329f, 2.0f},
                                     {1.812f, 2.3812f},     {1.9689f, 2.7878f},
                                     {2.110209f, 3.18845f}, {2.296909f, 3.763688f},
                                     {2.3898f, 4.6402f}};
  if (type < 0 || type > 6) return 1.0f;
  if (kind == 1) return kTable[type].rms;
  if (kind == 2) return kTable[type].amplitude;
  return 1.0f;
}

const char* WinName(int type) {
  static const char* const kNames[7] = {"Uniform",  "Hanning", "Blackman3", "Blackman4",
                                        "Kaiser5", "Kaiser7", "Flat-top"};
  return type >= 0 && type <= 6 ? kNames[type] : kNames[0];
}

double WinBesselI0(double x) {
  const long double ax = std::fabs(static_cast<long double>(x));
  if (std::isinf(ax)) return HUGE_VAL;  // the series below would give inf/inf
  if (ax <= 30.0L) {
    // Power series Σ ((x/2)^k / k!)²: positive terms, no cancellation.
    const long double y = ax * ax / 4.0L;
    long double term = 1.0L, sum = 1.0L;
    for (int k = 1; k < 500; ++k) {
      term *= y / (static_cast<long double>(k) * k);
      sum += term;
      if (term < sum * 1e-21L) break;
    }
    return double(sum);
  }
  // Asymptotic series e^x/√(2πx) · Σ ((2k−1)!!)² / (k!·(8x)^k), summed until
  // its terms stop shrinking (well below double rounding for x > 30).
  long double term = 1.0L, sum = 1.0L;
  for (int k = 1; k < 200; ++k) {
    const long double next = term * (2.0L * k - 1) * (2.0L * k - 1) / (8.0L * k * ax);
    if (next >= term) break;
    term = next;
    sum += term;
    if (term < sum * 1e-21L) break;
  }
  return double(std::exp(ax) / std::sqrt(2.0L * std::numbers::pi_v<long double> * ax) * sum);
}

void WinKaiserMake(int n, float* table, float beta) {
  KaiserWeights(n, beta, [table](int i, float w) { table[i] = w; });
}

void WinKaiserApply(int n, float* data, float beta) {
  KaiserWeights(n, beta, [data](int i, float w) { data[i] *= w; });
}
