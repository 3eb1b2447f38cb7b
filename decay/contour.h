// Lines of equal level through a rectangular grid of (x, y, z) samples. The
// grid is cut into triangles (two per cell), each level is traced through the
// triangles' edges, and every traced line comes out as straight segments, as
// an interpolating cubic spline or as a smoothing B-spline, in lines of at
// most 99 points. Window-free; one generation at a time (the module keeps its
// working state between calls), GUI thread only.
#pragma once

#include <string>
#include <vector>

struct ContourPoint {
    double x, y, z;
};
// One grid row: x[j], the row's y, z[j].
struct ContourGridRow {
    std::vector<ContourPoint> points;
};
// List order: the last added row first.
using ContourGrid = std::vector<ContourGridRow>;
// At most 99 points; z of every point is the line's level. The newest line of
// each level that produced one carries the level's label.
struct ContourLine {
    std::vector<ContourPoint> points;
    bool labelled = false;
    std::string label;
};
// List order: the most recent line first.
using ContourLines = std::vector<ContourLine>;

inline constexpr int kContourMaxPoints = 99;
enum ContourKind { kContourLinear = 0, kContourCubicSpline = 1, kContourBSpline = 2 };
enum ContourLevelMode { kContourLevelsAuto = 0, kContourLevelsStep = 1, kContourLevelsGiven = 2 };

// A row of `count` points (x[j], y, z[j]) put first in the grid.
void ContourAddGridRow(ContourGrid& grid, float y, int count, const float* x, const float* z);
void ContourFreeGrid(ContourGrid& grid);
int ContourListLength(const ContourGrid& grid);
// The printf format of the labels (a constant of the program, at most 31
// characters, one floating conversion); "%.2g" until set.
void ContourSetLabelFormat(const char* format);
// A round step for a span of 10^x wanting about n steps: 10^floor(x) times
// 0.05, 0.1, 0.2, 0.5, 1 or 2 (or the leading digit rounded up).
double ContourRoundStep(double x, int n);
// The lines of the grid. kind: 0 linear, 1 cubic spline, 2 B-spline.
// levelMode 0: about levelCount automatic levels over the z range; 1: values[0]
// + i·values[1] for i < levelCount; 2: values[i]. No lines for a grid of fewer
// than two rows or columns, rows of unequal length, or a flat grid (mode 0).
// When memory runs out the message "out of memory for <what>" is shown and
// the result is empty.
ContourLines ContourGenerate(const ContourGrid& grid, int kind, int levelCount, int levelMode, const double* values);
void ContourFreeList(ContourLines& lines);

// Makes the allocation of one kind of structure ("contour edge", ...) fail
// while set; null: none. For the tests of the out-of-memory path.
void ContourFailAllocationOf(const char* tag);
