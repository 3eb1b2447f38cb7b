// What the directivity view's overlays and waterfalls compute without a
// window: the frozen polar curves of third-octave bands the overlay manager
// keeps for the whole process, and the two waterfalls of a directivity data
// set as curves in world units, front first, with the colour index of a level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "decay/decay_render.h"
#include "shell/ui/overlay_manager.h"

class CDirectivityData;

// One frozen polar curve of a third-octave band.
struct CPolarCurve {
    int visible = 1, colorIndex = 0, pointCount = 0, capacity = 0;
    float referenceLevel = 0, frequency = 0;
    std::vector<float> levels, angles;  // pointCount values; angles ascending as in the set
    std::string label;                  // PolarBandLabel of the frequency
    // Room for n points when the capacity is smaller; pointCount = n.
    void Allocate(int n);
};
using PolarOverlayList = std::vector<std::unique_ptr<CPolarCurve>>;
// The overlays of the whole process (they outlive the window and its manager).
PolarOverlayList* SorvPolarOverlaysGet();

// The list as the overlay managers see it (the label is the row's name).
using PolarOverlayRows = OverlayVector<CPolarCurve, &CPolarCurve::label>;

// Overlay colours repeat after this many.
inline constexpr int kPolarOverlayColors = 15;

// The band's curve: its polar curve, the set's angles, reference = the band's
// 0° level; null when the band has no results (no response, band outside the
// set's bands or no band curves).
std::unique_ptr<CPolarCurve> PolarCurveOfBand(const CDirectivityData& data, int band);
// Appends the band's curve with colour index count mod 15; false when it has none.
bool PolarOverlayAdd(PolarOverlayList& list, const CDirectivityData& data, int band);
// The band's curve takes the place of overlay `index` and keeps its colour
// index; false (nothing changed) for an index outside the list or a band without results.
bool PolarOverlayReplace(PolarOverlayList& list, int index, const CDirectivityData& data, int band);
// Destroys exactly these rows' overlays (rows outside the list are ignored).
void PolarOverlayDelete(PolarOverlayList& list, const std::vector<int>& rows);

// ---- the waterfalls ----

enum DirWaterfallKind { kDirWaterfallByAngle = 0, kDirWaterfallByFrequency = 1 };

// One curve of a waterfall at depth 0 (front) ... 1 (back), in world units.
struct DirWaterfallCurve {
    double depth;
    std::vector<double> x, y;
};
// The waterfalls in world units, curves in drawing order (front, depth 0,
// first). Kind 0, "Waterfall-1": a curve per response over the frequency
// index (X1 = m − 1, the last angle in front); kind 1, "Waterfall-2": a curve
// per frequency over the angle a_i − a_0 (X1 = a_(n−1) − a_0, the highest
// frequency in front). A curve at depth d is shifted by (d·Xo, d·0.9·R) with
// Xo = 0.15·X1 (kind 0) or 0.5·X1 (kind 1); a level v (held at −R) sits at
// y = R + v + d·0.9·R. No curves for a set with fewer than two responses, no
// angle span or fewer than two frequencies.
std::vector<DirWaterfallCurve> DirWaterfallCurves(int kind, const CDirectivityData& data, float rangeDb);

// The world of a waterfall: the front axis' length X1, the depth shift Xo and
// the world rectangle 0 ... right by 0 ... 1.9·R (right = X1 + Xo).
struct DirWaterfallWorld {
    double x1 = 0, xo = 0, right = 0, top = 0;
};
DirWaterfallWorld DirWaterfallWorldOf(int kind, const CDirectivityData& data, float rangeDb);

// Draws the curves from the front to the back through the horizon: the
// segments between neighbouring points (coloured from the index of each end's
// level), the left edge joining each curve's first point to the nearer
// curve's (both ends the new point's index) and, without the hidden-line
// test, the drop line from the last point to the curve's base (level −R at
// its depth), shaded to index 249. Uncoloured, every line is in the curve colour.
void DrawDirWaterfallCurves(const std::vector<DirWaterfallCurve>& curves, float rangeDb, bool colored,
                            const PixelMapping& map, WaterfallHorizon& horizon, const PixelSetter& set);

// Palette index of a level: trunc(−249·v/R), held to 0 ... 249 (a level that
// is not a number counts as −R; a range that is not positive gives 0).
int DirectivityColorIndex(float levelDb, float rangeDb);
