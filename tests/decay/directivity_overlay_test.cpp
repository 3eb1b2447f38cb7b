// The directivity view's overlays and waterfalls without a window: overlays
// added, replaced and deleted in the process-wide list, and the waterfall
// curves checked point by point against the coordinates the drawing is
// specified by (front axis, depth shift Xo and 0.9·R per unit depth, levels
// held at −R), with the colour index of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "decay/directivity_data.h"
#include "decay/directivity_overlays.h"

namespace {

// Four bands (31.5, 63, 1000, 1250 Hz) over three angles; band 3 has no curve.
CDirectivityData Bands() {
    // Each bandPolar row holds one band's levels at −45, 0 and 45°, and bandLevelAtZero repeats
    // its middle value. Band 3 counts as a band but has an empty row, which tells a missing curve
    // from an index out of range.
    CDirectivityData d;
    d.responseCount = 3;
    d.angles[0] = -45;
    d.angles[1] = 0;
    d.angles[2] = 45;
    d.thirdOctaveCount = 4;
    const float f[] = {31.5f, 63, 1000, 1250};
    for (int b = 0; b < 4; ++b) d.bandFrequency[std::size_t(b)] = f[b];
    d.bandPolar = {{-3, -1, -3}, {-8, -2, -9}, {-10, -4, -10}, {}};
    d.bandLevelAtZero = {-1, -2, -4, 0};
    return d;
}

std::vector<std::string> Labels(const PolarOverlayList& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c->label);
    return out;
}

}  // namespace

// Checks that a new overlay carries the band's angles, levels, reference level and frequency, is
// visible, and is labelled with the band: 31.5 Hz keeps its decimal behind a leading blank, 63 and
// 1000 Hz have none.
TEST(PolarOverlays, AddTakesTheBandsCurveWithColoursCountingFromZero) {
    const CDirectivityData d = Bands();
    PolarOverlayList list;
    for (int band : {0, 1, 2}) ASSERT_TRUE(PolarOverlayAdd(list, d, band));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{" 31.5", "63", "1000"}));
    for (int i = 0; i < 3; ++i) {
        const CPolarCurve& c = *list[std::size_t(i)];
        EXPECT_EQ(c.colorIndex, i);
        EXPECT_EQ(c.visible, 1);
        EXPECT_EQ(c.pointCount, 3);
        EXPECT_EQ(c.angles, (std::vector<float>{-45, 0, 45}));
        EXPECT_EQ(c.levels, d.bandPolar[std::size_t(i)]);
        EXPECT_EQ(c.referenceLevel, d.bandLevelAtZero[std::size_t(i)]);
        EXPECT_EQ(c.frequency, d.bandFrequency[std::size_t(i)]);
    }
    // Sixteen adds: the sixteenth wraps to colour 0.
    for (int k = 3; k < 16; ++k) ASSERT_TRUE(PolarOverlayAdd(list, d, k % 3));
    EXPECT_EQ(list[14]->colorIndex, 14);
    EXPECT_EQ(list[15]->colorIndex, 0);
}

// Refused calls return false and must leave the list as it was, so one overlay is added first and
// compared at the end, after all the refusals.
TEST(PolarOverlays, WithoutBandResultsNothingChanges) {
    CDirectivityData d = Bands();
    PolarOverlayList list;
    ASSERT_TRUE(PolarOverlayAdd(list, d, 2));
    // A band without a curve, outside the bands, -1, and a set without responses.
    for (int band : {3, 4, -1, 50}) {
        EXPECT_FALSE(PolarOverlayAdd(list, d, band)) << band;
        EXPECT_FALSE(PolarOverlayReplace(list, 0, d, band)) << band;
        EXPECT_EQ(PolarCurveOfBand(d, band), nullptr) << band;
    }
    CDirectivityData empty = Bands();
    // The band curves stay in place, so only the response count of 0 can cause the refusal.
    empty.responseCount = 0;
    EXPECT_FALSE(PolarOverlayAdd(list, empty, 1));
    EXPECT_FALSE(PolarOverlayReplace(list, 0, empty, 1));
    // An index outside the list.
    EXPECT_FALSE(PolarOverlayReplace(list, 1, d, 1));
    EXPECT_FALSE(PolarOverlayReplace(list, -1, d, 1));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->label, "1000");
    EXPECT_EQ(list[0]->levels, d.bandPolar[2]);
}

TEST(PolarOverlays, ReplaceKeepsTheColourAndThePlace) {
    const CDirectivityData d = Bands();
    PolarOverlayList list;
    for (int band : {0, 1, 2}) PolarOverlayAdd(list, d, band);
    // Colour 9 differs from the 1 that adding gave, so a colour worked out anew from the position
    // would show up.
    list[1]->colorIndex = 9;
    list[1]->visible = 0;
    ASSERT_TRUE(PolarOverlayReplace(list, 1, d, 2));
    EXPECT_EQ(Labels(list), (std::vector<std::string>{" 31.5", "1000", "1000"}));
    EXPECT_EQ(list[1]->colorIndex, 9);
    EXPECT_EQ(list[1]->visible, 1);  // a new record
    EXPECT_EQ(list[1]->levels, d.bandPolar[2]);
    EXPECT_EQ(list[1]->referenceLevel, -4.0f);
}

TEST(PolarOverlays, DeleteRemovesExactlyTheGivenRows) {
    const CDirectivityData d = Bands();
    PolarOverlayList list;
    for (int k = 0; k < 5; ++k) PolarOverlayAdd(list, d, k % 3);
    // Bands repeat among the five overlays, so unique labels are needed to tell which rows are
    // left.
    for (int k = 0; k < 5; ++k) list[std::size_t(k)]->label = std::to_string(k);
    // The rows mean positions before the deletion: taking out 1 first and then 3 from the
    // shortened list would remove "4" instead of "3". Rows 7 and −2 do not exist and are ignored.
    PolarOverlayDelete(list, {3, 1, 7, -2});
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"0", "2", "4"}));
    // The remaining overlays keep their colours.
    EXPECT_EQ(list[1]->colorIndex, 2);
    EXPECT_EQ(list[2]->colorIndex, 4);
    PolarOverlayDelete(list, {});
    EXPECT_EQ(list.size(), 3u);
}

TEST(PolarOverlays, AllocateGrowsOnlyWhenTheCapacityIsSmaller) {
    // A smaller request lowers only pointCount, so the arrays may be longer than the curve and
    // readers must go by pointCount. Growth to 12 sets the capacity to exactly 12.
    CPolarCurve c;
    c.Allocate(10);
    EXPECT_EQ(c.capacity, 10);
    EXPECT_EQ(c.pointCount, 10);
    EXPECT_GE(c.levels.size(), 10u);
    EXPECT_GE(c.angles.size(), 10u);
    c.Allocate(4);
    EXPECT_EQ(c.capacity, 10);
    EXPECT_EQ(c.pointCount, 4);
    c.Allocate(12);
    EXPECT_EQ(c.capacity, 12);
    EXPECT_EQ(c.pointCount, 12);
    EXPECT_GE(c.levels.size(), 12u);
}

TEST(PolarOverlays, TheProcessKeepsOneList) {
    PolarOverlayList* list = SorvPolarOverlaysGet();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, SorvPolarOverlaysGet());
}

// ---- the waterfalls ----

namespace {

// Three angles (-30, 0, 60: unequal steps) over five frequencies.
constexpr float kRange = 20.0f;
// Rows are responses and columns are frequencies. The values include −25 and −40, which lie below
// −R and must be held, −20 exactly at the limit, and 2 above zero.
const float kLevels[3][5] = {{0, -5, -25, -10, 2}, {-1, -2, -3, -4, -5}, {-20, -19, -40, 0, -7}};

// The steps of 30° and 60° differ, so placing curves or points by index instead of by angle gives
// other coordinates.
CDirectivityData SmallSet() {
    CDirectivityData d;
    d.responseCount = 3;
    d.angles[0] = -30;
    d.angles[1] = 0;
    d.angles[2] = 60;
    d.frequencyCount = 5;
    d.frequencies = {100, 200, 400, 800, 1600};
    for (const auto& row : kLevels) d.responses.emplace_back(std::begin(row), std::end(row));
    return d;
}

// Only the lower end is held: −25 becomes −20, but 2 stays 2 and rises above the 0 dB height.
double HeldAt(float v) { return std::max(double(v), -double(kRange)); }

}  // namespace

TEST(DirectivityWaterfall, ByAngleDrawsTheLastAngleInFront) {
    const CDirectivityData d = SmallSet();
    const auto curves = DirWaterfallCurves(kDirWaterfallByAngle, d, kRange);
    ASSERT_EQ(curves.size(), 3u);
    // X1 = m − 1 = 4, Xo = 0.6; depth (60 − a)/90.
    const int response[] = {2, 1, 0};
    // Depth goes by angle and not by index: the curve at 0° lies 60/90 of the way back, not half.
    const double depth[] = {0.0, 60.0 / 90.0, 1.0};
    for (int k = 0; k < 3; ++k) {
        const DirWaterfallCurve& c = curves[std::size_t(k)];
        EXPECT_NEAR(c.depth, depth[k], 1e-12) << k;
        ASSERT_EQ(c.x.size(), 5u);
        for (int j = 0; j < 5; ++j) {
            // The abscissa is the frequency's index, not its value in hertz.
            EXPECT_NEAR(c.x[std::size_t(j)], j + depth[k] * 0.6, 1e-9) << k << ' ' << j;
            // The factor 18 is 0.9·R. For response 0 at j = 2, the level −25 is held at −20, so y
            // = 20 − 20 + 18 = 18, at x = 2 + 0.6 = 2.6.
            EXPECT_NEAR(c.y[std::size_t(j)], 20 + HeldAt(kLevels[response[k]][j]) + depth[k] * 18, 1e-9) << k << ' ' << j;
        }
    }
    const DirWaterfallWorld w = DirWaterfallWorldOf(kDirWaterfallByAngle, d, kRange);
    EXPECT_NEAR(w.x1, 4, 1e-12);
    EXPECT_NEAR(w.xo, 0.6, 1e-12);
    // The drawing has to hold the rearmost curve, so its extent is the front axis plus the full
    // shift: 4 + 0.6 across and 20 + 18 up.
    EXPECT_NEAR(w.right, 4.6, 1e-12);
    EXPECT_NEAR(w.top, 38, 1e-12);
}

TEST(DirectivityWaterfall, ByFrequencyDrawsTheHighestFrequencyInFront) {
    const CDirectivityData d = SmallSet();
    const auto curves = DirWaterfallCurves(kDirWaterfallByFrequency, d, kRange);
    ASSERT_EQ(curves.size(), 5u);
    // X1 = 60 − (−30) = 90, Xo = 45; depth (4 − j)/4; abscissa a − a0.
    for (int k = 0; k < 5; ++k) {
        // Curves come front to back, so k = 0 is the last frequency, 1600 Hz. Depth goes by index
        // here: 800 Hz lies at 0.25.
        const int j = 4 - k;
        const DirWaterfallCurve& c = curves[std::size_t(k)];
        EXPECT_NEAR(c.depth, k / 4.0, 1e-12);
        const double abscissa[] = {0, 30, 90};
        ASSERT_EQ(c.x.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // For k = 1 and i = 1 the angle 0° lies 30° from the first, so x = 30 + 0.25·45 =
            // 41.25. Its level is −4, so y = 20 − 4 + 4.5 = 20.5.
            EXPECT_NEAR(c.x[std::size_t(i)], abscissa[i] + c.depth * 45, 1e-9) << k << ' ' << i;
            EXPECT_NEAR(c.y[std::size_t(i)], 20 + HeldAt(kLevels[i][j]) + c.depth * 18, 1e-9) << k << ' ' << i;
        }
    }
    const DirWaterfallWorld w = DirWaterfallWorldOf(kDirWaterfallByFrequency, d, kRange);
    EXPECT_NEAR(w.right, 135, 1e-12);
}

// One response or equal angles leave no angle span, and one frequency makes m − 1 zero. These
// serve as the axis length in one kind and the divisor of the depth in the other, so both kinds
// must give no curves and a world of zero width.
TEST(DirectivityWaterfall, NoSpanOrOneFrequencyGivesNoCurves) {
    CDirectivityData one = SmallSet();
    one.responseCount = 1;
    CDirectivityData sameAngle = SmallSet();
    sameAngle.angles[2] = -30;
    sameAngle.angles[1] = -30;
    CDirectivityData oneFrequency = SmallSet();
    oneFrequency.frequencyCount = 1;
    const CDirectivityData empty;
    const CDirectivityData* sets[] = {&one, &sameAngle, &oneFrequency, &empty};
    for (const CDirectivityData* d : sets)
        for (int kind : {0, 1}) {
            EXPECT_TRUE(DirWaterfallCurves(kind, *d, kRange).empty()) << kind;
            EXPECT_EQ(DirWaterfallWorldOf(kind, *d, kRange).right, 0.0) << kind;
        }
}

TEST(DirectivityWaterfall, ColourIndexOfALevel) {
    // The index is the share of the range times 249: half the range is 124.5 and gives 124, and
    // −0.11 of 25 dB is 1.1 and gives 1. Levels above 0 stay at entry 0, those below −R at 249.
    // NaN takes the last entry and a range of 0 the first.
    const struct {
        float v, r;
        int index;
    } cases[] = {{0, 20, 0},      {-10, 20, 124}, {-20, 20, 249}, {-45, 20, 249}, {3, 20, 0},
                 {-25, 50, 124}, {-0.05f, 25, 0}, {-0.11f, 25, 1}, {NAN, 20, 249}, {-10, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(DirectivityColorIndex(c.v, c.r), c.index) << c.v << " / " << c.r;
}

TEST(DirectivityWaterfall, FlatSetAtHalfTheRangeShadesInEntry124) {
    // Two flat responses at −R/2 on a raster mapped one world unit per pixel.
    CDirectivityData d = SmallSet();
    // Only the angles −30 and 0 remain in use, so the span is 30° and the back curve has depth 1.
    d.responseCount = 2;
    d.responses = {std::vector<float>(5, -10.0f), std::vector<float>(5, -10.0f)};
    const auto curves = DirWaterfallCurves(kDirWaterfallByAngle, d, kRange);
    ASSERT_EQ(curves.size(), 2u);
    PixelMapping map;
    map.sx = 20;
    // Negative because pixel rows count downwards while levels count upwards.
    map.sy = -2;
    map.left = 10;
    map.bottom = 100;
    WaterfallHorizon horizon;
    horizon.Reset(200, 100);
    // Keyed by position, so a pixel drawn more than once keeps its last index.
    std::map<std::pair<int, int>, int> pixels;
    DrawDirWaterfallCurves(curves, kRange, true, map, horizon,
                           [&](int x, int y, int index) { pixels[{x, y}] = index; });
    // The front curve lies at world y = R − R/2 = 10, the back one 18 higher.
    const int yFront = map.Y(10), yBack = map.Y(28);
    int onCurves = 0, drops = 0;
    for (const auto& [at, index] : pixels) {
        if (at.second == yFront || at.second == yBack) {
            ++onCurves;
            EXPECT_EQ(index, 124) << at.first << ',' << at.second;
        } else {
            ++drops;  // the drop lines and the left-edge join
            // These pixels run down from the curve's level towards the base, so their entries lie
            // between 124 for −R/2 and 249 for −R.
            EXPECT_GE(index, 124);
            EXPECT_LE(index, 249);
        }
    }
    // Both curves must cover at least the width of the front axis; fewer pixels would mean gaps or
    // a hidden back curve.
    EXPECT_GE(onCurves, 2 * (map.X(4) - map.X(0)));
    EXPECT_GT(drops, 0);
    // The drop lines end at their base in entry 249.
    EXPECT_EQ(pixels.at({map.X(4), map.Y(0)}), 249);
    // Uncoloured, every pixel is in the curve colour.
    horizon.Reset(200, 100);
    pixels.clear();
    DrawDirWaterfallCurves(curves, kRange, false, map, horizon,
                           [&](int x, int y, int index) { pixels[{x, y}] = index; });
    // The loop below would pass on an empty map, so there must be pixels first.
    ASSERT_FALSE(pixels.empty());
    for (const auto& [at, index] : pixels) EXPECT_EQ(index, -1);
}
