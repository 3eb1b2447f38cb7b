// The octave graph's rules without a window: Fit, Range and Top over the range
// table, the sub-grid table with its fall-backs, the band under a click, the
// curve labels, the staircase and polyline of the bands, the rating curves at
// the schemes' table values, and the cursor's read-out.
#include <gtest/gtest.h>

#include <cmath>

#include "meters/band_graph.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_view_model.h"

namespace {

struct OctaveGraph : ::testing::Test {
    OctSplParams settings;
    COctaveSplData record;
    OctaveSplViewModel model{settings};
    void SetUp() override { model.SetData(&record); }
    void Levels(double lo, double hi) {
        for (int k = 0; k < 10; ++k) record.bandLevels[k] = lo + (hi - lo) * k / 9.0;
    }
};

}  // namespace

TEST_F(OctaveGraph, OpensOnTheStoredAxisAndRating) {
    settings.magnTop = 90;
    settings.magnRange = 60;
    settings.nrType = kRatingRC;
    OctaveSplViewModel m(settings);
    EXPECT_EQ(m.top, 90);
    EXPECT_EQ(m.bottom, 30);
    EXPECT_EQ(m.ratingType, kRatingRC);
    settings.nrType = 9;  // a stored type outside the list
    EXPECT_EQ(OctaveSplViewModel(settings).ratingType, 5);
}

TEST_F(OctaveGraph, FitTakesTheNextRangeAndRoundsBeyondTenDb) {
    struct Case {
        double lo, hi, bottom, top;
    };
    const Case cases[] = {
        {42.3, 67.8, 37, 68},    // spread 25.5 → 30, out to whole dB: range 31
        {55.5, 55.5, 54.5, 55.5},  // flat: range 1, unrounded
        {60, 65, 55, 65},        // spread 5 → 10, exactly 10 is not rounded
        {-50, 190, -10.0, 190},  // spread 240: the last entry, 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " … " << c.hi);
        Levels(c.lo, c.hi);
        model.FitRange();
        EXPECT_DOUBLE_EQ(model.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(model.top, c.top);
        EXPECT_DOUBLE_EQ(settings.magnTop, c.top);
        EXPECT_DOUBLE_EQ(settings.magnRange, c.top - c.bottom);
    }
}

TEST_F(OctaveGraph, RangeAndTopStepWithinTheirLimits) {
    struct Zoom {
        double top, range;
        int d;
        double newTop, newRange;
    };
    const Zoom zooms[] = {
        {100, 200, -1, 100, 200},  // widest stays
        {50.5, 1, 1, 50.5, 1},     // narrowest stays, no rounding below 10 dB
        {68, 31, -1, 68, 40},      // between entries: the next one up
        {68, 31, 1, 68, 30},       // or down
        {67.2, 20, 1, 68, 10},     // from 10 dB on the top is a whole dB
        {67.2, 10, 1, 67.2, 5},
    };
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(testing::Message() << z.top << "/" << z.range << " d " << z.d);
        settings.magnTop = z.top;
        settings.magnRange = z.range;
        model.ApplyAxisSettings();
        model.ZoomRange(z.d);
        EXPECT_DOUBLE_EQ(model.top, z.newTop);
        EXPECT_DOUBLE_EQ(model.top - model.bottom, z.newRange);
        EXPECT_DOUBLE_EQ(settings.magnRange, z.newRange);
    }
    struct Shift {
        double top, range;
        int s;
        double newTop;
    };
    const Shift shifts[] = {
        {200, 100, 1, 200},  // the top stays at 200
        {100, 100, 1, 110}, {100, 100, -1, 90}, {100, 100, 0, 90},
        {3, 100, -1, 0},     // and at 0
        {50, 5, 1, 50.5},    // below 10 dB unrounded
        {50.2, 30, 1, 54},   // 53.2 rounds up
    };
    for (const Shift& s : shifts) {
        SCOPED_TRACE(testing::Message() << s.top << "/" << s.range << " s " << s.s);
        settings.magnTop = s.top;
        settings.magnRange = s.range;
        model.ApplyAxisSettings();
        model.ShiftTop(s.s);
        EXPECT_DOUBLE_EQ(model.top, s.newTop);
        EXPECT_DOUBLE_EQ(model.top - model.bottom, s.range);
        EXPECT_DOUBLE_EQ(settings.magnTop, s.newTop);
    }
}

TEST(BandGraph, SubGridTableAndItsFallBacks) {
    const int table[21] = {2, 2, 2, 3, 4, 5, 3, 2, 4, 3, 5, 2, 4, 2, 2, 5, 4, 2, 3, 2, 5};
    for (int db = 0; db <= 20; ++db) EXPECT_EQ(BandGraphSubGridParts(db, 100), table[db]) << db;
    EXPECT_EQ(BandGraphSubGridParts(9.6, 100), 5);  // rounded to 10
    EXPECT_EQ(BandGraphSubGridParts(25, 100), 2);
    EXPECT_EQ(BandGraphSubGridParts(-3, 100), 2);
    EXPECT_EQ(BandGraphSubGridParts(NAN, 100), 2);
    EXPECT_EQ(BandGraphSubGridParts(10, 25), 5);
    EXPECT_EQ(BandGraphSubGridParts(10, 24), 2);  // five parts need 25 pixels
    EXPECT_EQ(BandGraphSubGridParts(8, 20), 4);
    EXPECT_EQ(BandGraphSubGridParts(8, 19), 2);   // four parts need 20
    EXPECT_EQ(BandGraphSubGridParts(3, 5), 3);    // others never fall back
    OctSplParams s;
    s.magnRange = 100;
    OctaveSplViewModel m(s);
    EXPECT_EQ(m.SubGridParts(40), 5);
    EXPECT_EQ(m.SubGridParts(24), 2);
}

TEST_F(OctaveGraph, AClickPicksTheBandAtOrAboveItsFrequency) {
    struct Case {
        double f;
        int band;
    };
    for (const Case c : {Case{700, 5}, {1000, 5}, {1001, 6}, {5, 0}, {31.5, 0}, {32, 1}, {30000, 9}, {16000, 9}})
        EXPECT_EQ(model.CursorFromFrequency(c.f), c.band) << c.f;
    model.cursor = 14;
    EXPECT_EQ(model.ClampCursor(), 9);
    record.bandCount = 4;  // a file of four bands
    EXPECT_EQ(model.CursorFromFrequency(5000), 3);
    EXPECT_EQ(model.ClampCursor(), 3);
}

TEST_F(OctaveGraph, LabelsOnlyStrictlyInsideTheAxis) {
    settings.magnTop = 80;
    settings.magnRange = 50;
    model.ApplyAxisSettings();
    EXPECT_TRUE(model.CurveLabelShown(55));
    EXPECT_TRUE(model.CurveLabelShown(79.99));
    EXPECT_FALSE(model.CurveLabelShown(80));
    EXPECT_FALSE(model.CurveLabelShown(30));
    EXPECT_FALSE(model.CurveLabelShown(90));
}

TEST_F(OctaveGraph, BandsAreAPolylineWithARatingAndAStaircaseWithout) {
    Levels(40, 76);
    model.ratingType = kRatingNR;
    const auto line = model.CurvePoints(record);
    ASSERT_EQ(line.size(), 10u);
    EXPECT_DOUBLE_EQ(line[5].first, 3.0);
    EXPECT_DOUBLE_EQ(line[5].second, 60.0);

    model.ratingType = kRatingNone;
    const auto stairs = model.CurvePoints(record);
    ASSERT_EQ(stairs.size(), 20u);  // lower edge, then each band's upper edge and the riser
    EXPECT_NEAR(stairs[0].first, std::log10(31.5 / std::sqrt(2.0)), 1e-12);
    EXPECT_EQ(stairs[0].second, 40.0);
    for (int k = 0; k < 10; ++k) {
        const auto& top = stairs[1 + 2 * k];
        EXPECT_NEAR(top.first, std::log10(record.bandFreqs[k] * std::sqrt(2.0)), 1e-12) << k;
        EXPECT_EQ(top.second, record.bandLevels[k]) << k;
        if (k < 9) {
            EXPECT_EQ(stairs[2 + 2 * k].first, top.first) << k;  // the riser stands at the edge
            EXPECT_EQ(stairs[2 + 2 * k].second, record.bandLevels[k + 1]) << k;
        }
    }
}

TEST_F(OctaveGraph, RatingCurvesPassTheirTableValues) {
    // NR curves: L = a + b·N at the defining bands (NR 50 at 1 kHz is 50 dB,
    // at 63 Hz 75.8 dB, as the display table prints it whole).
    model.ratingType = kRatingNR;
    auto curves = model.RatingCurves();
    ASSERT_EQ(curves.size(), 14u);
    EXPECT_EQ(curves[5].label, "NR50");
    ASSERT_EQ(curves[5].points.size(), 9u);
    EXPECT_EQ(curves[5].points[5].second, 50.0);
    EXPECT_NEAR(curves[5].points[1].second, kNrA[1] + kNrB[1] * 50, 0.5);
    EXPECT_EQ(curves[0].label, "NR0");
    EXPECT_EQ(curves[13].label, "NR130");

    struct Scheme {
        int type;
        std::size_t curves, points;
        const char* first;
        double firstBandLevel;  // curve 0 at its first band
    };
    const Scheme schemes[] = {
        {kRatingNC, 12, 8, "NC15", double(kNcCurves[0][0])},
        {kRatingPNC, 11, 9, "PNC15", double(kPncCurves[0][0])},
        {kRatingRC, 6 + 2, 9, "RC25", 50},  // RC 25 + 25 at 31.5 Hz
        {kRatingNCB, 12 + 2, 9, "NCB10", double(kNcbCurves[0][0])},
    };
    for (const Scheme& s : schemes) {
        SCOPED_TRACE(s.first);
        model.ratingType = s.type;
        curves = model.RatingCurves();
        ASSERT_EQ(curves.size(), s.curves);
        EXPECT_EQ(curves[0].label, s.first);
        ASSERT_EQ(curves[0].points.size(), s.points);
        EXPECT_EQ(curves[0].points[0].second, s.firstBandLevel);
    }
    // RC: −5 dB per octave through RC at 1 kHz; the vibration lines last.
    model.ratingType = kRatingRC;
    curves = model.RatingCurves();
    EXPECT_EQ(curves[1].points[5].second, 30.0);
    EXPECT_EQ(curves[1].points[8].second, 15.0);
    EXPECT_TRUE(curves[6].label.empty());
    ASSERT_EQ(curves[6].points.size(), 3u);
    EXPECT_DOUBLE_EQ(curves[6].points[0].first, std::log10(16.0));
    EXPECT_EQ(curves[6].points[2].second, 70.0);
    EXPECT_EQ(curves[7].points[0].second, 75.0);
    // NC starts at 63 Hz.
    model.ratingType = kRatingNC;
    EXPECT_DOUBLE_EQ(model.RatingCurves()[0].points[0].first, std::log10(63.0));
    model.ratingType = kRatingNone;
    EXPECT_TRUE(model.RatingCurves().empty());
}

TEST_F(OctaveGraph, CursorReadoutOfTheBand) {
    record.bandLevels[3] = 47.256;
    model.cursor = 3;
    EXPECT_EQ(model.CursorReadout(), "Cursor:   250.0 Hz, 47.26 dB");
    model.cursor = 40;
    EXPECT_EQ(model.CursorReadout().substr(0, 18), "Cursor: 16000.0 Hz");
    model.SetData(nullptr);
    EXPECT_EQ(model.CursorReadout(), "");
    model.FitRange();  // nothing to fit
    EXPECT_EQ(model.top, 100);
}
