// Linear-phase Kaiser-windowed sinc low-pass for impulse responses, applied by
// circular convolution (the response is taken as one period of a periodic
// signal).
#pragma once

inline constexpr int kFirLowpassTaps = 65;

// I0(x), the modified Bessel function of the first kind and order zero (the
// window module's implementation).
double FirBesselI0(double x);
// Windowed-sinc low-pass of `count` taps (an even count is reduced by one),
// cut-off fc in cycles per sample (0 < fc < 0.5), Kaiser β; normalised to
// unity gain at DC.
void FirDesignKaiserLowpass(float* taps, int count, float fc, float beta);
// out[i] = Σ taps[j]·in[(i − j) mod n]; the output lags by (count − 1)/2
// samples. in and out must be different arrays.
void FirConvolve(int count, const float* taps, int n, const float* in, float* out);
// The 65-tap low-pass near Nyquist: 20,800 Hz (β 5) at 44,100 Hz, otherwise
// the relative cut-off 21,400/48,000 (β 9). in and out must be different
// arrays; in is left unchanged. Uses a module-level tap table (GUI thread).
void FirLowpassIr(const float* in, float* out, int n, int sampleRate);
// The table the last FirLowpassIr call designed.
const float* FirLowpassTaps();
