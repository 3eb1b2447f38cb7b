// The level-history graph's rules: divisions, ticks, zoom and scroll limits,
// the curves as drawn, overload marks and the read-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "meters/spl_history.h"
#include "meters/spl_view_model.h"

namespace {

// A finished history of `seconds` s: LF = 50 + (j mod 7), 1 s values by index.
CSplHistory History(int seconds) {
    CSplHistory h;
    h.Begin('A', 'C', seconds, 1.0, 0.1);
    for (int j = 1; j <= seconds * 10; ++j) {
        h.AppendFast(50.0f + float(j % 7));
        if (j % 10 == 0) {
            const int s = j / 10 - 1;
            h.AppendSecond(60.0f + s, 61.0f + s, 62.0f + s, 63.0f + s, s == 3 || s == 4 || s == 7);
        }
    }
    h.Finish();
    return h;
}

}  // namespace

TEST(SplViewModel, DivisionsTicksAndTheZoomList) {
    SplMeterParams p;
    SplViewModel m(p);
    struct Div {
        float range;
        int divisions;
    };
    for (Div c : {Div{45, 9}, {50, 10}, {1.2f, 8}, {0.35f, 7}, {100, 10}, {120, 8}, {140, 7}, {0.9f, 9}, {3.5f, 7}}) {
        m.range = c.range;
        EXPECT_EQ(m.Divisions(), c.divisions) << c.range;
    }
    m.range = 1.2f;
    EXPECT_NEAR(m.DbPerDivision(), 0.15, 1e-6);

    struct Tick {
        double span, distance;
    };
    for (Tick c : {Tick{60, 20}, {600, 200}, {7, 2}, {50, 10}, {96000, 20000}, {10, 2}, {45, 9}, {0.3, 0.06}}) {
        m.span = c.span;
        EXPECT_NEAR(m.TickDistance(), c.distance, 1e-9) << c.span;
    }
    m.start = 25;
    m.span = 60;
    EXPECT_EQ(m.Ticks(), (std::vector<double>{40, 60, 80}));

    // The zoom list's ends; a changed span is stored.
    m.span = 96000;
    m.StepTimeZoom(-1);
    EXPECT_EQ(m.span, 96000);
    m.span = 10;
    m.StepTimeZoom(1);
    EXPECT_EQ(m.span, 10);
    m.StepTimeZoom(-1);
    EXPECT_EQ(m.span, 20);
    EXPECT_EQ(p.timeSpan, 20);
    m.span = 50;  // between entries
    m.StepTimeZoom(1);
    EXPECT_EQ(m.span, 45);
}

TEST(SplViewModel, LevelAxisSteps) {
    SplMeterParams p;
    SplViewModel m(p);
    m.StepTop(-1);  // 10 dB divisions
    EXPECT_EQ(m.top, 130.0f);
    EXPECT_EQ(p.magnTop, 130.0f);
    m.StepTop(1);
    EXPECT_EQ(m.top, 120.0f);
    m.range = 12;  // 1.5 dB divisions step by 1 dB
    m.StepTop(1);
    EXPECT_EQ(m.top, 119.0f);
    m.top = 200;
    m.StepTop(-1);
    EXPECT_EQ(m.top, 200.0f);
    m.top = -180;
    m.range = 20;
    m.StepTop(1);
    EXPECT_EQ(m.top, -180.0f);  // the bottom would pass −200 dB

    m.range = 100;
    m.StepRange(1);
    EXPECT_EQ(m.range, 90.0f);
    EXPECT_EQ(p.magnRange, 90.0f);
    m.StepRange(-1);
    m.StepRange(-1);
    EXPECT_EQ(m.range, 110.0f);
    m.range = 0.5f;
    m.StepRange(1);
    EXPECT_EQ(m.range, 0.5f);
    m.range = 200;
    m.StepRange(-1);
    EXPECT_EQ(m.range, 200.0f);

    CSplHistory h = History(20);
    h.lcpkMax = 93.5f;
    m.SetHistory(&h);
    m.range = 100;
    p.magnTop = 1;
    m.FitTop();
    EXPECT_EQ(m.top, 100.0f);
    EXPECT_EQ(p.magnTop, 1.0f);  // Fit is not stored
}

TEST(SplViewModel, TimeWindowOperations) {
    SplMeterParams p;
    SplViewModel m(p);
    CSplHistory h = History(200);
    m.SetHistory(&h);

    struct Max {
        double cursor, marker;  // marker < 0: none
        double start, end;
    };
    for (Max c : {Max{100, 103, 100, 110}, {100, 40, 40, 100}, {100, -1, 90, 100}, {5, -1, 0, 10}}) {
        h.SetCursorTime(c.cursor);
        h.marker = CSplHistory::kNoMarker;
        if (c.marker >= 0) h.SetMarkerTime(c.marker);
        m.ZoomCursorMarker();
        EXPECT_NEAR(m.start, c.start, 1e-9) << c.cursor << " " << c.marker;
        EXPECT_NEAR(m.start + m.span, c.end, 1e-9) << c.cursor << " " << c.marker;
        EXPECT_EQ(p.timeStart, m.start);
        EXPECT_EQ(p.timeSpan, m.span);
    }

    m.ShowAll();
    EXPECT_EQ(m.start, 0);
    EXPECT_NEAR(m.span, 199.1, 1e-9);  // the finished 100 ms log: 10 × 200 − 9 entries
    CSplHistory shortOne = History(3);
    m.SetHistory(&shortOne);
    m.ShowAll();
    EXPECT_EQ(m.span, 10);  // at least 10 s
    m.SetHistory(&h);

    // Scrolling stays within 0 … 90000 s.
    m.start = 5;
    m.span = 60;
    m.ScrollTime(1);
    EXPECT_EQ(m.start, 0);
    m.start = 90000 - 60 - 7;
    m.ScrollTime(-1);
    EXPECT_EQ(m.start, 90000 - 60 - 1);
    EXPECT_EQ(p.timeStart, m.start);
    m.ScrollTime(-1);  // the window would end past 90000 − 6 s
    EXPECT_EQ(m.start, 90000 - 60 - 1);

    // The cursor walks one entry at a time and pulls the window along.
    m.start = 0;
    m.span = 10;
    h.cursor = 100;  // 10.0 s
    m.MoveCursor(-1);
    EXPECT_EQ(h.cursor, 101);
    EXPECT_EQ(m.start, 1);
    m.MoveCursor(1);
    m.MoveCursor(1);
    EXPECT_EQ(h.cursor, 99);
    h.cursor = 0;
    m.MoveCursor(1);
    EXPECT_EQ(h.cursor, 0);
    h.cursor = int(h.fastCount - 1);
    m.MoveCursor(-1);
    EXPECT_EQ(h.cursor, int(h.fastCount - 1));
    h.marker = CSplHistory::kNoMarker;
    m.MoveMarker(-1);
    EXPECT_EQ(h.marker, CSplHistory::kNoMarker);
    h.marker = 50;
    m.MoveMarker(-1);
    EXPECT_EQ(h.marker, 51u);

    m.start = 30;
    m.Home();
    EXPECT_EQ(m.start, 0);
    m.End();
    EXPECT_NEAR(m.start, h.recordedTime - m.span, 1e-9);
}

TEST(SplViewModel, CurvesAsTheyAreDrawn) {
    SplMeterParams p;
    SplViewModel m(p);
    EXPECT_TRUE(m.CurvePoints('F', 800).empty());  // no history
    CSplHistory h = History(100);
    m.SetHistory(&h);
    m.start = 0;
    m.span = 60;
    EXPECT_TRUE(m.CurvePoints('F', 0).empty());  // no width: no curve

    // 10 s over 800 pixels: LF joins its entries, the 1 s curves are staircases.
    m.span = 10;
    const auto lf = m.CurvePoints('F', 800);
    ASSERT_EQ(lf.size(), 101u);
    EXPECT_NEAR(lf[37].first, 3.7, 1e-9);
    EXPECT_EQ(lf[37].second, h.lf[37]);
    const auto leq = m.CurvePoints('E', 800);
    ASSERT_EQ(leq.size(), 1u + 2 * 10);
    EXPECT_EQ(leq[0], (std::pair<double, float>{0.0, 60.0f}));
    EXPECT_EQ(leq[1], (std::pair<double, float>{1.0, 60.0f}));
    EXPECT_EQ(leq[2], (std::pair<double, float>{1.0, 61.0f}));

    // 100 s over 100 pixels: 10 LF entries per pixel, each point their largest.
    m.span = 100;
    const auto zoomed = m.CurvePoints('F', 100);
    ASSERT_EQ(zoomed.size(), 1u + 110);  // 991 entries, 9 a point
    for (std::size_t k = 1; k + 1 < zoomed.size(); ++k) EXPECT_EQ(zoomed[k].second, 56.0f);
    EXPECT_EQ(zoomed.back().second, h.lf[990]);  // the last point holds only the last entry
    // one or two entries a pixel: every entry
    EXPECT_EQ(m.CurvePoints('S', 60).size(), 100u);

    // A history whose arrays are not stored draws nothing of them.
    h.storeLI = 0;
    EXPECT_TRUE(m.CurvePoints('I', 800).empty());
    h.storeLI = 1;

    // Overload runs: seconds 3-4 and 7.
    m.span = 20;
    EXPECT_EQ(m.OverloadMarks(800), (std::vector<std::pair<double, double>>{{3, 4}, {7, 7}}));
    m.span = 100;
    EXPECT_EQ(m.OverloadMarks(20), (std::vector<std::pair<double, double>>{{0, 5}}));  // 5 s a pixel
}

TEST(SplViewModel, AOneEntrySpikeSurvivesTheWidestZoom) {
    SplMeterParams p;
    SplViewModel m(p);
    CSplHistory h;
    h.Begin('A', 'A', 96000, 1.0, 0.1);
    for (int j = 0; j < 960000; ++j) {
        h.AppendFast(j == 654321 ? 110.0f : 40.0f);
        if (j % 10 == 9) h.AppendSecond(40, 40, 40, 40, 0);
    }
    m.SetHistory(&h);
    m.start = 0;
    m.span = 96000;
    const auto pts = m.CurvePoints('F', 800);
    EXPECT_LE(pts.size(), 802u);
    EXPECT_EQ(std::count_if(pts.begin(), pts.end(), [](auto pt) { return pt.second == 110.0f; }), 1);
}

TEST(SplViewModel, ReadoutsAndLargeLevels) {
    SplMeterParams p;
    SplViewModel m(p);
    CSplHistory h = History(20);
    m.SetHistory(&h);
    h.cursor = 123;  // 12.3 s
    EXPECT_EQ(m.CursorReadout(), "Crs:00:00:12.3 -  72.0Aeq 54.0CF 73.0CS 74.0CI  75.0Cpk (dB)");
    EXPECT_EQ(m.MarkerReadout(), "");
    h.marker = 37;
    m.showLS = false;
    EXPECT_EQ(m.MarkerReadout(), "Mrk:00:00:03.7 -  63.0Aeq 52.0CF 65.0CI  66.0Cpk (dB)");

    // While logging the 100 ms index / 10 can pass the last 1 s entry: the last is read.
    CSplHistory logging;
    logging.Begin('A', 'A', 60, 1.0, 0.1);
    for (int j = 1; j <= 19; ++j) {
        logging.AppendFast(40.0f + j);
        if (j == 10) logging.AppendSecond(70, 71, 72, 73, 0);
    }
    m.SetHistory(&logging);
    m.showLS = true;
    EXPECT_EQ(logging.cursor, 19);
    EXPECT_EQ(m.CursorReadout(), "Crs:00:00:01.9 -  70.0Aeq 59.0AF 71.0AS 72.0AI  73.0Cpk (dB)");

    // Large figures.
    m.SetHistory(&h);
    m.SetLevels(71, 72, 73, 74);
    m.lf = 75;
    struct Large {
        int mode;
        const char* index;
        float value;
    };
    for (Large c : {Large{1, "Aeq", 71}, {2, "CS", 72}, {3, "CF", 75}, {4, "CI", 73}, {5, "Cpk", 74}}) {
        m.mode = c.mode;
        EXPECT_EQ(m.LargeLevelIndex(), c.index);
        EXPECT_EQ(m.LargeLevelValue(), c.value);
    }
    p.displayMode = 2;
    p.timeSpan = 120;
    p.showLeq = 0;
    m.UpdateFromParams();
    EXPECT_EQ(m.mode, 2);
    EXPECT_EQ(m.span, 120);
    EXPECT_FALSE(m.showLeq);
}
