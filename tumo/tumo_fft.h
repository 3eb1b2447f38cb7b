// Tumo's names for the transforms and spectrum arithmetic it measures with.
// They are the signal-processing library's functions (dsp/fft.h,
// dsp/fourier_math.h) under the names the measurement and the view use.
//
// Packed real spectrum of n samples: [0] = X[0]/n, [1] = X[n/2]/n, then the
// real and imaginary parts of X[k]/n for k = 1 ... n/2 - 1, with
// X[k] = sum of x[j] e^(-2 pi i jk/n).
#pragma once

// Complex FFT in place on n/2 complex values (n floats, interleaved), no
// scaling: sign >= 0 computes sum of x[j] e^(+2 pi i jk/(n/2)), a negative
// sign the same with e^(-...).
void TumoFft(int n, int sign, float* data);
// In place: n real samples become the packed spectrum scaled by 1/n.
void TumoRealFftForward(float* x, int n);
// In place: the exact inverse of TumoRealFftForward.
void TumoRealFftInverse(float* x, int n);
// P[0] = 0, P[k] = max(|X_k|^2, floor) for k = 1 ... n/2 - 1.
void TumoPowerSpectrum(int n, const float* x, float* p, float floor);
// a > 1: P[k] = P[k] (a - 1)/a + |X_k|^2 / a (no floor); a <= 1: TumoPowerSpectrum.
void TumoPowerAverage(int a, int n, const float* x, float* p, float floor);
// G_k = conj(X_k) Y_k for k = 1 ... n/2 - 1.
void TumoCrossSpectrum(int n, const float* x, const float* y, float* g);
// a > 1: G_k = G_k (a - 1)/a + conj(X_k) Y_k / a; a <= 1: TumoCrossSpectrum.
void TumoCrossAverage(int a, int n, const float* x, const float* y, float* g);
