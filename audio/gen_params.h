// The generator settings record and the generator kinds. The type lives with
// the generator and the bridge, which read it; each program keeps its own
// instance and defaults copy (Sorv: SorvGenParamsGet in shell/sorv_records.h).
#pragma once

#include <cmath>
#include <cstdint>

// Generator kinds: the index of the generator combo.
enum GeneratorKind {
    kGenExternal, kGenWhiteNoise, kGenPinkNoise, kGenPnWhite, kGenPnPink, kGenPnSpeech,
    kGenSine, kGenTwoSine, kGenMultitone, kGenJitterTest, kGenKindCount
};

inline constexpr int kMultitoneMaxFreqs = 40;

struct GenParams {
    GenParams() : sineMagnitude(static_cast<float>(std::pow(10.0, -0.15))) {}
    float* signal = nullptr;  // the signal table (first half) and its scratch (second half)
    std::int32_t spectrumGenType = kGenSine;
    std::int32_t tfGenType = kGenPnPink;
    std::int32_t channels = 2;
    std::int32_t sampleRate = 48000;
    std::int32_t sampleFormat = 2;
    std::int32_t ditherType = 1;  // 0 none, 1 16-bit, 2 18-bit, 3 20-bit
    std::int32_t sineLength = 262144;
    std::int32_t noiseLength = 32768;
    float levelScale = 0.25f;
    float peakLevelDb = 0.0f;
    float pinkCutOff = 20.0f;
    float sineFreq = 1000.0f;
    std::int32_t twoSineType = 0;
    float sineMagnitude;  // linear peak of sines, 10^-0.15
    float twoSineFreq1 = 19000.0f;
    float twoSineFreq2 = 20000.0f;
    float twoSineRatio = 1.0f;
    std::int32_t multitoneType = 0;
    std::int32_t multitoneCount = 0;
    float multitoneFreqs[kMultitoneMaxFreqs] = {};
    bool operator==(const GenParams&) const = default;
};
