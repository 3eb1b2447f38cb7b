// The directivity window's computation without a window: the polar
// diagrams' level-to-radius mapping against the ring labels, both frames,
// the curve's 1° steps in the full and the half diagram, the readout and
// band texts, the spinners' steps, the display taken from the settings,
// snapping to bands and the File Info text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "decay/directivity_data.h"
#include "decay/directivity_plot.h"
#include "shell/core/sorv_records.h"

namespace {

TEST(DirectivityPolar, LevelsMapOntoTheRingsTheirLabelsName) {
    const double g = 220.0;
    struct Case {
        int division;
        double range, top;
        const char* topLabel;
        std::vector<std::string> rings;
    };
    const Case cases[] = {
        {0, 25, 0, "0\xC2\xB0/ 0 dB", {"-5", "-10", "-15", "-20", "-25"}},
        {2, 50, 20, "0\xC2\xB0/ 20 dB", {"10", "0", "-10", "-20", "-30"}},
        {1, 80, 16, "0\xC2\xB0/ 16 dB", {"0", "-16", "-32", "-48", "-64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topLabel);
        const double t = PolarTop(c.division, c.range);
        EXPECT_DOUBLE_EQ(t, c.top);
        EXPECT_EQ(PolarTopLabel(t), c.topLabel);
        EXPECT_DOUBLE_EQ(PolarRadius(t, t, c.range, g), g);
        EXPECT_DOUBLE_EQ(PolarSolidRing(g, 0), g);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(PolarRingLabel(t, c.range, i), c.rings[std::size_t(i - 1)]);
            // The level a ring is labelled with lies on that ring.
            EXPECT_NEAR(PolarRadius(t - i * c.range / 5, t, c.range, g), PolarSolidRing(g, i), 1e-9);
        }
        EXPECT_NEAR(PolarSolidRing(g, 5), g / 11, 1e-9);
        // Above T on the outer ring; below T - R on the innermost ring, never inside it.
        EXPECT_DOUBLE_EQ(PolarRadius(t + 7, t, c.range, g), g);
        EXPECT_NEAR(PolarRadius(t - c.range - 30, t, c.range, g), g / 11, 1e-9);
        EXPECT_NEAR(PolarRadius(-1e30, t, c.range, g), g / 11, 1e-9);
        EXPECT_NEAR(PolarRadius(std::nan(""), t, c.range, g), g / 11, 1e-9);
    }
    // The dotted rings lie halfway between the solid ones.
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(PolarDottedRing(g, i), (PolarSolidRing(g, i - 1) + PolarSolidRing(g, i)) / 2, 1e-9);
}

TEST(DirectivityPolar, AnglesTurnClockwiseFromTheTop) {
    const PolarFrame f{100, 200, 50};
    struct Case {
        double angle, x, y;
    } cases[] = {{0, 100, 150}, {90, 150, 200}, {-90, 50, 200}, {180, 100, 250}, {-180, 100, 250}, {30, 125, 156.699}};
    for (const Case& c : cases) {
        const PolarPoint p = PolarXY(f, c.angle, 50);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.angle;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.angle;
    }
}

TEST(DirectivityPolar, FramesOfAWideAndATallDrawing) {
    // cw 7, ch 14: a = (W - 105) / 2.
    struct Case {
        int w, h;
        bool full;
        double cx, cy, g;
    } cases[] = {
        {800, 400, true, 375.5, 200, 158},     // g = H/2 - 3 ch
        {400, 800, true, 175.5, 400, 147.5},   // g = a
        {800, 400, false, 375.5, 358, 316},    // H - 6 ch below a: g = H - 6 ch, cy = H - 3 ch
        {400, 800, false, 175.5, 582.5, 147.5},  // g = a, cy = H - (H - a) / 3
    };
    for (const Case& c : cases) {
        const PolarFrame f = c.full ? PolarFullFrame(c.w, c.h, 7, 14) : PolarHalfFrame(c.w, c.h, 7, 14);
        EXPECT_DOUBLE_EQ(f.cx, c.cx) << c.w << "x" << c.h << " full " << c.full;
        EXPECT_DOUBLE_EQ(f.cy, c.cy) << c.w << "x" << c.h << " full " << c.full;
        EXPECT_DOUBLE_EQ(f.g, c.g) << c.w << "x" << c.h << " full " << c.full;
        // The diagram leaves the legend column (11 cw) free.
        EXPECT_LE(f.cx + f.g, c.w - 11 * 7);
    }
    // A drawing too small for the margins draws a point, not a mirrored circle.
    EXPECT_EQ(PolarFullFrame(50, 40, 7, 14).g, 0.0);
    EXPECT_EQ(PolarHalfFrame(50, 40, 7, 14).g, 0.0);
}

TEST(DirectivityPolar, FullCurveStepsOneDegreeWithStraightInterpolation) {
    const float angles[] = {0, 20, 40};
    const float levels[] = {0, -20, -10};
    const auto path = PolarCurvePath(angles, levels, 3, false);
    ASSERT_EQ(path.size(), 41u);
    for (int k = 0; k <= 40; ++k) {
        const PolarStep& s = path[std::size_t(k)];
        EXPECT_DOUBLE_EQ(s.angle, k);
        EXPECT_NEAR(s.level, k <= 20 ? -k : -20 + (k - 20) / 2.0, 1e-9) << k;
        EXPECT_EQ(s.draw, k > 0) << k;
    }
    // Points closer than a degree get no steps between them.
    const float close[] = {0, 0.5f, 1.0f};
    EXPECT_EQ(PolarCurvePath(close, levels, 3, false).size(), 3u);
    EXPECT_TRUE(PolarCurvePath(angles, levels, 0, false).empty());
}

TEST(DirectivityPolar, HalfCurveKeepsMinus90To90AndStartsWithAMove) {
    struct Case {
        const char* name;
        std::vector<float> angles;
        double first, last;
    } cases[] = {
        {"whole circle", {}, -90, 90},
        {"set ending at 80", {-80, -60, -40, -20, 0, 20, 40, 60, 80}, -80, 80},
        {"fractional angles", {-92.5f, -77.5f, -62.5f, 0, 62.5f, 77.5f, 92.5f}, -89.5, 89.5},
        {"a measured angle above 90 ends it", {0, 45, 95, 135}, 0, 90},
    };
    for (int a = -180; a <= 180; a += 20) cases[0].angles.push_back(float(a));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> levels(c.angles.size());
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = -float(i);
        const auto path = PolarCurvePath(c.angles.data(), levels.data(), int(c.angles.size()), true);
        ASSERT_FALSE(path.empty());
        EXPECT_DOUBLE_EQ(path.front().angle, c.first);
        EXPECT_DOUBLE_EQ(path.back().angle, c.last);
        EXPECT_FALSE(path.front().draw);
        for (std::size_t k = 1; k < path.size(); ++k) {
            EXPECT_TRUE(path[k].draw) << k;
            EXPECT_GE(path[k].angle, -90.0);
            EXPECT_LE(path[k].angle, 90.0);
            EXPECT_GT(path[k].angle, path[k - 1].angle);
            EXPECT_LE(path[k].angle - path[k - 1].angle, 1.0 + 1e-9);
        }
    }
}

TEST(DirectivityPolar, ReadoutAndBandTexts) {
    // DI = 10 lg 2.5 = 3.98 dB.
    EXPECT_EQ(PolarReadout(1000.0f, 2.5f, 120.0f, true),
              "f =1000 Hz,  Q =  2.50,  DI =   4.0 dB, Angle(-6dB) = 120.0\xC2\xB0");
    EXPECT_EQ(PolarReadout(1000.0f, 2.5f, 120.0f, false),
              "f =1000 Hz,  Q =  2.50,  DI =   4.0 dB,  Angle(-6dB) = 120.0\xC2\xB0");
    for (bool full : {true, false})
        EXPECT_EQ(PolarReadout(31.5f, 1.0f, 360.0f, full),
                  "f =  31.5 Hz,  Q =  1.00,  DI =   0.0 dB, Angle(-6dB) = 360.0\xC2\xB0");
    // The integer part after a tenth of a hertz: a band stored as 999.95 reads 1000.
    EXPECT_EQ(PolarReadout(999.95f, 10.0f, 45.5f, true).substr(0, 11), "f =1000 Hz,");
    struct Label {
        float f;
        const char* text;
    } labels[] = {{31.5f, " 31.5"}, {1000.0f, "1000"}, {12.5f, "12"}, {20000.0f, "20000"}, {63.0f, "63"},
                         {std::nanf(""), "0"}};
    for (const Label& l : labels) EXPECT_EQ(PolarBandLabel(l.f), l.text) << l.f;
    EXPECT_EQ(PolarSpokeLabel(-150), "-150\xC2\xB0");
}

TEST(DirectivitySpinners, RangeStaysWithin5To80AndTopDivisionWithin0To2) {
    float r = 25.0f;
    std::vector<float> up, down;
    for (int i = 0; i < 12; ++i) up.push_back(r = DirectivityRangeStep(r, true));
    EXPECT_EQ(up, (std::vector<float>{30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 80}));
    r = 25.0f;
    for (int i = 0; i < 6; ++i) down.push_back(r = DirectivityRangeStep(r, false));
    EXPECT_EQ(down, (std::vector<float>{20, 15, 10, 5, 5, 5}));
    // A typed value out of reach comes back into it; no number starts from 25.
    EXPECT_EQ(DirectivityRangeStep(200.0f, true), 80.0f);
    EXPECT_EQ(DirectivityRangeStep(-3.0f, false), 5.0f);
    EXPECT_EQ(DirectivityRangeStep(std::nanf(""), true), 30.0f);
    EXPECT_EQ(DirectivityRangeStep(27.0f, true), 32.0f);

    int k = 0;
    std::vector<int> ks;
    for (bool raise : {true, true, true, false, false, false}) ks.push_back(k = DirectivityTopDivisionStep(k, raise));
    EXPECT_EQ(ks, (std::vector<int>{1, 2, 2, 1, 0, 0}));
}

TEST(DirectivityDisplaySettings, StoredValuesOutOfRangeAreHeld) {
    DirectivityParams p;
    p.dbRange = 1e9f;
    p.palette = 7;
    p.drawMode = 9;
    p.polarFrequency = 1250.0f;
    p.showDi = 0;
    DirectivityDisplay d = DirectivityDisplay::FromSettings(p);
    EXPECT_EQ(d.range, 80.0f);
    EXPECT_EQ(d.paletteType, 0);
    EXPECT_EQ(d.DrawnPlotType(), kDirPolarHalf);
    EXPECT_EQ(d.bandFrequency, 1250.0f);
    EXPECT_FALSE(d.showDi);
    EXPECT_TRUE(d.thickLine);
    p.dbRange = std::numeric_limits<float>::quiet_NaN();
    p.drawMode = -1;
    d = DirectivityDisplay::FromSettings(p);
    EXPECT_EQ(d.range, 25.0f);
    EXPECT_EQ(d.DrawnPlotType(), kDirPolarHalf);
    p.dbRange = 2.0f;
    p.drawMode = kDirPolarFull;
    d = DirectivityDisplay::FromSettings(p);
    EXPECT_EQ(d.range, 5.0f);
    EXPECT_EQ(d.DrawnPlotType(), kDirPolarFull);
    EXPECT_STREQ(DirectivityPlotTypeName(kDirWaterfall2), "Waterfall-2");
    EXPECT_STREQ(DirectivityPlotTypeName(kDirContour), "Contour");
}

// A set of three bands at 800, 1000 and 1250 Hz over three angles.
CDirectivityData ThreeBands() {
    CDirectivityData d;
    d.responseCount = 3;
    d.angles[0] = -45;
    d.angles[1] = 0;
    d.angles[2] = 45;
    d.thirdOctaveCount = 3;
    d.bandFrequency[0] = 800;
    d.bandFrequency[1] = 1000;
    d.bandFrequency[2] = 1250;
    d.bandPolar = {{-3, 0, -3}, {-8, -2, -9}, {-10, 0, -10}};
    d.bandLevelAtZero[1] = -2;
    return d;
}

TEST(DirectivityBands, SnapStepAndLevels) {
    const CDirectivityData d = ThreeBands();
    struct Snap {
        float f;
        int band;
        float snapped;
    } snaps[] = {{1100, 1, 1000}, {1000, 1, 1000}, {1130, 2, 1250}, {20, 0, 800}, {90000, 2, 1250}};
    for (const Snap& s : snaps) {
        const DirectivityBandChoice c = DirectivitySnapFrequency(d, s.f);
        EXPECT_EQ(c.band, s.band) << s.f;
        EXPECT_EQ(c.frequency, s.snapped) << s.f;
    }
    EXPECT_EQ(DirectivityFrequencyStep(d, 1100, true).frequency, 1250.0f);
    EXPECT_EQ(DirectivityFrequencyStep(d, 1250, true).frequency, 1250.0f);
    EXPECT_EQ(DirectivityFrequencyStep(d, 1100, false).frequency, 800.0f);
    EXPECT_EQ(DirectivityFrequencyStep(d, 800, false).band, 0);

    EXPECT_EQ(DirectivityBandLevels(d, 1, false), (std::vector<float>{-8, -2, -9}));
    EXPECT_EQ(DirectivityBandLevels(d, 1, true), (std::vector<float>{-6, 0, -7}));
    for (int band : {-1, 3, 50}) EXPECT_FALSE(DirectivityHasBand(d, band)) << band;

    // Without band results (no 0° response) there is a band to snap to but no curve.
    CDirectivityData noResults = ThreeBands();
    noResults.bandPolar.clear();
    EXPECT_EQ(DirectivitySnapFrequency(noResults, 1100).band, 1);
    EXPECT_FALSE(DirectivityHasBand(noResults, 1));
    EXPECT_TRUE(DirectivityBandLevels(noResults, 1, true).empty());

    // No bands: the frequency stays as typed.
    const CDirectivityData empty;
    EXPECT_EQ(DirectivitySnapFrequency(empty, 1100).band, -1);
    EXPECT_EQ(DirectivitySnapFrequency(empty, 1100).frequency, 1100.0f);
    EXPECT_EQ(DirectivityFrequencyStep(empty, 1100, true).band, -1);
}

TEST(DirectivityBands, FileInfoText) {
    EXPECT_EQ(DirectivityInfoText(CDirectivityData{}), "Directivity Data:\nEmpty");
    CDirectivityData d = ThreeBands();
    d.smoothing = 6;
    EXPECT_EQ(DirectivityInfoText(d), "Directivity Data:\n3 responses\nAngles: -45.0 to  45.0 deg.\nSmoothed: 1/6 oct.");
}

}  // namespace
