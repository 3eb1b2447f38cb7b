/*
 * Thins a polyline in one pass, run by run, so a column the line comes back to later is reduced
 * again on its own.
 */
#include "shell/ui/column_polyline.h"

void ReduceColumnPolyline(const PixelPoint* points, std::size_t count, std::vector<PixelPoint>& out) {
    out.clear();
    std::size_t first = 0;
    while (first < count) {
        // The run of vertices in the column of points[first].
        const int x = points[first].x;
        std::size_t end = first + 1, low = first, high = first;
        for (; end < count && points[end].x == x; ++end) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
        }
        const std::size_t last = end - 1;
        out.push_back(points[first]);
        // Ordering the two extremes by index keeps the drawing order, and the tests below drop one
        // that is also an end. Heights 5, 6, 9, 4, 2, 7 in one column leave 5, 9, 2, 7; a flat run
        // leaves just its two ends.
        const std::size_t a = low < high ? low : high, b = low < high ? high : low;
        if (a != first && a != last) out.push_back(points[a]);
        if (b != first && b != last && b != a) out.push_back(points[b]);
        if (last != first) out.push_back(points[last]);
        first = end;
    }
}
