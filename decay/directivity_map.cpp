/*
 * Turns levels, angles and contour lines into palette entries, pixel rows, axis labels and label
 * rectangles, with no state kept between calls. A sonogram cell's two levels become fractional
 * palette positions, are interpolated row by row and are then held to a valid entry. The angle
 * labels derive a step from the span, then a first multiple, then count upward. Contour labels are
 * placed greedily, so the order of the lines decides which label gets a contested spot.
 */
#include "decay/directivity_map.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLastEntry = kDecayPaletteSize - 1;

// The negated test also sends NaN to 0. Both bounds are checked before the cast, since converting
// an out-of-range double to int is undefined.
int HeldEntry(double v) {
    if (!(v >= 0)) return 0;
    if (v > kLastEntry) return kLastEntry;
    return static_cast<int>(v);
}

// |max(v, -R) / R * 249|; a level that is not a number counts as -R.
double ColourPosition(float level, float range) {
    if (!(range > 0)) return 0;
    const double v = std::isnan(level) ? -range : std::max(level, -range);
    return std::fabs(v / range * kLastEntry);
}

}  // namespace

std::vector<SonogramStrip> SonogramCellStrips(int y0, int y1, float level0, float level1, float rangeDb) {
    std::vector<SonogramStrip> strips;
    const int height = y1 - y0;
    if (height <= 0) return strips;
    const double c0 = ColourPosition(level0, rangeDb), c1 = ColourPosition(level1, rangeDb);
    const int s = std::min(3, height);
    // Each strip takes the value at its top row: positions 0 to 100 over 10 rows give entries 0,
    // 30, 60 and 90.
    auto entry = [&](int k) { return HeldEntry(std::trunc(k * (c1 - c0) / height + 0.5 + c0)); };
    int k = 0;
    // The strict comparison leaves 1 to 3 rows for the final strip, so it is never empty: height 9
    // gives 3+3+3, height 10 gives 3+3+3+1.
    for (; k + s < height; k += s) strips.push_back({y0 + k, y0 + k + s, entry(k)});
    strips.push_back({y0 + k, y1, entry(k)});
    return strips;
}

// Truncates without the 0.5 used for sonogram strips: -30 dB in a 60 dB range is 124.5, hence
// entry 124. Levels above 0 dB turn negative here and are held to 0.
int DirContourEntry(double levelDb, double rangeDb) {
    if (!(rangeDb > 0)) return 0;
    const double v = std::isnan(levelDb) ? -rangeDb : std::max(levelDb, -rangeDb);
    return HeldEntry(std::trunc(-kLastEntry * v / rangeDb));
}

// Neighbouring stripes share an edge, so rounding leaves no gaps. With fewer rows than entries
// some stripes are empty: at height 100, stripe 0 covers rows 0 to 0.
SonogramStrip DirColourBarStripe(int barTop, int barHeight, int k) {
    const auto edge = [&](int i) {
        return barTop + static_cast<int>(static_cast<long long>(i) * barHeight / kDecayPaletteSize);
    };
    return {edge(k), edge(k + 1), k};
}

int DirAngleLabelStep(float span) {
    const float s = std::fabs(span);
    if (s <= 10) return 1;
    if (s <= 20) return 2;
    if (s <= 30) return 3;
    if (s <= 50) return 5;
    if (s <= 100) return 10;
    if (s <= 200) return 20;
    if (s <= 300) return 30;
    return 50;
}

double DirFirstAngleLabel(double firstAngle, int step) {
    if (step <= 0) return firstAngle;
    if (firstAngle < 0) return -std::floor(std::fabs(firstAngle) / step) * step;
    return std::ceil(firstAngle / step) * step;
}

std::vector<double> DirAngleLabels(double firstAngle, double lastAngle) {
    std::vector<double> labels;
    // An infinite bound would keep the loop below from ending.
    if (!std::isfinite(firstAngle) || !std::isfinite(lastAngle)) return labels;
    const int step = DirAngleLabelStep(static_cast<float>(lastAngle - firstAngle));
    for (double a = DirFirstAngleLabel(firstAngle, step); a <= lastAngle; a += step) labels.push_back(a);
    return labels;
}

std::vector<ContourLabelPlace> PlaceContourLabels(const ContourLines& lines, const PixelMapping& map,
                                                  const DecayRect& plot,
                                                  const std::function<LabelExtent(const std::string&)>& extent) {
    std::vector<ContourLabelPlace> placed;
    std::vector<DecayRect> taken;
    struct Candidate {
        DecayRect r;
        bool outside, overlap;
    };
    auto candidate = [&](const ContourPoint& p, const LabelExtent& e) {
        Candidate c{};
        int x = map.X(p.x), y = map.Y(p.y) - e.h / 2;
        // The top bound is applied last, so it wins when the label is taller than the plot.
        y = std::max(plot.top, std::min(y, plot.bottom - e.h));
        if (x > plot.right - e.w) {
            c.outside = true;
            x = plot.right - e.w;
        }
        c.r = {x, y, x + e.w, y + e.h};
        // Tested after the shift to the right edge, so a label can be both outside and
        // overlapping. Rectangles that merely touch do not overlap.
        for (const DecayRect& t : taken)
            if (c.r.left < t.right && t.left < c.r.right && c.r.top < t.bottom && t.top < c.r.bottom) c.overlap = true;
        return c;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].labelled || lines[i].points.empty()) continue;
        const std::string& text = lines[i].label;
        const LabelExtent e = extent(text);
        // Unlabelled lines after a labelled one are further pieces of its level.
        for (std::size_t piece = i; piece < lines.size(); ++piece) {
            const std::vector<ContourPoint>& pts = lines[piece].points;
            if (pts.empty()) break;
            Candidate c = candidate(pts.front(), e);
            if (!c.outside && !c.overlap) {
                placed.push_back({c.r.left, c.r.top, e.w, e.h, text, true});
                taken.push_back(c.r);
                break;
            }
            if (!c.overlap) break;  // only past the right edge: no label
            c = candidate(pts[pts.size() / 2], e);
            if (!c.outside && !c.overlap) {
                placed.push_back({c.r.left, c.r.top, e.w, e.h, text, true});
                taken.push_back(c.r);
                break;
            }
            const bool lastPiece = piece + 1 >= lines.size() || lines[piece + 1].labelled;
            if (lastPiece) {
                // Not added to taken, so this label does not block later ones.
                placed.push_back({c.r.left, c.r.top, e.w, e.h, text, false});
                break;
            }
            if (!c.overlap) break;
        }
    }
    return placed;
}
