// Tumo's excitation signals: periodic white and pink noise of a power-of-two
// period scaled to an RMS amplitude A, with triangular dither and a clip at
// +-0.99, and the start of the excitation a generator record describes.
//
// The random spectrum, the pink magnitudes and their imposition are the signal
// generator's (audio/generator.h); Tumo adds its scaling A v / sigma, its
// dither (the previous plus a new uniform value of one 16-bit step) and the clip.
// GUI thread only.
#pragma once

#include "tumo/tumo_records.h"

inline constexpr const char* kTumoFormatText = "MM device absent or unsuported format: %dHz, %d bits";
inline constexpr const char* kTumoChooseTypeText = "Choose proper generator type";

// A = 0.25 * 10^(level / 20), at most 0.25.
void TumoSetNoiseLevel(float levelDb);
float TumoNoiseAmplitude();
// Corner frequency of the next pink generation (flat below, 3 dB per octave above).
void TumoSetPinkCorner(float hz);
float TumoPinkCorner();

// One period of n samples (n a power of two >= 4) into out: RMS A before the
// dither, every sample within +-0.99. 1 when done; 0 for another n or when the
// scratch memory cannot be had (out untouched).
int TumoWhiteNoisePeriodic(int n, float* out);
// Pink: bins below the corner bin c = max(2, trunc(corner / (fs / n))) flat,
// from c on falling as sqrt((c - 1) / k). fs must be positive.
int TumoPinkNoisePeriodic(int n, float* out, int fs);

// Starts the excitation of the record: 0 for type 0 or when the periodic
// noise cannot be made (after a message), else 1 (type 5 and a refused format
// after their messages).
int TumoGenStart(const TumoGenSetup& gen);

// The generator state back to its start-up values (tests).
void TumoGeneratorReset();
