// Contour lines against fields whose level lines are known in closed form
// (planes, circles), the buffer's pieces, the level rules and the labels;
// the sonogram strips, the angle axis and the label placement of the
// directivity map plots.
#include "decay/contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "decay/directivity_map.h"
#include "platform/message_box.h"

namespace {

using Field = std::function<double(double x, double y)>;

// Rows y = y0 + i·dy (i < ny) of points x = x0 + j·dx (j < nx), added in order.
ContourGrid Grid(const Field& f, double x0, double dx, int nx, double y0, double dy, int ny) {
    ContourGrid grid;
    std::vector<float> x(static_cast<std::size_t>(nx)), z(static_cast<std::size_t>(nx));
    for (int i = 0; i < ny; ++i) {
        const float y = static_cast<float>(y0 + i * dy);
        for (int j = 0; j < nx; ++j) {
            x[std::size_t(j)] = static_cast<float>(x0 + j * dx);
            z[std::size_t(j)] = static_cast<float>(f(x[std::size_t(j)], y));
        }
        ContourAddGridRow(grid, y, nx, x.data(), z.data());
    }
    return grid;
}

// Every point of every line.
std::vector<ContourPoint> AllPoints(const ContourLines& lines) {
    std::vector<ContourPoint> all;
    for (const ContourLine& l : lines) all.insert(all.end(), l.points.begin(), l.points.end());
    return all;
}

class ContourTest : public ::testing::Test {
protected:
    void SetUp() override { ContourSetLabelFormat("%.2g"); }
    void TearDown() override { ContourFailAllocationOf(nullptr); }
};

TEST_F(ContourTest, PlaneGivesOpenLinesOnTheLevelFromBorderToBorderInEveryOutput) {
    // z = 2x + 3y on [0, 4]²: the level lines are straight, so every output
    // (straight, spline, B-spline) stays on them.
    const ContourGrid grid = Grid([](double x, double y) { return 2 * x + 3 * y; }, 0, 1, 5, 0, 1, 5);
    const double startAndStep[] = {1.0, 4.0};
    for (int kind : {kContourLinear, kContourCubicSpline, kContourBSpline}) {
        SCOPED_TRACE(kind);
        const ContourLines lines = ContourGenerate(grid, kind, 5, kContourLevelsStep, startAndStep);
        ASSERT_EQ(lines.size(), 5u);  // levels 1, 5, 9, 13, 17: one line each
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ContourLine& l = lines[i];
            const double level = 17 - 4.0 * static_cast<double>(i);  // newest first
            EXPECT_TRUE(l.labelled);
            EXPECT_EQ(l.label, (std::vector<std::string>{"17", "13", "9", "5", "1"})[i]);
            ASSERT_GE(l.points.size(), 2u);
            for (const ContourPoint& p : l.points) {
                EXPECT_NEAR(2 * p.x + 3 * p.y, level, 1e-5);
                EXPECT_EQ(p.z, level);
            }
            for (const ContourPoint& end : {l.points.front(), l.points.back()}) {
                const bool onBorder = std::fabs(end.x) < 1e-4 || std::fabs(end.x - 4) < 1e-4 ||
                                      std::fabs(end.y) < 1e-4 || std::fabs(end.y - 4) < 1e-4;
                EXPECT_TRUE(onBorder) << end.x << ", " << end.y;
            }
        }
    }
}

TEST_F(ContourTest, RingInsideTheGridIsClosedAndFollowsTheCircle) {
    // z = -(x² + y²), level -r²: the circle of radius r. Straight segments
    // between edge crossings stay within h²/(8r) of it.
    const double h = 0.1, r = 1.0;
    const ContourGrid grid = Grid([](double x, double y) { return -(x * x + y * y); }, -2, h, 41, -2, h, 41);
    const double level[] = {-r * r};
    for (int kind : {kContourLinear, kContourCubicSpline, kContourBSpline}) {
        SCOPED_TRACE(kind);
        const ContourLines lines = ContourGenerate(grid, kind, 1, kContourLevelsGiven, level);
        ASSERT_FALSE(lines.empty());
        const double tolerance = kind == kContourLinear ? h * h / (8 * r) + 1e-5 : 0.01;
        for (const ContourPoint& p : AllPoints(lines)) EXPECT_NEAR(std::hypot(p.x, p.y), r, tolerance);
        // One ring, possibly in pieces that join end to start (the oldest piece last).
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].points.front().x, lines[i + 1].points.back().x);
            EXPECT_EQ(lines[i].points.front().y, lines[i + 1].points.back().y);
        }
        const ContourPoint first = lines.back().points.front(), last = lines.front().points.back();
        EXPECT_LT(std::hypot(last.x - first.x, last.y - first.y), 1e-3) << "the ring does not close";
        if (kind == kContourLinear) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(first.x, last.x);
            EXPECT_EQ(first.y, last.y);
        }
    }
}

TEST_F(ContourTest, CircleCutByTheBorderIsAnOpenHalfCircle) {
    const ContourGrid grid = Grid([](double x, double y) { return -(x * x + y * y); }, 0, 0.1, 21, -2, 0.1, 41);
    const double level[] = {-1.0};
    const ContourLines lines = ContourGenerate(grid, kContourLinear, 1, kContourLevelsGiven, level);
    ASSERT_EQ(lines.size(), 1u);
    const ContourPoint a = lines[0].points.front(), b = lines[0].points.back();
    for (const ContourPoint& end : {a, b}) {
        EXPECT_NEAR(end.x, 0.0, 1e-6);
        EXPECT_NEAR(std::fabs(end.y), 1.0, 1e-3);
    }
    EXPECT_LT(a.y * b.y, 0) << "both ends on one side";
    for (const ContourPoint& p : lines[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 0.01 / 8 + 1e-5);
}

TEST_F(ContourTest, OnlyTheNewestLineOfALevelCarriesItsLabel) {
    // Two separate bumps: two rings at one level.
    const Field bumps = [](double x, double y) {
        return std::exp(-((x + 2) * (x + 2) + y * y)) + std::exp(-((x - 2) * (x - 2) + y * y));
    };
    const ContourGrid grid = Grid(bumps, -4, 0.2, 41, -2, 0.2, 21);
    const double level[] = {0.5};
    const ContourLines lines = ContourGenerate(grid, kContourLinear, 1, kContourLevelsGiven, level);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].labelled);
    EXPECT_EQ(lines[0].label, "0.5");
    EXPECT_FALSE(lines[1].labelled);
    EXPECT_TRUE(lines[1].label.empty());
    // One ring around each bump.
    EXPECT_LT(lines[0].points[0].x * lines[1].points[0].x, 0);
}

TEST_F(ContourTest, VertexOnTheLevelCountsAsAbove) {
    // z = x at level 1: every crossing lies on x = 1.
    const ContourGrid grid = Grid([](double x, double) { return x; }, 0, 1, 3, 0, 1, 3);
    const double level[] = {1.0};
    const ContourLines lines = ContourGenerate(grid, kContourLinear, 1, kContourLevelsGiven, level);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 3u);
    for (const ContourPoint& p : lines[0].points) EXPECT_EQ(p.x, 1.0);
}

TEST_F(ContourTest, AutomaticLevelsAreRoundStepsInsideTheRange) {
    // z from -43 to 0 with 10 wanted: levels -40, -35, ..., 0.
    const ContourGrid grid = Grid([](double x, double) { return -43 + 43 * x / 4; }, 0, 1, 5, 0, 1, 3);
    const ContourLines lines = ContourGenerate(grid, kContourLinear, 10, kContourLevelsAuto, nullptr);
    std::vector<std::string> labels;
    for (const ContourLine& l : lines)
        if (l.labelled) labels.push_back(l.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "-5", "-10", "-15", "-20", "-25", "-30", "-35", "-40"}));
    // A flat grid has no levels.
    const ContourGrid flat = Grid([](double, double) { return -3.0; }, 0, 1, 5, 0, 1, 3);
    EXPECT_TRUE(ContourGenerate(flat, kContourLinear, 10, kContourLevelsAuto, nullptr).empty());
}

TEST_F(ContourTest, LongLineComesOutInPiecesOf99Points) {
    // z = y over 250 columns, level 0.5: 250 crossings.
    const ContourGrid grid = Grid([](double, double y) { return y; }, 0, 1, 250, 0, 1, 2);
    const double level[] = {0.5};
    const ContourLines lines = ContourGenerate(grid, kContourLinear, 1, kContourLevelsGiven, level);
    ASSERT_EQ(lines.size(), 3u);
    // Oldest last: 99, 99 and 54 points, each piece starting on the previous one's end.
    EXPECT_EQ(lines[2].points.size(), 99u);
    EXPECT_EQ(lines[1].points.size(), 99u);
    EXPECT_EQ(lines[0].points.size(), 54u);
    EXPECT_EQ(lines[1].points.front().x, lines[2].points.back().x);
    EXPECT_EQ(lines[0].points.front().x, lines[1].points.back().x);
    EXPECT_TRUE(lines[0].labelled);
    EXPECT_FALSE(lines[1].labelled);
}

TEST_F(ContourTest, RoundStep) {
    struct Case {
        double span;
        int n;
        double step;
    } cases[] = {
        {43, 22, 5},       // q = 5.1
        {1, 1, 2},         // q = 1
        {0.043, 22, 0.005},
        {9.9, 1, 10},      // q < 0.5: the leading digit rounded up
        {100, 100, 5},     // q = 100
        {3, 100, 0.1},     // q = 33
        {5, 60, 0.2},      // q = 12
        {70, 22, 10},      // q = 3.1
    };
    for (const Case& c : cases) EXPECT_NEAR(ContourRoundStep(std::log10(c.span), c.n), c.step, 1e-12) << c.span;
}

TEST_F(ContourTest, GridRowsAndRefusedGrids) {
    ContourGrid grid;
    const float x[] = {0, 1, 2}, z[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) ContourAddGridRow(grid, float(i), 3, x, z);
    ASSERT_EQ(ContourListLength(grid), 3);
    EXPECT_EQ(grid[0].points[0].y, 2.0);  // the last added first
    EXPECT_EQ(grid[2].points[0].y, 0.0);
    EXPECT_EQ(grid[1].points[2].x, 2.0);
    EXPECT_EQ(grid[1].points[2].z, 2.0);

    // A row of another length: no lines.
    ContourGrid uneven = grid;
    ContourAddGridRow(uneven, 3, 2, x, z);
    const double level[] = {1.0};
    EXPECT_TRUE(ContourGenerate(uneven, kContourLinear, 1, kContourLevelsGiven, level).empty());
    EXPECT_FALSE(ContourGenerate(grid, kContourLinear, 1, kContourLevelsGiven, level).empty());
    ContourFreeGrid(grid);
    EXPECT_EQ(ContourListLength(grid), 0);
}

TEST_F(ContourTest, OutOfMemoryEndsTheGenerationWithItsMessage) {
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](const std::string& text, const std::string&, long) {
        boxes.push_back(text);
        return int(plat::kBoxOk);
    });
    const ContourGrid grid = Grid([](double x, double y) { return x + y; }, 0, 1, 4, 0, 1, 4);
    const double levels[] = {1.0, 2.0, 3.0};
    for (const char* tag : {"contour edge", "contour cntr_struct", "contour coords"}) {
        boxes.clear();
        ContourFailAllocationOf(tag);
        EXPECT_TRUE(ContourGenerate(grid, kContourBSpline, 3, kContourLevelsGiven, levels).empty()) << tag;
        EXPECT_EQ(boxes, std::vector<std::string>{std::string("out of memory for ") + tag});
    }
    ContourFailAllocationOf(nullptr);
    EXPECT_EQ(ContourGenerate(grid, kContourBSpline, 3, kContourLevelsGiven, levels).size(), 3u);
    plat::SetMessageBoxHook({});
}

// ---- the directivity map plots ----

TEST(DirectivityMap, SonogramCellStrips) {
    // 10 rows from 0 dB down to -R: entries trunc(k·249/10 + 0.5).
    const std::vector<SonogramStrip> s = SonogramCellStrips(10, 20, 0.0f, -30.0f, 30.0f);
    ASSERT_EQ(s.size(), 4u);
    const int expected[][3] = {{10, 13, 0}, {13, 16, 75}, {16, 19, 149}, {19, 20, 224}};
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].top, expected[i][0]);
        EXPECT_EQ(s[i].bottom, expected[i][1]);
        EXPECT_EQ(s[i].entry, expected[i][2]);
    }
    struct Case {
        int y0, y1;
        float v0, v1;
        std::size_t strips;
        int firstEntry;
    } cases[] = {
        {5, 5, 0, 0, 0, 0},          // no height: nothing (two responses at one angle)
        {5, 4, 0, 0, 0, 0},
        {5, 6, -10, -10, 1, 125},    // one row: -R/2 -> 124.5 + 0.5
        {5, 7, -60, -90, 1, 249},    // below -R: held to the last entry
        {0, 300, -30, -30, 100, 249},
        {0, 301, 0, 0, 101, 0},      // the last strip one row
    };
    for (const Case& c : cases) {
        const std::vector<SonogramStrip> r = SonogramCellStrips(c.y0, c.y1, c.v0, c.v1, 20.0f);
        ASSERT_EQ(r.size(), c.strips) << c.y0 << " " << c.y1;
        int y = c.y0;
        for (const SonogramStrip& strip : r) {
            EXPECT_EQ(strip.top, y);
            EXPECT_LE(strip.bottom - strip.top, 3);
            EXPECT_GT(strip.bottom, strip.top);
            EXPECT_GE(strip.entry, 0);
            EXPECT_LE(strip.entry, 249);
            y = strip.bottom;
        }
        if (!r.empty()) {
            EXPECT_EQ(y, c.y1);
            EXPECT_EQ(r[0].entry, c.firstEntry);
        }
    }
}

TEST(DirectivityMap, EntriesOfLinesAndBar) {
    EXPECT_EQ(DirContourEntry(0, 25), 0);
    EXPECT_EQ(DirContourEntry(-25, 25), 249);
    EXPECT_EQ(DirContourEntry(-50, 25), 249);
    EXPECT_EQ(DirContourEntry(-12.5, 25), 124);
    EXPECT_EQ(DirContourEntry(3, 25), 0);
    // The bar's 250 stripes tile it from the top.
    int y = 40;
    for (int k = 0; k < 250; ++k) {
        const SonogramStrip s = DirColourBarStripe(40, 333, k);
        EXPECT_EQ(s.top, y);
        EXPECT_EQ(s.entry, k);
        y = s.bottom;
    }
    EXPECT_EQ(y, 373);
}

TEST(DirectivityMap, AngleAxisLabels) {
    const std::pair<float, int> steps[] = {{0, 1},    {10, 1},   {10.5f, 2}, {20, 2},   {30, 3},  {45, 5},
                                           {90, 10},  {100, 10}, {180, 20},  {270, 30}, {300, 30}, {360, 50}};
    for (const auto& s : steps) EXPECT_EQ(DirAngleLabelStep(s.first), s.second) << s.first;
    EXPECT_EQ(DirFirstAngleLabel(-175, 50), -150);
    EXPECT_EQ(DirFirstAngleLabel(-180, 50), -150);
    EXPECT_EQ(DirFirstAngleLabel(5, 10), 10);
    EXPECT_EQ(DirFirstAngleLabel(0, 10), 0);
    EXPECT_EQ(DirAngleLabels(-180, 180), (std::vector<double>{-150, -100, -50, 0, 50, 100, 150}));
    EXPECT_EQ(DirAngleLabels(0, 90), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // No span: one label, and the list ends.
    EXPECT_EQ(DirAngleLabels(30, 30), std::vector<double>{30});
}

TEST(DirectivityMap, LabelPlacement) {
    // World = pixels, y up: Y(y) = 100 - y.
    PixelMapping map;
    map.sx = 1;
    map.sy = -1;
    map.bottom = 100;
    const DecayRect plot{0, 0, 200, 100};
    const auto extent = [](const std::string&) { return LabelExtent{30, 10}; };
    auto line = [](std::vector<std::pair<double, double>> pts, const char* label) {
        ContourLine l;
        for (auto& p : pts) l.points.push_back({p.first, p.second, 0});
        l.labelled = label != nullptr;
        if (label) l.label = label;
        return l;
    };
    {
        // The second starts where the first label lies: it goes to its middle point.
        const ContourLines lines = {line({{20, 50}, {60, 50}, {100, 80}}, "a"),
                                    line({{25, 50}, {70, 20}, {120, 20}}, "b")};
        const std::vector<ContourLabelPlace> p = PlaceContourLabels(lines, map, plot, extent);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].text, "a");
        EXPECT_EQ(p[0].x, 20);
        EXPECT_EQ(p[0].y, 45);
        EXPECT_EQ(p[1].text, "b");
        EXPECT_EQ(p[1].x, 70);
        EXPECT_EQ(p[1].y, 75);
        EXPECT_TRUE(p[1].listed);
    }
    {
        // Within a label's width of the right edge, overlapping nothing: dropped.
        const ContourLines lines = {line({{180, 50}, {60, 50}}, "a")};
        EXPECT_TRUE(PlaceContourLabels(lines, map, plot, extent).empty());
    }
    {
        // First and middle taken, no further piece: written at the middle anyway, not listed.
        const ContourLines lines = {line({{20, 50}, {20, 50}}, "a"), line({{25, 52}, {21, 49}}, "b")};
        const std::vector<ContourLabelPlace> p = PlaceContourLabels(lines, map, plot, extent);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[1].x, 21);
        EXPECT_FALSE(p[1].listed);
    }
    {
        // First and middle taken, a further piece of the level: its first point.
        const ContourLines lines = {line({{20, 50}, {20, 50}}, "a"), line({{25, 52}, {21, 49}}, "b"),
                                    line({{120, 10}, {130, 10}}, nullptr)};
        const std::vector<ContourLabelPlace> p = PlaceContourLabels(lines, map, plot, extent);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[1].x, 120);
        EXPECT_EQ(p[1].y, 85);
        EXPECT_TRUE(p[1].listed);
    }
}

}  // namespace
