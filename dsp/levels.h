// Single-number level and distortion read-outs of one averaged power spectrum.
//
// P is a power array of count entries (count = FFT length / 2): P[k] is the
// power of bin k at k·df Hz; P[0] is never read. Weighting codes: 1 = A,
// 2 = B, 3 = C, anything else none. Every bin these functions look at lies in
// 1 … count − 1: a tone or product frequency outside the array counts as
// missing (no power), never as a read past its end.
#pragma once

// Σ W(k·df)·P[k] over k = 1 … count − 1, W the squared gain of the curve.
double SpecWeightedPower(const float* P, int count, float df, int weighting);

// THD plus noise in percent: everything from the low cut-off up that lies
// outside the fundamental's band (about 0.6 … 1.4 times its bin), weighted,
// against the total. 100 when there is no fundamental.
double SpecThdN(const float* P, int count, float df, int weighting, float lowCutHz);

// THD in percent from one peak per harmonic (±h bins around h·F); relative
// to the fundamental, or to fundamental plus harmonics when relativeToTotal.
double SpecThd(const float* P, int count, float df, int relativeToTotal);

// Total distortion plus noise of a multitone (tones ascending) in percent;
// 100 with no tones, 1000 when the tones are missing or the residual exceeds
// ten times their power.
double SpecTdn(const float* P, int count, float df, int weighting, int toneCount,
               const float* toneHz);

// Two-tone intermodulation in percent (the tones in either order).
double SpecImdSidebands(const float* P, int count, float df, float f1, float f2);
double SpecImdSmpte(const float* P, int count, float df, float f1, float f2, double& md2,
                    double& md3);
double SpecImdDfd(const float* P, int count, float df, float f1, float f2, double& dfd2,
                  double& dfd3);

// Largest power in bins k − h … k + h (h = max(1, ⌊0.001·k + 0.5⌋)), the
// window kept inside 1 … count − 1; 0 when k ≤ h or k lies outside the array.
float SpecPeakNear(const float* P, int count, int k);
