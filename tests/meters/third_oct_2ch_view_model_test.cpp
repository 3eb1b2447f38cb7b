// The two-channel graph's rules without a window: the range table's steps,
// Fit over the display mode's curves, Top and Range within their limits, the
// staircases of the levels and their differences, the overlay pens, the
// titles and the cursor's read-out.
#include <gtest/gtest.h>

#include <cmath>

#include "meters/band_graph.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_2ch_view_model.h"
#include "shell/ui/graph_helpers.h"

namespace {

struct TwoChannelGraph : ::testing::Test {
    ChLevelsParams settings;
    CThirdOct2ChData record;
    ThirdOct2ChViewModel model{settings};
    void SetUp() override { model.SetData(&record); }
    // Left levels from lo to hi over the bands, right levels `offset` below.
    void Levels(double lo, double hi, double offset = 0) {
        for (int k = 0; k < 30; ++k) {
            record.leftLevels[k] = lo + (hi - lo) * k / 29.0;
            record.rightLevels[k] = record.leftLevels[k] - offset;
        }
    }
};

}  // namespace

TEST(TwoChannelGraphTable, StepsThroughTheRangeTable) {
    EXPECT_EQ(TableValueAbove(10, kBandGraphRanges, 16), 20);
    EXPECT_EQ(TableValueBelow(10, kBandGraphRanges, 16), 5);
    EXPECT_EQ(TableValueAbove(250, kBandGraphRanges, 16), 200);
    EXPECT_EQ(TableValueBelow(0.5, kBandGraphRanges, 16), 1);
}

TEST_F(TwoChannelGraph, TakesTheSettingsAxisAndModeInPlaceOfItsOwn) {
    EXPECT_EQ(model.top, 10);
    EXPECT_EQ(model.bottom, -90);
    EXPECT_EQ(model.displayMode, 2);
    settings.magnTop = -20;
    settings.magnRange = 60;
    settings.displayMode = 4;
    model.SetData(&record);
    EXPECT_EQ(model.top, -20);
    EXPECT_EQ(model.bottom, -80);
    EXPECT_EQ(model.displayMode, 4);
    settings.displayMode = 0;
    model.ApplySettings();
    EXPECT_EQ(model.displayMode, 0);
    settings.displayMode = 7;  // a stored mode outside the list
    model.ApplySettings();
    EXPECT_EQ(model.displayMode, 4);
}

TEST_F(TwoChannelGraph, FitTakesTheDisplayModesCurves) {
    struct Case {
        int mode;
        double lo, hi, offset, bottom, top;
    };
    const Case cases[] = {
        {0, -19.9, -7.6, 30, -28, -7},        // span 12.3 → 20, out to whole dB
        {0, -10.6, -7.6, 30, -12.6, -7.6},    // span 3 → 5, as it is
        {0, -33.3, -33.3, 30, -34.3, -33.3},  // equal levels: range 1 at the level
        {1, -19.9, -7.6, 30, -58, -37},       // the right levels, 30 dB lower
        {2, -10.6, -7.6, 30, -48, -7},        // both: −40.6 … −7.6, span 33 → 40
        {3, -50, -7.6, 4.5, 3.5, 4.5},        // left − right is 4.5 everywhere
        {4, -50, -7.6, 4.5, -5.5, -4.5},      // right − left −4.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.lo << " … " << c.hi);
        Levels(c.lo, c.hi, c.offset);
        model.displayMode = c.mode;
        model.Fit();
        EXPECT_NEAR(model.bottom, c.bottom, 1e-9);
        EXPECT_NEAR(model.top, c.top, 1e-9);
        EXPECT_NEAR(settings.magnTop, c.top, 1e-9);
        EXPECT_NEAR(settings.magnRange, c.top - c.bottom, 1e-9);
    }
    model.SetData(nullptr);
    model.Fit();  // nothing to fit
    EXPECT_NEAR(model.top, -4.5, 1e-9);
}

TEST_F(TwoChannelGraph, TopAndRangeStepWithinTheirLimits) {
    struct Shift {
        double top, range;
        int a;
        double newTop;
    };
    const Shift shifts[] = {
        {150, 100, 1, 160}, {190, 100, 1, 200}, {200, 100, 1, 200},  // up to 200 dB
        {10, 100, -1, 0},   {10, 100, 0, 0},                         // a ≤ 0 lowers
        {-95, 100, -1, -100},                                        // the bottom stays at −200
        {200, 400, -1, 200},                                         // the widest range stays put
        {-7.6, 5, 1, -7.1},                                          // below 10 dB unrounded
        {-7.6, 20, 1, -5},                                           // −5.6 rounds up
    };
    for (const Shift& s : shifts) {
        SCOPED_TRACE(testing::Message() << s.top << "/" << s.range << " a " << s.a);
        settings.magnTop = s.top;
        settings.magnRange = s.range;
        model.ApplySettings();
        model.StepTop(s.a);
        EXPECT_NEAR(model.top, s.newTop, 1e-9);
        EXPECT_NEAR(model.top - model.bottom, s.range, 1e-9);
        EXPECT_NEAR(settings.magnTop, s.newTop, 1e-9);
    }
    // From 150 dB in steps of 10 to 200 dB, then no further.
    settings.magnTop = 150;
    settings.magnRange = 100;
    model.ApplySettings();
    for (double expected : {160, 170, 180, 190, 200, 200}) {
        model.StepTop(1);
        EXPECT_EQ(model.top, expected);
    }
    struct Zoom {
        double top, range;
        int change;
        double newTop, newRange;
    };
    const Zoom zooms[] = {
        {10, 100, 1, 10, 90},       // a positive change narrows
        {10, 100, -1, 10, 120},     // otherwise it widens
        {-7.6, 10, 1, -7.6, 5},     // below 10 dB unrounded
        {-7.6, 5, -1, -7, 10},      // reaching 10 dB the top rounds up
        {0, 1, 1, 0, 1},            // the ends stay
        {0, 200, -1, 0, 200},
    };
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(testing::Message() << z.top << "/" << z.range << " change " << z.change);
        settings.magnTop = z.top;
        settings.magnRange = z.range;
        model.ApplySettings();
        model.StepRange(z.change);
        EXPECT_NEAR(model.top, z.newTop, 1e-9);
        EXPECT_NEAR(model.top - model.bottom, z.newRange, 1e-9);
        EXPECT_NEAR(settings.magnRange, z.newRange, 1e-9);
    }
}

TEST_F(TwoChannelGraph, StaircasesOfTheLevelsAndTheirDifferences) {
    Levels(-40, -11, 3);
    record.rightLevels[4] = -60;
    const double edge = std::pow(2.0, 1.0 / 6);
    struct Case {
        int which;
        double band4;
    };
    const double left4 = -40 + 29.0 * 4 / 29;
    for (const Case c : {Case{0, left4}, {1, -60}, {3, left4 + 60}, {4, -60 - left4}}) {
        SCOPED_TRACE(c.which);
        const auto stairs = model.StepCurve(record, c.which);
        ASSERT_EQ(stairs.size(), 60u);  // lower edge, then each band's upper edge and the riser
        EXPECT_NEAR(stairs[0].first, std::log10(20 / edge), 1e-12);
        EXPECT_NEAR(stairs[1 + 2 * 4].first, std::log10(record.bandFreqs[4] * edge), 1e-12);
        EXPECT_DOUBLE_EQ(stairs[1 + 2 * 4].second, c.band4);
        EXPECT_DOUBLE_EQ(stairs[2 * 4].second, c.band4);  // the riser up to band 4
        EXPECT_NEAR(stairs.back().first, std::log10(16000 * edge), 1e-12);
    }
    // What each mode draws.
    const std::vector<int> curves[5] = {{0}, {1}, {0, 1}, {3}, {4}};
    for (int mode = 0; mode < 5; ++mode) {
        model.displayMode = mode;
        EXPECT_EQ(model.Curves(), curves[mode]) << mode;
    }
}

TEST(TwoChannelGraphPens, OverlayKDrawsWithPens2kMod14And2kMod14Plus1) {
    struct Case {
        int k, left;
    };
    for (const Case c : {Case{0, 0}, {1, 2}, {6, 12}, {7, 0}, {8, 2}, {14, 0}, {20, 12}}) {
        EXPECT_EQ(ThirdOct2ChViewModel::OverlayPen(c.k, false), c.left) << c.k;
        EXPECT_EQ(ThirdOct2ChViewModel::OverlayPen(c.k, true), c.left + 1) << c.k;
    }
}

TEST_F(TwoChannelGraph, TitlesAndTheCursorReadoutOfTheLeftLevel) {
    const char* titles[] = {"Left channel 1/3-octave levels", "Right channel 1/3-octave levels",
                            "Left & Right channels 1/3-octave levels",
                            "Left/Right channels 1/3-octave level differences",
                            "Right/Left channels 1/3-octave level differences"};
    record.leftLevels[17] = -12.3456;
    record.rightLevels[17] = -50;
    model.cursor = 17;
    for (int mode = 0; mode < 5; ++mode) {
        model.displayMode = mode;
        EXPECT_EQ(model.Title(), titles[mode]);
        EXPECT_EQ(model.CursorReadout(), "Cursor:  1000.0 Hz, -12.35 dB") << mode;
    }
    // The cursor: the band at or above a frequency, and held within the bands.
    struct Case {
        double f;
        int band;
    };
    for (const Case c : {Case{900, 17}, {1000, 17}, {1001, 18}, {5, 0}, {30000, 29}})
        EXPECT_EQ(model.CursorFromFrequency(c.f), c.band) << c.f;
    model.cursor = 40;
    EXPECT_EQ(model.ClampCursor(), 29);
    EXPECT_EQ(model.CursorReadout().substr(0, 18), "Cursor: 16000.0 Hz");
    model.SetData(nullptr);
    EXPECT_EQ(model.CursorReadout(), "");
}
