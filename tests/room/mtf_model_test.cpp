// The MTF window's model: the bin range of the curve, the cursor's clamp and
// mouse pick, the band rule by sample rate, and the curve against the band step.
#include "room/mtf_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/room/room_test_support.h"

namespace {

std::vector<float> Noise(int n, int fs, double T) {
    std::mt19937 rng(9);
    std::normal_distribution<float> g(0.0f, 0.5f);
    std::vector<float> h(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) h[std::size_t(i)] = g(rng) * float(std::pow(10.0, -3.0 * i / (T * fs)));
    return h;
}

TEST(MtfModel, CurveRangeAndCursorClamp) {
    const std::vector<float> h = Noise(1 << 18, 48000, 0.8);
    MtfModel m;
    m.SetData(roomtest::Header(48000, 16384), h.data());
    EXPECT_EQ(m.N, 16384);
    EXPECT_EQ(m.FirstBin(), 1);
    EXPECT_EQ(m.EndBin(), 6);
    EXPECT_TRUE(m.HasCurve());
    m.cursor = 100;
    m.ClampCursor();
    EXPECT_EQ(m.cursor, 5);

    m.SetData(roomtest::Header(48000, 1 << 18), h.data());
    EXPECT_EQ(m.cursor, 0);
    m.ClampCursor();
    EXPECT_EQ(m.cursor, int(0.5 / m.df) + 1);
    EXPECT_EQ(m.cursor, 3);
    m.CursorLeft();
    m.CursorLeft();
    m.CursorLeft();
    m.CursorLeft();
    EXPECT_EQ(m.cursor, 0) << "the keys stop at bin 0; the drawing moves it back";
    m.ClampCursor();
    EXPECT_EQ(m.cursor, 3);

    // 1024 samples at 48 kHz: no bin between 0.5 and 20 Hz, so no curve; the cursor stays a bin.
    m.SetData(roomtest::Header(48000, 1024), h.data());
    EXPECT_FALSE(m.HasCurve());
    m.cursor = 900;
    m.ClampCursor();
    EXPECT_EQ(m.cursor, 511);
    EXPECT_EQ(m.ReadOut().rfind("Cursor: ", 0), 0u);
}

TEST(MtfModel, BandsBySampleRate) {
    const std::vector<float> h = Noise(32768, 8000, 0.5);
    MtfModel m;
    m.SetData(roomtest::Header(8000, 32768), h.data());
    EXPECT_EQ(m.centre, 500.0f);
    for (float refused : {4000.0f, 8000.0f}) {
        EXPECT_FALSE(m.SetBand(refused)) << refused;
        EXPECT_EQ(m.centre, 500.0f);
    }
    EXPECT_TRUE(m.SetBand(2000.0f));
    m.SetData(roomtest::Header(11290, 32768), h.data());
    EXPECT_TRUE(m.SetBand(4000.0f));
    EXPECT_FALSE(m.SetBand(8000.0f));
    EXPECT_EQ(m.centre, 4000.0f);
    // 1000 Hz sampling: 500 Hz does not fit, the window opens on 250 Hz.
    m.SetData(roomtest::Header(1000, 32768), h.data());
    EXPECT_EQ(m.centre, 250.0f);
    EXPECT_FALSE(MtfModel::BandAllowed(125.0f, 352.0f));
    EXPECT_TRUE(MtfModel::BandAllowed(125.0f, 353.0f));
}

TEST(MtfModel, CurveIsTheBandStepWithTheGraphClamp) {
    const int n = 32767;  // odd: the first (n + 1)/2 samples
    const std::vector<float> h = Noise(n, 48000, 0.3);
    MtfModel m;
    m.SetData(roomtest::Header(48000, n), h.data());
    ASSERT_TRUE(m.SetBand(2000.0f));
    EXPECT_EQ(m.Title(), "MTF Magnitude -  2000 Hz");
    const MtfLength length = MtfGraphLength(n);
    ASSERT_EQ(m.N, 16384);
    std::vector<float> work(std::size_t(length.fft));
    MtfBand(h.data(), length, work.data(), 2000.0f, 48000.0f, false);
    work.resize(std::size_t(length.fft / 2));
    EXPECT_EQ(m.mtf, work);
    m.cursor = 4;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Cursor: %7.1f Hz, %.2f m", 4 * double(m.df), double(m.mtf[4]));
    EXPECT_EQ(m.ReadOut(), expected);
}

// The mouse: a pixel covering several bins picks the one of the largest m
// among the bins under it; a pixel narrower than a bin picks the nearest bin.
TEST(MtfModel, CursorFromPixel) {
    const std::vector<float> h = Noise(1 << 18, 48000, 1.5);
    MtfModel m;
    m.SetData(roomtest::Header(48000, 1 << 18), h.data());
    const int width = 100;  // a narrow plot: several bins per pixel at the top of the axis
    const auto frequencyAt = [&](int q) {
        return std::pow(10.0, std::log10(0.5) + q * (std::log10(20.0) - std::log10(0.5)) / width);
    };
    for (int x : {10, 50, 80, 99}) {
        const int c = m.CursorFromPixel(x, frequencyAt);
        const double lo = std::sqrt(frequencyAt(x - 1) * frequencyAt(x)),
                     hi = std::sqrt(frequencyAt(x) * frequencyAt(x + 1));
        EXPECT_GE(c * m.df, lo - m.df) << x;
        EXPECT_LE(c * m.df, hi + m.df) << x;
        for (int k = int(lo / m.df) + 1; k * m.df < hi - m.df; ++k)
            EXPECT_GE(m.mtf[std::size_t(c)], m.mtf[std::size_t(k)]) << x << " bin " << k;
    }
    // Coarse bins: the nearest one.
    m.SetData(roomtest::Header(48000, 16384), h.data());
    EXPECT_EQ(m.CursorFromPixel(80, frequencyAt), int(frequencyAt(80) / m.df + 0.5));
    EXPECT_EQ(m.CursorFromPixel(0, frequencyAt), 1) << "below the first bin";
}

}  // namespace
