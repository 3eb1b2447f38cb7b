/*
 * Converts between the records a measurement runs on and the plain values the two setup dialogs
 * show. Each From function builds display values and its Apply counterpart writes them back, with
 * seconds shown as milliseconds and rates and FFT lengths as list indices, so both halves of a
 * pair have to change together. The test tone is made straight from dialog values and needs no
 * Apply.
 */
#include "tumo/tumo_setup_values.h"

#include <algorithm>
#include <cmath>

#include "korvo/core/korvo_tone.h"

TumoAnalysisSetupValues TumoAnalysisSetupFrom(const TumoMeasureSetup& s) {
    TumoAnalysisSetupValues v;
    v.refChannel = s.RefChannel == 0 ? 0 : 1;
    v.referenceResistor = s.ReferenceResistor;
    v.highCutOff = s.HighCutOffHz;
    v.lowCutOff = s.LowCutOffHz;
    v.rateIndex = TumoRateToIndex(s.SampleRate);
    // Two choices stand for every stored resolution: 36 shows as 1/24 octave, and applying that
    // writes back 24.
    v.resolutionIndex = s.SwResolution >= 48 ? 1 : 0;
    v.intgTimeMs = s.IntgTime * 1000.0f;
    v.transientMs = s.TransitTime * 1000.0f;
    v.pauseMs = s.IntraDelay * 1000.0f;
    v.fftIndex = TumoFftLenToIndex(s.FFTLength);
    v.avgType = s.AvgType;
    v.maxAverages = s.NumAverages;
    v.asynchronous = s.FrAveraging != 0;
    return v;
}

void TumoAnalysisSetupApply(const TumoAnalysisSetupValues& v, TumoMeasureSetup& s) {
    s.FFTLength = TumoIndexToFftLen(v.fftIndex);
    s.SampleRate = TumoIndexToRate(v.rateIndex);
    s.NumAverages = v.maxAverages;
    s.AvgType = v.avgType;
    s.RefChannel = v.refChannel;
    s.ReferenceResistor = v.referenceResistor;
    s.skipFirstPeriod = 1;
    s.FrAveraging = v.asynchronous ? 1 : 0;
    s.LowCutOffHz = v.lowCutOff;
    s.HighCutOffHz = v.highCutOff;
    s.SwResolution = v.resolutionIndex == 1 ? 48 : 24;
    s.IntgTime = v.intgTimeMs / 1000.0f;
    s.TransitTime = v.transientMs / 1000.0f;
    s.IntraDelay = v.pauseMs / 1000.0f;
}

TumoGenDlgValues TumoGenDlgFrom(const TumoGenSetup& gen) {
    TumoGenDlgValues v;
    v.type = gen.GeneratorType == kTumoGenSine ? 1 : 0;
    v.pinkCorner = gen.PinkCutOff;
    // The list index counts dB downwards: -6.4 gives 6, +3 gives 0 and -30 gives 20. A level that
    // is not finite is replaced first, because lround has no defined result for it.
    const float level = std::isfinite(gen.GenLevel) ? -gen.GenLevel : 0.0f;
    v.levelIndex = std::clamp(int(std::lround(level)), 0, kTumoGenLevels - 1);
    v.sineFrequency = gen.sineFrequency;
    return v;
}

void TumoGenDlgApply(const TumoGenDlgValues& v, TumoGenSetup& gen, TumoMeasureSetup& measure) {
    const bool sine = v.type == 1;
    gen.GeneratorType = sine ? kTumoGenSine : kTumoGenPinkPeriodic;
    measure.SteppedSineMode = sine ? 1 : 0;
    gen.GenLevel = -float(v.levelIndex);
    measure.GeneratorLevel = 0.95f * gen.GenLevel;
    gen.PinkCutOff = v.pinkCorner;
}

float TumoGenTestSine(const TumoGenDlgValues& v, float* out, int rate, int n) {
    // Index 20 is -20 dB, so the amplitude is 0.95 x 0.1 = 0.095.
    const float amplitude = float(0.95 * std::pow(10.0, -v.levelIndex / 20.0));
    return KorvoGenSine(v.sineFrequency, amplitude, out, rate, n);
}
