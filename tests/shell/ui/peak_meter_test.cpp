/*
 * Checks the meter's arithmetic without a window: a requested range becomes a scale with a tick
 * step, a sample level becomes decibels and a colour zone, and the scale gives the tick positions.
 * PeakMeterState keeps the current levels and peaks between updates, and PeakMeterLayOut turns
 * that state and a client rectangle into bars and peak marks. SetRange comes before SetLevels in
 * these tests because it also sets the peak decay.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/ui/peak_meter.h"

TEST(PeakMeter, RangeAndStepTable) {
    struct Case {
        double request, range, step;
    };
    // The sign of the request is dropped and the range kept within 10 to 200: 5 gives 10, -50
    // gives 50. The step follows from the range, 2 up to 20, 3 up to 40, 5 up to 60 and 10 above.
    const Case cases[] = {{90, 90, 10}, {100, 100, 10}, {5, 10, 2},    {10, 10, 2},  {20, 20, 2},
                          {21, 21, 3},  {40, 40, 3},    {41, 41, 5},   {-50, 50, 5}, {60, 60, 5},
                          {61, 61, 10}, {250, 200, 10}, {INFINITY, 200, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const PeakMeterScale s = PeakMeterMakeScale(c.request);
        EXPECT_EQ(s.range, c.range);
        EXPECT_EQ(s.step, c.step);
    }
}

TEST(PeakMeter, LevelsAndZones) {
    // Silence has no finite logarithm and reads as the floor of -100, as does NaN. A level of 2.0
    // would be about +6 dB and is held at 0; a negative level counts by its size.
    EXPECT_DOUBLE_EQ(PeakMeterLevelDb(0.0f), -100.0);
    EXPECT_DOUBLE_EQ(PeakMeterLevelDb(2.0f), 0.0);
    EXPECT_DOUBLE_EQ(PeakMeterLevelDb(-0.1f), 20.0 * std::log10(double(0.1f)));
    EXPECT_DOUBLE_EQ(PeakMeterLevelDb(NAN), -100.0);
    // Each limit belongs to the higher zone: yellow starts at exactly -3 and red at exactly -0.5.
    EXPECT_EQ(PeakMeterZoneOf(-3.01), PeakMeterZone::Green);
    EXPECT_EQ(PeakMeterZoneOf(-3.0), PeakMeterZone::Yellow);
    EXPECT_EQ(PeakMeterZoneOf(-0.51), PeakMeterZone::Yellow);
    EXPECT_EQ(PeakMeterZoneOf(-0.5), PeakMeterZone::Red);
    EXPECT_EQ(PeakMeterZoneOf(0.0), PeakMeterZone::Red);
}

TEST(PeakMeter, TicksAlternateAndSkipBothEnds) {
    // A width of 181 leaves 180 pixels between the ends, so the tick for -10 sits at 180 * 80 / 90
    // = 160. The ends, 0 and -90, get no tick.
    const auto ticks90 = PeakMeterTicks(PeakMeterMakeScale(90), 181);
    ASSERT_EQ(ticks90.size(), 8u);
    for (std::size_t i = 0; i < ticks90.size(); ++i) {
        EXPECT_EQ(ticks90[i].db, -10 * int(i + 1));
        EXPECT_EQ(ticks90[i].labelAbove, i % 2 == 0);  // -10, -30, -50, -70 above
        EXPECT_EQ(ticks90[i].x, 180 * (90 - 10 * int(i + 1)) / 90);
        EXPECT_EQ(ticks90[i].label, std::to_string(ticks90[i].db));
    }
    // A request of 3 is raised to a range of 10 with step 2, which leaves -2, -4, -6 and -8.
    const auto ticks10 = PeakMeterTicks(PeakMeterMakeScale(3), 100);
    ASSERT_EQ(ticks10.size(), 4u);
    EXPECT_EQ(ticks10.front().db, -2);
    EXPECT_EQ(ticks10.back().db, -8);
    // 40 is not a multiple of its step 3, so the last tick, -39, falls short of the end and is
    // kept.
    EXPECT_EQ(PeakMeterTicks(PeakMeterMakeScale(40), 100).back().db, -39);
}

TEST(PeakMeter, LayoutOfBarsAndPeaks) {
    PeakMeterState s;
    s.SetRange(0, 90, false);
    EXPECT_EQ(s.LeftDb(), -100.0);
    // A fresh peak lies below the -100 floor of the levels.
    EXPECT_EQ(s.LeftPeakDb(), -120.0);
    // Client 0..101 x 0..40: W = 100, H = 20.
    PeakMeterLayout lay = PeakMeterLayOut(s, 0, 0, 101, 40);
    EXPECT_FALSE(lay.leftPeakShown);
    EXPECT_FALSE(lay.rightPeakShown);
    // The numbers are left, top, right and bottom; left and right are both 0, so the bar has no
    // width.
    EXPECT_EQ(lay.leftBar, (PeakMeterRect{0, 1, 0, 19}));  // empty but present

    s.SetLevels(0.0f, 2.0f);
    lay = PeakMeterLayOut(s, 0, 0, 101, 40);
    EXPECT_EQ(lay.middle, 20);
    EXPECT_EQ(lay.leftBar, (PeakMeterRect{0, 1, 0, 19}));
    EXPECT_EQ(lay.rightBar, (PeakMeterRect{0, 20, 100, 39}));
    EXPECT_EQ(lay.rightZone, PeakMeterZone::Red);
    EXPECT_FALSE(lay.leftPeakShown);
    EXPECT_TRUE(lay.rightPeakShown);
    // The mark covers the last two pixels before the bar's end at 100.
    EXPECT_EQ(lay.rightPeak, (PeakMeterRect{98, 20, 100, 39}));
}

TEST(PeakMeter, PeakHoldUntilReset) {
    PeakMeterState s;
    s.SetRange(0, 90, false);
    EXPECT_TRUE(s.Hold());
    const float m20 = std::pow(10.0f, -1.0f), m40 = std::pow(10.0f, -2.0f);
    s.SetLevels(m20, m40);
    // The levels change sides, so each channel has been at -20 dB once. Both peaks stay there
    // while the left level drops to -40.
    s.SetLevels(m40, m20);
    EXPECT_NEAR(s.LeftPeakDb(), -20.0, 1e-5);
    EXPECT_NEAR(s.RightPeakDb(), -20.0, 1e-5);
    EXPECT_NEAR(s.LeftDb(), -40.0, 1e-5);
    s.ResetPeaks();
    EXPECT_EQ(s.LeftPeakDb(), PeakMeterState::kNoPeakDb);
    s.SetLevels(m40, m40);
    EXPECT_NEAR(s.LeftPeakDb(), -40.0, 1e-5);

    // With a decay the peak falls by that many dB per update.
    s.SetRange(6, 90, false);
    EXPECT_FALSE(s.Hold());
    s.SetLevels(m20, m20);
    // The peak falls from -20 by the decay of 6 to -26, which is still above the new level of -40.
    s.SetLevels(m40, m40);
    EXPECT_NEAR(s.LeftPeakDb(), -26.0, 1e-5);
}
