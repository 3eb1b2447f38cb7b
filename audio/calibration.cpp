/*
 * Turns meter readings and recorded RMS values into full scales and a microphone sensitivity,
 * bringing voltages to peak first. The estimates return 0 where a divisor is not positive, so
 * callers must take 0 as no result.
 */
#include "audio/calibration.h"

#include <cmath>

namespace {
const double kSqrt2 = std::sqrt(2.0);

double PeakMv(float mv, int unitIsPeak) { return unitIsPeak ? mv : kSqrt2 * mv; }
}  // namespace

float CalibTestLevel(int levelIndex) {
    switch (levelIndex) {
    case 0: return static_cast<float>(1.0 / kSqrt2);
    case 1: return 0.5f;
    case 2: return static_cast<float>(std::pow(10.0, -0.45));
    case 3: return 0.25f;
    case 4: return 0.1f;
    default: return 0.0f;
    }
}

// A reading of 500 mV rms at index 1 is a peak of 707.1 mV; divided by 0.5 it gives 1414.2 mV.
float CalibOutputFullScale(float readingMv, int unitIsPeak, int levelIndex) {
    const float level = CalibTestLevel(levelIndex);
    if (level <= 0.0f) return 0.0f;
    return static_cast<float>(PeakMv(readingMv, unitIsPeak) / level);
}

float CalibInputFullScale(float knownMv, int unitIsPeak, float rms) {
    // Written as a negation so that a NaN is refused as well.
    if (!(rms > 0.0f)) return 0.0f;
    return static_cast<float>(PeakMv(knownMv, unitIsPeak) / (kSqrt2 * rms));
}

float CalibMicSensitivity(float fullScaleMv, float rms, float preampGain, float calibratorDb) {
    const float pressure = std::pow(10.0f, calibratorDb / 20.0f) * 0.00002f;
    if (!(preampGain > 0.0f) || !(pressure > 0.0f)) return 0.0f;
    return (fullScaleMv * rms / preampGain) / pressure;
}

int CalibCheckRecording(const float* x, int n, float* rms) {
    double sum = 0.0;
    float largest = 0.0f;
    for (int i = 0; i < n; ++i) {
        largest = std::fmax(largest, std::fabs(x[i]));
        sum += static_cast<double>(x[i]) * x[i];
    }
    const float e = n > 0 ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
    if (rms) *rms = e;
    // Clipping is tested first, so a mostly silent recording with one large peak is reported as
    // clipped.
    if (largest > 0.99f) return kCalibNearClipping;
    if (e < 0.001f) return kCalibTooQuiet;
    return kCalibRecordingOk;
}
