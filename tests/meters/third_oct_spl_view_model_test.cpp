// The third-octave graph's rules without a window: Fit, Top and Range in
// both modes, the two cursors with their limits and read-outs (entry k of the
// specific loudness lies at (k + 1) tenths of a Bark), and the curves.
#include <gtest/gtest.h>

#include <cmath>

#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_view_model.h"

namespace {

struct ThirdOctGraph : ::testing::Test {
    Oct3SplParams settings;
    CThirdOctSplData record;
    ThirdOctSplViewModel model{settings};
    void SetUp() override { model.AttachData(&record); }
    void Levels(double lo, double hi) {
        for (int k = 0; k < 30; ++k) record.bandLevels[k] = lo + (hi - lo) * k / 29.0;
    }
    void Specific(bool on) {
        settings.showSpecLoudness = on ? 1 : 0;
        model.ApplyParams();
    }
};

}  // namespace

TEST_F(ThirdOctGraph, OpensOnTheStoredAxesAndMode) {
    settings.magnTop = 90;
    settings.magnRange = 60;
    settings.soneRange = 5;
    settings.showSpecLoudness = 1;
    ThirdOctSplViewModel m(settings);
    EXPECT_EQ(m.top, 90);
    EXPECT_EQ(m.bottom, 30);
    EXPECT_EQ(m.soneRange, 5);
    EXPECT_TRUE(m.specificLoudness);
}

TEST_F(ThirdOctGraph, FitInBothModes) {
    struct Spl {
        double lo, hi, bottom, top;
    };
    for (const Spl c : {Spl{40.3, 75.6, 35, 76}, {60.0, 65.0, 55, 65}}) {
        SCOPED_TRACE(testing::Message() << c.lo << " … " << c.hi);
        Levels(c.lo, c.hi);
        model.Fit();
        EXPECT_DOUBLE_EQ(model.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(model.top, c.top);
        EXPECT_DOUBLE_EQ(settings.magnTop, c.top);
        EXPECT_DOUBLE_EQ(settings.magnRange, c.top - c.bottom);
    }
    Specific(true);
    struct Sone {
        double largest, range;
    };
    for (const Sone c : {Sone{1.5, 2}, {45, 50}, {250, 200}, {0, 0.1}, {10, 20}}) {
        SCOPED_TRACE(c.largest);
        record.specificLoudness[17] = 0.05;
        record.specificLoudness[131] = c.largest;
        model.Fit();
        EXPECT_DOUBLE_EQ(model.soneRange, c.range);
        EXPECT_DOUBLE_EQ(settings.soneRange, c.range);
    }
    EXPECT_DOUBLE_EQ(model.top, 65);  // the level axis stays
}

TEST_F(ThirdOctGraph, TopAndRangeStepWithinTheirTables) {
    struct Case {
        double top, range;
        bool range_spin;
        int a;
        double newTop, newRange;
    };
    const Case cases[] = {
        {100, 200, true, -1, 100, 200},  // widest stays
        {50.5, 1, true, 1, 50.5, 1},     // narrowest stays
        {67.2, 20, true, 1, 68, 10},     // from 10 dB on the top is a whole dB
        {100, 100, false, 1, 110, 100},  // a tenth of the range
        {100, 100, false, -1, 90, 100},
        {195, 100, false, 1, 200, 100},  // the top stops at 200
        {-195, 100, false, -1, -200, 100},  // and at −200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "/" << c.range << (c.range_spin ? " range " : " top ") << c.a);
        settings.magnTop = c.top;
        settings.magnRange = c.range;
        model.ApplyParams();
        if (c.range_spin) model.StepRange(c.a);
        else model.StepTop(c.a);
        EXPECT_DOUBLE_EQ(model.top, c.newTop);
        EXPECT_DOUBLE_EQ(model.top - model.bottom, c.newRange);
        EXPECT_DOUBLE_EQ(settings.magnTop, c.newTop);
        EXPECT_DOUBLE_EQ(settings.magnRange, c.newRange);
    }
    // Specific loudness: both spins step the sone range; a positive Range and a
    // negative Top mean smaller.
    struct Sone {
        double from;
        bool range_spin;
        int a;
        double to;
    };
    for (const Sone c : {Sone{2, true, 1, 1}, {2, true, -1, 5}, {2, false, -1, 1}, {2, false, 1, 5},
                         {0.1, true, 1, 0.1}, {200, false, 1, 200}, {3, true, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.from << (c.range_spin ? " range " : " top ") << c.a);
        settings.soneRange = c.from;
        Specific(true);
        if (c.range_spin) model.StepRange(c.a);
        else model.StepTop(c.a);
        EXPECT_DOUBLE_EQ(model.soneRange, c.to);
        EXPECT_DOUBLE_EQ(settings.soneRange, c.to);
    }
}

TEST_F(ThirdOctGraph, TheSpecificLoudnessCursorStandsAtTheEntrysBark) {
    Specific(true);
    for (int k = 0; k < 240; ++k) record.specificLoudness[k] = k / 100.0;
    // Entry k is N' at (k + 1) tenths of a Bark: the curve goes through x = k + 1.
    const auto points = model.CurvePoints(record);
    ASSERT_EQ(points.size(), 240u);
    EXPECT_EQ(points[0].first, 1.0);
    EXPECT_EQ(points[124].first, 125.0);
    EXPECT_EQ(points[124].second, 1.24);
    EXPECT_EQ(points[239].first, 240.0);
    // A click picks entry round(x) − 1 within 0 … 239.
    struct Click {
        double x;
        int entry;
    };
    for (const Click c : {Click{125, 124}, {124.6, 124}, {124.4, 123}, {0, 0}, {-7, 0}, {240, 239}, {300, 239}})
        EXPECT_EQ(model.CursorFromX(c.x), c.entry) << c.x;
    model.cursorLoudness = 124;
    EXPECT_EQ(model.CursorReadout(), "Cursor:    12.5 Bark, 1.24 Sone/bark");
    EXPECT_EQ(model.CursorX(), 125.0);
    model.cursorLoudness = 400;
    EXPECT_EQ(model.ClampCursor(), 239);
    EXPECT_EQ(model.CursorReadout(), "Cursor:    24.0 Bark, 2.39 Sone/bark");
    EXPECT_EQ(model.CursorCount(), 240);
}

TEST_F(ThirdOctGraph, TheBandCursorAndTheStaircase) {
    Levels(50, 79);
    struct Click {
        double f;
        int band;
    };
    for (const Click c : {Click{1000, 17}, {1001, 18}, {5, 0}, {30000, 29}})
        EXPECT_EQ(model.CursorFromX(std::log10(c.f)), c.band) << c.f;
    model.cursorBand = 99;
    EXPECT_EQ(model.ClampCursor(), 29);
    EXPECT_EQ(model.CursorReadout(), "Cursor: 16000.0 Hz, 79.00 dB");
    model.cursorBand = 17;
    EXPECT_EQ(model.CursorReadout(), "Cursor:  1000.0 Hz, 67.00 dB");
    // Each mode keeps its own cursor.
    Specific(true);
    EXPECT_EQ(model.Cursor(), model.cursorLoudness);
    Specific(false);
    EXPECT_EQ(model.Cursor(), 17);
    // The staircase: from the first band's lower edge to the last band's upper
    // edge, a step a third of an octave wide each.
    const auto points = model.CurvePoints(record);
    ASSERT_EQ(points.size(), 60u);
    EXPECT_NEAR(points.front().first, std::log10(20.0) - std::log10(2.0) / 6, 1e-12);
    EXPECT_NEAR(points.back().first, std::log10(16000.0) + std::log10(2.0) / 6, 1e-12);
    EXPECT_EQ(points.back().second, 79.0);
}
