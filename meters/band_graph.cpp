/*
 * Axis arithmetic for graphs of band levels, free of any drawing. The level functions work on a
 * bottom and top pair that the caller keeps: the top is settled first and the bottom follows from
 * the range, except where Fit rounds both outwards. The frequency functions expect positive
 * centres in ascending order.
 */
#include "meters/band_graph.h"

#include <algorithm>
#include <cmath>

#include "shell/ui/graph_helpers.h"

const double kBandGraphRanges[16] = {1, 2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150, 200};

namespace {
constexpr int kRangeCount = 16;
}  // namespace

int BandGraphSubGridParts(double divisionDb, int divisionPixels) {
    static const int kParts[21] = {2, 2, 2, 3, 4, 5, 3, 2, 4, 3, 5, 2, 4, 2, 2, 5, 4, 2, 3, 2, 5};
    const double r = std::round(divisionDb);
    // The negated test also catches a value that is not a number, before the cast to an index.
    if (!(r >= 0 && r <= 20)) return 2;
    const int parts = kParts[static_cast<int>(r)];
    if (parts == 5 && divisionPixels < 25) return 2;
    if (parts == 4 && divisionPixels < 20) return 2;
    return parts;
}

void BandGraphFit(double minLevel, double maxLevel, double& bottom, double& top) {
    const double range = TableValueAbove(maxLevel - minLevel, kBandGraphRanges, kRangeCount);
    bottom = maxLevel - range;
    top = maxLevel;
    // Levels from -50 to -7.3 span 42.7, so the range is 50 and the axis becomes -58 to -7:
    // rounding outwards can add up to a dB at each end.
    if (range > 10) {
        bottom = std::floor(maxLevel - range);
        top = std::ceil(maxLevel);
    }
}

void BandGraphZoom(int d, double& bottom, double& top) {
    // top − bottom of a range kept as bottom and top is off by an ulp or so
    // (−7.6 − −17.6 is 10.000000000000002): to the micro-dB, so that a step
    // from a table entry leaves that entry.
    const double r = std::round((top - bottom) * 1e6) / 1e6;
    const double range = d <= 0 ? TableValueAbove(r, kBandGraphRanges, kRangeCount)
                                : TableValueBelow(r, kBandGraphRanges, kRangeCount);
    // Widening -17.6 to -7.6 gives range 20, top -7 and bottom -27; narrowing it gives range 5,
    // top still -7.6 and bottom -12.6.
    if (range >= 10) top = std::ceil(top);
    bottom = top - range;
}

void BandGraphShift(int s, double lowestTop, double& bottom, double& top) {
    const double range = top - bottom;
    const double step = range / 10;
    top = s <= 0 ? top - step : top + step;
    // lowestTop must not exceed 200, as std::clamp requires. Rounding up afterwards cannot pass
    // 200, which is whole.
    top = std::clamp(top, lowestTop, 200.0);
    if (range >= 10) top = std::ceil(top);
    bottom = top - range;
}

std::vector<std::pair<double, double>> BandStaircase(const double* freqs, const double* levels, int count,
                                                     double edgeRatio) {
    std::vector<std::pair<double, double>> points;
    if (count <= 0) return points;
    // One starting point, one upper edge per band and one riser between neighbours: 1 + count +
    // (count - 1) = 2 · count.
    points.reserve(static_cast<std::size_t>(2 * count));
    points.emplace_back(std::log10(freqs[0] / edgeRatio), levels[0]);
    for (int k = 0; k < count; ++k) {
        const double edge = std::log10(freqs[k] * edgeRatio);
        points.emplace_back(edge, levels[k]);
        if (k + 1 < count) points.emplace_back(edge, levels[k + 1]);
    }
    return points;
}

int BandUnderFrequency(double f, const double* freqs, int count) {
    if (count <= 0) return 0;
    // Only a value that is not a number differs from itself; it is taken as the first band.
    if (!(f == f)) f = freqs[0];
    f = std::min(std::max(f, freqs[0]), freqs[count - 1]);
    f = std::clamp(f, 16.0, 20000.0);
    for (int k = 0; k < count; ++k)
        if (freqs[k] >= f) return k;
    return 0;
}
