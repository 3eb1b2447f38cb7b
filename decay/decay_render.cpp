#include "decay/decay_render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <clocale>
#include <cstdlib>


int DecayColorIndex(float levelDb, float rangeDb) {
    if (!(rangeDb > 0.0f)) return 0;
    const double r = rangeDb;
    double a = std::isnan(levelDb) ? r : std::min(-static_cast<double>(levelDb), r);
    const double v = a / (1.3 * r) * 249.0;
    if (v <= 0.0) return 0;
    return std::min(static_cast<int>(v), kDecayPaletteSize - 1);
}

float DecayRangeStep(float value, bool up) {
    if (!std::isfinite(value)) value = 25.0f;
    value = std::clamp(value, -1000.0f, 1000.0f);
    float r = static_cast<float>(static_cast<int>(value / 5.0f + 0.5f) * 5);
    if (up) {
        if (r < 70.0f) r += 5.0f;
    } else if (r >= 10.0f) {
        r -= 5.0f;
    }
    return std::clamp(r, kDecayMinRange, kDecayMaxRange);
}

float DecayHeldRange(float rangeDb, float maxRange) {
    if (!std::isfinite(rangeDb)) return 25.0f;
    return std::clamp(rangeDb, kDecayMinRange, std::max(kDecayMinRange, maxRange));
}

// ---- the horizon and its lines ----

void WaterfallHorizon::Reset(int width, int bottom) { columns_.assign(static_cast<std::size_t>(std::max(width, 0)), bottom); }

int WaterfallHorizon::At(int x) const {
    if (x < 0 || x >= Width()) return INT_MIN;
    return columns_[static_cast<std::size_t>(x)];
}

void WaterfallHorizon::Step(int x1, int y1, int x2, int y2, int index1, int index2, bool hidden,
                            const PixelSetter& set) {
    constexpr int kLimit = 65536;
    x1 = std::clamp(x1, -kLimit, kLimit);
    x2 = std::clamp(x2, -kLimit, kLimit);
    y1 = std::clamp(y1, -kLimit, kLimit);
    y2 = std::clamp(y2, -kLimit, kLimit);
    const int width = Width();
    if ((x1 < 0 && x2 < 0) || (x1 >= width && x2 >= width)) return;
    // From the lower end up; the indices go with their ends.
    if (y2 > y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(index1, index2);
    }
    const int height = y1 - y2;  // >= 0
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -height, sy = -1;
    int err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        if (x >= 0 && x < width) {
            const int index = height == 0 ? index1 : index1 + (index2 - index1) * (y1 - y) / height;
            if (!hidden) {
                set(x, y, index);
            } else if (y < columns_[static_cast<std::size_t>(x)]) {
                set(x, y, index);
                columns_[static_cast<std::size_t>(x)] = y;
            }
        }
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void WaterfallHorizon::HorizonLineColored(int x1, int y1, int x2, int y2, int index1, int index2,
                                          const PixelSetter& set) {
    Step(x1, y1, x2, y2, index1, index2, true, set);
}

void WaterfallHorizon::LineColored(int x1, int y1, int x2, int y2, int index1, int index2,
                                   const PixelSetter& set) const {
    // Stepping without the test reads and writes no column.
    const_cast<WaterfallHorizon*>(this)->Step(x1, y1, x2, y2, index1, index2, false, set);
}

void WaterfallHorizon::HorizonLine(int x1, int y1, int x2, int y2, const PixelSetter& set) {
    Step(x1, y1, x2, y2, -1, -1, true, set);
}

// ---- the waterfall ----

void DrawWaterfallPixels(int curves, int points, const WaterfallPoint& point, const std::function<int(int)>& floorY,
                         bool colored, int floorIndex, WaterfallHorizon& horizon, const PixelSetter& set) {
    if (curves < 1 || points < 1) return;
    int prevX = 0, prevY = 0;  // the nearer curve's first point
    for (int c = 0; c < curves; ++c) {
        int lastX = 0, lastY = 0, lastIndex = 0;
        for (int j = 0; j < points; ++j) {
            const WaterfallPixel p = point(c, j);
            const int index = colored ? p.index : -1;
            if (j > 0) {
                horizon.HorizonLineColored(lastX, lastY, p.x, p.y, lastIndex, index, set);
            } else {
                if (c > 0) horizon.HorizonLineColored(prevX, prevY, p.x, p.y, index, index, set);
                prevX = p.x;
                prevY = p.y;
            }
            lastX = p.x;
            lastY = p.y;
            lastIndex = index;
        }
        horizon.LineColored(lastX, lastY, lastX, floorY(c), lastIndex, colored ? floorIndex : -1, set);
    }
}

void DrawWaterfallCurves(const WaterfallPlan& plan, const WaterfallLevel& level, const PixelMapping& map,
                         WaterfallHorizon& horizon, const PixelSetter& set) {
    const double r = plan.range;
    auto depth = [&plan](int c) { return plan.curves > 1 ? static_cast<double>(c) / (plan.curves - 1) : 0.0; };
    DrawWaterfallPixels(
        plan.curves, plan.points,
        [&](int c, int j) {
            const float v = level(c, j);
            const double a = std::isnan(v) ? r : std::min(-static_cast<double>(v), r);
            return WaterfallPixel{map.X(plan.xStep * j + depth(c) * plan.depthX),
                                  map.Y(r - a + depth(c) * plan.depthY), DecayColorIndex(v, plan.range)};
        },
        [&](int c) { return map.Y(depth(c) * plan.depthY); }, plan.colored, DecayColorIndex(-plan.range, plan.range),
        horizon, set);
}

// ---- the sonogram ----

void ForEachSonogramCell(int rows, int points, const double* worldX, const PixelMapping& map, int top, int bottom,
                         float range, const WaterfallLevel& level, const std::function<void(const SonogramCell&)>& cell) {
    if (rows < 1 || points < 2 || !worldX) return;
    const double h = bottom - top;
    std::vector<int> xs(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) xs[static_cast<std::size_t>(i)] = map.X(worldX[i]);
    for (int r = 0; r < rows; ++r) {
        const int y0 = std::min(top + static_cast<int>(std::lround(r * h / rows)), bottom);
        const int y1 = std::min(top + static_cast<int>(std::lround((r + 1) * h / rows)), bottom);
        for (int i = 0; i + 1 < points; ++i) {
            const int x0 = xs[static_cast<std::size_t>(i)], x1 = xs[static_cast<std::size_t>(i + 1)];
            cell({std::min(x0, x1), y0, std::max(x0, x1), y1, DecayColorIndex(level(r, i), range)});
        }
    }
}

std::vector<ColorBarBand> DecayColorBarBands(int barTop, int barBottom) {
    std::vector<ColorBarBand> bands;
    const int height = barBottom - barTop;
    if (height <= 0) return bands;
    const double h = height * 1.3 / kDecayPaletteSize;
    for (int n = 0;; ++n) {
        const int t = barTop + static_cast<int>(std::lround(n * h));
        if (t >= barBottom) break;
        const int b = std::min(barTop + static_cast<int>(std::lround((n + 1) * h)), barBottom);
        if (b > t) bands.push_back({t, b, std::min(n, kDecayPaletteSize - 1)});
    }
    return bands;
}

// ---- rectangles ----

DecayRect WaterfallPlotRect(int width, int height, int cw, int ch) {
    return {8 * cw, 2 * ch, width - 7 * cw, height - 3 * ch - ch / 2};
}

DecayRect SonogramPlotRect(int width, int height, int cw, int ch) {
    return {8 * cw, 3 * ch, width - 12 * cw - 4, height - 3 * ch};
}

DecayRect SonogramBarRect(int width, int height, int cw, int ch) {
    return {width - 10 * cw, 3 * ch, width - 8 * cw, height - 3 * ch};
}

// ---- texts ----

const char* CsdTimeFormat(float spanMs) {
    if (spanMs < 10.0f) return "%4.2f";
    if (spanMs < 100.0f) return "%5.2f";
    if (spanMs < 1000.0f) return "%5.1f";
    if (spanMs < 10000.0f) return "%5.0f";
    return "%6.0f";
}

std::string DecayFormat(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    // Numbers in the C form whatever the desktop's locale.
    std::string text = buf;
    const char* point = std::localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.' && !point[1]) std::replace(text.begin(), text.end(), point[0], '.');
    return text;
}

std::string DecayFrequencyLabel(double hz) {
    return hz >= 1000.0 ? DecayFormat("%.0fk", hz / 1000.0) : DecayFormat("%.0f", hz);
}

double CsdLinearLabelStep(double fmaxHz) {
    if (fmaxHz <= 5000.0) return 500.0;
    if (fmaxHz <= 10000.0) return 1000.0;
    if (fmaxHz <= 24000.0) return 2000.0;
    return 4000.0;
}

std::string CsdLinearLabel(double hz, double step) {
    return DecayFormat(step < 1000.0 ? "%.1fk" : "%.0fk", hz / 1000.0);
}

std::vector<LogAxisMark> DecayLogAxisMarks(double f1, double f2) {
    std::vector<LogAxisMark> marks;
    if (!(f1 > 0.0) || !(f2 >= f1) || !std::isfinite(f2)) return marks;
    const double l1 = std::log10(f1), l2 = std::log10(f2);
    for (int d = static_cast<int>(std::floor(l1)); d <= l2; ++d) {
        if (d >= l1) marks.push_back({static_cast<double>(d), true, true, std::pow(10.0, d)});
        for (int i = 2; i <= 10; ++i) {
            const double lg = d + std::log10(static_cast<double>(i));
            if (lg >= l1 && lg <= l2) marks.push_back({lg, false, i == 2 || i == 5, i * std::pow(10.0, d)});
        }
    }
    return marks;
}
