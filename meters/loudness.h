// Loudness of stationary sounds from third-octave band levels (the Zwicker
// procedure of ISO 532 B / DIN 45631, the stationary method of ISO 532-1):
// total loudness N in sone, loudness level in phon and the specific loudness
// N' at z = 0.1 … 24.0 Bark. Input: 28 band levels in dB, 25 Hz … 12.5 kHz.
// A NaN level counts as −200 dB. Not reentrant: the results go to the two
// module arrays below.
#pragma once

constexpr int kLoudnessBands = 28;
constexpr int kLoudnessCriticalBands = 21;
constexpr int kSpecificLoudnessCount = 240;

// Core loudness of the 20 critical bands, and a 21st entry that is always 0.
extern double theCoreLoudness[kLoudnessCriticalBands];
// Entry k: N' at z = 0.1 · (k + 1) Bark.
extern double theSpecificLoudness[kSpecificLoudnessCount];

// fieldFlag 0: free field, otherwise diffuse field. Fills theCoreLoudness and
// theSpecificLoudness and returns N.
double LoudnessFromThirdOctaves(const double* levels28, int fieldFlag);
const double* LoudnessSpecificGet();
// Loudness level of N sone: 40 + 10·log2(N) from 1 sone, 40·(N + 0.0005)^0.35 below.
double SoneToPhon(double n);

// The stages, each usable by itself.
// Intensities of the 11 lowest bands (25 … 250 Hz) after the equal-loudness correction.
void LoudnessLowBandIntensities(const double* levels28, double* intensities11);
// Levels of the three lowest critical bands (25–80, 100–160, 200–250 Hz);
// −200 dB where nothing is summed.
void LoudnessLowCriticalBandLevels(const double* intensities11, double* levels3);
// Critical-band levels after the ear's transmission (and the diffuse-field
// correction); returns 20.
int LoudnessCriticalBandLevels(const double* levels28, double* levels20, int fieldFlag);
// Core loudness of the 20 critical bands and the 21st entry 0.
void LoudnessCore(const double* levels28, double* core21, int fieldFlag);
// Total loudness from the 21 core values, spreading towards higher z by the
// upper slopes; writes exactly 240 values when specific240 is not null.
double LoudnessTotal(const double* core21, double* specific240);
