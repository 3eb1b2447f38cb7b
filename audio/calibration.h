// The estimates of the sound card and microphone calibration, as plain
// functions: output and input full scales in mV peak, the microphone's
// sensitivity in mV/Pa, and the check of a recording before it is used.
#pragma once

// The test sine's linear levels, index 0-4 of the level combo: 1/sqrt(2),
// 0.5, 10^-0.45, 0.25, 0.1 of full scale. 0 for another index.
float CalibTestLevel(int levelIndex);

// Output full scale from a voltmeter reading of the test sine: the reading's
// peak (itself for "mV peak", sqrt(2) x for "mV rms") / the test level.
float CalibOutputFullScale(float readingMv, int unitIsPeak, int levelIndex);
// Input full scale from a sine of known voltage recorded at `rms` (relative to
// full scale): its peak / (sqrt(2) x rms).
float CalibInputFullScale(float knownMv, int unitIsPeak, float rms);
// Microphone sensitivity, mV/Pa: (full scale x rms / preamplifier gain) / the
// calibrator's pressure 10^(dB / 20) x 20 uPa; single precision.
float CalibMicSensitivity(float fullScaleMv, float rms, float preampGain, float calibratorDb);

inline constexpr int kCalibRecordingOk = 0;
inline constexpr int kCalibNearClipping = 1;  // a sample beyond 0.99 of full scale
inline constexpr int kCalibTooQuiet = 2;      // RMS below 0.001 of full scale (-60 dBFS)
// Checks n recorded samples; *rms gets their RMS relative to full scale.
int CalibCheckRecording(const float* x, int n, float* rms);
