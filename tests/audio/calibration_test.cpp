// The calibration's estimates on worked examples and at the limits of the
// recording check.
#include "audio/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Calibration, WorkedExamples) {
    // 707.1 mV rms at the -3 dB level: 707.1 x sqrt(2) / 0.7071.
    EXPECT_NEAR(CalibOutputFullScale(707.1f, 0, 0), 1414.2f, 0.1f);
    EXPECT_NEAR(CalibOutputFullScale(500.0f, 1, 1), 1000.0f, 1e-3f);
    EXPECT_NEAR(CalibOutputFullScale(100.0f, 1, 2), 100.0f * std::pow(10.0f, 0.45f), 1e-3f);
    EXPECT_NEAR(CalibOutputFullScale(100.0f, 1, 3), 400.0f, 1e-3f);
    EXPECT_NEAR(CalibOutputFullScale(100.0f, 1, 4), 1000.0f, 1e-2f);
    EXPECT_EQ(CalibOutputFullScale(100.0f, 1, 5), 0.0f);
    // 500 mV rms recorded at an RMS of 0.25: 2000 mV peak.
    EXPECT_NEAR(CalibInputFullScale(500.0f, 0, 0.25f), 2000.0f, 1e-2f);
    EXPECT_NEAR(CalibInputFullScale(707.1068f, 1, 0.25f), 2000.0f, 1e-2f);
    EXPECT_EQ(CalibInputFullScale(500.0f, 0, 0.0f), 0.0f);
    // 94 dB calibrator (1.0024 Pa), gain 1, full scale 1000 mV, RMS 0.01.
    EXPECT_NEAR(CalibMicSensitivity(1000.0f, 0.01f, 1.0f, 94.0f), 9.976f, 5e-4f);
    EXPECT_NEAR(CalibMicSensitivity(1000.0f, 0.01f, 10.0f, 94.0f), 0.9976f, 5e-5f);
}

TEST(Calibration, RecordingCheckLimits) {
    std::vector<float> x(262144);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * std::sin(2.0 * M_PI * 400.0 * double(i) / 44100.0);
    float rms = 0;
    EXPECT_EQ(CalibCheckRecording(x.data(), int(x.size()), &rms), kCalibRecordingOk);
    EXPECT_NEAR(rms, 0.5f / std::sqrt(2.0f), 1e-4f);
    x[1000] = -0.995f;  // one sample near clipping
    EXPECT_EQ(CalibCheckRecording(x.data(), int(x.size()), &rms), kCalibNearClipping);
    x[1000] = -0.99f;  // not beyond 0.99
    EXPECT_EQ(CalibCheckRecording(x.data(), int(x.size()), &rms), kCalibRecordingOk);
    for (float& v : x) v *= 0.0009f / 0.35355f;  // RMS 0.0009: below -60 dBFS
    EXPECT_EQ(CalibCheckRecording(x.data(), int(x.size()), &rms), kCalibTooQuiet);
    EXPECT_LT(rms, 0.001f);
    EXPECT_EQ(CalibCheckRecording(x.data(), 0, &rms), kCalibTooQuiet);
    EXPECT_EQ(rms, 0.0f);
}

}  // namespace
