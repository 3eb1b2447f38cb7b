// Window-free finishing steps of the impulse-response measurement pages:
// the parameter block, the calibration scales, and the MLS, periodic-noise
// and sweep finishes over plain arrays. The pages only choose the buffers,
// call these and hand the result over.
//
// None of these functions touches the document: the recorded sums come in
// read-only, and every intermediate lives in the scratch arrays the caller
// passes (buffers the engine owns).
#pragma once

#include <string>

#include "audio/cal_file.h"
#include "shell/core/pir_meas_fields.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

// Where the response's onset (or the reference's time zero) is placed.
inline constexpr int kPirOnsetIndex = 300;

// Excitation codes of the parameter block's w9.
inline constexpr int kPirExcitationWhite = 3;
inline constexpr int kPirExcitationPink = 4;
inline constexpr int kPirExcitationSpeech = 5;
inline constexpr int kPirExcitationMls = 10;
inline constexpr int kPirExcitationLinSweep = 11;
inline constexpr int kPirExcitationLogSweep = 12;

// Words w0-w9 of a page's block from the settings and the device setup
// (w10-w14 are left as they are).
void FillPirParams(PirParams& block, const PirMeasParams& settings, const CalRecord& chain, int sampleCount,
                   int contentKind, int filterDualIr, int excitation);

// Single-channel calibration: float(F_in/F_out)/(G_amp·G_ext), F_in and G_ext
// of the measured input (rightFullScaleMv for input 1).
float PirSingleChannelScale(const CalRecord& chain, float rightFullScaleMv, int inputChannel);
// Dual-channel ratio of the two input voltages: input left (G_R/G_L)(F_L/F_R),
// input right (G_L/G_R)(F_R/F_L).
float PirDualChannelScale(const CalRecord& chain, float rightFullScaleMv, int inputChannel);

// Circular rotation that moves sample d of count samples to index 300.
void PirRotateToOnset(float* values, int count, int d);

struct PirMlsFinishArgs {
    const float* measured;  // the measured channel's sum of c periods
    const float* other;     // the second channel's sum
    int length;             // MLS length L
    int periods;            // counted periods c (0 is taken as 1)
    bool invert;
    bool reference;  // the second channel is a reference
    float scale;     // PirSingleChannelScale
};
// result (L floats): the calibrated response with its onset (or, with a
// reference, the reference's extreme) at 300. second (L floats): the second
// channel, averaged (and correlated in reference mode). scratch: L + 1 floats.
// Returns the number of periods taken (c, or 1 when c was 0).
int PirMlsFinish(const PirMlsFinishArgs& a, float* result, float* second, float* scratch);

struct PirFftFinishArgs {
    const float* measured;  // Y: the measured channel's sum
    const float* other;     // X: the reference's sum (dual) or the excitation table (single)
    int length;             // FFT length: the noise period N, or 2L for the sweep
    int periods;            // c: sums are divided by it when above 1
    bool dual;
    bool filter;  // low-pass the dual-channel response
    bool invert;
    int sampleRate;
    float scale;  // PirDualChannelScale in dual mode, else PirSingleChannelScale
};
// Y/X deconvolution into result (length floats), scratch x and y of length
// floats each; dual mode places time zero at 300 (rotation 268 plus the
// filter's delay, or 300 unfiltered), single mode the onset (circularly).
// The whole record is scaled. Returns the block's contentKind (1 or 2).
int PirNoiseFinish(const PirFftFinishArgs& a, float* result, float* x, float* y);
// The same finish from frequency-domain sums: H = cross/power per bin, DC 0,
// Nyquist slot the real part of bin N/2 − 1. cross: packed spectrum of N,
// power: N/2 entries. x is scratch of N floats.
int PirNoiseFinishFromSpectra(const PirFftFinishArgs& a, const float* cross, const float* power, float* result,
                              float* x);

// The sweep finish over M = a.length = 2L: deconvolution as the noise finish;
// single mode then centres the peak (centerPeak) or shifts the onset to 300
// without wrapping (zeros in front); only the first L samples are scaled.
int PirSweepFinish(const PirFftFinishArgs& a, bool centerPeak, float* result, float* x, float* y);
// The single-channel sweep placement alone, over the first L of 2L samples.
void PirSweepPlace(float* result, int baseLength, bool centerPeak);

// One block of frequency-domain averaging (count = 1 for the first): the
// block's measured and reference records are copied into x and y (n floats
// each, scratch), transformed, and conj(X)·Y and |X|² summed into cross (n)
// and power (n/2).
void PirNoiseAccumulateBlock(int count, int n, const float* measured, const float* other, float* x, float* y,
                             float* cross, float* power);
