/*
 * Carries axis limits and flags between the settings record, the dialog's FrParValues and the
 * graph's model. The settings hold two phase pairs, and unwrap picks which one is read or written.
 * Frequencies are whole Hz in the dialog and floats on both other sides. Field ranges are not
 * checked here.
 */
#include "frwin/fr_par_model.h"

#include <algorithm>
#include <cmath>

#include "shell/core/sorv_records.h"

namespace {

// Drops the fraction, so 19.9 gives 19. The clamp keeps the cast within int, where a larger float
// would be undefined behaviour, and NaN or infinity gives 0.
int TruncatedHz(float f) { return std::isfinite(f) ? static_cast<int>(std::clamp(f, -1e9f, 1e9f)) : 0; }

}  // namespace

FrParEnabled FrParFieldsFor(int plotType) {
    if (plotType == 2) return {false, true, false};
    if (plotType == 4) return {false, false, true};
    return {true, false, false};
}

FrParValues FrParFromSettings(const FrViewParams& s, const FrModel& graph) {
    // FrParDefaults copies from whichever record it is given, so it serves the current settings as
    // well.
    FrParValues v = FrParDefaults(s, graph.unwrap);
    v.magTop = graph.magnitudeTop;
    return v;
}

FrParValues FrParDefaults(const FrViewParams& d, bool unwrap) {
    FrParValues v;
    v.magTop = d.magnTop;
    v.magRange = d.magnRange;
    v.phaseTop = unwrap ? d.phaseTop2 : d.phaseTop;
    v.phaseRange = unwrap ? d.phaseRange2 : d.phaseRange;
    v.gdTop = d.gdTop;
    v.gdRange = d.gdRange;
    v.high = TruncatedHz(d.freqHigh);
    v.low = TruncatedHz(d.freqLow);
    v.timeBandwidth = d.timeBandwidth != 0;
    v.thickLine = d.thickLine != 0;
    return v;
}

// At 48000 Hz with bins of 2.5 Hz, low is 2 and high is 23997. A bin of 0.5 Hz truncates to 0 and
// is raised to 1.
void FrParViewAll(FrParValues& v, float binWidth, float sampleRate) {
    v.low = std::max(TruncatedHz(binWidth), 1);
    v.high = std::min(TruncatedHz(sampleRate / 2.0f - binWidth), 50000);
}

void FrParStore(const FrParValues& v, FrViewParams& s, bool unwrap) {
    s.magnTop = v.magTop;
    s.magnRange = v.magRange;
    s.timeBandwidth = v.timeBandwidth ? 1 : 0;
    s.thickLine = v.thickLine ? 1 : 0;
    s.gdTop = v.gdTop;
    s.gdRange = v.gdRange;
    (unwrap ? s.phaseTop2 : s.phaseTop) = v.phaseTop;
    (unwrap ? s.phaseRange2 : s.phaseRange) = v.phaseRange;
    // Equal or reversed limits are dropped as a pair and the old ones stay, while the other fields
    // are still stored. Equal limits would leave the frequency axis no width.
    if (v.low < v.high) {
        s.freqLow = static_cast<float>(v.low);
        s.freqHigh = static_cast<float>(v.high);
    }
}

void FrParApply(const FrParValues& v, FrModel& g) {
    g.magnitudeTop = v.magTop;
    g.magnitudeRange = v.magRange;
    g.phaseTop = v.phaseTop;
    g.phaseRange = v.phaseRange;
    g.groupDelayTop = v.gdTop;
    g.groupDelayRange = v.gdRange;
    if (v.low < v.high) {
        g.lowFrequency = static_cast<float>(v.low);
        g.highFrequency = static_cast<float>(v.high);
    }
    g.timeBandwidth = v.timeBandwidth;
}
