#include "shell/ui/graph_axis.h"

#include <gtest/gtest.h>

#include "shell/ui/graph_window.h"

namespace {

TEST(DbAxisOps, ShiftMovesTheTopByOneDivision) {
    struct Case {
        float top, range;
        int divisions, s;
        bool changed;
        float newTop;
    };
    const Case cases[] = {
        {20, 50, 10, 1, true, 15},      // lower by the 5 dB division
        {20, 50, 10, -1, true, 25},     // raise, snapped to a multiple of 5
        {22, 50, 10, -1, true, 30},     // 27 snaps up to 30
        {20, 30, 10, 1, true, 19},      // a 3 dB division counts as 1 dB
        {20, 0.5f, 10, 1, true, 19.9f},  // at least 0.1 dB
        {-150, 50, 10, 1, false, -150},  // the bottom is already at -200
        {200, 50, 10, -1, false, 200},   // the top is already at 200
        {10.05f, 10, 10, 1, true, 9.1f},  // lowered top rounded up to 0.1 dB
        {20, 50, 0, 1, true, 20 - 50},   // no divisions: one division of the whole range
    };
    for (const Case& c : cases) {
        DbAxis a{c.top, c.range, c.divisions};
        EXPECT_EQ(DbAxisShift(a, c.s), c.changed) << c.top << " " << c.range << " " << c.s;
        EXPECT_NEAR(a.top, c.newTop, 1e-4) << c.top << " " << c.range << " " << c.s;
        EXPECT_EQ(a.range, c.range);
    }
}

TEST(DbAxisOps, ZoomStepsThroughTheRangeList) {
    DbAxis a{20, 50, 10};
    EXPECT_TRUE(DbAxisZoom(a, -1));
    EXPECT_EQ(a.range, 60);
    EXPECT_TRUE(DbAxisZoom(a, 1));
    EXPECT_TRUE(DbAxisZoom(a, 1));
    EXPECT_EQ(a.range, 45);
    EXPECT_EQ(a.top, 20);
    DbAxis top{0, 200, 10};
    EXPECT_FALSE(DbAxisZoom(top, -1));
    EXPECT_EQ(top.range, 200);
    DbAxis bottom{0, 0.5f, 10};
    EXPECT_FALSE(DbAxisZoom(bottom, 1));
    EXPECT_EQ(bottom.range, 0.5f);
}

TEST(FrequencySteps, DecadeListWithLimits) {
    float low = 20, high = 20000;
    EXPECT_TRUE(StepLowFrequency(low, high, 0));
    EXPECT_EQ(low, 30);
    EXPECT_TRUE(StepLowFrequency(low, high, 1));
    EXPECT_TRUE(StepLowFrequency(low, high, 1));
    EXPECT_EQ(low, 10);
    float l2 = 400, h2 = 1000;
    EXPECT_TRUE(StepLowFrequency(l2, h2, 0));  // 500 is half the high limit
    EXPECT_FALSE(StepLowFrequency(l2, h2, 0));  // 600 would pass it
    EXPECT_EQ(l2, 500);
    EXPECT_TRUE(StepHighFrequency(low, high, 0));
    EXPECT_EQ(high, 30000);
    float l3 = 500, h3 = 1000;
    EXPECT_FALSE(StepHighFrequency(l3, h3, 1));  // 900 < 2 x 500
    EXPECT_EQ(h3, 1000);
    float l4 = 1, h4 = 100000;
    EXPECT_FALSE(StepHighFrequency(l4, h4, 0));  // the list's end: unchanged
}

TEST(CursorKeys, HeldKeysAccelerateAndReleaseResets) {
    CursorStepper s;
    int cursor = 0;
    for (int expect : {1, 3, 6, 10}) {
        EXPECT_TRUE(s.Right(cursor, 100));
        EXPECT_EQ(cursor, expect);
    }
    s.KeyUp();
    EXPECT_TRUE(s.Right(cursor, 100));
    EXPECT_EQ(cursor, 11);
    s.KeyUp();
    // Left moves only while the step is smaller than the cursor index.
    cursor = 3;
    EXPECT_TRUE(s.Left(cursor));   // 2
    EXPECT_FALSE(s.Left(cursor));  // step 2 is not below 2: refused, step kept
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(s.Step(), 2);
    // Right stays inside the valid points, or clamps to the last when asked.
    s.KeyUp();
    cursor = 98;
    EXPECT_TRUE(s.Right(cursor, 100));
    EXPECT_FALSE(s.Right(cursor, 100));
    EXPECT_EQ(cursor, 99);
    cursor = 97;
    s.KeyUp();
    s.Right(cursor, 100);  // 98, step 2
    s.Right(cursor, 100, true);  // 98 + 2 passes the end: clamped to 99
    EXPECT_EQ(cursor, 99);
}

TEST(FooterPlan, PlainLines) {
    EXPECT_EQ(PlainFooterLines(false, false), 0);
    EXPECT_EQ(PlainFooterLines(true, false), 1);
    EXPECT_EQ(PlainFooterLines(false, true), 1);
    EXPECT_EQ(PlainFooterLines(true, true), 2);
    EXPECT_EQ(FooterExtraHeight(0, 15), 0);
    EXPECT_EQ(FooterExtraHeight(2, 15), 34);
}

TEST(FooterPlan, OverlayLinesAreCountedAsTheyAreDrawn) {
    // Plot 0..300, "Overlay files: " 90 wide.
    // One name that ends inside the plot: one overlay line (a count that added the
    // 22-pixel gap after the last name would have planned an empty second line).
    OverlayFooterPlan p = PlanOverlayFooter(0, 300, 90, {190}, true, false);
    EXPECT_EQ(p.lines, 2);
    EXPECT_EQ(p.fileLine, 0);
    EXPECT_EQ(p.overlayLine, 1);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].x, 90);
    EXPECT_EQ(p.entries[0].line, 1);
    // Names that wrap: each entry starts where it is drawn.
    p = PlanOverlayFooter(0, 300, 90, {100, 100, 100, 100}, true, true);
    ASSERT_EQ(p.entries.size(), 4u);
    EXPECT_EQ(p.entries[0].x, 90);
    EXPECT_EQ(p.entries[1].x, 0);
    EXPECT_EQ(p.entries[1].line, 2);
    EXPECT_EQ(p.entries[2].x, 122);
    EXPECT_EQ(p.entries[2].line, 2);
    EXPECT_EQ(p.entries[3].line, 3);
    EXPECT_EQ(p.captionLine, 4);
    EXPECT_EQ(p.lines, 5);
    // A name wider than the plot takes one line, never an endless run of empty ones.
    p = PlanOverlayFooter(0, 300, 90, {1000, 1000}, true, false);
    EXPECT_EQ(p.lines, 1 + 3);
    // Without the file-and-date flag no overlay is listed.
    p = PlanOverlayFooter(0, 300, 90, {100}, false, true);
    EXPECT_EQ(p.lines, 1);
    EXPECT_EQ(p.overlayLine, -1);
    EXPECT_EQ(p.captionLine, 0);
}

TEST(FooterPlan, DateNeverOverlapsTheFileText) {
    // Ends at the plot's right edge when there is room.
    EXPECT_EQ(FooterDateX(100, 200, 500, 600), 400);
    // Else at the area's right edge.
    EXPECT_EQ(FooterDateX(100, 450, 500, 600), 500);
    // Else right after the earliest start, past both edges.
    EXPECT_EQ(FooterDateX(100, 560, 500, 600), 560);
    EXPECT_EQ(FooterDate(wxDateTime(7, wxDateTime::Mar, 2026, 9, 5, 3)), "2026-03-07  09:05:03");
}

}  // namespace
