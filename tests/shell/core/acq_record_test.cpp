// The time record's statistics, read-out and export text.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/core/acq_record.h"
#include "shell/core/sorv_records.h"

namespace {

std::vector<float> Sine(int n, float amplitude, int period) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * i / period));
    return s;
}

double RmsOf(const std::string& text) {
    const auto p = text.find("RMS = ");
    return p == std::string::npos ? -1.0 : std::stod(text.substr(p + 6));
}

TEST(AcqStatistics, SineRmsAndCrestInEachUnit) {
    // A whole number of periods: RMS = A/sqrt(2) exactly in closed form, crest 3.0 dB.
    struct Case {
        float amplitude, volts;
        const char* unit;
        double scale;
    } cases[] = {
        {0.5f, 2.0f, "mV", 1000.0},      // 0.707 V is below 1 V: shown in mV
        {1.0f, 10.0f, "V ", 1.0},        // 7.07 V
        {0.25f, 1e-3f, "uV", 1e6},       // 177 uV
        {1.0f, 5000.0f, "KV", 0.001},    // 3.5 kV
        {1.0f, 1e-8f, "nV", 1e9},
    };
    const int n = 4800, period = 48;
    for (const Case& c : cases) {
        const std::vector<float> s = Sine(n, c.amplitude, period);
        const std::string text = AcqStatisticsText(s.data(), n, 0, -1, c.volts);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.rfind("RMS = ", 0), 0u);
        EXPECT_NE(text.find(std::string(" ") + c.unit + "\nCrest = 3.0 dB"), std::string::npos);
        EXPECT_NEAR(RmsOf(text), c.amplitude * c.volts / std::sqrt(2.0) * c.scale, 0.0011);
    }
}

TEST(AcqStatistics, ZeroBlockGateLengthsAndMarkerBeforeCursor) {
    std::vector<float> zero(64, 0.0f);
    EXPECT_EQ(AcqStatisticsText(zero.data(), 64, 0, -1, 1.0f), "RMS = 0.000 pV\nCrest = 0.0 dB");

    std::vector<float> s(100, 0.0f);
    s[20] = 1.0f;  // one spike of 1 in a gate of 10: rms 1/sqrt(10), crest 10 dB
    EXPECT_EQ(AcqStatisticsText(s.data(), 100, 20, 29, 1.0f), "Gated values:\nRMS = 316.228 mV\nCrest = 10.0 dB");
    EXPECT_EQ(AcqStatisticsText(s.data(), 100, 20, 28, 1.0f), "Gate length short!");
    // The marker before the cursor gives the same gate.
    EXPECT_EQ(AcqStatisticsText(s.data(), 100, 29, 20, 1.0f), AcqStatisticsText(s.data(), 100, 20, 29, 1.0f));
    // A spike outside the gate does not count.
    EXPECT_EQ(AcqStatisticsText(s.data(), 100, 30, 50, 1.0f), "Gated values:\nRMS = 0.000 pV\nCrest = 0.0 dB");
    // Whole blocks of 9 and 10 samples.
    EXPECT_EQ(AcqStatisticsText(s.data(), 9, 0, -1, 1.0f), "Gate length short!");
    EXPECT_NE(AcqStatisticsText(s.data(), 10, 0, -1, 1.0f), "Gate length short!");
    EXPECT_EQ(AcqStatisticsText(nullptr, 0, 0, -1, 1.0f), "Gate length short!");
}

TEST(AcqExport, GoldenTextWithEachChannelInItsOwnVolts) {
    const float left[3] = {0.5f, -1.0f, 0.0f};
    const float right[3] = {0.25f, 1.0f, -0.125f};
    AcqInfo acq;
    acq.inFullScaleV = 2.0f;
    acq.extLeftGain = 1.0f;
    acq.in2FullScaleV = 8.0f;
    acq.extRightGain = 2.0f;
    const float vl = AcqVoltsPerUnit(acq, 0), vr = AcqVoltsPerUnit(acq, 1);
    EXPECT_EQ(vl, 2.0f);
    EXPECT_EQ(vr, 4.0f);
    // The right channel shown: the header states its factor; each column keeps its own.
    EXPECT_EQ(AcqExportText(left, right, 3, 48000, vr, vl, vr),
              "Time Record\r\n"
              "NumSamples = 3\r\n"
              "SamplingRate = 48000 Hz\r\n"
              "FullScale = 4.000000 V\r\n"
              "Left(V)          Right(V)\r\n"
              "1.000000E+00\t1.000000E+00\r\n"
              "-2.000000E+00\t4.000000E+00\r\n"
              "0.000000E+00\t-5.000000E-01\r\n");
}

TEST(AcqReadout, CursorUnitsAndGate) {
    EXPECT_EQ(AcqCursorText(0.5f, 4.0f, 48, 1000.0 / 48000), "Cursor:   2.000 V,    1.000 ms  (48) ");
    EXPECT_EQ(AcqCursorText(-0.5f, 0.01f, 0, 0.02), "Cursor:  -5.000 mV,    0.000 ms  (0) ");
    EXPECT_EQ(AcqCursorText(1e-5f, 1.0f, 1, 0.02), "Cursor:  10.000 uV,    0.020 ms  (1) ");
    EXPECT_EQ(AcqCursorText(0.0f, 1.0f, 1, 0.02), "Cursor:   0.000 nV,    0.020 ms  (1) ");
    EXPECT_EQ(AcqGateText(100, 52, 1000.0 / 48000), "      Gate:    1.000 ms  (48) ");
}

}  // namespace
