/*
 * Forwards Tumo's transform and spectrum calls to the shared signal-processing library without
 * arithmetic of its own, so scaling, bin layout and length limits are the library's.
 */
#include "tumo/tumo_fft.h"

#include "dsp/fft.h"
#include "dsp/fourier_math.h"

void TumoFft(int n, int sign, float* data) {
    // A sign of 0 counts as forward.
    if (sign >= 0) FftKernelForwardFloat(n, data);
    else FftKernelInverseFloat(n, data);
}

void TumoRealFftForward(float* x, int n) { FftRealForward(x, n); }
void TumoRealFftInverse(float* x, int n) { FftRealInverse(x, n); }
void TumoPowerSpectrum(int n, const float* x, float* p, float floor) { SpecPower(n, x, p, floor); }
void TumoPowerAverage(int a, int n, const float* x, float* p, float floor) { SpecPowerAverage(a, n, x, p, floor); }
void TumoCrossSpectrum(int n, const float* x, const float* y, float* g) { SpecCrossSpectrum(n, x, y, g); }
void TumoCrossAverage(int a, int n, const float* x, const float* y, float* g) {
    SpecCrossSpectrumAverage(a, n, x, y, g);
}
