/*
 * Builds one period of noise as a spectrum, transforms it to a time signal and has it played as a
 * loop. Both periodic noises end in ScaleDitherClip, which takes its level from gState. That level
 * and the pink corner are shared module state, so TumoGenStart sets them from the record before it
 * generates. TumoGenStart checks the length against the buffer limit, and the noise functions
 * check that it is a power of two.
 */
#include "tumo/tumo_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "audio/generator.h"
#include "audio/noise.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "platform/message_box.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_fft.h"

namespace {

constexpr float kMaxAmplitude = 0.25f;
constexpr float kClip = 0.99f;

struct GeneratorState {
    float amplitude = kMaxAmplitude;
    int dither = 1;  // every noise is dithered
    double ditherStep = 1.0 / 32767.0;
    // Carried from sample to sample, and from one generated period to the next, until
    // TumoGeneratorReset.
    double previousDither = 0.0;
    float pinkCorner = 20.0f;
};
GeneratorState gState;

bool ValidLength(int n) { return n >= 4 && FftIsPowerOfTwo(n); }

// Gives null instead of throwing when memory is short, and the callers then return 0 before out is
// written. The floats start uninitialized.
std::unique_ptr<float[]> Scratch(int n) { return std::unique_ptr<float[]>(new (std::nothrow) float[n]); }

// v (the period's time signal) scaled to RMS A, dithered and clipped into out;
// a silent v gives silence.
void ScaleDitherClip(float* v, int n, float* out) {
    // The RMS value over the period. With sigma = 2 and an amplitude of 0.25 the gain below is
    // 0.125.
    const double sigma = std::sqrt(SpecSumSquares(v, n) / n);
    // Written as a negation so that a NaN sigma also ends in silence.
    if (!(sigma > 0.0)) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    const double g = gState.amplitude / sigma;
    for (int i = 0; i < n; ++i) {
        double x = g * v[i];
        if (gState.dither) {
            // The sum of two independent uniform values has a triangular distribution. Each value
            // serves two successive samples, so one new random number per sample is enough.
            const double d = (RngUniform() - 0.5) * gState.ditherStep;
            x += gState.previousDither + d;
            gState.previousDither = d;
        }
        out[i] = static_cast<float>(std::clamp(x, -static_cast<double>(kClip), static_cast<double>(kClip)));
    }
}

void ShowError(const std::string& text) { plat::MessageBox(text, plat::kBoxOk | plat::kBoxIconError); }

}  // namespace

void TumoSetNoiseLevel(float levelDb) {
    // A level of -6 dB gives about 0.125, while +6 dB is held at 0.25.
    gState.amplitude = std::min(kMaxAmplitude, static_cast<float>(kMaxAmplitude * std::pow(10.0, levelDb / 20.0)));
}
float TumoNoiseAmplitude() { return gState.amplitude; }
void TumoSetPinkCorner(float hz) { gState.pinkCorner = hz; }
float TumoPinkCorner() { return gState.pinkCorner; }

int TumoWhiteNoisePeriodic(int n, float* out) {
    if (!ValidLength(n) || !out) return 0;
    auto bins = Scratch(n);
    if (!bins) return 0;
    GenRandomSpectrum(bins.get(), n);
    SpecNormalizeMagnitude(n, bins.get());
    TumoRealFftInverse(bins.get(), n);
    ScaleDitherClip(bins.get(), n, out);
    return 1;
}

int TumoPinkNoisePeriodic(int n, float* out, int fs) {
    if (!ValidLength(n) || !out || fs <= 0) return 0;
    auto bins = Scratch(n);
    auto magnitudes = Scratch(n / 2);
    if (!bins || !magnitudes) return 0;
    GenRandomSpectrum(bins.get(), n);
    // Only the shape of these magnitudes matters here, since ScaleDitherClip divides the overall
    // level out again.
    GenPinkMagnitudes(n, fs, gState.pinkCorner, magnitudes.get());
    GenImposeMagnitudes(bins.get(), n, magnitudes.get());
    TumoRealFftInverse(bins.get(), n);
    ScaleDitherClip(bins.get(), n, out);
    return 1;
}

int TumoGenStart(const TumoGenSetup& gen) {
    // Returns before TumoPlayStop, so this type does not end a running playback.
    if (gen.GeneratorType == kTumoGenNone) return 0;
    // Playback is stopped before the device is queried and before gen.buffer is filled with a new
    // period.
    TumoPlayStop();
    if (audio::WaveOutQuery(gen.channels, gen.format, gen.sampleRate, 0) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, kTumoFormatText, gen.sampleRate, gen.bits);
        ShowError(text);
        return 1;
    }
    int made = 0;
    switch (gen.GeneratorType) {
    case kTumoGenUniform:
    case kTumoGenPink:
        TumoPlayNoise(gen.GeneratorType == kTumoGenPink, gen.format, gen.channels, gen.sampleRate);
        return 1;
    case kTumoGenWhitePeriodic:
        TumoSetNoiseLevel(gen.GenLevel);
        // The length test comes first and cuts the expression short, so a period longer than
        // kTumoBufferLength is not written into the buffer.
        made = gen.sequenceLength <= kTumoBufferLength && TumoWhiteNoisePeriodic(gen.sequenceLength, gen.buffer);
        break;
    case kTumoGenPinkPeriodic:
        TumoSetPinkCorner(gen.PinkCutOff);
        TumoSetNoiseLevel(gen.GenLevel);
        made = gen.sequenceLength <= kTumoBufferLength &&
               TumoPinkNoisePeriodic(gen.sequenceLength, gen.buffer, gen.sampleRate);
        break;
    // Stepped sine arrives here too. The result is 1 although nothing was started, so 1 alone does
    // not tell the caller that a signal is playing.
    default:
        ShowError(kTumoChooseTypeText);
        return 1;
    }
    if (!made) {
        ShowError("The excitation could not be made: its length must be a power of two from 4 to " +
                  std::to_string(kTumoBufferLength) + " samples, and memory must be free for it.");
        return 0;
    }
    TumoPlayLoop(gen.channels, gen.format, gen.buffer, gen.sequenceLength, gen.sampleRate);
    return 1;
}

void TumoGeneratorReset() { gState = GeneratorState{}; }
