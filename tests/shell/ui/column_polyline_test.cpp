#include "shell/ui/column_polyline.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

void PrintTo(const PixelPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

using Points = std::vector<PixelPoint>;

Points Reduce(const Points& in) {
    Points out;
    ReduceColumnPolyline(in.data(), in.size(), out);
    return out;
}

// What a run of vertices in one column draws: its entry, its exit and the
// span of rows the vertical segments between them cover.
struct Column {
    int x, entryY, exitY, low, high;
    bool operator==(const Column&) const = default;
};

std::vector<Column> Columns(const Points& p) {
    std::vector<Column> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i == 0 || p[i].x != p[i - 1].x) out.push_back({p[i].x, p[i].y, p[i].y, p[i].y, p[i].y});
        Column& c = out.back();
        c.exitY = p[i].y;
        c.low = std::min(c.low, p[i].y);
        c.high = std::max(c.high, p[i].y);
    }
    return out;
}

TEST(ColumnPolyline, RunsOfUpToFourVerticesStayAsTheyAre) {
    struct Case {
        Points in, out;
    };
    const Case cases[] = {
        {{}, {}},
        {{{3, 7}}, {{3, 7}}},
        {{{3, 7}, {3, 9}}, {{3, 7}, {3, 9}}},
        {{{3, 7}, {3, 1}, {3, 9}}, {{3, 7}, {3, 1}, {3, 9}}},
        {{{3, 7}, {3, 1}, {3, 9}, {3, 4}}, {{3, 7}, {3, 1}, {3, 9}, {3, 4}}},
        // One vertex per column: nothing to drop.
        {{{0, 5}, {1, 6}, {2, 4}, {3, 5}}, {{0, 5}, {1, 6}, {2, 4}, {3, 5}}},
        // A flat run keeps its entry and exit.
        {{{0, 5}, {0, 5}, {0, 5}}, {{0, 5}, {0, 5}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Reduce(c.in), c.out);
}

TEST(ColumnPolyline, ExtremesKeepTheirOrderAndEntryAndExitStay) {
    // Entry 5, a high 9 before a low 1, exit 4: the line goes down to 9 first.
    EXPECT_EQ(Reduce({{2, 5}, {2, 6}, {2, 9}, {2, 3}, {2, 1}, {2, 2}, {2, 4}}),
              (Points{{2, 5}, {2, 9}, {2, 1}, {2, 4}}));
    // The extremes are the entry and the exit: nothing in between is needed.
    EXPECT_EQ(Reduce({{2, 1}, {2, 3}, {2, 2}, {2, 9}}), (Points{{2, 1}, {2, 9}}));
    // A one-bin peak inside a column full of points is kept.
    Points narrow;
    for (int i = 0; i < 80; ++i) narrow.push_back({10, i == 41 ? 2 : 300 + i % 3});
    EXPECT_EQ(Reduce(narrow), (Points{{10, 300}, {10, 302}, {10, 2}, {10, 301}}));
}

TEST(ColumnPolyline, RandomCurvesKeepEveryColumnsEntryExitAndSpan) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        // A spectrum-like curve: many points per column on the right, fewer on
        // the left (a logarithmic axis), some columns skipped.
        Points p;
        const int n = 1 + int(rng() % 5000);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            x += (trial % 2 ? 40.0 / (i + 1) : 0.0) + 0.01 * (rng() % 50);
            p.push_back({int(x), int(rng() % 400) - (rng() % 100 == 0 ? 1000 : 0)});
        }
        const Points r = Reduce(p);
        EXPECT_EQ(r.front(), p.front());
        EXPECT_EQ(r.back(), p.back());
        EXPECT_EQ(Columns(r), Columns(p));
        for (const Column& c : Columns(r))
            EXPECT_LE(std::count_if(r.begin(), r.end(), [&](const PixelPoint& q) { return q.x == c.x; }), 4);
    }
}

}  // namespace
