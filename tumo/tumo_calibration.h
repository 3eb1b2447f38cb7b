// The channel calibration without a window: both inputs hear the generator,
// the summed captures of one excitation period are transformed and the
// complex ratio C = left / right per bin is what the impedance computations
// multiply the right input by (tumo_impedance.h). Also the calibration
// dialog's status text and its volume list.
#pragma once

#include <string>

#include "tumo/tumo_records.h"

struct TumoCalResult {
    float ratio;         // linear channel ratio over bins n/12 ... n/10 - 1
    float differenceDb;  // |20 log10 ratio|
    bool warn;           // more than 2 dB: the channel-difference message
    bool taken;          // below 3 dB: the calibration is held
};

// left, right: the summed captures of n samples (n a power of two, 64 ...
// 131,072), divided by `periods` in place when periods > 1, then transformed
// in place. When the result is taken, spectrum (n floats) receives C packed
// as stored (floats 0 and 1 hold 1.0, bin k at 2k and 2k + 1); otherwise it
// is left as it was, so a refused attempt keeps the calibration held there.
// A recording whose ratio or any C is not finite (a silent right input) is
// neither taken nor warned about: the caller shows "Bad Recording".
TumoCalResult TumoCalibrationCompute(float* left, float* right, int n, int periods, float* spectrum);
// The spectrum's n floats into cal.spectrum with the length, rate and ratio;
// a length the stored spectrum cannot hold clears the calibration.
void TumoCalibrationStore(const float* spectrum, int n, int rate, float ratio, TumoCalibration& cal);
void TumoCalibrationClear(TumoCalibration& cal);  // length 0, ratio 1

// "Calibrated for: ..." with the length, rate and 20 log10 of the ratio, or
// "Not calibrated!" for a length of 0.
std::string TumoCalibrationStatus(int fftLength, int rate, float ratio);

// The dialog's volume list "0dB" ... "-12dB": the index of a generator level
// (minus the level), limited to the list.
inline constexpr int kTumoCalVolumes = 13;
int TumoCalVolumeIndex(float genLevelDb);

inline constexpr const char* kTumoCalHint = "Connect left and right input channel  to  signal generator output !";
inline constexpr const char* kTumoCalBadRecording = "Bad Recording";
inline constexpr const char* kTumoCalDifferenceWarning =
    "Something is wrong: channel difference larger than 2dB!\n\n"
    "Check whether left and right input channels are connected on generator output?\n"
    "Check whether input level controls are at same position?\n"
    "Check whether input probes have same gain\n"
    "Check whether cables and connectors are OK?";
