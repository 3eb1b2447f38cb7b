/*
 * Freezes third-octave polar curves into a process-wide overlay list and turns a directivity set
 * into waterfall curves. An overlay holds copies of its angles and levels, so it no longer depends
 * on the set once built. For a waterfall, DirWaterfallCurves lays the curves out in world units,
 * and DrawDirWaterfallCurves maps them to pixels and recovers each level for its colour. Both rely
 * on the same range and the same 0.9·R depth lift, so the range passed for building and for
 * drawing must agree. The curve order, front first, matters to the horizon that is carried from
 * curve to curve.
 */
#include "decay/directivity_overlays.h"

#include <algorithm>
#include <cmath>

#include "decay/directivity_data.h"
#include "decay/directivity_plot.h"
#include "shell/ui/overlay_manager.h"

void CPolarCurve::Allocate(int n) {
    // A negative count becomes 0, so the casts to size_t cannot wrap to a huge size.
    n = std::max(n, 0);
    // Storage only grows. After Allocate(37) and then Allocate(19) both vectors still hold 37
    // values with pointCount 19, so readers must go by pointCount and not by size().
    if (n > capacity) {
        levels.assign(static_cast<std::size_t>(n), 0.0f);
        angles.assign(static_cast<std::size_t>(n), 0.0f);
        capacity = n;
    }
    pointCount = n;
}

PolarOverlayList* SorvPolarOverlaysGet() {
    // Built on the first call and kept until the program exits; the list owns its curves.
    static PolarOverlayList overlays;
    return &overlays;
}

std::unique_ptr<CPolarCurve> PolarCurveOfBand(const CDirectivityData& data, int band) {
    // This check also covers the indexing of bandPolar below: the band exists and its curve has at
    // least responseCount values.
    if (!DirectivityHasBand(data, band)) return nullptr;
    const std::size_t b = static_cast<std::size_t>(band);
    const int n = data.responseCount;
    auto curve = std::make_unique<CPolarCurve>();
    curve->Allocate(n);
    curve->referenceLevel = data.bandLevelAtZero[b];
    curve->frequency = data.bandFrequency[b];
    curve->label = PolarBandLabel(curve->frequency);
    for (int i = 0; i < n; ++i) {
        curve->angles[std::size_t(i)] = data.angles[std::size_t(i)];
        curve->levels[std::size_t(i)] = data.bandPolar[b][std::size_t(i)];
    }
    return curve;
}

bool PolarOverlayAdd(PolarOverlayList& list, const CDirectivityData& data, int band) {
    std::unique_ptr<CPolarCurve> curve = PolarCurveOfBand(data, band);
    if (!curve) return false;
    // Taken before the push, so the first overlay gets 0, the fifteenth 14 and the sixteenth 0
    // again.
    curve->colorIndex = static_cast<int>(list.size() % kPolarOverlayColors);
    list.push_back(std::move(curve));
    return true;
}

bool PolarOverlayReplace(PolarOverlayList& list, int index, const CDirectivityData& data, int band) {
    if (index < 0 || index >= static_cast<int>(list.size())) return false;
    // Built before the slot is touched, so a band without results leaves the old overlay in place.
    std::unique_ptr<CPolarCurve> curve = PolarCurveOfBand(data, band);
    if (!curve) return false;
    std::unique_ptr<CPolarCurve>& slot = list[static_cast<std::size_t>(index)];
    // Must come before the move, which destroys the old curve and its colour index with it.
    curve->colorIndex = slot->colorIndex;
    slot = std::move(curve);
    return true;
}

void PolarOverlayDelete(PolarOverlayList& list, const std::vector<int>& rows) {
    PolarOverlayRows view(list);
    OverlayManagerModel(view).DeleteSelection(rows);
}

// ---- the waterfalls ----

namespace {

bool CanDrawWaterfall(const CDirectivityData& data) {
    const int n = data.responseCount, m = data.frequencyCount;
    // Two of each are needed because the depth and the axis length divide by or scale with m − 1
    // and the angle span.
    if (n < 2 || m < 2 || static_cast<int>(data.responses.size()) < n) return false;
    const double span = double(data.angles[std::size_t(n - 1)]) - data.angles[0];
    return std::isfinite(span) && span != 0.0;
}

// A level held at −R (one that is not a number counts as −R).
double Held(float v, double range) { return std::isnan(v) ? -range : std::max(double(v), -range); }

}  // namespace

DirWaterfallWorld DirWaterfallWorldOf(int kind, const CDirectivityData& data, float rangeDb) {
    DirWaterfallWorld w;
    // Set before the check, so an undrawable set still has a height but zero width. The back curve
    // is lifted by 0.9·R and its 0 dB lies R above its base, hence 1.9·R: 47.5 for R = 25.
    w.top = 1.9 * rangeDb;
    if (!CanDrawWaterfall(data)) return w;
    const int n = data.responseCount, m = data.frequencyCount;
    if (kind == kDirWaterfallByFrequency) {
        // Angles from −180 to 180 give x1 = 360, xo = 180 and right = 540.
        w.x1 = double(data.angles[std::size_t(n - 1)]) - data.angles[0];
        w.xo = 0.5 * w.x1;
    } else {
        w.x1 = m - 1;
        w.xo = 0.15 * w.x1;
    }
    w.right = w.x1 + w.xo;
    return w;
}

std::vector<DirWaterfallCurve> DirWaterfallCurves(int kind, const CDirectivityData& data, float rangeDb) {
    std::vector<DirWaterfallCurve> curves;
    if (!CanDrawWaterfall(data)) return curves;
    const int n = data.responseCount, m = data.frequencyCount;
    const double r = rangeDb, dy = 0.9 * r;
    const DirWaterfallWorld w = DirWaterfallWorldOf(kind, data, rangeDb);
    const double a0 = data.angles[0], aLast = data.angles[std::size_t(n - 1)];
    auto level = [&](int response, int frequency) {
        return Held(data.responses[std::size_t(response)][std::size_t(frequency)], r);
    };
    if (kind == kDirWaterfallByFrequency) {
        curves.reserve(std::size_t(m));
        for (int j = m - 1; j >= 0; --j) {
            DirWaterfallCurve c;
            // With m = 5 the depths run 0, 0.25, 0.5, 0.75, 1 as j falls from 4 to 0.
            c.depth = double(m - 1 - j) / (m - 1);
            c.x.resize(std::size_t(n));
            c.y.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                c.x[std::size_t(i)] = (data.angles[std::size_t(i)] - a0) + c.depth * w.xo;
                // For R = 25, a level of −10 at depth 0.5 sits at 25 − 10 + 11.25 = 26.25.
                c.y[std::size_t(i)] = r + level(i, j) + c.depth * dy;
            }
            curves.push_back(std::move(c));
        }
    } else {
        curves.reserve(std::size_t(n));
        const double span = std::fabs(aLast - a0);
        for (int i = n - 1; i >= 0; --i) {
            DirWaterfallCurve c;
            // Depth follows the angle and not the index, so uneven spacing shows: for 0, 10 and 90
            // degrees the middle curve lies at 80/90, about 0.89.
            c.depth = (aLast - data.angles[std::size_t(i)]) / span;
            c.x.resize(std::size_t(m));
            c.y.resize(std::size_t(m));
            for (int j = 0; j < m; ++j) {
                c.x[std::size_t(j)] = j + c.depth * w.xo;
                c.y[std::size_t(j)] = r + level(i, j) + c.depth * dy;
            }
            curves.push_back(std::move(c));
        }
    }
    return curves;
}

void DrawDirWaterfallCurves(const std::vector<DirWaterfallCurve>& curves, float rangeDb, bool colored,
                            const PixelMapping& map, WaterfallHorizon& horizon, const PixelSetter& set) {
    if (curves.empty()) return;
    const double r = rangeDb, dy = 0.9 * r;
    const int points = static_cast<int>(curves.front().x.size());
    // One curve of another length and nothing is drawn, as the callbacks index each curve by the
    // first one's point count.
    for (const DirWaterfallCurve& c : curves)
        if (static_cast<int>(c.x.size()) != points || c.y.size() != c.x.size()) return;
    DrawWaterfallPixels(
        static_cast<int>(curves.size()), points,
        [&](int k, int j) {
            const DirWaterfallCurve& c = curves[std::size_t(k)];
            const double y = c.y[std::size_t(j)];
            // Taking off R and the depth lift gives the level back: 26.25 − 25 − 11.25 = −10,
            // which is index 99 for R = 25.
            return WaterfallPixel{map.X(c.x[std::size_t(j)]), map.Y(y),
                                  DirectivityColorIndex(static_cast<float>(y - r - c.depth * dy), rangeDb)};
        },
        [&](int k) { return map.Y(curves[std::size_t(k)].depth * dy); }, colored, 249, horizon, set);
}

int DirectivityColorIndex(float levelDb, float rangeDb) {
    // Written as a negated comparison so that a NaN range also ends here.
    if (!(rangeDb > 0.0f)) return 0;
    if (std::isnan(levelDb)) return 249;
    // Levels above 0 dB come out negative and are held at 0. NaN has left already, since clamp
    // would pass it on to the integer cast.
    const double c = std::trunc(-249.0 * double(levelDb) / double(rangeDb));
    return static_cast<int>(std::clamp(c, 0.0, 249.0));
}
