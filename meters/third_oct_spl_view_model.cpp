/*
 * Works out what the third-octave graph shows: axis limits, cursor positions, read-out text and
 * curve points. The specificLoudness flag switches the methods between decibels over log10 of
 * frequency and Sone per Bark over entry numbers, with a separate cursor for each. Fit and the two
 * step methods write the axis both to the model and to the settings it holds by reference, from
 * which ApplyParams loads it again. The attached record may be null, and the methods that use it
 * check for that.
 */
#include "meters/third_oct_spl_view_model.h"

#include <algorithm>
#include <cmath>

#include "meters/band_graph.h"
#include "meters/meter_text.h"
#include "meters/third_oct_spl_data.h"
#include "shell/ui/graph_helpers.h"

const double kSoneRanges[12] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 50, 100, 200};

namespace {

constexpr int kSoneRangeCount = 12;

int BandsOf(const CThirdOctSplData& r) { return std::clamp<int>(r.bandCount, 0, CThirdOctSplData::kMaxBands); }

}  // namespace

ThirdOctSplViewModel::ThirdOctSplViewModel(Oct3SplParams& s) : settings(s) { ApplyParams(); }

void ThirdOctSplViewModel::ApplyParams() {
    top = settings.magnTop;
    // The settings hold the top and the range, not the bottom: a top of 100 with a range of 80
    // gives 20.
    bottom = top - settings.magnRange;
    specificLoudness = settings.showSpecLoudness != 0;
    soneRange = settings.soneRange;
}

void ThirdOctSplViewModel::Fit() {
    if (!record) return;
    if (specificLoudness) {
        const double m = *std::max_element(record->specificLoudness, record->specificLoudness + kSpecificCount);
        soneRange = TableValueAbove(m, kSoneRanges, kSoneRangeCount);
        if (soneRange > 10) soneRange = std::ceil(soneRange);
        settings.soneRange = soneRange;
        return;
    }
    const int n = BandsOf(*record);
    // Without bands minmax_element would return the end pointer, which must not be dereferenced
    // below.
    if (n == 0) return;
    const auto [lo, hi] = std::minmax_element(record->bandLevels, record->bandLevels + n);
    BandGraphFit(*lo, *hi, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

void ThirdOctSplViewModel::StepTop(int a) {
    if (specificLoudness) {
        soneRange = a <= 0 ? TableValueBelow(soneRange, kSoneRanges, kSoneRangeCount)
                           : TableValueAbove(soneRange, kSoneRanges, kSoneRangeCount);
        settings.soneRange = soneRange;
        return;
    }
    BandGraphShift(a, -200.0, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

void ThirdOctSplViewModel::StepRange(int a) {
    if (specificLoudness) {
        // The sense is opposite to StepTop: a positive step picks the smaller sone range, and zero
        // counts as a step to the larger.
        soneRange = a > 0 ? TableValueBelow(soneRange, kSoneRanges, kSoneRangeCount)
                          : TableValueAbove(soneRange, kSoneRanges, kSoneRangeCount);
        settings.soneRange = soneRange;
        return;
    }
    BandGraphZoom(a, bottom, top);
    settings.magnTop = top;
    settings.magnRange = top - bottom;
}

int ThirdOctSplViewModel::SubGridParts(int divisionPixels) const {
    // The axis has ten divisions, so a sone range of 2 gives 0.2 per division.
    return BandGraphSubGridParts((specificLoudness ? soneRange : top - bottom) / 10, divisionPixels);
}

int ThirdOctSplViewModel::CursorFromX(double x) const {
    if (specificLoudness) {
        // Only NaN differs from itself; it would pass through the clamp, and its conversion to int
        // is undefined. Otherwise x = 37.4 rounds to 37 and gives entry 36.
        if (!(x == x)) return 0;
        return static_cast<int>(std::clamp(std::round(x) - 1, 0.0, double(kSpecificCount - 1)));
    }
    if (!record) return 0;
    return BandUnderFrequency(std::pow(10.0, x), record->bandFreqs, BandsOf(*record));
}

int ThirdOctSplViewModel::CursorCount() const {
    if (specificLoudness) return kSpecificCount;
    return record ? BandsOf(*record) : 0;
}

int ThirdOctSplViewModel::ClampCursor() {
    const int n = CursorCount();
    int& c = Cursor();
    // The result goes back through the reference, so the stored cursor is corrected too; an empty
    // record gives 0, as clamp needs a valid range.
    c = n > 0 ? std::clamp(c, 0, n - 1) : 0;
    return c;
}

double ThirdOctSplViewModel::CursorX() const {
    if (specificLoudness) return std::clamp(cursorLoudness, 0, kSpecificCount - 1) + 1.0;
    if (!record || BandsOf(*record) == 0) return 0;
    return std::log10(record->bandFreqs[std::clamp(cursorBand, 0, BandsOf(*record) - 1)]);
}

std::string ThirdOctSplViewModel::CursorReadout() const {
    if (!record) return "";
    if (specificLoudness) {
        const int k = std::clamp(cursorLoudness, 0, kSpecificCount - 1);
        return MeterFormat("Cursor: %7.1f Bark, %.2f Sone/bark", (k + 1) * 0.1, record->specificLoudness[k]);
    }
    if (BandsOf(*record) == 0) return "";
    const int k = std::clamp(cursorBand, 0, BandsOf(*record) - 1);
    return MeterFormat("Cursor: %7.1f Hz, %.2f %s", record->bandFreqs[k], record->bandLevels[k], "dB");
}

std::vector<std::pair<double, double>> ThirdOctSplViewModel::CurvePoints(const CThirdOctSplData& r) const {
    // A third-octave band reaches a sixth of an octave to each side of its centre, so the 1000 Hz
    // band runs from about 891 to 1122 Hz.
    if (!specificLoudness) return BandStaircase(r.bandFreqs, r.bandLevels, BandsOf(r), std::pow(2.0, 1.0 / 6));
    std::vector<std::pair<double, double>> points;
    points.reserve(kSpecificCount);
    for (int k = 0; k < kSpecificCount; ++k) points.emplace_back(k + 1.0, r.specificLoudness[k]);
    return points;
}
