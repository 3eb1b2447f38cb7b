/*
 * Turns powers into dB curves and finds the extremes that the axis fitting needs. The compensation
 * is subtracted in dB here, while an overlay already had it divided out of its powers, so
 * RtOverlayBinCurve does not apply it again.
 */
#include "analyzer/rt_levels.h"

#include <algorithm>
#include <cmath>

#include "analyzer/overlay_record.h"
#include "audio/fr_comp.h"
#include "dsp/bands.h"
#include "shell/core/sorv_records.h"

void RtBinLevels(const float* power, float* levels, int fftSize, float offset, float& minLevel, float& maxLevel) {
    const int half = fftSize / 2;
    if (half < 2) return;
    const float* table = theFrComp.useComp ? SorvMicCompTableGet() : nullptr;
    for (int k = 1; k < half; ++k) {
        float l = float(offset + 10.0 * std::log10(double(power[k])));
        // A zero power gives minus infinity, which this test keeps away from the table; it still
        // counts for the minimum below.
        if (table != nullptr && l > -200.0f && l < 200.0f) l -= table[k];
        levels[k] = l;
    }
    const auto [lo, hi] = std::minmax_element(levels + 1, levels + half);
    minLevel = *lo;
    maxLevel = *hi;
}

void RtCompensateBands(FracOctaveBands& b, float& minLevel, float& maxLevel) {
    if (theFrComp.useComp) theFrComp.SubtractFromCurve(b.centres, b.levels, b.count);
    // Without bands the search would return the end pointer, which must not be read.
    if (b.count <= 0) return;
    const auto [lo, hi] = std::minmax_element(b.levels, b.levels + b.count);
    minLevel = *lo;
    maxLevel = *hi;
}

void RtOverlayBinCurve(CSpectrumOverlay& o, float offset) {
    if (!o.Exists()) return;
    float* curve = o.buffer.get();
    for (int k = 1; k < o.pointCount / 2; ++k)
        curve[k] = float(offset + 10.0 * std::log10(std::max(double(o.power[k]), 1e-30)));
}
