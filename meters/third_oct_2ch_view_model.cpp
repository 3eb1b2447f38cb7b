/*
 * Keeps the level axis, display mode and band cursor of the two-channel graph, and turns a record
 * into curves. The settings hold the axis as top and range while this class works with top and
 * bottom, so ApplySettings converts one way and Store the other. Fit takes its curve codes from
 * Curves and its values from CurveLevel, as StepCurve does, so the fitted axis suits the curves of
 * the current mode.
 */
#include "meters/third_oct_2ch_view_model.h"

#include <algorithm>
#include <cmath>

#include "meters/band_graph.h"
#include "meters/meter_text.h"
#include "meters/third_oct_2ch_data.h"

namespace {

int BandsOf(const CThirdOct2ChData& r) { return std::clamp<int>(r.bandCount, 0, CThirdOct2ChData::kMaxBands); }

// Band k of a curve of the record.
double CurveLevel(const CThirdOct2ChData& r, int which, int k) {
    // A code other than 1, 3 or 4 reads as the left channel. Subtracting dB levels gives the
    // channel ratio: −10 and −16 give 6 dB.
    switch (which) {
        case ThirdOct2ChViewModel::kRight: return r.rightLevels[k];
        case ThirdOct2ChViewModel::kLeftMinusRight: return r.leftLevels[k] - r.rightLevels[k];
        case ThirdOct2ChViewModel::kRightMinusLeft: return r.rightLevels[k] - r.leftLevels[k];
        default: return r.leftLevels[k];
    }
}

}  // namespace

ThirdOct2ChViewModel::ThirdOct2ChViewModel(ChLevelsParams& s) : settings(s) { ApplySettings(); }

void ThirdOct2ChViewModel::SetData(CThirdOct2ChData* r) {
    record = r;
    ApplySettings();
}

void ThirdOct2ChViewModel::ApplySettings() {
    top = settings.magnTop;
    // A top of 10 with a range of 100 gives a bottom of −90.
    bottom = top - settings.magnRange;
    displayMode = std::clamp<int>(settings.displayMode, 0, 4);
}

void ThirdOct2ChViewModel::Store() {
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

std::vector<int> ThirdOct2ChViewModel::Curves() const {
    switch (displayMode) {
        case 0: return {kLeft};
        case 1: return {kRight};
        case 3: return {kLeftMinusRight};
        case 4: return {kRightMinusLeft};
        default: return {kLeft, kRight};
    }
}

void ThirdOct2ChViewModel::Fit() {
    if (!record || BandsOf(*record) == 0) return;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int which : Curves())
        for (int k = 0; k < BandsOf(*record); ++k) {
            const double v = CurveLevel(*record, which, k);
            // A NaN level loses both comparisons and is passed over. If every level is NaN, lo
            // stays at +infinity and hi at −infinity, and the axis is left alone.
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (!(lo <= hi)) return;  // no finite level to fit
    BandGraphFit(lo, hi, bottom, top);
    Store();
}

// With the axis at −90…10 the range is 100, so lowestTop is −100, which puts the bottom at −200.
// The min with 200 matters only for a range above 400.
void ThirdOct2ChViewModel::StepTop(int a) {
    // The bottom stays at −200 dB or above, the top at 200 dB or below.
    const double lowestTop = std::min(top - bottom - 200, 200.0);
    BandGraphShift(a, lowestTop, bottom, top);
    Store();
}

void ThirdOct2ChViewModel::StepRange(int change) {
    BandGraphZoom(change, bottom, top);
    Store();
}

int ThirdOct2ChViewModel::SubGridParts(int divisionPixels) const {
    return BandGraphSubGridParts((top - bottom) / 10, divisionPixels);
}

int ThirdOct2ChViewModel::CursorFromFrequency(double f) const {
    if (!record) return 0;
    return BandUnderFrequency(f, record->bandFreqs, BandsOf(*record));
}

int ThirdOct2ChViewModel::ClampCursor() {
    const int n = record ? BandsOf(*record) : 0;
    // std::clamp needs its upper limit not to be below the lower one, so zero bands are handled
    // apart.
    cursor = n > 0 ? std::clamp(cursor, 0, n - 1) : 0;
    return cursor;
}

std::vector<std::pair<double, double>> ThirdOct2ChViewModel::StepCurve(const CThirdOct2ChData& r, int which) const {
    const int n = BandsOf(r);
    double levels[CThirdOct2ChData::kMaxBands];
    for (int k = 0; k < n; ++k) levels[k] = CurveLevel(r, which, k);
    // The ratio is half of a third octave, about 1.122: from 1000 Hz it reaches about 1122 Hz
    // upwards and 891 Hz downwards.
    return BandStaircase(r.bandFreqs, levels, n, std::pow(2.0, 1.0 / 6.0));
}

// Overlay 0 gets pens 0 and 1, overlay 6 gets 12 and 13, and overlay 7 starts again at 0.
int ThirdOct2ChViewModel::OverlayPen(int k, bool right) { return (2 * k) % 14 + (right ? 1 : 0); }

std::string ThirdOct2ChViewModel::Title() const {
    switch (displayMode) {
        case 0: return "Left channel 1/3-octave levels";
        case 1: return "Right channel 1/3-octave levels";
        case 2: return "Left & Right channels 1/3-octave levels";
        case 3: return "Left/Right channels 1/3-octave level differences";
        case 4: return "Right/Left channels 1/3-octave level differences";
        default: return "Third octave Levels";
    }
}

std::string ThirdOct2ChViewModel::CursorReadout() const {
    if (!record || BandsOf(*record) == 0) return "";
    // Clamps a local copy because this method is const and cannot call ClampCursor.
    const int k = std::clamp(cursor, 0, BandsOf(*record) - 1);
    return MeterFormat("Cursor: %7.1f Hz, %.2f %s", record->bandFreqs[k], record->leftLevels[k], "dB");
}
