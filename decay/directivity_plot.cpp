/*
 * Computes the geometry, texts and settings of the directivity plots as plain values, without
 * touching a window. A polar diagram starts from a frame; PolarCurvePath then refines the measured
 * points, PolarRadius turns each level into a radius and PolarXY places it on the screen. The ring
 * functions use the same 1.1·R span as PolarRadius, so a change to one must be made in the others.
 * Band lookups go through DirectivityHasBand before they index the set, and the spinner steps hold
 * their results within limits.
 */
#include "decay/directivity_plot.h"

#include <algorithm>
#include <cmath>

#include "decay/decay_render.h"
#include "decay/directivity_data.h"
#include "platform/numbers.h"
#include "shell/core/sorv_records.h"

namespace {
constexpr double kDegToRad = 0.017453292;

// An exact comparison works because 31.5 has an exact float representation.
bool Is31_5(float frequency) { return frequency == 31.5f; }

// The integer part of a value for "%d", 0 for one that is not a number.
int IntegerPart(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e9, 1e9)); }
}  // namespace

// ---- polar diagrams ----

PolarFrame PolarFullFrame(int width, int height, int cw, int ch) {
    // Of the 15 character widths, 4 stay free on the left and 11 on the right of a circle of
    // radius a. For width 600 and cw 8, a = 240 and cx = 272, so that circle spans 32 to 512.
    const double a = (width - 15.0 * cw) / 2.0;
    PolarFrame f;
    f.cx = 4.0 * cw + a;
    f.cy = height / 2.0;
    f.g = std::max(0.0, std::min(a, height / 2.0 - 3.0 * ch));
    return f;
}

PolarFrame PolarHalfFrame(int width, int height, int cw, int ch) {
    const double a = (width - 15.0 * cw) / 2.0;
    PolarFrame f;
    f.cx = 4.0 * cw + a;
    // The height is the tighter limit here: the arc's top and the centre line each keep 3 ch from
    // the edge.
    if (height - 6.0 * ch < a) {
        f.g = height - 6.0 * ch;
        f.cy = height - 3.0 * ch;
    } else {
        // The width is the limit; a third of the spare height goes below the centre line and two
        // thirds above the arc. For H = 400 and a = 240, cy is about 346.7.
        f.g = a;
        f.cy = height - (height - a) / 3.0;
    }
    f.g = std::max(0.0, f.g);
    return f;
}

double PolarTop(int division, double rangeDb) { return division * rangeDb / 5.0; }

double PolarRadius(double levelDb, double top, double rangeDb, double g) {
    // NaN is replaced first because the min and max below would not reliably remove it.
    double v = std::isnan(levelDb) ? top - rangeDb : levelDb;
    v = std::min(v, top);
    v = std::max(v, top - rangeDb);
    // The extra tenth keeps the lowest level off the centre. With R = 25 and top 0 the span is
    // 27.5, so −25 dB lands at g/11 and −10 dB at 7g/11.
    const double span = 1.1 * rangeDb;
    // A zero, negative or NaN range gives the outer radius instead of a division by zero.
    if (!(span > 0)) return g;
    return g * (v - (top - span)) / span;
}

PolarPoint PolarXY(const PolarFrame& frame, double angleDeg, double radius) {
    // Screen y grows downwards, so taking off 90 degrees puts 0 at the top (cos 0, sin −1) and 90
    // at the right.
    const double t = (angleDeg - 90.0) * kDegToRad;
    return {frame.cx + radius * std::cos(t), frame.cy + radius * std::sin(t)};
}

std::vector<PolarStep> PolarCurvePath(const float* angles, const float* levels, int count, bool half) {
    std::vector<PolarStep> all;
    if (!angles || !levels || count <= 0) return all;
    // Every measured point and the whole degrees between neighbours.
    struct Raw {
        double angle, level;
        bool measured;
    };
    std::vector<Raw> raw;
    raw.push_back({angles[0], levels[0], true});
    for (int i = 1; i < count; ++i) {
        const double a0 = angles[i - 1], a1 = angles[i];
        const double l0 = levels[i - 1], l1 = levels[i];
        // At most 360 steps between two points, whatever the angles hold.
        double pos = a0;
        // The strict comparison keeps a step from falling on the measured point: from 0 to 3
        // degrees it adds 1 and 2, and 3 comes from the push after the loop. Equal or falling
        // angles add no steps, so the division by a1 − a0 is never by zero.
        for (int guard = 0; a1 - pos > 1.0 && guard < 360; ++guard) {
            pos += 1.0;
            // Between 0 dB at 0 degrees and −5 dB at 5 degrees, the step at 2 degrees gets −2 dB.
            raw.push_back({pos, l0 + (l1 - l0) * (pos - a0) / (a1 - a0), false});
        }
        raw.push_back({a1, l1, true});
    }
    bool first = true;
    for (const Raw& r : raw) {
        if (half) {
            // Only a measured angle ends the curve; an interpolated one past 90 is merely skipped.
            // Measured 88 and 95 thus keep 88, 89 and 90, and the end comes at 95.
            if (r.measured && r.angle > 90.0) break;
            if (r.angle < -90.0 || r.angle > 90.0) continue;
        }
        // The flag follows the first kept point, not the first raw one, so a half diagram also
        // begins with a move.
        all.push_back({r.angle, r.level, !first});
        first = false;
    }
    return all;
}

std::string PolarReadout(float frequency, float q, float minus6Angle, bool full) {
    // Q = 10 gives 10 dB; zero, negative or NaN Q shows 0 dB instead of an undefined logarithm.
    const double di = q > 0 ? 10.0 * std::log10(double(q)) : 0.0;
    if (Is31_5(frequency))
        return plat::FormatPrintf("f =%6.1f Hz,  Q = %5.2f,  DI = %5.1f dB, Angle(-6dB) = %5.1f\xC2\xB0", double(frequency),
                                  double(q), di, double(minus6Angle));
    // The added 0.1 lets a value just below a whole number show as that number: 999.95 becomes
    // 1000.
    const int f = IntegerPart(double(frequency) + 0.1);
    if (full)
        return plat::FormatPrintf("f =%d Hz,  Q = %5.2f,  DI = %5.1f dB, Angle(-6dB) = %5.1f\xC2\xB0", f, double(q), di,
                                  double(minus6Angle));
    return plat::FormatPrintf("f =%d Hz,  Q = %5.2f,  DI = %5.1f dB,  Angle(-6dB) = %5.1f\xC2\xB0", f, double(q), di,
                              double(minus6Angle));
}

std::string PolarBandLabel(float frequency) {
    if (Is31_5(frequency)) return plat::FormatPrintf("%5.1f", double(frequency));
    return plat::FormatPrintf("%d", IntegerPart(frequency));
}

std::string PolarSpokeLabel(int angleDeg) { return plat::FormatPrintf("%d\xC2\xB0", angleDeg); }

PolarPoint PolarSpokeLabelOrigin(int angleDeg, double x, double y, int w, int h) {
    // Labels right of the centre start at or just beyond x and those on the left end near it;
    // upper ones are raised and lower ones dropped by a quarter of their height. Angles without a
    // case, 0 among them, are centred above the spoke's end.
    switch (angleDeg) {
        case 30: return {x, y - h};
        case 60: return {x + 5, y - 3 * h / 4};
        case 90: return {x + 5, y - h / 2};
        case 120: return {x + 2, y + h / 4};
        case 150: return {x, y + h / 4};
        case 180: return {x - w / 2, y + h / 4};
        case -150: return {x - w, y + h / 4};
        case -120: return {x - w - 2, y + h / 4};
        case -90: return {x - w - 3, y - h / 2};
        case -60: return {x - w - 3, y - 3 * h / 4};
        case -30: return {x - w + 1, y - h};
        default: return {x - w / 2, y - h};
    }
}

std::string PolarTopLabel(double top) {
    return plat::FormatPrintf("0\xC2\xB0/ %d dB", IntegerPart(top));
}

std::string PolarRingLabel(double top, double rangeDb, int ring) {
    return plat::FormatPrintf("%d", IntegerPart(top - ring * rangeDb / 5.0));
}

// Ring i is where PolarRadius puts the level top − i·R/5, since R/5 is 2/11 of the 1.1·R span. For
// g = 110 the solid rings are 110, 90, 70, 50, 30, 10 and the dotted ones 100, 80, 60, 40, 20.
double PolarSolidRing(double g, int i) { return g - i * (2.0 * g / 11.0); }
double PolarDottedRing(double g, int i) { return g - (2 * i - 1) * (g / 11.0); }

// ---- settings and spinners ----

float DirectivityRangeStep(float rangeDb, bool up) {
    float r = std::isfinite(rangeDb) ? rangeDb : 25.0f;
    if (up) {
        // The step may overshoot, as from 78 to 83, and the clamp at the end brings it to 80.
        // Going down, 10 becomes 5 but 9 stays 9.
        if (r < kDirectivityMaxRange) r += 5.0f;
    } else if (r >= 10.0f) {
        r -= 5.0f;
    }
    return std::clamp(r, kDirectivityMinRange, kDirectivityMaxRange);
}

float DirectivityHeldRange(float rangeDb) { return DecayHeldRange(rangeDb, kDirectivityMaxRange); }

int DirectivityTopDivisionStep(int division, bool up) { return std::clamp(division + (up ? 1 : -1), 0, 2); }

const char* DirectivityPlotTypeName(int type) {
    static const char* const names[kDirPlotTypeCount] = {"Waterfall-1",  "Waterfall-2",  "Sonogram",
                                                         "Polar - Full", "Polar - Half", "Contour"};
    return type >= 0 && type < kDirPlotTypeCount ? names[type] : names[kDirPolarHalf];
}

DirectivityDisplay DirectivityDisplay::FromSettings(const DirectivityParams& p) {
    DirectivityDisplay d;
    // Stored unchecked; DrawnPlotType replaces an unknown value when it is read.
    d.plotType = p.drawMode;
    d.paletteType = p.palette >= 0 && p.palette <= 3 ? p.palette : 0;
    d.range = DirectivityHeldRange(p.dbRange);
    d.normalise = p.polarNormalizeZeroDeg != 0;
    d.showDi = p.showDi != 0;
    d.thickLine = p.polarThickLine != 0;
    d.colouredCurves = p.colouredWaterfall != 0;
    d.sonogramGrid = p.showSonogramGrid != 0;
    // Only the frequency is taken over: band stays −1 until it is set, and topDivision and
    // steppedPalette keep their defaults.
    d.bandFrequency = p.polarFrequency;
    return d;
}

int DirectivityDisplay::DrawnPlotType() const {
    return plotType >= 0 && plotType < kDirPlotTypeCount ? plotType : int(kDirPolarHalf);
}

// ---- the data set ----

bool DirectivityHasBand(const CDirectivityData& data, int band) {
    // The vector sizes are tested besides the counts, and the sign of band before its cast to an
    // index.
    return data.responseCount > 0 && band >= 0 && band < data.thirdOctaveCount &&
           band < static_cast<int>(data.bandPolar.size()) &&
           static_cast<int>(data.bandPolar[std::size_t(band)].size()) >= data.responseCount;
}

std::vector<float> DirectivityBandLevels(const CDirectivityData& data, int band, bool normalise) {
    if (!DirectivityHasBand(data, band)) return {};
    const std::vector<float>& curve = data.bandPolar[std::size_t(band)];
    // The stored curve may be longer than the response count; only the leading values belong to
    // responses.
    std::vector<float> levels(curve.begin(), curve.begin() + data.responseCount);
    if (normalise)
        for (float& v : levels) v -= data.bandLevelAtZero[std::size_t(band)];
    return levels;
}

DirectivityBandChoice DirectivitySnapFrequency(const CDirectivityData& data, float frequency) {
    DirectivityBandChoice c;
    c.band = data.FindNearestBand(frequency);
    // Without a band the frequency passes through unchanged.
    c.frequency = c.band >= 0 ? data.bandFrequency[std::size_t(c.band)] : frequency;
    return c;
}

DirectivityBandChoice DirectivityFrequencyStep(const CDirectivityData& data, float frequency, bool up) {
    // Snapping comes first, so the step starts from a band: with bands 800, 1000 and 1250, 1040
    // goes up to 1250 and down to 800.
    DirectivityBandChoice c = DirectivitySnapFrequency(data, frequency);
    if (c.band < 0) return c;
    if (up && c.band < data.thirdOctaveCount - 1) ++c.band;
    else if (!up && c.band > 0) --c.band;
    c.frequency = data.bandFrequency[std::size_t(c.band)];
    return c;
}

std::string DirectivityInfoText(const CDirectivityData& data) {
    std::string text = "Directivity Data:\n";
    const int n = std::min(data.responseCount, CDirectivityData::kMaxResponses);
    if (n <= 0) return text + "Empty";
    return text + plat::FormatPrintf("%d responses\nAngles: %5.1f to %5.1f deg.\nSmoothed: 1/%d oct.", n,
                                     double(data.angles[0]), double(data.angles[std::size_t(n - 1)]), data.smoothing);
}
