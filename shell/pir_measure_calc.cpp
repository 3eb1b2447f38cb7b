/*
 * Turns the summed recordings of a run into a calibrated impulse response, using plain float
 * arrays. Noise and sweep share a path: Deconvolve divides the spectra, InverseAndPlaceDual
 * returns to the time domain and places a dual-channel response, and a single-channel one is
 * placed by its onset or peak. Noise averaged in the frequency domain joins after the division,
 * with sums from PirNoiseAccumulateBlock, while MLS uses correlation instead. The transforms
 * overwrite their arrays, so recorded sums are copied into scratch first.
 */
#include "shell/pir_measure_calc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/generator.h"
#include "dsp/fft.h"
#include "dsp/fir.h"
#include "dsp/fourier_math.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The lowpass delays by 32 samples, so it needs 32 samples less rotation.
constexpr int kFilterDelay = (kFirLowpassTaps - 1) / 2;

void CopyDivided(const float* in, float* out, int n, int c) {
  // Counts of 0 and 1 take the plain copy, so a run without counted periods never divides by zero.
  if (c > 1) {
    for (int i = 0; i < n; ++i) out[i] = in[i] / float(c);
  } else {
    std::memcpy(out, in, sizeof(float) * n);
  }
}

void Scale(float* values, int n, float s) {
  for (int i = 0; i < n; ++i) values[i] *= s;
}

// Polarity inversion rides on the scale factor, which saves a separate pass over the samples.
float SignedScale(const PirFftFinishArgs& a) { return a.invert ? -a.scale : a.scale; }

// result holds H (packed, N); to the time domain, then the dual-channel
// placement. Returns true in dual mode (placement done).
bool InverseAndPlaceDual(const PirFftFinishArgs& a, float* result, float* x) {
  const int n = a.length;
  FftRealInverse(result, n);
  // The inverse transform leaves a factor of n in the samples, which is removed here.
  const float inv = 1.0f / float(n);
  for (int i = 0; i < n; ++i) result[i] *= inv;
  if (!a.dual) return false;
  if (a.filter) {
    // The filter writes into result, so it reads from a copy; x held a spectrum that is no longer
    // needed.
    std::memcpy(x, result, sizeof(float) * n);
    FirLowpassIr(x, result, n, a.sampleRate);
    ArrayRotateRight(result, n, kPirOnsetIndex - kFilterDelay);
  } else {
    ArrayRotateRight(result, n, kPirOnsetIndex);
  }
  return true;
}

// Y/X of the (divided) sums into result.
void Deconvolve(const PirFftFinishArgs& a, float* result, float* x, float* y) {
  const int n = a.length;
  CopyDivided(a.measured, y, n, a.periods);
  // The excitation table is never divided; the reference sum is.
  CopyDivided(a.other, x, n, a.dual ? a.periods : 1);
  FftRealForward(x, n);
  FftRealForward(y, n);
  SpecDivide(n, x, y, result);
}

int FinishNoise(const PirFftFinishArgs& a, float* result, float* x) {
  const int n = a.length;
  if (InverseAndPlaceDual(a, result, x)) {
    Scale(result, n, SignedScale(a));
    return 2;
  }
  // An onset at 1300 is rotated left by 1000 and one at 100 right by 200; at exactly 300 nothing
  // moves.
  const int d = FindOnset(result, n, 10.0f);
  if (d > kPirOnsetIndex) ArrayRotateLeft(result, n, d - kPirOnsetIndex);
  if (d < kPirOnsetIndex) ArrayRotateRight(result, n, kPirOnsetIndex - d);
  Scale(result, n, SignedScale(a));
  return 1;
}

}  // namespace

void FillPirParams(PirParams& block, const PirMeasParams& settings, const CalRecord& chain, int sampleCount,
                   int contentKind, int filterDualIr, int excitation) {
  block.sampleRateKhz = float(settings.sampleRate) / 1000.0f;
  block.sampleRate = settings.sampleRate;
  block.sampleCount = sampleCount;
  block.micUsed = chain.useMic ? 1 : 0;
  // Millivolts become volts, so 50 mV/Pa is stored as 0.05; without a microphone the neutral value
  // 1 is stored.
  block.micSensVPa = chain.useMic ? chain.micSensMvPa / 1000.0f : 1.0f;
  block.contentKind = contentKind;
  block.measured = 1;
  block.averages = settings.averages;
  block.filterDualIr = filterDualIr;
  block.excitation = excitation;
}

float PirSingleChannelScale(const CalRecord& chain, float rightFullScaleMv, int inputChannel) {
  // Input 1 is the right channel and any other value counts as left. With full scales of 1000 in
  // and 2000 out, an amplifier gain of 10 and an external gain of 1, the result is 0.5 / 10 =
  // 0.05.
  const float fIn = inputChannel == 1 ? rightFullScaleMv : chain.lineInFullScaleMv;
  const float gExt = inputChannel == 1 ? chain.extRightGain : chain.extLeftGain;
  return float(fIn / chain.lineOutFullScaleMv) / (chain.powerAmpGain * gExt);
}

float PirDualChannelScale(const CalRecord& chain, float rightFullScaleMv, int inputChannel) {
  const float gl = chain.extLeftGain, gr = chain.extRightGain;
  const float fl = chain.lineInFullScaleMv, fr = rightFullScaleMv;
  // Output level and amplifier gain play no part, since both channels are recorded. The two
  // directions are reciprocals: with equal full scales, gl = 1 and gr = 2, input 1 gives 0.5 and
  // the other gives 2.
  if (inputChannel == 1) return (gl / gr) * (fr / fl);
  return (gr / gl) * (fl / fr);
}

void PirRotateToOnset(float* values, int count, int d) {
  // Later onsets go the long way round: with count 16384 and d = 1000, k is 15684, and 1000 +
  // 15684 wraps to 300.
  const int k = d <= kPirOnsetIndex ? kPirOnsetIndex - d : count - d + kPirOnsetIndex;
  if (k != 0 && k < count) ArrayRotateRight(values, count, k);
}

int PirMlsFinish(const PirMlsFinishArgs& a, float* result, float* second, float* scratch) {
  const int n = a.length;
  const int c = a.periods < 1 ? 1 : a.periods;
  CopyDivided(a.measured, result, n, c);
  CopyDivided(a.other, second, n, c);
  if (a.invert)
    for (int i = 0; i < n; ++i) result[i] = -result[i];
  GenMlsCorrelate(result, scratch, n);
  Scale(result, n, a.scale);
  int d = 0;
  if (a.reference) {
    GenMlsCorrelate(second, scratch, n);
    if (a.invert)
      for (int i = 0; i < n; ++i) second[i] = -second[i];
    // The reference's strongest sample of either sign marks time zero; a tie goes to the positive
    // one, and a silent reference leaves index 0.
    float hi = 0.0f, lo = 0.0f;
    int iHi = 0, iLo = 0;
    for (int i = 0; i < n; ++i) {
      if (second[i] > hi) hi = second[i], iHi = i;
      if (second[i] < lo) lo = second[i], iLo = i;
    }
    d = -lo > hi ? iLo : iHi;
  } else {
    d = FindOnset(result, n, 10.0f);
  }
  // The second channel is neither scaled nor rotated, so its samples keep their own time
  // positions.
  PirRotateToOnset(result, n, d);
  return c;
}

int PirNoiseFinish(const PirFftFinishArgs& a, float* result, float* x, float* y) {
  Deconvolve(a, result, x, y);
  return FinishNoise(a, result, x);
}

int PirNoiseFinishFromSpectra(const PirFftFinishArgs& a, const float* cross, const float* power, float* result,
                              float* x) {
  const int n = a.length, half = n / 2;
  // In the packed layout slot 0 is DC, slot 1 is Nyquist, and slots 2k and 2k + 1 hold bin k. The
  // power array has no Nyquist entry, so slot 1 borrows from its neighbour: for n = 8 it copies
  // slot 6.
  result[0] = 0.0f;
  for (int k = 1; k < half; ++k) {
    result[2 * k] = cross[2 * k] / power[k];
    result[2 * k + 1] = cross[2 * k + 1] / power[k];
  }
  result[1] = half > 1 ? result[2 * (half - 1)] : 0.0f;
  return FinishNoise(a, result, x);
}

void PirSweepPlace(float* result, int baseLength, bool centerPeak) {
  const int l = baseLength;
  if (centerPeak) {
    const int p = FindAbsPeak(result, l);
    // Rotating over the full 2L brings samples from the end of the record in front of the peak.
    // With L = 65536, a peak at 1000 moves by 31768 to 32768; one already at or past the middle
    // stays.
    if (p < l / 2) ArrayRotateRight(result, 2 * l, l / 2 - p);
    return;
  }
  const int d = FindOnset(result, l, 10.0f);
  // The bound d < l keeps the move inside the 2L samples, as it reads l floats starting at k.
  // Samples from beyond L fill the end of the first half.
  if (d > kPirOnsetIndex && d < l) {
    const int k = d - kPirOnsetIndex;
    std::memmove(result, result + k, sizeof(float) * l);
  } else if (d < kPirOnsetIndex) {
    const int k = kPirOnsetIndex - d;
    std::memmove(result + k, result, sizeof(float) * (l - k));
    std::fill(result, result + k, 0.0f);
  }
}

int PirSweepFinish(const PirFftFinishArgs& a, bool centerPeak, float* result, float* x, float* y) {
  Deconvolve(a, result, x, y);
  const int l = a.length / 2;
  int kind = 2;
  if (!InverseAndPlaceDual(a, result, x)) {
    PirSweepPlace(result, l, centerPeak);
    kind = 1;
  }
  // Just the first half is the response to hand over; the second half keeps its unscaled values.
  Scale(result, l, SignedScale(a));
  return kind;
}

void PirNoiseAccumulateBlock(int count, int n, const float* measured, const float* other, float* x, float* y,
                             float* cross, float* power) {
  std::memcpy(x, other, sizeof(float) * n);
  std::memcpy(y, measured, sizeof(float) * n);
  FftRealForward(x, n);
  FftRealForward(y, n);
  SpecCrossAccumulate(count, n, x, y, cross);
  SpecPowerAccumulate(count, n, x, power, 1e-20f);
}
