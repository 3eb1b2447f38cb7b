// Table-free split-radix FFT, decimation in frequency, one kernel template
// instantiated for float and for double.
//
// A block of kind 1 holds N points whose plain DFT (exponent +) is wanted; a
// block of kind 2 holds N points v[p] whose "odd-frequency" DFT
// Y[k] = Σ v[p]·e^(+iπ·p(2k+1)/N) is wanted (the split-radix partner that
// carries its parent's odd twiddle). One radix-4 stage turns a block of either
// kind into four quarter blocks of kinds 1,2,1,1 (kind 1) or 1,2,1,2 (kind 2).
// Every block leaves its result in bit-reversed order; the last step of the
// kernel puts the whole array into natural order.
//
// Twiddles are made by a rotation recurrence in double precision, restarted
// from exact values every 32 butterflies, so their error does not grow with
// the length. No tables are kept.
#include "dsp/fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

// The kernels' inner loops carry no dependence between iterations; each
// compiler is told so in its own words.
#if defined(__clang__)
#define SORV_IVDEP _Pragma("clang loop vectorize(assume_safety)")
#else
#define SORV_IVDEP _Pragma("GCC ivdep")
#endif

namespace {

// The kernels, compiled for the baseline instruction set and, on x86-64, once
// more for AVX2 (the same source and arithmetic, wider vectors), chosen at run
// time.
namespace base {
#include "dsp/fft_kernels.inc"
}  // namespace base

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SORV_FFT_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "dsp/fft_kernels.inc"
}  // namespace avx2
#pragma GCC pop_options
#endif

// SORV_FFT_BASELINE=1 in the environment keeps the baseline kernels (so the
// tests can run both builds of the kernels on one machine).
[[maybe_unused]] bool UseAvx2() {
#ifdef SORV_FFT_AVX2
  static const bool has = [] {
    const char* baseline = std::getenv("SORV_FFT_BASELINE");
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && !(baseline && baseline[0] == '1');
  }();
  return has;
#else
  return false;
#endif
}

template <class T, bool Inverse>
void Kernel(int m, T* a) {
#ifdef SORV_FFT_AVX2
  if (UseAvx2()) return avx2::Kernel<T, Inverse>(m, a);
#endif
  base::Kernel<T, Inverse>(m, a);
}

template <class T, bool Inverse>
void RealSplit(int n, T* a) {
#ifdef SORV_FFT_AVX2
  if (UseAvx2()) return avx2::RealSplit<T, Inverse>(n, a);
#endif
  base::RealSplit<T, Inverse>(n, a);
}

// ---------------------------------------------------------------------------
// Module state: the process-wide mode and each thread's double work buffer.

std::atomic<int> gDoubleMode{0};
thread_local std::vector<double> tWork;

double* WorkBuffer(int values) {
  if (tWork.size() != size_t(values)) {
    tWork = std::vector<double>();
    tWork.resize(size_t(values));
  }
  return tWork.data();
}

bool ValidReal(int n) { return FftIsPowerOfTwo(n) && n <= (1 << 30); }
bool ValidComplex(int n) { return n == 1 || (FftIsPowerOfTwo(n) && n <= (1 << 29)); }

}  // namespace

void FftKernelForwardFloat(int m, float* a) { Kernel<float, false>(m, a); }
void FftKernelInverseFloat(int m, float* a) { Kernel<float, true>(m, a); }
void FftKernelForwardDouble(int m, double* a) { Kernel<double, false>(m, a); }
void FftKernelInverseDouble(int m, double* a) { Kernel<double, true>(m, a); }
void FftRealPostForwardFloat(int n, float* a) { RealSplit<float, false>(n, a); }
void FftRealPreInverseFloat(int n, float* a) { RealSplit<float, true>(n, a); }
void FftRealPostForwardDouble(int n, double* a) { RealSplit<double, false>(n, a); }
void FftRealPreInverseDouble(int n, double* a) { RealSplit<double, true>(n, a); }

void FftSetDoublePrecision(int on, int n) {
  tWork = std::vector<double>();
  if (on) {
    tWork.resize(size_t(std::max(n, 0)));
    gDoubleMode.store(on);
  } else {
    gDoubleMode.store(0);
  }
}

int FftIsDoublePrecision() { return gDoubleMode.load() != 0 ? 1 : 0; }

namespace {

// The real pair on an array of T, in T arithmetic: the kernel and split, then
// the packing and scaling of the contract (and their mirror for the inverse).
template <class T>
void RealForwardOn(T* w, int n) {
  const int half = n / 2;
  if (n > 4) {
    Kernel<T, false>(n, w);
    RealSplit<T, false>(n, w);
  } else if (n == 4) {
    Kernel<T, false>(n, w);
  }
  const T s = T(1) / T(n);
  const T a = w[0], b = w[1];
  w[0] = (a + b) * s;
  w[1] = (a - b) * s;
  for (int k = 1; k < half; ++k) {
    w[2 * k] *= s;
    w[2 * k + 1] *= -s;
  }
}

template <class T>
void RealInverseOn(T* w, int n) {
  const int half = n / 2;
  w[0] *= T(2);
  w[1] *= T(2);
  for (int k = 1; k < half; ++k) {
    w[2 * k] *= T(2);
    w[2 * k + 1] *= T(-2);
  }
  const T c = (w[0] - w[1]) * T(0.5);
  w[1] = c;
  w[0] -= c;
  if (n > 4) {
    RealSplit<T, true>(n, w);
    Kernel<T, true>(n, w);
  } else if (n == 4) {
    Kernel<T, true>(n, w);
  }
}

}  // namespace

void FftRealForwardDouble(double* w, int n) {
  if (ValidReal(n)) RealForwardOn(w, n);
}

void FftRealInverseDouble(double* w, int n) {
  if (ValidReal(n)) RealInverseOn(w, n);
}

void FftRealForward(float* data, int n) {
  if (!ValidReal(n)) return;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(n);
    std::copy(data, data + n, w);
    RealForwardOn(w, n);
    std::copy(w, w + n, data);
    return;
  }
  RealForwardOn(data, n);
}

void FftRealInverse(float* data, int n) {
  if (!ValidReal(n)) return;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(n);
    std::copy(data, data + n, w);
    RealInverseOn(w, n);
    for (int j = 0; j < n; ++j) data[j] = float(w[j]);
    return;
  }
  RealInverseOn(data, n);
}

namespace {

// Complex entry points: the kernel in the current precision; the inverse
// scales by 1/n.
template <bool Inverse>
void ComplexTransform(float* data, int n) {
  if (!ValidComplex(n)) return;
  const int m = 2 * n;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(m);
    std::copy(data, data + m, w);
    Kernel<double, Inverse>(m, w);
    const double s = Inverse ? 1.0 / n : 1.0;
    for (int j = 0; j < m; ++j) data[j] = float(w[j] * s);
    return;
  }
  Kernel<float, Inverse>(m, data);
  if (Inverse) {
    const float s = 1.0f / float(n);
    for (int j = 0; j < m; ++j) data[j] *= s;
  }
}

}  // namespace

void FftComplexForward(float* data, int n) { ComplexTransform<false>(data, n); }
void FftComplexInverse(float* data, int n) { ComplexTransform<true>(data, n); }

int FftIsPowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0 ? 1 : 0; }

unsigned FftNextPow2(unsigned n) {
  if (n <= 1) return 1;
  if (n > 0x80000000u) return 0;
  unsigned p = 1;
  while (p < n) p <<= 1;
  return p;
}

unsigned FftNextPow2Above(unsigned n) {
  if (n >= 0x80000000u) return 0;
  unsigned p = 1;
  while (p <= n) p <<= 1;
  return p;
}

unsigned FftHalfNextPow2(unsigned n) {
  if (n <= 1) return 0;
  unsigned p = 1;
  while (p <= (n - 1) / 2) p <<= 1;
  return p;
}
