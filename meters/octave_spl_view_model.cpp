/*
 * Supplies the octave graph's numbers without drawing: the level axis, the cursor's band and the
 * curves as points of log10 frequency and dB. Fit, Range and Top change the axis and write it to
 * the referenced settings, from which ApplyAxisSettings restores it. The record is borrowed and
 * may be null, which each method that uses it checks first.
 */
#include "meters/octave_spl_view_model.h"

#include <algorithm>
#include <cmath>

#include "meters/band_graph.h"
#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"

namespace {

int BandsOf(const COctaveSplData& r) { return std::clamp<int>(r.bandCount, 0, COctaveSplData::kMaxBands); }

// Level of a rating scheme's curve `index` in octave band k (0 = 31.5 Hz);
// NaN where the scheme has no value.
double RatingLevel(int scheme, int index, int k) {
    // The index is not checked here; it must lie below the scheme's NoiseRatingCurveCount, as in
    // RatingCurves.
    switch (scheme) {
        case kRatingNR: return kNrDisplayCurves[index][k];
        // The NC table starts one band later, at 63 Hz, so band 1 reads its element 0 and band 0
        // has no value.
        case kRatingNC: return k == 0 ? NAN : kNcCurves[index][k - 1];
        case kRatingPNC: return kPncCurves[index][k];
        case kRatingRC: return RcCurveLevel(NoiseRatingCurveNumber(kRatingRC, index), k);
        case kRatingNCB: return kNcbCurves[index][k];
        default: return NAN;
    }
}

}  // namespace

OctaveSplViewModel::OctaveSplViewModel(OctSplParams& s) : settings(s), ratingType(std::clamp(s.nrType, 0, 5)) {
    ApplyAxisSettings();
}

void OctaveSplViewModel::ApplyAxisSettings() {
    top = settings.magnTop;
    // A top of 100 with a range of 60 gives a bottom of 40.
    bottom = top - settings.magnRange;
}

void OctaveSplViewModel::FitRange() {
    // Without bands the axis stays as it is; minmax_element would return end pointers that must
    // not be read.
    if (!record || BandsOf(*record) == 0) return;
    const int n = BandsOf(*record);
    const auto [lo, hi] = std::minmax_element(record->bandLevels, record->bandLevels + n);
    BandGraphFit(*lo, *hi, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

void OctaveSplViewModel::ZoomRange(int d) {
    BandGraphZoom(d, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

void OctaveSplViewModel::ShiftTop(int s) {
    BandGraphShift(s, 0.0, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

int OctaveSplViewModel::SubGridParts(int divisionPixels) const {
    // The axis has ten divisions, so 0 to 100 dB makes 10 dB each.
    return BandGraphSubGridParts((top - bottom) / 10, divisionPixels);
}

int OctaveSplViewModel::CursorFromFrequency(double f) const {
    if (!record) return 0;
    return BandUnderFrequency(f, record->bandFreqs, BandsOf(*record));
}

int OctaveSplViewModel::ClampCursor() {
    const int n = record ? BandsOf(*record) : 0;
    // An empty record gives 0 directly, since clamp with an upper limit of -1 would be undefined.
    cursor = n > 0 ? std::clamp(cursor, 0, n - 1) : 0;
    return cursor;
}

bool OctaveSplViewModel::CurveLabelShown(double lastLevel) const { return lastLevel > bottom && lastLevel < top; }

OctaveSplViewModel::Points OctaveSplViewModel::CurvePoints(const COctaveSplData& r) const {
    const int n = BandsOf(r);
    // An octave reaches from its centre divided by √2 to its centre times √2, about 707 to 1414 Hz
    // for 1000 Hz.
    if (ratingType == kRatingNone) return BandStaircase(r.bandFreqs, r.bandLevels, n, std::sqrt(2.0));
    Points points;
    for (int k = 0; k < n; ++k) points.emplace_back(std::log10(r.bandFreqs[k]), r.bandLevels[k]);
    return points;
}

std::vector<OctaveSplViewModel::RatingCurve> OctaveSplViewModel::RatingCurves() const {
    std::vector<RatingCurve> curves;
    const int count = NoiseRatingCurveCount(ratingType);
    for (int i = 0; i < count; ++i) {
        RatingCurve c;
        c.label = NoiseRatingCurveLabel(ratingType, i);
        // The rating curves cover nine bands, 31.5 Hz to 8 kHz; the meter's tenth, 16 kHz, has no
        // curve level.
        for (int k = 0; k < 9; ++k) {
            const double level = RatingLevel(ratingType, i, k);
            // NaN is unequal to itself, so bands without a value are left out and an NC curve
            // starts at 63 Hz.
            if (level == level) c.points.emplace_back(std::log10(kOctaveSplBands[k]), level);
        }
        curves.push_back(std::move(c));
    }
    if (ratingType == kRatingRC || ratingType == kRatingNCB)
        for (const auto& line : kVibrationLines) {
            RatingCurve c;
            for (int k = 0; k < 3; ++k) c.points.emplace_back(std::log10(kVibrationLineFreqs[k]), line[k]);
            curves.push_back(std::move(c));
        }
    return curves;
}

std::string OctaveSplViewModel::CursorReadout() const {
    if (!record || BandsOf(*record) == 0) return "";
    // Clamps a copy, as this method is const; a cursor beyond a shorter record reads its last
    // band.
    const int k = std::clamp(cursor, 0, BandsOf(*record) - 1);
    return MeterFormat("Cursor: %7.1f Hz, %.2f %s", record->bandFreqs[k], record->bandLevels[k], "dB");
}
