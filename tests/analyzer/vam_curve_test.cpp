/*
 * Checks how a spectrum's levels become the pixel points of a plotted curve, with one point per
 * bin or reduced to a few per pixel column. The full curve is compared with the mapping formula
 * worked out by hand, and then serves as the reference for the reduced one. Both tests share a
 * spectrum with a single-bin peak and notch, which careless thinning would lose.
 */
#include "analyzer/vam_curve.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A 131,072-point spectrum at 48 kHz on an 800 × 450 plot: about 80 bins per
// pixel column at the top of the linear axis.
struct VamCurveTest : testing::Test {
    void SetUp() override {
        m.fftSize = 131072;
        m.sampleRate = 48000;
        m.binWidth = 48000.0f / 131072;
        m.params.freqLow = 20;
        m.params.freqHigh = 20000;
        // The background cycles from -100 to -104 dB, so columns holding many bins have a known
        // spread of rows.
        for (int i = 1; i < m.fftSize / 2; ++i) m.levels[i] = -100.0f - float(i % 5);
        m.levels[peak] = -3.0f;    // one bin, far narrower than a column
        // Just above the axis bottom of -140 dB, so the notch keeps a row of its own.
        m.levels[notch] = -139.0f;
        map.left = 40;
        map.bottom = 500;
        map.x0 = m.params.freqLow;
        map.sx = 800.0 / (m.params.freqHigh - m.params.freqLow);
        map.y0 = -140;
        // Negative because rows count downwards: -140 dB lies on row 500 and 0 dB on row 50.
        map.sy = -450.0 / 140;
    }
    VamModel m{VamViewParams{}, nullptr};
    PixelMapping map;
    VamCurvePoints curve;
    const int peak = 40000, notch = 20001;
};

TEST_F(VamCurveTest, EveryBinIsTheMappersPixelOfItsFrequencyAndLevel) {
    int i0 = 0, i1 = 0;
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    // The final false turns the reduction off, so point k - i0 belongs to bin k.
    const std::vector<PixelPoint> all = curve.Build(m, map, false, m.levels.data(), m.fftSize, m.sampleRate, nullptr, false);
    ASSERT_EQ(int(all.size()), i1 - i0);
    for (int k : {i0, notch, peak, i1 - 1}) {
        const double f = k * 48000.0 / 131072;
        // L + trunc((x - x0)·sx + 0.5), B + trunc((y - y0)·sy - 0.5).
        const PixelPoint expected{40 + int(std::trunc((f - 20) * 800.0 / 19980 + 0.5)),
                                  500 + int(std::trunc((m.levels[k] + 140) * -450.0 / 140 - 0.5))};
        // The peak, for example, at 14648.44 Hz and -3 dB, lands on column 40 + 586 = 626 and row
        // 500 - 440 = 60.
        EXPECT_EQ(all[std::size_t(k - i0)], expected) << k;
    }
    // The difference curve subtracts bin by bin; the log axis maps log10 f.
    std::vector<float> minus(std::size_t(m.fftSize / 2), -100.0f);
    const PixelPoint d = curve.Build(m, map, false, m.levels.data(), m.fftSize, m.sampleRate, minus.data(), false)
                             [std::size_t(peak - i0)];
    // -3 dB less -100 dB gives 97 dB.
    EXPECT_EQ(d.y, map.Y(97.0));
    const PixelPoint l = curve.Build(m, map, true, m.levels.data(), m.fftSize, m.sampleRate, nullptr, false)[0];
    EXPECT_EQ(l.x, map.X(std::log10(i0 * 48000.0 / 131072)));
}

TEST_F(VamCurveTest, ReducedCurveKeepsEveryColumnsExtremesInAFewVertices) {
    const std::vector<PixelPoint> all = curve.Build(m, map, false, m.levels.data(), m.fftSize, m.sampleRate, nullptr, false);
    std::map<int, std::pair<int, int>> span;  // column: lowest and highest row of every bin
    for (const PixelPoint& p : all) {
        // Inserts only a column not seen before; for a known one the next two lines widen its
        // span.
        auto [it, fresh] = span.try_emplace(p.x, p.y, p.y);
        it->second.first = std::min(it->second.first, p.y);
        it->second.second = std::max(it->second.second, p.y);
    }
    const std::vector<PixelPoint> reduced = curve.Build(m, map, false, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    EXPECT_LE(reduced.size(), 4 * span.size());
    // Some 54,560 bins fall on about 800 columns, so four vertices each make at most about 3,200,
    // well under a tenth.
    EXPECT_LT(reduced.size() * 10, all.size());
    std::map<int, std::pair<int, int>> reducedSpan;
    for (const PixelPoint& p : reduced) {
        auto [it, fresh] = reducedSpan.try_emplace(p.x, p.y, p.y);
        it->second.first = std::min(it->second.first, p.y);
        it->second.second = std::max(it->second.second, p.y);
    }
    // Equal maps mean the same columns, each with the same highest and lowest row.
    EXPECT_EQ(reducedSpan, span);
    // The one-bin peak and notch are vertices.
    for (int k : {peak, notch}) {
        const PixelPoint p{map.X(k * 48000.0 / 131072), map.Y(m.levels[k])};
        EXPECT_NE(std::find(reduced.begin(), reduced.end(), p), reduced.end()) << k;
    }
}

}  // namespace
