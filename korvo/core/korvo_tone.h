// Korvo's stepped-sine generator and single-frequency analysis: sines of whole
// periods that loop seamlessly, bin snapping, data windows of mean 1, the
// Goertzel DFT with the RMS amplitude and phase of one component, and the
// phase helpers. Plain functions over float arrays; the only state is the
// generator's dither switch and amount (audio/generator.h). Frequencies in Hz,
// rates in Hz, amplitudes in full-scale units, phases in degrees.
#pragma once

// Sine of k whole periods in n samples (f limited to rate / 65,536 ... rate / 2.1
// and moved to the nearest bin of rate / n); returns the frequency generated.
float KorvoGenSine(float f, float amplitude, float* out, int rate, int n);
// The same without the limits: bin k = round(f / (rate / n)), at least 1.
// scratch is not needed here and may be null.
float KorvoGenSineBin(float f, float amplitude, int n, float* out, int rate, float* scratch);
// Test tone: a whole-number f gets its exact period (GenSineWholePeriods) when
// that fits n samples, else the bin path with *length = n. Returns the
// frequency generated.
float KorvoGenSinePeriodic(float f, float amplitude, int* length, float* out, int rate, int n);
// Whole-number f: L = rate / gcd(rate, f) samples doubled until at least
// 32,768 hold whole periods; *length = L. The caller provides L samples
// (at most max(rate, 65,535)). Returns f.
int GenSineWholePeriods(int f, float amplitude, int* length, float* out, int rate, float* scratch);
// Length GenSineWholePeriods makes for f at rate (0 when f or rate is not positive).
int GenSineWholePeriodsLength(int f, int rate);
// Greatest common divisor of |a| and |b| (the other one when one is 0).
int GenGcd(int a, int b);

// Bin of an n-point grid nearest to f, within 1 ... n/2 - 1.
float KorvoSnapToBin(float f, int n, int rate);
// Nearest integer, halves away from zero; saturates at the int range.
int KorvoRoundNearest(float x);
int KorvoRoundNearestAlt(float x);
// Multiplies x[0..n-1] by window type 1 (Hann), 2 (three-term cosine),
// 3 (Blackman-Harris) or 4 (flat-top), each scaled to mean 1; other types, and
// n < 2, leave x unchanged.
void KorvoApplyWindow(int type, float* x, int n);
// (re, im) = sum of x[i] e^(-j w i), w in radians per sample.
void KorvoGoertzel(int n, const float* x, double w, double* re, double* im);
// *rms: RMS amplitude of the component at f; returns its phase relative to a
// sine starting at sample 0.
float KorvoToneAmplitude(const float* x, float f, int rate, int n, float* rms);
// Angle of (x, y) in degrees, -180 ... 180.
float KorvoPhaseDeg(float x, float y);
// a + b wrapped into -180 ... 180.
float KorvoWrapPhase(float a, float b);
// Largest |x[i]|, 0 for n = 0.
float KorvoPeakAbs(const float* x, int n);
float KorvoCeil(float x);
float KorvoAtanF(float x);
float KorvoCosF(float x);
float KorvoFmodF(float x, float y);
