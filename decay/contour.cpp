/*
 * Turns a grid of heights into contour lines. ContourGenerate finds the grid's limits and splits
 * its cells into triangles. For each level it marks the crossed edges, follows them from triangle
 * to triangle and hands the points to a straight, cubic or B-spline output, which collects them in
 * a buffer that Flush makes into a line. Limits, level, kind, buffer and output list are module
 * variables set before the tracing that reads them, so two generations must not overlap. A failed
 * allocation shows its message, throws OutOfMemory and ends the generation with an empty result.
 */
#include "decay/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/message_box.h"

namespace {

// ---- allocation ----

struct OutOfMemory {};
// While this is set, an allocation whose tag has the same text fails as if memory had run out;
// null turns it off.
const char* gFailTag = nullptr;

// Room for n elements of a structure named by tag; when it cannot be had the
// message is shown and the generation ends (OutOfMemory).
template <class T>
void ContourAlloc(std::vector<T>& v, std::size_t n, const char* tag) {
    try {
        if (gFailTag && std::strcmp(gFailTag, tag) == 0) throw std::bad_alloc();
        // Only room is reserved and the size stays, so the caller can push up to n elements
        // without a reallocation. A request beyond max_size throws length_error, which the wide
        // catch treats like bad_alloc.
        v.reserve(n);
    } catch (const std::exception&) {
        char text[80];
        std::snprintf(text, sizeof text, "out of memory for %s", tag);
        plat::MessageBox(text);
        throw OutOfMemory{};
    }
}

// ---- module state ----

struct XY {
    double x, y;
};

std::string gLabelFormat = "%.2g";
// The x and y ranges scale the distances in SamePoint and OutputCubic; the z range places the
// automatic levels.
double gXMin, gXMax, gYMin, gYMax, gZMin, gZMax;
double gLevel;
int gKind;
XY gBuffer[kContourMaxPoints];
// Points waiting in gBuffer. It is back at 0 when an output returns, so the next line starts
// clean.
int gBuffered;
ContourLines gOutput;  // in the order made; reversed at the end

// ---- mesh ----

enum EdgeKind : unsigned char { kInner, kBoundary, kDiagonal };
struct Edge {
    int v1, v2;
    // The triangles on its two sides, filled in order; -1 means none, so a boundary edge has only
    // poly[0].
    int poly[2];
    unsigned char mark;  // 1 crossed and unused, 2 not crossed or used
    EdgeKind kind;
};
// Indices of three edges. A level crosses none or two of them, so a line entering through one has
// exactly one way out.
struct Triangle {
    int e[3];
};

struct Mesh {
    std::vector<ContourPoint> vertex;  // row r, column j at r * columns + j
    std::vector<Edge> edges;
    std::vector<Triangle> triangles;
};

// Each cell is cut by a diagonal from (r - 1, j + 1) to (r, j) into two triangles. The grid must
// have at least two rows and two columns and rows of equal length, which ContourGenerate checks
// first.
void Build(const ContourGrid& grid, int columns, Mesh& m) {
    const int rows = static_cast<int>(grid.size());
    ContourAlloc(m.vertex, std::size_t(rows) * columns, "contour coords");
    for (const ContourGridRow& row : grid) m.vertex.insert(m.vertex.end(), row.points.begin(), row.points.end());
    // Edges along the rows, plus verticals and diagonals between rows: a 3 by 3 grid has 2 * 3 + 2
    // * 5 = 16 edges and 2 * 2 * 2 = 8 triangles.
    const std::size_t edgeCount = std::size_t(columns - 1) * rows + std::size_t(rows - 1) * (2 * columns - 1);
    ContourAlloc(m.edges, edgeCount, "contour edge");
    ContourAlloc(m.triangles, std::size_t(rows - 1) * (columns - 1) * 2, "contour polygon");
    auto at = [columns](int r, int j) { return r * columns + j; };
    auto add = [&m](int v1, int v2, EdgeKind kind) {
        m.edges.push_back({v1, v2, {-1, -1}, 2, kind});
        return static_cast<int>(m.edges.size()) - 1;
    };
    std::vector<int> above(std::size_t(columns - 1)), below(std::size_t(columns - 1));
    for (int j = 0; j + 1 < columns; ++j) above[std::size_t(j)] = add(at(0, j), at(0, j + 1), kInner);
    for (int r = 1; r < rows; ++r) {
        int left = add(at(r - 1, 0), at(r, 0), kInner);
        std::vector<int> diagonal(std::size_t(columns - 1)), right(std::size_t(columns - 1));
        for (int j = 0; j + 1 < columns; ++j) {
            diagonal[std::size_t(j)] = add(at(r - 1, j + 1), at(r, j), kDiagonal);
            right[std::size_t(j)] = add(at(r - 1, j + 1), at(r, j + 1), kInner);
        }
        for (int j = 0; j + 1 < columns; ++j) below[std::size_t(j)] = add(at(r, j), at(r, j + 1), kInner);
        for (int j = 0; j + 1 < columns; ++j) {
            const int d = diagonal[std::size_t(j)], rt = right[std::size_t(j)];
            m.triangles.push_back({{left, d, above[std::size_t(j)]}});
            m.triangles.push_back({{d, below[std::size_t(j)], rt}});
            // This cell's right edge is the next cell's left one. Neighbours must share the index,
            // not hold a copy, or a trace could not pass between them.
            left = rt;
        }
        // The row's lower edges become the upper edges of the next row; the swapped-out values are
        // overwritten before they are read.
        above.swap(below);
    }
    for (int t = 0; t < static_cast<int>(m.triangles.size()); ++t)
        for (int e : m.triangles[std::size_t(t)].e) {
            Edge& edge = m.edges[std::size_t(e)];
            edge.poly[edge.poly[0] < 0 ? 0 : 1] = t;
        }
    // Edges with a single triangle form the rim of the grid, where open lines start and end.
    for (Edge& e : m.edges)
        if (e.poly[1] < 0 && e.kind != kDiagonal) e.kind = kBoundary;
}

// ---- points and the buffer ----

bool SamePoint(const XY& a, const XY& b) {
    // Differences are judged relative to the grid's extent: with an x range of 1000, points less
    // than 0.01 apart count as equal. The 1e-8 keeps a range of zero from dividing by zero.
    return std::fabs(b.x - a.x) / (std::fabs(gXMax - gXMin) + 1e-8) < 0.00001 &&
           std::fabs(b.y - a.y) / (std::fabs(gYMax - gYMin) + 1e-8) < 0.00001;
}

void Flush() {
    if (gBuffered == 0) return;
    ContourLine line;
    ContourAlloc(line.points, std::size_t(gBuffered), "contour cntr_struct");
    for (int i = 0; i < gBuffered; ++i) line.points.push_back({gBuffer[i].x, gBuffer[i].y, gLevel});
    // The list is grown by hand so that a failure takes the same message and exit as other
    // structures; the 16 gives an empty list its first room.
    if (gOutput.size() == gOutput.capacity()) ContourAlloc(gOutput, gOutput.size() * 2 + 16, "contour cntr_struct");
    gOutput.push_back(std::move(line));
    gBuffered = 0;
}

// A point into the buffer; a full buffer becomes a line first, and its last
// point starts the next one.
void Emit(double x, double y) {
    if (gBuffered == kContourMaxPoints) {
        // Repeating the last point leaves no gap between the two pieces of a split line.
        const XY last = gBuffer[kContourMaxPoints - 1];
        Flush();
        gBuffer[gBuffered++] = last;
    }
    gBuffer[gBuffered++] = {x, y};
}

// ---- the three outputs ----

void OutputLinear(const std::vector<XY>& p) {
    for (const XY& q : p) Emit(q.x, q.y);
    Flush();
}

// Solves the symmetric tridiagonal system (diagonal d, off-diagonals e[i]
// between unknowns i and i + 1, corner: the element joining the first and the
// last unknown, 0 for a plain system) for each right-hand side, in place, by
// L D Lᵀ. False when a pivot is not positive.
bool SolveSymmetric(std::vector<double> d, const std::vector<double>& e, double corner,
                    std::vector<double>* rhs[2]) {
    // The corner element fills the whole last row of L, so that row is kept in last and the others
    // need only their subdiagonal l. With d = 4, 4, e[0] = 1 and corner 1, last[0] = 2 / 4 = 0.5
    // and the second pivot is 4 - 0.5 * 0.5 * 4 = 3; right-hand sides 6, 6 then give 1, 1.
    const int c = static_cast<int>(d.size());
    std::vector<double> l, last;  // L[i][i-1]; the last row of L (cyclic systems)
    ContourAlloc(l, std::size_t(c), "contour tridiag m");
    ContourAlloc(last, std::size_t(c), "contour tridiag m");
    l.assign(std::size_t(c), 0.0);
    last.assign(std::size_t(c), 0.0);
    // Elements of the last row left of the diagonal.
    std::vector<double> a(std::size_t(c), 0.0);
    if (c >= 2) {
        // Both terms are added, not assigned, because with two unknowns they fall on the same
        // element a[0].
        a[std::size_t(c - 2)] += e[std::size_t(c - 2)];
        a[0] += corner;
    }
    if (c == 0) return true;
    if (!(d[0] > 0)) return false;
    for (int i = 1; i < c - 1; ++i) {
        l[std::size_t(i)] = e[std::size_t(i - 1)] / d[std::size_t(i - 1)];
        d[std::size_t(i)] -= l[std::size_t(i)] * e[std::size_t(i - 1)];
        if (!(d[std::size_t(i)] > 0)) return false;
    }
    if (c >= 2) {
        double sum = 0;
        for (int j = 0; j < c - 1; ++j) {
            double v = a[std::size_t(j)];
            if (j > 0) v -= last[std::size_t(j - 1)] * d[std::size_t(j - 1)] * l[std::size_t(j)];
            last[std::size_t(j)] = v / d[std::size_t(j)];
            sum += last[std::size_t(j)] * last[std::size_t(j)] * d[std::size_t(j)];
        }
        d[std::size_t(c - 1)] -= sum;
        if (!(d[std::size_t(c - 1)] > 0)) return false;
    }
    for (int k = 0; k < 2; ++k) {
        std::vector<double>& x = *rhs[k];
        // Forward step, division by the pivots, then back substitution. The last row is left out
        // of the l loops, as its elements are in last.
        for (int i = 1; i < c - 1; ++i) x[std::size_t(i)] -= l[std::size_t(i)] * x[std::size_t(i - 1)];
        if (c >= 2)
            for (int j = 0; j < c - 1; ++j) x[std::size_t(c - 1)] -= last[std::size_t(j)] * x[std::size_t(j)];
        for (int i = 0; i < c; ++i) x[std::size_t(i)] /= d[std::size_t(i)];
        for (int i = c - 2; i >= 0; --i) {
            // The link to the last unknown is in last and is subtracted on the next line, so l is
            // skipped there.
            if (i + 1 < c - 1) x[std::size_t(i)] -= l[std::size_t(i + 1)] * x[std::size_t(i + 1)];
            x[std::size_t(i)] -= last[std::size_t(i)] * x[std::size_t(c - 1)];
        }
    }
    return true;
}

void OutputCubic(std::vector<XY> p, bool closed) {
    // A ring needs its first point again at the end, so that the closing stretch is an interval
    // like the others.
    if (closed && !p.empty() && (p.front().x != p.back().x || p.front().y != p.back().y)) p.push_back(p.front());
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const int intervals = n - 1;
    std::vector<double> h, sx, sy, mx, my;
    ContourAlloc(h, std::size_t(n), "contour delta_t");
    ContourAlloc(sx, std::size_t(n), "contour delta_t");
    ContourAlloc(sy, std::size_t(n), "contour delta_t");
    ContourAlloc(mx, std::size_t(n), "contour d2x");
    ContourAlloc(my, std::size_t(n), "contour d2y");
    h.assign(std::size_t(n), 0.0);
    sx.assign(std::size_t(n), 0.0);
    sy.assign(std::size_t(n), 0.0);
    mx.assign(std::size_t(n), 0.0);
    my.assign(std::size_t(n), 0.0);
    // Two points have no inner point to solve for; the second derivatives stay 0 and the result is
    // a straight line.
    if (n == 2) {
        h[0] = 1.0;
        sx[0] = p[1].x - p[0].x;
        sy[0] = p[1].y - p[0].y;
    } else {
        const double xr = std::max(1e-8, gXMax - gXMin), yr = std::max(1e-8, gYMax - gYMin);
        for (int i = 0; i < intervals; ++i) {
            const double dx = p[std::size_t(i + 1)].x - p[std::size_t(i)].x;
            const double dy = p[std::size_t(i + 1)].y - p[std::size_t(i)].y;
            // The curve parameter is the chord length with x and y each scaled by its range, so
            // axes of different units weigh alike.
            h[std::size_t(i)] = std::sqrt((dx / xr) * (dx / xr) + (dy / yr) * (dy / yr));
            if (!(h[std::size_t(i)] > 0)) return;  // two points in one place: no curve through them
            sx[std::size_t(i)] = dx / h[std::size_t(i)];
            sy[std::size_t(i)] = dy / h[std::size_t(i)];
        }
        // The interval after the last one: the first again (closed) or none.
        auto H = [&](int i) { return h[std::size_t(i % intervals)]; };
        auto SX = [&](int i) { return sx[std::size_t(i % intervals)]; };
        auto SY = [&](int i) { return sy[std::size_t(i % intervals)]; };
        // Unknown i is the second derivative at point i + 1. A ring also solves for its last
        // point, which is its first; an open line solves only for the inner points.
        const int c = closed ? n - 1 : n - 2;
        const std::size_t rowsOf = static_cast<std::size_t>(c);
        std::vector<double> d, e, rx, ry;
        for (std::vector<double>* v : {&d, &e, &rx, &ry}) {
            ContourAlloc(*v, rowsOf, "contour tridiag m");
            v->assign(rowsOf, 0.0);
        }
        for (int i = 0; i < c; ++i) {
            d[std::size_t(i)] = 2.0 * (H(i) + H(i + 1));
            if (i + 1 < c) e[std::size_t(i)] = H(i + 1);
            rx[std::size_t(i)] = 6.0 * (SX(i + 1) - SX(i));
            ry[std::size_t(i)] = 6.0 * (SY(i + 1) - SY(i));
            // In scaled units each slope has length 1, so this vector is at most 6 * 2 = 12 long,
            // at a full reversal. A right-angled turn gives 6 * 1.414 = 8.49 and stays; sharper
            // ones are cut to 8.5, which limits the bulge of the curve there.
            const double g = std::sqrt((rx[std::size_t(i)] / xr) * (rx[std::size_t(i)] / xr) +
                                       (ry[std::size_t(i)] / yr) * (ry[std::size_t(i)] / yr)) /
                             8.5;
            if (g > 1) {
                rx[std::size_t(i)] /= g;
                ry[std::size_t(i)] /= g;
            }
        }
        double corner = 0;
        if (closed) {
            // Interval 0 joins the ring's last unknown, the point at its start, with the first
            // unknown.
            corner = H(0);
        } else {
            // An open end takes the second derivative of its neighbour, so that term moves onto
            // the diagonal. With three points both additions fall on d[0]: lengths 1 and 1 give 4
            // + 1 + 1 = 6.
            d[0] += H(0);
            d[std::size_t(c - 1)] += H(c);
        }
        std::vector<double>* rhs[2] = {&rx, &ry};
        if (!SolveSymmetric(d, e, corner, rhs)) return;
        for (int i = 0; i < c; ++i) {
            mx[std::size_t(i + 1)] = rx[std::size_t(i)];
            my[std::size_t(i + 1)] = ry[std::size_t(i)];
        }
        if (closed) {
            mx[0] = mx[std::size_t(n - 1)];
            my[0] = my[std::size_t(n - 1)];
        } else {
            mx[0] = mx[1];
            my[0] = my[1];
            mx[std::size_t(n - 1)] = mx[std::size_t(n - 2)];
            my[std::size_t(n - 1)] = my[std::size_t(n - 2)];
        }
    }
    double total = 0;
    for (int i = 0; i < intervals; ++i) total += h[std::size_t(i)];
    // Five steps per interval, a trace short of the full length so that rounding does not push the
    // last sample past the end. Two intervals give 1 + 10 points.
    const double step = total * 0.9999999 / (intervals * 5.0);
    Emit(p[0].x, p[0].y);
    int i = 0;
    for (double t = step;; t += step) {
        // t is the distance inside interval i; the excess over one interval carries into the next.
        while (i < intervals && t > h[std::size_t(i)]) {
            t -= h[std::size_t(i)];
            ++i;
        }
        if (i >= intervals) break;
        const std::size_t a = std::size_t(i), b = a + 1;
        const double hi = h[a];
        // At t = 0 and t = hi the cubic part vanishes, so the curve passes through both points.
        const double x = p[a].x + t * (sx[a] + (t - hi) * (t * (mx[b] - mx[a]) / (6 * hi) + (2 * mx[a] + mx[b]) / 6));
        const double y = p[a].y + t * (sy[a] + (t - hi) * (t * (my[b] - my[a]) / (6 * hi) + (2 * my[a] + my[b]) / 6));
        Emit(x, y);
        if (step <= 0) break;
    }
    Flush();
}

void OutputBSpline(std::vector<XY> p, bool closed) {
    int n = static_cast<int>(p.size());
    if (n < 2) return;
    // The degree is 3, or less when there are too few points: three points give degree 2, two a
    // straight line.
    const int k = std::min(3, n - 1);
    if (closed) {
        // A ring already ending on its first point goes on with its second.
        const int from = SamePoint(p.front(), p.back()) ? 1 : 0;
        ContourAlloc(p, std::size_t(n + k), "contour b_spline");
        // Repeating the first points makes the closed curve join smoothly. A ring A B C A gets B
        // and C appended, so its last three points repeat its first three.
        for (int i = from; i < k; ++i) p.push_back(p[std::size_t(i)]);
        n = static_cast<int>(p.size());
    }
    // A ring has evenly spaced knots. An open line repeats its end knots so that the curve starts
    // and ends on its end points: five points of degree 3 have the knots 0 0 0 0 1 2 2 2 2.
    auto knot = [&](int j) -> double { return closed ? j : std::clamp(j - k, 0, n - k); };
    auto at = [&](double u) {
        int span = static_cast<int>(std::floor(u));  // knot index j with t_j <= u < t_j+1
        span = closed ? std::clamp(span, k, n - 1) : std::clamp(span, 0, n - k - 1) + k;
        XY d[4];
        for (int i = 0; i <= k; ++i) d[i] = p[std::size_t(span - k + i)];
        for (int r = 1; r <= k; ++r)
            for (int i = k; i >= r; --i) {
                const double t0 = knot(i + span - k), t1 = knot(i + 1 + span - r);
                const double alpha = t1 > t0 ? (u - t0) / (t1 - t0) : 0.0;
                d[i] = {(1 - alpha) * d[i - 1].x + alpha * d[i].x, (1 - alpha) * d[i - 1].y + alpha * d[i].y};
            }
        return d[k];
    };
    const double start = closed ? k : 0, end = closed ? n : n - k;
    const int steps = (n - k) * 5;
    for (int i = 0; i < steps; ++i) {
        const XY q = at(start + i / 5.0);
        Emit(q.x, q.y);
    }
    // The last sample lies just inside the end, because a knot span does not include its upper
    // limit.
    const XY q = at(end - 0.00001);
    Emit(q.x, q.y);
    Flush();
}

// ---- tracing ----

XY Crossing(const Mesh& m, const Edge& e) {
    const ContourPoint& a = m.vertex[std::size_t(e.v1)];
    const ContourPoint& b = m.vertex[std::size_t(e.v2)];
    // The heights of a crossed edge lie on different sides of the level, so the divisor is not 0.
    // A NaN result fails the next test and takes the first vertex.
    double t = (gLevel - a.z) / (b.z - a.z);
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y};
}

// The line through the level from the start edge; empty when it breaks off.
std::vector<XY> Trace(Mesh& m, int start, bool open, int& remaining) {
    std::vector<XY> points;
    ContourAlloc(points, 64, "contour_data");
    // An open line uses up its start at once. A ring leaves it marked as crossed, so that the walk
    // can find it again and close.
    if (open) {
        m.edges[std::size_t(start)].mark = 2;
        --remaining;
    }
    points.push_back(Crossing(m, m.edges[std::size_t(start)]));
    int edge = start, left = -1;
    for (;;) {
        const Edge& from = m.edges[std::size_t(edge)];
        // Goes to the side it did not come from. At the start left is -1, which picks poly[0], the
        // only triangle of a boundary edge.
        const int triangle = from.poly[0] != left ? from.poly[0] : from.poly[1];
        int next = -1;
        if (triangle >= 0)
            for (int e : m.triangles[std::size_t(triangle)].e)
                if (e != edge && m.edges[std::size_t(e)].mark == 1) next = e;
        if (next < 0) {
            std::fputs("trace_contour: unexpected end of contour\n", stderr);
            Edge& first = m.edges[std::size_t(start)];
            if (first.mark == 1) {  // a ring's start is not tried again
                first.mark = 2;
                --remaining;
            }
            return {};
        }
        Edge& found = m.edges[std::size_t(next)];
        found.mark = 2;
        --remaining;
        // Diagonals only steer the walk; their crossings add no point, so the lines bend on grid
        // edges alone.
        if (found.kind != kDiagonal) {
            const XY q = Crossing(m, found);
            if (!SamePoint(points.back(), q)) {
                if (points.size() == points.capacity()) ContourAlloc(points, points.size() * 2, "contour_data");
                points.push_back(q);
            }
        }
        if (next == start) {
            // Makes the ring close exactly. If it started on a diagonal, this also replaces that
            // diagonal's crossing with a point on a grid edge.
            points.front() = points.back();
            return points;
        }
        if (found.kind == kBoundary) return points;
        edge = next;
        left = triangle;
    }
}

void TraceLevel(Mesh& m) {
    int remaining = 0;
    for (Edge& e : m.edges) {
        const ContourPoint& a = m.vertex[std::size_t(e.v1)];
        const ContourPoint& b = m.vertex[std::size_t(e.v2)];
        // A vertex exactly on the level counts as above it: at level 2 the edge from 2 to 1 is
        // crossed and the edge from 2 to 3 is not. This keeps the crossed edges of a triangle at
        // none or two.
        e.mark = (gLevel <= a.z) != (gLevel <= b.z) ? 1 : 2;
        if (e.mark == 1) ++remaining;
    }
    // Open lines come first. Once they have used up the crossed boundary edges, what remains can
    // only be rings.
    bool open = true;
    // Marks only go from crossed to used, so each search for the first
    // crossed edge goes on from where the last one stopped.
    std::size_t openFrom = 0, closedFrom = 0;
    while (remaining > 0) {
        int start = -1;
        if (open) {
            for (; openFrom < m.edges.size() && start < 0; ++openFrom)
                if (m.edges[openFrom].mark == 1 && m.edges[openFrom].kind == kBoundary) start = static_cast<int>(openFrom);
            if (start < 0) open = false;
        }
        if (!open)
            for (; closedFrom < m.edges.size() && start < 0; ++closedFrom)
                if (m.edges[closedFrom].mark == 1 && m.edges[closedFrom].kind != kBoundary)
                    start = static_cast<int>(closedFrom);
        if (start < 0) {
            std::fputs("gen_one_contour: no contour found\n", stderr);
            return;
        }
        const std::vector<XY> points = Trace(m, start, open, remaining);
        // The broken line's edges are already marked as used, so going on cannot meet it again.
        if (points.empty()) continue;
        // An open line may also return to its start, for instance at a boundary vertex lying on
        // the level; it is then drawn as a ring.
        const bool closed = !open || (points.size() > 1 && SamePoint(points.front(), points.back()));
        switch (gKind) {
            case kContourCubicSpline: OutputCubic(points, closed); break;
            case kContourBSpline: OutputBSpline(points, closed); break;
            default: OutputLinear(points); break;
        }
    }
}

std::vector<double> Levels(int levelCount, int levelMode, const double* values) {
    std::vector<double> levels;
    if (levelMode == kContourLevelsAuto) {
        const double d = std::fabs(gZMax - gZMin);
        if (d == 0 || !std::isfinite(d) || levelCount <= 0) return levels;
        // Heights from -3 to 47 with five levels asked for: the range 50 and n = 12 give a step of
        // 10, start becomes -10 and count 5, so the levels are 0, 10, 20, 30 and 40. The number
        // found can differ from the number asked for.
        const double step = ContourRoundStep(std::log10(d), 2 * levelCount + 2);
        const double start = std::floor(gZMin / step) * step;
        const double count = std::floor((gZMax - start) / step);
        for (int i = 0; i < count && i < 100000; ++i) levels.push_back(start + (i + 1) * step);
    } else if (values && levelCount > 0) {
        // In step mode values holds the first level and the step, so 10 and 5 with a count of 3
        // give 10, 15, 20. Otherwise it must hold levelCount levels.
        for (int i = 0; i < levelCount; ++i)
            levels.push_back(levelMode == kContourLevelsStep ? values[0] + i * values[1] : values[i]);
    }
    return levels;
}

}  // namespace

// Copies count values from x and z, all at the same y. The new row goes to the front, so the grid
// holds its rows in the reverse order of the calls; if memory runs out, the row is left out.
void ContourAddGridRow(ContourGrid& grid, float y, int count, const float* x, const float* z) {
    ContourGridRow row;
    try {
        ContourAlloc(row.points, std::size_t(std::max(count, 0)), "contour_data");
    } catch (const OutOfMemory&) {
        return;
    }
    for (int j = 0; j < count; ++j) row.points.push_back({x[j], y, z[j]});
    try {
        grid.insert(grid.begin(), std::move(row));
    } catch (const std::bad_alloc&) {
        plat::MessageBox("out of memory for contour_data");
    }
}

// Swapping with an empty grid also releases the capacity, which clear would keep.
void ContourFreeGrid(ContourGrid& grid) { ContourGrid().swap(grid); }

int ContourListLength(const ContourGrid& grid) { return static_cast<int>(grid.size()); }

// The format must take one double. Null restores the default, and more than 31 characters are cut
// off.
void ContourSetLabelFormat(const char* format) { gLabelFormat = std::string(format ? format : "%.2g").substr(0, 31); }

double ContourRoundStep(double x, int n) {
    // Splits 10^x into a power of ten and a factor c from 1 up to 10, then picks the multiplier by
    // n / c. For a range of 50 and n = 12, c is 5 and 12 / 5 = 2.4 selects 1, so the step is 10.
    const double b = std::floor(x);
    const double c = std::pow(10.0, x - b);
    const double q = n / c;
    double multiplier;
    if (q > 40) multiplier = 0.05;
    else if (q > 20) multiplier = 0.1;
    else if (q > 10) multiplier = 0.2;
    else if (q > 4) multiplier = 0.5;
    else if (q > 1) multiplier = 1;
    else if (q > 0.5) multiplier = 2;
    else multiplier = std::ceil(c);
    double power = 1;
    for (int i = 0; i < std::abs(static_cast<int>(b)); ++i) power *= 10;
    if (b < 0) power = 1 / power;
    return power * multiplier;
}

ContourLines ContourGenerate(const ContourGrid& grid, int kind, int levelCount, int levelMode, const double* values) {
    gOutput.clear();
    gKind = kind;
    gBuffered = 0;
    const int rows = static_cast<int>(grid.size());
    if (rows < 2) return {};
    const int columns = static_cast<int>(grid.front().points.size());
    if (columns < 2) return {};
    // Vertices are addressed as r * columns + j, so a row of another length would shift all the
    // rows after it.
    for (const ContourGridRow& row : grid)
        if (static_cast<int>(row.points.size()) != columns) return {};
    gXMin = gYMin = gZMin = HUGE_VAL;
    gXMax = gYMax = gZMax = -HUGE_VAL;
    for (const ContourGridRow& row : grid)
        for (const ContourPoint& p : row.points) {
            // A NaN coordinate loses both comparisons and leaves the limits as they are.
            gXMin = std::min(gXMin, p.x);
            gXMax = std::max(gXMax, p.x);
            gYMin = std::min(gYMin, p.y);
            gYMax = std::max(gYMax, p.y);
            gZMin = std::min(gZMin, p.z);
            gZMax = std::max(gZMax, p.z);
        }
    ContourLines result;
    try {
        Mesh mesh;
        Build(grid, columns, mesh);
        for (double level : Levels(levelCount, levelMode, values)) {
            gLevel = level;
            const std::size_t before = gOutput.size();
            TraceLevel(mesh);
            // Without this test, a level that produced no line would relabel the last line of the
            // level before it.
            if (gOutput.size() > before) {
                ContourLine& newest = gOutput.back();
                newest.labelled = true;
                char text[35];
                std::snprintf(text, sizeof text, gLabelFormat.c_str(), level);
                newest.label = text;
            }
        }
        // The order is reversed, so the labelled line, the last one made for its level, comes
        // first among that level's lines.
        result.assign(std::make_move_iterator(gOutput.rbegin()), std::make_move_iterator(gOutput.rend()));
    } catch (const OutOfMemory&) {
        result.clear();
    } catch (const std::bad_alloc&) {
        // Working room of no structure of its own (the mesh's row indices and the like).
        result.clear();
        plat::MessageBox("out of memory for contour_data");
    }
    // The list outlives the call, so its storage is released here, after a failure too.
    ContourLines().swap(gOutput);
    gBuffered = 0;
    return result;
}

void ContourFreeList(ContourLines& lines) { ContourLines().swap(lines); }

// Keeps the pointer, not a copy, so the text must stay valid until another tag or null is set.
void ContourFailAllocationOf(const char* tag) { gFailTag = tag; }
