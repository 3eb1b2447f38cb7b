// The two-channel measurement of spatial parameters without its window: the
// finish that turns the averaged recordings of both inputs into a pair of
// calibrated impulse responses, and the rules of the dialog's fields.
#pragma once

#include <string>

#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

// Where the earlier of the two onsets is placed.
inline constexpr int kSpatialOnsetIndex = 300;

// The sums are divided by periods when above 1, and each channel is
// deconvolved by the excitation (FFT, SpecDivide, inverse, scaled by 1/n).
// Both results are rotated left by the same amount, so the earlier onset
// (FindOnset, divisor 10) lies at 300; nothing is rotated when both onsets are
// at or before 300. Then left × leftScale and right × rightScale /
// 10^(channelDifferenceDb/20).
// n is a power of two. Inputs are read only; left and right get n floats
// each; scratch holds n floats.
void SpatialMeasureFinish(const float* sumLeft, const float* sumRight, const float* excitation, int n, int periods,
                          float leftScale, float rightScale, float channelDifferenceDb, float* left, float* right,
                          float* scratch);

// The measurement's parameter block: rate, length and averages as given,
// microphone flag 0, sensitivity 1.0, content 3, measured 1, excitation 4
// (pink noise).
PirParams SpatialMeasureHeader(int sampleRate, int length, int averages);

// ---- Field rules
// Sequence length combo: items 0, 1, 2 are "64k", "128k", "256k"; no
// selection (or any other item) is 32768. A length other than the three
// selects the first item.
int SpatialLengthFromItem(int item);
int SpatialLengthItem(int length);
// Sample rate combo: "32000", "44100", "48000", "88200", "96000"; any other
// item is 48000. A rate other than the five selects "32000".
int SpatialRateFromItem(int item);
int SpatialRateItem(int rate);
// Output level combo: " 0", "-1" … "-20", the item index is −level.
int SpatialLevelItem(float levelDb);
// The channel difference held to −50 … 50 dB (not a number: 0); *corrected
// when it had to move.
float SpatialClampChannelDifference(float db, bool* corrected);

// What the dialog's controls hold: the combos' items (−1: no selection) and
// the edits' texts.
struct SpatialMeasFields {
    int lengthItem = 0;
    int rateItem = 2;
    int levelItem = 0;
    std::string averages = "1";
    std::string pinkCutoff = "   50";
    std::string channelDifference = "0.00";
};
// Which edits were corrected and now hold their rewritten text.
struct SpatialMeasRewrites {
    bool averages = false, pinkCutoff = false, channelDifference = false;
};
// Reading the controls: every field into the record. Averages 0 or less
// become 1 ("%d"), the pink cut-off is held to 20 … 2000 ("%5.0f"), the
// channel difference to −50 … 50 ("%f"); each corrected text is rewritten in
// f.
SpatialMeasRewrites SpatialReadFields(SpatialMeasFields& f, SpatialMeasParams& s);
// The record as the controls show it on opening: averages "%d", pink cut-off
// "%5.0f", channel difference "%.2f".
SpatialMeasFields SpatialShowFields(const SpatialMeasParams& s);
