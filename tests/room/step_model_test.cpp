// The step response's model: the running sum and its opening window, the
// axis prefix, gain, offset and zoom steps, and the two exports read back.
#include "room/step_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "shell/core/sorv_records.h"
#include "tests/room/room_test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks the step model without a window, from samples handed to SetData to the numbers it
// derives: running sum, peak, volts per unit, first visible sample, read-outs and export files.
// Most inputs are a single unit sample, whose sum is known exactly; random records are summed
// again in the test. SetData comes first in each test, and the plot size must be set before scale,
// offset and full zoom are checked, as those depend on its pixels. The zoom is stored in
// parameters shared by the process, so the fixture resets them before each test.
PirParams Header(int n) { return roomtest::Header(48000, n); }

// The running sum of this record is 0 before the given index and v from there to the end, which
// gives exact expected values.
std::vector<float> UnitSample(int n, int at, float v = 1.0f) {
    std::vector<float> x(std::size_t(n), 0.0f);
    x[std::size_t(at)] = v;
    return x;
}

class Step : public ::testing::Test {
protected:
    void SetUp() override { *SorvPirAnalysisParamsGet() = PirAnalysisParams{}; }
};

TEST_F(Step, RunningSumAndOpeningWindow) {
    StepModel m;
    const auto x = UnitSample(4096, 1000);
    m.SetData(Header(4096), x.data());
    EXPECT_EQ(m.step[999], 0.0f);
    EXPECT_EQ(m.step[1000], 1.0f);
    EXPECT_EQ(m.step[4095], 1.0f);
    // The window opens 300 samples before the step: 1000 − 300 = 700.
    EXPECT_EQ(m.nav.first, 700);
    EXPECT_EQ(m.voltsPerUnit, 1.0f / 32768);
    EXPECT_EQ(m.nav.cursor, 0);
    EXPECT_FALSE(m.nav.HasMarker());
    EXPECT_EQ(m.nav.gain, 512);

    // By the same rule a step at 200 would start at −100 and one at 3500 at 3200 of 4096; both
    // open at 0 instead.
    for (int at : {200, 3500}) {
        const auto y = UnitSample(4096, at);
        m.SetData(Header(4096), y.data());
        EXPECT_EQ(m.nav.first, 0) << at;
    }
    const auto small = UnitSample(4096, 1000, 0.01f);
    m.SetData(Header(4096), small.data());
    // The peak has a floor of 0.0625: a step of 0.01 lies below it, so the floor sets the volts
    // per unit and a tiny step is not blown up to full scale.
    EXPECT_EQ(m.peak, 0.0625f);
    EXPECT_EQ(m.voltsPerUnit, 0.0625f / 32768);

    // A random record against a running sum in float.
    std::mt19937 rng(9);
    std::normal_distribution<float> g(0.0f, 0.1f);
    std::vector<float> r(5000);
    for (float& v : r) v = g(rng);
    m.SetData(Header(5000), r.data());
    float sum = 0.0f, best = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        sum += r[std::size_t(i)];
        // Exact equality holds because both sides add the same floats in the same order; a sum
        // kept in double or added in another order would fail here.
        ASSERT_EQ(m.step[std::size_t(i)], sum) << i;
        best = std::max(best, std::fabs(sum));
    }
    EXPECT_EQ(m.peak, std::max(best, 0.0625f));
}

TEST_F(Step, AxisGainOffsetAndZoom) {
    StepModel m;
    const auto x = UnitSample(48000, 1000);
    m.SetData(Header(48000), x.data());
    // These sizes give the numbers below: half the height is 150 pixels, a twelfth of it 25, and
    // 48000 samples over 400 pixels make 120 per pixel.
    m.SetPlotSize(400, 300);
    // 512 · 150 / 32768 V at the edges, then 150 / 32768 V.
    EXPECT_STREQ(m.AxisPrefix().prefix, " ");
    // Each step halves the gain number, and 512 is 2 to the 9th, so nine steps reach 1. The tenth
    // finds the limit and changes nothing; the ten steps down end at 512 in the same way.
    for (int i = 0; i < 9; ++i) m.GainUp();
    EXPECT_EQ(m.nav.gain, 1);
    EXPECT_STREQ(m.AxisPrefix().prefix, "m");
    m.GainUp();
    EXPECT_EQ(m.nav.gain, 1);
    for (int i = 0; i < 10; ++i) m.GainDown();
    EXPECT_EQ(m.nav.gain, 512);
    m.GainMax();
    EXPECT_EQ(m.nav.gain, 1);
    m.GainMin();
    EXPECT_EQ(m.nav.gain, 512);

    m.OffsetUp();
    // Up is negative because pixel rows count downwards.
    EXPECT_EQ(m.nav.yOffset, -25);
    // This key press counts as one step down, as OffsetDown does: −25 + 25 + 25 = 25.
    m.Key(NavKey::kDown, {true, false, false});
    m.OffsetDown();
    EXPECT_EQ(m.nav.yOffset, 25);
    m.OffsetNull();
    EXPECT_EQ(m.nav.yOffset, 0);

    // Without a marker: one sample per pixel, then eight pixels per sample.
    m.nav.samplesPerPixel = 16;
    m.ZoomToMarker();
    EXPECT_EQ(m.nav.samplesPerPixel, 1);
    EXPECT_EQ(m.nav.pixelsPerSample, 1);
    m.ZoomToMarker();
    EXPECT_EQ(m.nav.pixelsPerSample, 8);
    // Eight pixels per sample is the closest zoom, so a further step in stays there.
    m.ZoomIn();
    EXPECT_EQ(m.nav.pixelsPerSample, 8);
    m.ZoomAll();
    EXPECT_EQ(m.nav.samplesPerPixel, 120);
    // The whole record already fits the plot at 120, so zooming out has nothing to add.
    m.ZoomOut();
    EXPECT_EQ(m.nav.samplesPerPixel, 120);
    m.StoreZoom();
    EXPECT_EQ(SorvPirAnalysisParamsGet()->stepZoomOut, 120);

    m.nav.cursor = 1000;
    // Sample 1000 at 48 kHz is 1000 / 48000 s = 20.833 ms, and the step is 1 V there. The gate
    // runs from cursor to marker: 48 samples, or 1 ms.
    EXPECT_EQ(m.CursorReadOut(), "Cursor: 1000.000 mV,   20.833 ms  (1000) ");
    m.nav.marker = 1048;
    EXPECT_EQ(m.GateReadOut(), "      Gate:    1.000 ms  (48) ");
}

std::vector<std::string> Lines(const fs::path& p) { return roomtest::Lines(roomtest::ReadFile(p)); }

TEST_F(Step, ExportsReadBack) {
    StepModel m;
    std::mt19937 rng(2);
    std::normal_distribution<float> g(0.0f, 0.1f);
    std::vector<float> r(300);
    for (float& v : r) v = g(rng);
    m.SetData(Header(300), r.data());
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("stepresp-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(m.ExportText(dir / "stepresp.txt"));
    ASSERT_TRUE(m.ExportCsv(dir / "stepresp.csv"));
    const auto txt = Lines(dir / "stepresp.txt"), csv = Lines(dir / "stepresp.csv");
    const std::vector<std::string> txtHead = {"Step Response", "NumSamples = 300", "SamplingRate = 48000 Hz",
                                              "FullScale = 1.000000 V", "Time(s)             StepResponse(V)"};
    const std::vector<std::string> csvHead = {"NumSamples, 300", "SamplingRate(Hz), 48000", "FullScale(V), 1.000000",
                                              "Time(s), StepResponse(V)"};
    ASSERT_EQ(txt.size(), 5u + 300);
    ASSERT_EQ(csv.size(), 4u + 300);
    EXPECT_EQ(std::vector<std::string>(txt.begin(), txt.begin() + 5), txtHead);
    EXPECT_EQ(std::vector<std::string>(csv.begin(), csv.begin() + 4), csvHead);
    EXPECT_EQ(txt[5].substr(0, 13), "0.000000E+00\t");
    const float dt = 1.0f / 48000;
    float sum = 0.0f;
    for (int i = 0; i < 300; ++i) {
        sum += r[std::size_t(i)];
        double t = 0, v = 0, tc = 0, vc = 0;
        ASSERT_EQ(std::sscanf(txt[std::size_t(5 + i)].c_str(), "%lE\t%lE", &t, &v), 2);
        ASSERT_EQ(std::sscanf(csv[std::size_t(4 + i)].c_str(), "%lE, %lE", &tc, &vc), 2);
        // Six decimals in the mantissa round by at most 5e-7 of the value, within the relative
        // 1e-6; the fixed 1e-12 leaves room where the value is 0, as at the first sample.
        EXPECT_NEAR(t, double(float(i) * dt), 1e-6 * double(float(i) * dt) + 1e-12);
        EXPECT_NEAR(v, sum, 1e-6 * std::fabs(sum) + 1e-12);
        // Both files print the same digits, so the parsed values agree exactly and need no
        // tolerance.
        EXPECT_EQ(t, tc);
        EXPECT_EQ(v, vc);
    }
    // The parent folder does not exist: the export must return false and must not create it.
    const fs::path bad = dir / "missing" / "stepresp.txt";
    EXPECT_FALSE(m.ExportText(bad));
    EXPECT_FALSE(m.ExportCsv(bad));
    EXPECT_FALSE(fs::exists(bad.parent_path()));
    fs::remove_all(dir);
}

}  // namespace
