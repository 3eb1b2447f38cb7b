// The energy-time curve's model: the envelope of the chosen window, the zoom
// ladder and its shortcuts, scrolling, Home on a short record and the read-outs.
#include "room/etc_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "room/envelope.h"
#include "shell/core/sorv_records.h"
#include "tests/room/room_test_support.h"

namespace {

constexpr int kRate = 48000;

PirParams Header(int n) { return roomtest::Header(kRate, n); }

// Reproducible noise from a fixed seed: samples 0 to 99 stay zero, and from 100 on the level falls
// by a factor e every 800 samples. The record must be longer than 100 samples to hold any signal.
std::vector<float> Decay(int n) {
    std::mt19937 rng(4);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> x(std::size_t(n), 0.0f);
    for (int i = 100; i < n; ++i) x[std::size_t(i)] = g(rng) * std::exp(-float(i) / 800.0f);
    return x;
}

class Etc : public ::testing::Test {
protected:
    // The analysis parameters are shared by the whole process and StoreZoom writes to them, so
    // each test starts from the defaults; otherwise a zoom stored by one test could change the
    // first opening in another.
    void SetUp() override { *SorvPirAnalysisParamsGet() = PirAnalysisParams{}; }
};

TEST_F(Etc, EnvelopeOfEachWindow) {
    const int n = 4800;
    const auto x = Decay(n);
    EtcModel m;
    for (int type = 0; type < 4; ++type) {
        m.SetData(Header(n), x.data(), type);
        std::vector<float> expected(static_cast<std::size_t>(n));
        EtcEnvelopeDb(x.data(), expected.data(), n, type, kRate);
        // Exact equality is meant: the model has to hold the unaltered output of the envelope
        // function for the same window type, so no tolerance is given.
        EXPECT_EQ(m.envelope, expected) << type;
        EXPECT_EQ(m.nav.cursor, 0);
        EXPECT_FALSE(m.nav.HasMarker());
    }
}

TEST_F(Etc, ZoomLadderAndShortcuts) {
    const int n = 4800;
    const auto x = Decay(n);
    EtcModel m;
    m.SetData(Header(n), x.data(), 1);
    m.SetPlotWidth(100);
    EXPECT_EQ(m.nav.samplesPerPixel, 16) << "first opening";
    EXPECT_EQ(m.nav.pixelsPerSample, 1);
    EXPECT_EQ(m.ZoomText(), "Zoom 1:16");

    // Starting at 2 samples a pixel, the first step reaches 1:1, then the pixels per sample double
    // up to 8. The repeated last row checks that a further zoom in stays at 8.
    m.nav.samplesPerPixel = 2;
    const struct {
        int s, p;
    } in[] = {{1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 8}};
    for (const auto& z : in) {
        m.ZoomIn();
        EXPECT_EQ(m.nav.samplesPerPixel, z.s);
        EXPECT_EQ(m.nav.pixelsPerSample, z.p);
    }
    for (int p : {4, 2, 1}) {
        m.ZoomOut();
        EXPECT_EQ(m.nav.pixelsPerSample, p);
    }
    // Below one pixel per sample the ladder changes sides: from 1:1 the next step out raises the
    // samples per pixel to 2.
    m.ZoomOut();
    EXPECT_EQ(m.nav.samplesPerPixel, 2);

    m.nav.first = 300;
    m.ShowAll();
    EXPECT_EQ(m.nav.pixelsPerSample, 1);
    EXPECT_EQ(m.nav.first, 0);
    // The whole record over the plot: 4800 samples / 100 pixels = 48 samples a pixel, with the
    // magnification and the scroll position reset.
    EXPECT_EQ(m.nav.samplesPerPixel, 48);

    // Max without a marker: (1, 8) from s = 16, then one sample per pixel.
    m.nav.samplesPerPixel = 16;
    m.ZoomToSpan();
    EXPECT_EQ(m.nav.samplesPerPixel, 1);
    EXPECT_EQ(m.nav.pixelsPerSample, 8);
    m.ZoomToSpan();
    EXPECT_EQ(m.nav.pixelsPerSample, 1);
    // The marker on the cursor: the highest zoom at the cursor, no division by 0.
    m.nav.cursor = m.nav.marker = 1000;
    m.ZoomToSpan();
    EXPECT_EQ(m.nav.first, 1000);
    EXPECT_EQ(m.nav.pixelsPerSample, 8);
    // A span of 400 samples over 100 pixels: 5 samples a pixel.
    m.nav.marker = 1400;
    m.ZoomToSpan();
    EXPECT_EQ(m.nav.samplesPerPixel, 5);

    // Both halves of the zoom are stored, samples per pixel and pixels per sample, since either
    // one alone would not restore it.
    m.StoreZoom();
    EXPECT_EQ(SorvPirAnalysisParamsGet()->etcZoomOut, 5);
    EXPECT_EQ(SorvPirAnalysisParamsGet()->etcZoomIn, 1);
}

TEST_F(Etc, ScrollStaysInTheRecord) {
    const int n = 4800;
    const auto x = Decay(n);
    EtcModel m;
    m.SetData(Header(n), x.data(), 1);
    m.SetPlotWidth(100);  // s = 16: 1600 samples across
    m.Scroll(-40);
    EXPECT_EQ(m.nav.first, 0);
    for (int i = 0; i < 10; ++i) m.Scroll(40);
    // Repeated scrolling ends at 4800 - 1600 - 1 = 3199, so a full plot width of samples still
    // lies inside the record.
    EXPECT_EQ(m.nav.first, n - 1600 - 1);
    EXPECT_EQ(m.Key(NavKey::kUp, {}), NavResult::kNone);
}

TEST_F(Etc, ReadOutsAndHomeOnAShortRecord) {
    const auto x = Decay(200);
    EtcModel m;
    m.SetData(Header(200), x.data(), 0);
    // On 200 samples Home must stop at index 199, the last valid one, because the read-outs index
    // the envelope with the cursor.
    m.Key(NavKey::kHome, {});
    EXPECT_EQ(m.nav.cursor, 199);
    m.nav.cursor = 10;
    EXPECT_EQ(m.GateReadOut(false), "");
    // 58 - 10 = 48 samples, which is 1 ms at 48 kHz, and sound at 344 m/s covers 34.4 cm in that
    // time.
    m.nav.marker = 58;
    EXPECT_EQ(m.GateReadOut(true), "  Gate: 1.000ms (34.40 cm@344m/s)");
    EXPECT_EQ(m.GateReadOut(false), "      Gate:    1.000 ms  (48) ");
    // A level written straight into the envelope makes the expected text independent of the noise;
    // 10 samples at 48 kHz are 0.208 ms.
    m.envelope[10] = -12.5f;
    EXPECT_EQ(m.CursorReadOut(), "Cursor: -12.500 dB,    0.208 ms  (10) ");
    EXPECT_EQ(m.AxisTitle(), "Impulse response envelope (dB)");
}

}  // namespace
