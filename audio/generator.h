// Signal generator: every excitation the programs play, computed into float
// tables. Periodic signals (noises, multitones, sines, two-tone, jitter
// pattern, MLS, sweeps) are written once into a table that is then looped;
// white and pink noise are made sample by sample during playback from the
// on-the-fly noise level (GenGetLevel) and the random sources.
//
// The module keeps a few settings for the whole run (levels, pink cut-off,
// dither, the MLS register). The generator settings record of the program
// is not read here: callers pass the fields a function needs (rate, lengths,
// levels, frequencies), and the multitone generator writes its tone count and
// frequencies back through the pointers it is given.
//
// Tables: the noise, multitone, sine and two-tone tables stay within
// +-0.9995; the MLS, the sweeps and the jitter pattern are not clipped.
#pragma once

#include <cstdint>

// Largest table a sine or two-tone generator fills with a whole-number
// frequency (the signal table is 262,144 samples long).
constexpr int kGenMaxTable = 262144;
// Shortest table of a whole-number sine or two-tone signal.
constexpr int kGenMinWholeTable = 131072;
// The fixed length of the jitter test pattern.
constexpr int kGenJitterLength = 19200;
// Most tones of a multitone signal.
constexpr int kGenMaxTones = 40;

// Closes the output device when it is open.
void GenStopOutput();

// ---- module settings
void GenSetLevelDb(float dB);  // on-the-fly noise level 10^(dB/20)
float GenGetLevel();
void GenSetPeakLevel(float scale, float dB);  // table level = float(10^(dB/20)) * scale
float GenGetPeakLevel();
void GenSetPinkCutoff(float hz);
float GenGetPinkCutoff();
void GenSetDither(int on);
void GenSetDitherAmount(float amplitude);  // 0 switches dither off
// Dither of a "DitherType" setting: 0 None (off), 1 16-bit, 2 18-bit, 3 20-bit.
void GenSetDitherType(int ditherType);
bool GenDitherOn();
float GenDitherAmount();
// The dither switch as an int, and one sample with dither of the set amount
// added: x + (RngUniform - 0.5) * amount, not clipped.
int GenIsDither();
float GenDitherSample(float x);
// Level of the last generated MLS (the correlation divides by it).
float GenGetMlsLevel();
// Back to the start-up values (tests).
void GenResetSettings();

// ---- helpers
struct GenStats {
    float rms = 0.0f;
    float peak = 0.0f;
    float crest = 0.0f;
};
GenStats GenSignalStats(const float* x, int n);
void GenClip(float* x, int n, float level);
// Adds (RngUniform - 0.5) * amplitude to every sample and clips to +-0.9995,
// when the dither switch is on.
void GenDither(float* x, int n);
// Inverse transform of a packed spectrum (n, a power of two; used as scratch),
// optional crest-factor reduction, scaled into out with RMS = table level.
void GenShapeNoise(float* spectrum, int n, float* out, int reduce);
// The steps of the periodic noises (n a power of two >= 4), for programs that
// scale their noise their own way:
// n uniform values in [-0.5, 0.5) transformed into a packed spectrum.
void GenRandomSpectrum(float* bins, int n);
// Pink magnitudes m[1 ... n/2 - 1] (m[0] = 0): 1 below the corner bin
// c = max(2, trunc(cutoff / (rate / n))), then multiplied by sqrt(1 - 1/k) at
// every k >= c, so m[k] = sqrt((c - 1) / k), 3 dB per octave.
void GenPinkMagnitudes(int n, int rate, float cutoff, float* m);
// Bin k = 1 ... n/2 - 1 gets magnitude m[k] with its own phase; DC 0, Nyquist
// the last magnitude.
void GenImposeMagnitudes(float* bins, int n, const float* m);
// Unnormalised Walsh-Hadamard transform of w[0 ... 2^m - 1], natural order.
void GenHadamard(float* w, int m);

// ---- sines
// Whole-number frequency: N = rate / gcd(rate, f) samples (doubled until at
// least minLength) hold a whole number of cycles. Sets count, returns f.
// Dithered when the switch is on; clip: then held within +-0.9995.
float GenSineWhole(float freq, float level, int& count, float* table, int rate, int minLength = kGenMinWholeTable,
                   bool clip = true);
// Any frequency, snapped to a bin of the sine length (at least bin 1). Returns
// the snapped frequency. Dither and clip as above.
float GenSineBin(float freq, float level, int& count, float* table, int rate, int sineLength, bool clip = true);
// Limits freq to [rate / 65,536, rate / 2.1] and level to 0.9995, then one of
// the two above. freq becomes the frequency generated, which is also returned.
// The table holds kGenMaxTable samples or the sine length, whichever is larger.
float GenSine(float& freq, float level, int& count, float* table, int rate, int sineLength);
// Two tones, the first ratio times the second, peak min(level, 0.9995).
int GenTwoSineWhole(float& freq1, float& freq2, float level, float ratio, int& count, float* table, int rate);
int GenTwoSine(float& freq1, float& freq2, float level, float ratio, int& count, float* table, int rate,
               int sineLength);

// ---- periodic noises and multitones (n a power of two; return 1, 0 for a bad n)
int GenPeriodicWhite(int n, float* table);
int GenPeriodicPink(int n, float* table, int rate);
int GenPeriodicSpeech(int n, float* table, int rate);
// Types 0 "Wideband", 1 "Speech range", 2 "ITU_T O.81", 3 "Low decade",
// 4 "High decade", other: third octaves from 100 Hz. toneFreqs holds
// kGenMaxTones values.
int GenMultitone(int type, int n, float* table, int rate, std::int32_t* toneCount, float* toneFreqs);

// ---- jitter test pattern: kGenJitterLength samples; returns rate / 4
int GenJitterTest(float level, int& count, float* table, int rate);

// ---- maximum-length sequences
struct GenMlsRegister {
    int length = 8191;  // period L = 2^m - 1
    int m = 13;         // register bits
    int taps[4] = {1, 3, 4, 13};
    int tapCount = 4;
    std::uint32_t mask = 0;  // OR of 2^(m - t) over the taps
};
// Register of a sequence length; lengths not listed become 8191.
GenMlsRegister GenMlsSetup(int length);
// One period (GenMlsSetup(length).length samples) of +-table level.
void GenMls(int length, float* table);
// Impulse response from one recorded period y (in/out); w is scratch of
// length + 1 floats.
void GenMlsCorrelate(float* y, float* w, int length);

// ---- sweeps
// Activation pulse of 0.04 s; returns its length.
int GenTestPulse(float* table, float amplitude, int rate);
// total samples: lead zeros, the optional pulse, total / 2 sweep samples, zeros.
void GenSweepLog(int total, int lead, float* table, int rate, int pulse);
void GenSweepLinear(int total, int lead, float* table, int rate, int pulse);
