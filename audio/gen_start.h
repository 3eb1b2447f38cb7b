// Starting the generator: builds the table of the chosen signal in the
// generator record's signal buffer and plays it through the bridge.
#pragma once

#include "audio/gen_params.h"

// Offset of the signal buffer's second half, where the periodic noises leave
// the forward FFT of their period (the reference spectrum of the
// single-channel frequency-response view).
inline constexpr int kGenSpectrumOffset = 262144;

inline constexpr const char* kGenSineRangeText = "Generator setup error: sine frequency < samplerate/2";

enum GenTableResult { kGenTableOk, kGenTableSineRange, kGenTableFailed };

// The looped table of a table kind (PN white, PN pink, PN speech, sine, two
// sine, multitone, jitter test) at `rate` into `table` (2 × kGenSpectrumOffset
// floats: the periodic noises leave their spectrum in the second half).
// Sines, two-tone and the jitter pattern peak at sineLevel; periodic noises and
// multitones have the table level GenSetPeakLevel(p.levelScale, peakDb) and
// p.noiseLength samples. Writes back the sine frequency generated, the user
// two-tone frequencies and the multitone list. kGenTableSineRange when a tone
// is not below rate / 2; length = the table's period.
int GenMakeTable(GenParams& p, int type, int rate, float sineLevel, float peakDb, float* table, int& length);

// Closes an open output, generates the signal of `type` (a GeneratorKind)
// into p.signal and plays it in a loop. 1 started (or, for an unknown type,
// nothing to start), 0 refused or failed. Writes back the sine frequency and
// the two-tone frequencies actually used, and the multitone list.
int GenStart(GenParams& p, int type);

// The MLS settings of an impulse-response measurement.
struct GenMlsSettings {
    int sampleRate = 48000;
    float levelDb = 0.0f;
    float levelScale = 0.25f;
    int mlsLength = 32767;
};

// Closes an open output, generates one MLS period of the set length into
// `table` and plays it in a loop in two channels of `sampleFormat`. 1 / 0.
int GenStartMls(const GenMlsSettings& s, int sampleFormat, float* table);
