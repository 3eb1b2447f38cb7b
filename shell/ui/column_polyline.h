// A polyline in device pixels reduced to the vertices that decide its pixels:
// within each run of consecutive vertices in one pixel column only the first,
// the lowest, the highest and the last are kept. The segments inside a column
// are vertical and together cover exactly the span from the lowest to the
// highest vertex, and the segments between columns are unchanged, so the
// reduced polyline draws the same pixels with a fraction of the lines: a
// narrow peak is never lost. No toolkit types.
#pragma once

#include <cstddef>
#include <vector>

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Writes the reduced polyline of points[0 … count − 1] to out (cleared first;
// its capacity is reused, so a caller that keeps out allocates only once).
// The extremes of a column keep their order along the polyline.
void ReduceColumnPolyline(const PixelPoint* points, std::size_t count, std::vector<PixelPoint>& out);
