// The decay graphs' drawing without a window: colour indices, the range spin,
// the floating horizon on a raster, the hidden-line waterfall, sonogram cells,
// the colour bar, the axes' marks and the two setups' values.
#include "decay/decay_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decay/decay_setup.h"

namespace {

// A raster of palette indices; -2 = untouched.
struct Raster {
    // -1 is a colour the drawing code itself writes (the uncoloured line), so the untouched mark
    // has to be a different value.
    Raster(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), -2) {}
    int width, height;
    std::vector<int> px;
    int writes = 0;
    // The returned setter holds a pointer to this raster, so the raster must outlive it and stay
    // where it is.
    PixelSetter Setter() {
        return [this](int x, int y, int index) {
            // Counted before the bounds are looked at: a row outside the raster still counts and
            // is then dropped, while a column outside fails the test. The ASSERT leaves only this
            // lambda, so the drawing goes on.
            ++writes;
            ASSERT_TRUE(x >= 0 && x < width) << x;
            if (y >= 0 && y < height) px[static_cast<size_t>(y * width + x)] = index;
        };
    }
    int At(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
    // Rows of column x that were drawn.
    std::vector<int> Column(int x) const {
        std::vector<int> ys;
        // Rows are collected from the top down, so front() is the highest drawn pixel of the
        // column.
        for (int y = 0; y < height; ++y)
            if (At(x, y) != -2) ys.push_back(y);
        return ys;
    }
};

TEST(DecayColorIndex, LevelsOverTheRange) {
    struct Case {
        float level, range;
        int index;
    } cases[] = {
        {0.0f, 25.0f, 0},     {-25.0f, 25.0f, 191}, {-80.0f, 25.0f, 191}, {3.0f, 25.0f, 0},
        {-12.5f, 25.0f, 95},  {-35.0f, 70.0f, 95},  {-5.0f, 5.0f, 191},   {-1e30f, 10.0f, 191},
    };
    // Levels are clamped to 0 ... -range, scaled to 0 ... 191 and cut to a whole number: -12.5 of
    // 25 dB is 95.5, which gives 95.
    for (const Case& c : cases) EXPECT_EQ(DecayColorIndex(c.level, c.range), c.index) << c.level << " " << c.range;
    EXPECT_EQ(DecayColorIndex(std::numeric_limits<float>::quiet_NaN(), 25.0f), 191) << "not a number: the floor";
    EXPECT_EQ(DecayColorIndex(-10.0f, 0.0f), 0) << "no range: no division";
}

TEST(DecayRangeStep, FiveDecibelStepsBetweenFiveAndSeventy) {
    struct Case {
        float value;
        bool up;
        float result;
    } cases[] = {
        {70, true, 70}, {10, false, 5}, {5, false, 5}, {5, true, 10},   {23, true, 30},
        {23, false, 20}, {67.4f, true, 70}, {200, true, 70}, {-40, false, 5}, {25, true, 30},
    };
    // A value off the 5 dB grid is brought to the nearest multiple before the step: 23 counts as
    // 25, so up gives 30 and down gives 20. Results past the ends are held at 5 and 70.
    for (const Case& c : cases) EXPECT_EQ(DecayRangeStep(c.value, c.up), c.result) << c.value << (c.up ? " up" : " down");
    EXPECT_EQ(DecayHeldRange(1e9f), 70.0f);
    EXPECT_EQ(DecayHeldRange(-3.0f), 5.0f);
    // Infinity falls back to 25 dB instead of being held at the upper limit like 1e9.
    EXPECT_EQ(DecayHeldRange(std::numeric_limits<float>::infinity()), 25.0f);
}

TEST(WaterfallHorizon, FarSegmentShowsOnlyAboveTheNearOne) {
    Raster r(40, 40);
    WaterfallHorizon h;
    h.Reset(40, 39);
    // Near: a flat segment at y = 20. Far: a slope from y = 30 (left) to y = 10 (right).
    h.HorizonLine(0, 20, 39, 20, r.Setter());
    // The slope falls 20 rows over 39 columns and meets row 20 near x = 19, so about the left half
    // is hidden. Near segments must be drawn first, because the horizon only knows what came
    // before.
    h.HorizonLineColored(0, 30, 39, 10, 5, 9, r.Setter());
    for (int x = 0; x < 40; ++x) {
        for (int y : r.Column(x)) {
            if (y == 20) continue;
            EXPECT_LT(y, 20) << "a far pixel below the near line at x = " << x;
        }
        // Near x = 19 the far line lands on row 20 itself. The near colour survives there because
        // a pixel must be strictly above the horizon to be drawn.
        EXPECT_EQ(r.At(x, 20), -1) << "the near line stays";
    }
    EXPECT_EQ(r.Column(39).front(), 10) << "the far line's top end shows";
    EXPECT_EQ(h.At(39), 10);
    // The far pixel at row 30 was hidden, and a hidden pixel does not move the horizon down.
    EXPECT_EQ(h.At(0), 20);
    // Rows grow downwards, so no row lies above INT_MIN: a column outside the drawing reads as
    // wholly covered.
    EXPECT_EQ(h.At(-1), INT_MIN);
    EXPECT_EQ(h.At(40), INT_MIN);
}

TEST(WaterfallHorizon, LineColoredNeitherTestsNorMovesTheHorizon) {
    Raster r(20, 40);
    WaterfallHorizon h;
    h.Reset(20, 39);
    h.HorizonLine(0, 5, 19, 5, r.Setter());
    h.LineColored(10, 35, 10, 30, 0, 191, r.Setter());
    EXPECT_EQ(r.Column(10), (std::vector<int>{5, 30, 31, 32, 33, 34, 35})) << "drawn below the horizon";
    EXPECT_EQ(h.At(10), 5) << "the horizon unchanged";
}

TEST(WaterfallHorizon, SegmentColoursFollowTheirEnds) {
    // A horizontal segment keeps index1 in both directions.
    for (auto [x1, x2] : {std::pair{2, 17}, std::pair{17, 2}}) {
        Raster r(20, 10);
        WaterfallHorizon h;
        h.Reset(20, 9);
        // The shade follows the progress in y. With no change in y there is nothing to shade by,
        // and the second index, 100, is never reached.
        h.HorizonLineColored(x1, 4, x2, 4, 7, 100, r.Setter());
        for (int x = 2; x <= 17; ++x) EXPECT_EQ(r.At(x, 4), 7) << x;
    }
    // A vertical segment shades from its lower end's colour to its upper end's, whichever end comes first.
    Raster a(5, 30), b(5, 30);
    WaterfallHorizon ha, hb;
    ha.Reset(5, 29);
    hb.Reset(5, 29);
    ha.HorizonLineColored(2, 20, 2, 0, 0, 200, a.Setter());
    hb.HorizonLineColored(2, 0, 2, 20, 200, 0, b.Setter());
    // Comparing whole rasters also covers the shades in between. Row 10 is half way up from row
    // 20, so it gets half of 200.
    EXPECT_EQ(a.px, b.px);
    EXPECT_EQ(a.At(2, 20), 0);
    EXPECT_EQ(a.At(2, 10), 100);
    EXPECT_EQ(a.At(2, 0), 200);
}

TEST(WaterfallHorizon, SteppingCountsAndWideDrawings) {
    // max(|dx|, |dy|) + 1 pixels, both ends included.
    for (auto [x2, y2] : {std::pair{30, 7}, std::pair{4, 25}, std::pair{0, 0}}) {
        Raster r(40, 40);
        WaterfallHorizon h;
        h.Reset(40, 39);
        h.LineColored(0, 0, x2, y2, 1, 1, r.Setter());
        // The longer axis sets the count: (30, 7) gives 31 pixels and (4, 25) gives 26. A segment
        // of no length still draws its one pixel.
        EXPECT_EQ(r.writes, std::max(x2, y2) + 1);
        EXPECT_EQ(r.At(0, 0), 1);
        EXPECT_EQ(r.At(x2, y2), 1);
    }
    // A drawing wider than 3000 pixels: every column has its horizon.
    Raster wide(4000, 4);
    WaterfallHorizon h;
    h.Reset(4000, 3);
    h.HorizonLine(0, 2, 3999, 2, wide.Setter());
    EXPECT_EQ(wide.writes, 4000);
    EXPECT_EQ(h.At(3999), 2);
    // Pixels outside the drawing are dropped (the setter asserts it).
    Raster narrow(10, 10);
    h.Reset(10, 9);
    // Of the 51 columns from -20 to 30 only 0 ... 9 exist after the Reset to width 10, hence 10
    // writes.
    h.HorizonLine(-20, 5, 30, 5, narrow.Setter());
    EXPECT_EQ(narrow.writes, 10);
    h.LineColored(-5, 0, -1, 9, 0, 0, narrow.Setter());
    // The count is cumulative: still 10 means that the segment lying wholly left of column 0 wrote
    // nothing.
    EXPECT_EQ(narrow.writes, 10);
}

// One unit is one pixel and heights grow upwards from the bottom row: with bottom 79, height 20
// lands on row 59.
PixelMapping Identity(int bottom) {
    PixelMapping m;
    m.x0 = 0;
    m.y0 = 0;
    m.sx = 1;
    m.sy = -1;
    m.left = 0;
    m.bottom = bottom;
    return m;
}

TEST(WaterfallCurves, FlatCurvesStackAndTheBackIsHidden) {
    // Three flat curves at 0 dB, each 10 units higher and 5 to the right of the nearer one.
    WaterfallPlan plan;
    plan.curves = 3;
    plan.points = 11;
    plan.range = 20;
    // The depths are the offset of the last curve, shared over curves - 1 gaps: 10 / 2 = 5 to the
    // right and 20 / 2 = 10 up per curve.
    plan.depthX = 10;
    plan.depthY = 20;
    plan.colored = true;
    Raster r(60, 80);
    WaterfallHorizon h;
    h.Reset(60, 79);
    DrawWaterfallCurves(plan, [](int, int) { return 0.0f; }, Identity(79), h, r.Setter());
    const PixelMapping m = Identity(79);
    for (int c = 0; c < 3; ++c) {
        // 0 dB is drawn a full range above the curve's own floor, so curve c sits at height 20 +
        // 10c.
        const int y = m.Y(20 + 10.0 * c);
        for (int j = 0; j <= 10; ++j) EXPECT_EQ(r.At(j + 5 * c, y), 0) << "curve " << c << " point " << j;
    }
    // The drop line of the front curve runs from its last point down to the floor, shaded to -R's index.
    EXPECT_EQ(r.At(10, m.Y(0)), 191);

    // A back curve lower than the front one is hidden, but for its drop line.
    plan.curves = 2;
    plan.depthX = 0;
    plan.depthY = 5;
    Raster r2(60, 80);
    // Without a new Reset the horizon left by the first drawing, at row 59 or higher in these
    // columns, would hide the new front curve as well.
    h.Reset(60, 79);
    DrawWaterfallCurves(plan, [](int c, int) { return c == 0 ? 0.0f : -20.0f; }, m, h, r2.Setter());
    // The back curve at -20 dB lies on its floor, height 5 or row 74, below the front curve's row
    // 59. Column 10 is left out because the drop lines run there.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(r2.Column(x), std::vector<int>{m.Y(20)}) << x;
    // The front curve's own drop line would leave about 143 here (15 of 20 rows, times 191), so
    // 191 can only come from the back curve.
    EXPECT_EQ(r2.At(10, m.Y(5)), 191) << "the back curve's drop line is never hidden";
}

TEST(WaterfallCurves, SingleColourAndLevelsClampedToTheRange) {
    WaterfallPlan plan;
    plan.curves = 2;
    plan.points = 3;
    plan.range = 10;
    plan.colored = false;
    Raster r(20, 40);
    WaterfallHorizon h;
    h.Reset(20, 40);  // a pixel on the plot's bottom row shows only below a horizon beneath it
    DrawWaterfallCurves(plan, [](int, int j) { return j == 1 ? -50.0f : 0.0f; }, Identity(39), h, r.Setter());
    std::set<int> indices;
    for (int v : r.px)
        if (v != -2) indices.insert(v);
    // With colored off, the drop lines use the single colour -1 too, not a shade.
    EXPECT_EQ(indices, std::set<int>{-1});
    EXPECT_EQ(r.At(1, 39), -1) << "-50 dB drawn at -R";
}

TEST(SonogramCells, RowsSplitTheHeightAndTheLastPointHasNoCell) {
    const double x[] = {0, 10, 25, 40};
    std::vector<SonogramCell> cells;
    PixelMapping m = Identity(100);
    // A cell reaches from its point's x to the next one's, so 4 points give 3 cells per row and 9
    // in all.
    ForEachSonogramCell(3, 4, x, m, 10, 20, 30.0f, [](int r, int i) { return -10.0f * r - i; },
                        [&](const SonogramCell& c) { cells.push_back(c); });
    ASSERT_EQ(cells.size(), 9u);
    // The edges are rounded, not cut: 10 + 20/3 = 16.67 becomes 17. Each row starts where the one
    // before ends, which leaves no gap or overlap.
    const int tops[] = {10, 13, 17}, bottoms[] = {13, 17, 20};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i) {
            // Cells arrive row by row, with the points running fastest.
            const SonogramCell& c = cells[static_cast<size_t>(r * 3 + i)];
            EXPECT_EQ(c.top, tops[r]);
            EXPECT_EQ(c.bottom, bottoms[r]);
            EXPECT_EQ(c.left, static_cast<int>(x[i]));
            EXPECT_EQ(c.right, static_cast<int>(x[i + 1]));
            EXPECT_EQ(c.index, DecayColorIndex(-10.0f * r - i, 30.0f));
        }
    cells.clear();
    ForEachSonogramCell(3, 1, x, m, 10, 20, 30.0f, [](int, int) { return 0.0f; },
                        [&](const SonogramCell& c) { cells.push_back(c); });
    EXPECT_TRUE(cells.empty()) << "one point: no cell";
}

TEST(ColorBar, BandsShowIndicesUpTo191) {
    const std::vector<ColorBarBand> bands = DecayColorBarBands(30, 280);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().top, 30);
    EXPECT_EQ(bands.back().bottom, 280);
    EXPECT_EQ(bands.back().index, 191);
    for (size_t n = 0; n < bands.size(); ++n) {
        // Indices run from 0 without a gap to the last band's 191, so there are 192 bands in the
        // 250 rows, each one or two rows tall if spread evenly.
        EXPECT_EQ(bands[n].index, static_cast<int>(n));
        if (n) {
            EXPECT_EQ(bands[n].top, bands[n - 1].bottom);
        }
    }
    EXPECT_TRUE(DecayColorBarBands(50, 50).empty());
}

TEST(DecayAxes, TextsAndMarks) {
    EXPECT_STREQ(CsdTimeFormat(9.9f), "%4.2f");
    EXPECT_STREQ(CsdTimeFormat(50), "%5.2f");
    EXPECT_STREQ(CsdTimeFormat(999), "%5.1f");
    EXPECT_STREQ(CsdTimeFormat(5000), "%5.0f");
    EXPECT_STREQ(CsdTimeFormat(20000), "%6.0f");
    EXPECT_EQ(DecayFormat(CsdTimeFormat(2.5f), 2.5), "2.50");
    EXPECT_EQ(DecayFrequencyLabel(500), "500");
    EXPECT_EQ(DecayFrequencyLabel(20000), "20k");
    EXPECT_EQ(CsdLinearLabelStep(5000), 500);
    // The limit itself still belongs to the finer step: 5000 gets 500, and just above it the step
    // doubles.
    EXPECT_EQ(CsdLinearLabelStep(5001), 1000);
    EXPECT_EQ(CsdLinearLabelStep(24000), 2000);
    EXPECT_EQ(CsdLinearLabelStep(30000), 4000);
    // The step decides the decimals: steps of 500 need the half in "1.5k", steps of 2000 do not.
    EXPECT_EQ(CsdLinearLabel(1500, 500), "1.5k");
    EXPECT_EQ(CsdLinearLabel(4000, 2000), "4k");

    // 40 Hz ... 19331 Hz: labels at 50, 100, 200, 500, 1k ... 10k; no decade mark at 10 Hz.
    std::vector<std::string> labels;
    int decades = 0;
    for (const LogAxisMark& m : DecayLogAxisMarks(40, 19331)) {
        if (m.labelled) labels.push_back(DecayFrequencyLabel(m.hz));
        decades += m.decade;
        // The tolerance allows for rounding in the logarithms of marks at the very ends.
        EXPECT_GE(m.lgF, std::log10(40.0) - 1e-12);
        EXPECT_LE(m.lgF, std::log10(19331.0) + 1e-12);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"50", "100", "200", "500", "1k", "2k", "5k", "10k"}));
    // The decades inside the range are 100, 1000 and 10000 Hz.
    EXPECT_EQ(decades, 3);
    // Zero has no logarithm, so a range starting there yields no marks.
    EXPECT_TRUE(DecayLogAxisMarks(0, 100).empty());
}

TEST(DecaySetup, BurstValuesAndDefault) {
    BurstDecayParams p;
    p.tfResolution = 3;
    EXPECT_EQ(BurstSetupFromParams(p).resolutionIndex, 0);
    p.tfResolution = 6;
    EXPECT_EQ(BurstSetupFromParams(p).resolutionIndex, 1);
    BurstSetupValues v;
    v.resolutionIndex = 0;
    BurstSetupStore(v, p);
    EXPECT_EQ(p.tfResolution, 3);
    v.resolutionIndex = 1;
    v.low = 5000;
    v.high = 1000;  // kept: the computation raises it
    v.periods = 44;
    v.pointsPerPeriod = 7;
    v.dbRange = 55;
    v.useFrComp = 1;
    // Taken after the first store, so that fields the setup does not carry can be compared across
    // the second one.
    const BurstDecayParams before = p;
    BurstSetupStore(v, p);
    EXPECT_EQ(p.tfResolution, 6);
    EXPECT_EQ(p.frLow, 5000);
    EXPECT_EQ(p.frHigh, 1000);
    EXPECT_EQ(p.numPeriods, 44);
    EXPECT_EQ(p.stepCountPerPeriod, 7);
    EXPECT_EQ(p.dbRange, 55);
    EXPECT_EQ(p.useFrComp, 1);
    EXPECT_EQ(p.drawMode, before.drawMode) << "only the seven fields";
    EXPECT_EQ(p.colorPalette, before.colorPalette);

    // The program's defaults copy: 30 dB, 40 Hz, 20 kHz, 30 periods, 3 points, frequency resolution.
    const BurstSetupValues d = BurstSetupFromParams(BurstDecayParams{});
    EXPECT_EQ(d.dbRange, 30);
    EXPECT_EQ(d.low, 40);
    EXPECT_EQ(d.high, 20000);
    EXPECT_EQ(d.periods, 30);
    EXPECT_EQ(d.pointsPerPeriod, 3);
    EXPECT_EQ(d.useFrComp, 0);
    EXPECT_EQ(d.resolutionIndex, 1);
}

TEST(DecaySetup, CsdChoiceRoundTrip) {
    CsdParams p;
    p.smoothingRes = 12;
    p.fftLength = 1024;
    p.analysisMode = 1;
    CsdSetupChoice c = CsdSetupFromParams(p);
    // The choice holds list positions, not values: smoothing 12 is entry 4 and 1 is entry 0, while
    // length 1024 is entry 3.
    EXPECT_EQ(c.smoothingIndex, 4);
    EXPECT_EQ(c.fftLenIndex, 3);
    // The rise control depends on the analysis mode: off for mode 1, on for mode 0.
    EXPECT_FALSE(CsdSetupRiseEnabled(c));
    p.smoothingRes = 1;
    p.analysisMode = 0;
    c = CsdSetupFromParams(p);
    EXPECT_EQ(c.smoothingIndex, 0);
    EXPECT_TRUE(CsdSetupRiseEnabled(c));
    // Back through the hand-over: the same record fields.
    std::vector<float> x(4096, 0.0f);
    CsdParams out;
    std::string message;
    // out starts from its defaults, so the fields checked below are filled by this call from the
    // choice. ASSERT stops here because they mean nothing after a failure.
    ASSERT_TRUE(PirGateCsd(x.data(), 4096, 0, -1, 48000, c, out, message));
    EXPECT_EQ(out.smoothingRes, 1);
    EXPECT_EQ(out.fftLength, 1024);
    EXPECT_EQ(out.maxSlices, p.maxSlices);
}

}  // namespace
