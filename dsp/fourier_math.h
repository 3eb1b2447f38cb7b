// Bin-by-bin arithmetic on packed real spectra (see dsp/fft.h): power and
// cross spectra with their averages, quotients, magnitude and phase, phase
// unwrapping, group delay, minimum and excess phase, circular correlation and
// log-spaced frequency grids. n is always the FFT length in real samples (the
// length of a packed spectrum). No function keeps state between calls.
//
// Power arrays have n/2 entries: entry k = re² + im² of bin k, entry 0 = 0
// (no Nyquist entry). Phase and group-delay arrays have n/2 entries, one per
// bin 0 … n/2 − 1, in radians and seconds. Averaging functions take the number
// of the current block (count, 1 for the first) and keep the running result in
// the caller's array between calls.
#pragma once

// power[k] = max(re² + im², floor) for k ≥ 1, power[0] = 0.
void SpecPower(int n, const float* bins, float* power, float floor);
// Running mean (count = 1, 2, 3, …) or exponential average (fixed count) of
// the power; count ≤ 1 is SpecPower.
void SpecPowerAverage(int count, int n, const float* bins, float* avg, float floor);
// Peak hold of the power; count ≤ 1 is SpecPower.
void SpecPowerPeakHold(int count, int n, const float* bins, float* peak, float floor);
// Sum of the powers (the caller divides); count ≤ 1 is SpecPower.
void SpecPowerAccumulate(int count, int n, const float* bins, float* sum, float floor);

// out = conj(X)·Y bin by bin; DC and Nyquist as real products. out may be X or Y.
void SpecCrossSpectrum(int n, const float* x, const float* y, float* out);
// Running or exponential average of conj(X)·Y over every entry; count ≤ 1 is
// SpecCrossSpectrum.
void SpecCrossSpectrumAverage(int count, int n, const float* x, const float* y, float* avg);
// Sum of conj(X)·Y over bins 1 … n/2 − 1 (count ≤ 1 starts it and sets DC to
// 0); the Nyquist slot then takes the real part of bin n/2 − 1.
void SpecCrossAccumulate(int count, int n, const float* x, const float* y, float* sum);
// H = Y/X for bins 1 … n/2 − 1 (|X|² floored at 1e-20), H[0] = 0, H[1] = the
// real part of bin n/2 − 1. h may be y (in place); x overlaps neither.
void SpecDivide(int n, const float* x, const float* y, float* h);
// Sum of Y/X as in SpecDivide; count ≤ 1 starts it.
void SpecRatioAccumulate(int count, int n, const float* x, const float* y, float* sum);

// Every bin scaled to magnitude 1 (zero bins stay 0); DC = 0, Nyquist = 1.
void SpecNormalizeMagnitude(int n, float* bins);
// Σ x[i]², accumulated in extended precision.
double SpecSumSquares(const float* x, int n);
// mag[k] = |bin k|, mag[0] = 0.
void SpecMagnitude(int n, const float* bins, float* mag);
// phase[k] = atan2(im, re) of bin k, phase[0] = 0.
void SpecPhase(int n, const float* bins, float* phase);
// Phase with the linear phase of a delay of delayMs milliseconds at sample
// rate fs removed.
void SpecPhaseDelayRemoved(int n, const float* bins, float* phase, float fs, float delayMs);
// In place over count entries: entry 0 takes entry 1; a step above 1.2π is a
// wrap downwards, a step below −π a wrap upwards.
void SpecUnwrapPhase(int count, float* phase);
// Group delay in seconds of every bin (differences of the unwrapped phase).
void SpecGroupDelay(int n, float fs, const float* bins, float* gd);
// Minimum phase of the magnitude of bins (real cepstrum), entries 1 … n/2 − 1;
// entry 0 is set to 0 and carries no phase.
void SpecMinimumPhase(int n, const float* bins, float* phase);
// phase holds the measured phase of bins on entry; on return the unwrapped
// phase minus the unwrapped minimum phase.
void SpecExcessPhase(int n, const float* bins, float* phase);
// Group delay in seconds of the excess phase.
void SpecExcessGroupDelay(int n, float fs, const float* bins, float* gd);

// r[m] = Σ a[j]·b[(j + m) mod n], unnormalised. a and b are replaced by their
// packed spectra.
void SpecCrossCorrelate(int n, float* a, float* b, float* r);
// f[i] = f1·10^(i·log10(f2/f1)/(n − 1)), so f[0] = f1 and f[n − 1] = f2.
void SpecLogFrequencies(int n, float* f, float f1, float f2);
