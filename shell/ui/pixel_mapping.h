// World to pixel on one plot, as numbers: x0 + (px − left) / sx and back,
// truncated toward zero. CPlotMapper maps through it; window-free code that
// prepares a drawing maps with the same numbers. No toolkit types.
#pragma once

#include <cmath>

// Truncates toward zero after bringing the value into a safe pixel range;
// a value that is not a number gives 0.
inline int TruncToPixel(double v) {
    constexpr double kPixelLimit = 1.0e8;  // far outside any drawing surface, far inside int
    if (std::isnan(v)) return 0;
    if (v > kPixelLimit) v = kPixelLimit;
    if (v < -kPixelLimit) v = -kPixelLimit;
    return static_cast<int>(v);
}

struct PixelMapping {
    double x0 = 0, y0 = 0;  // world at the left and bottom edges
    double sx = 0, sy = 0;  // pixels per world unit (sy negative: y grows downward)
    int left = 0, bottom = 0;
    int X(double x) const { return TruncToPixel(sx * (x - x0) + 0.5) + left; }
    int Y(double y) const { return TruncToPixel(sy * (y - y0) - 0.5) + bottom; }
};
