// In-place fast Fourier transforms of power-of-two length on float arrays.
//
// Packed real spectrum of an n-point real transform (n floats):
//   [0] = bin 0 (DC, real), [1] = bin n/2 (Nyquist, real),
//   [2k], [2k+1] = real and imaginary part of bin k, k = 1 … n/2 − 1.
// Complex data: n points as 2n floats, real and imaginary parts interleaved.
//
// Every transform runs either in single precision on the caller's array or,
// in double-precision mode, in double arithmetic through a work buffer of the
// calling thread; input and output are floats in both modes and the layout
// and scaling do not depend on the mode. Any thread may transform arrays it
// owns; the mode is one process-wide switch.
//
// Lengths outside the contract (not a power of two; below 2 for the real
// transforms) leave the array untouched.
#pragma once

// n real samples x[j] become the packed spectrum of X[k]/n with
// X[k] = Σ x[j]·e^(−2πi·jk/n). A sine of amplitude A on bin k gives |bin| = A/2.
void FftRealForward(float* data, int n);
// Exact inverse of FftRealForward, no further scaling.
void FftRealInverse(float* data, int n);
// The same two transforms on doubles in place, in double arithmetic whatever
// the mode (no work buffer): for callers that keep their own double arrays.
void FftRealForwardDouble(double* data, int n);
void FftRealInverseDouble(double* data, int n);
// n complex points z[j] become X[k] = Σ z[j]·e^(+2πi·jk/n), unscaled.
void FftComplexForward(float* data, int n);
// n complex points X[k] become z[j] = (1/n)·Σ X[k]·e^(−2πi·jk/n).
void FftComplexInverse(float* data, int n);

// on ≠ 0: double-precision mode with a fresh work buffer of n doubles for the
// calling thread; on = 0: single precision, the buffer freed.
void FftSetDoublePrecision(int on, int n);
// 1 in double-precision mode, else 0.
int FftIsDoublePrecision();

// 1 when n ≥ 2 and n is a power of two, else 0.
int FftIsPowerOfTwo(int n);
// Smallest power of two ≥ n (1 for n ≤ 1; 0 when it does not fit).
unsigned FftNextPow2(unsigned n);
// Smallest power of two > n (1 for 0, 2 for 1; 0 when it does not fit).
unsigned FftNextPow2Above(unsigned n);
// Largest power of two < n for n ≥ 2 (8 → 4, 5 → 4); 0 for n ≤ 1.
unsigned FftHalfNextPow2(unsigned n);

// Complex kernels on m = 2N values (N points), in place, unscaled:
// forward with e^(+2πi·jk/N), inverse with e^(−2πi·jk/N). Output in natural order.
void FftKernelForwardFloat(int m, float* a);
void FftKernelInverseFloat(int m, float* a);
void FftKernelForwardDouble(int m, double* a);
void FftKernelInverseDouble(int m, double* a);

// Split stages of the real transform on n values: after the forward kernel on
// the n/2 points x[2j] + i·x[2j+1], PostForward turns bins 1 … n/4 − 1 and
// their mirrors into those of the n-point transform (exponent +); PreInverse
// is its mirror before the inverse kernel.
void FftRealPostForwardFloat(int n, float* a);
void FftRealPreInverseFloat(int n, float* a);
void FftRealPostForwardDouble(int n, double* a);
void FftRealPreInverseDouble(int n, double* a);
