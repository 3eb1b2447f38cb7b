/*
 * Answers questions about modes, level texts and delay input from one constant table and a few
 * functions that keep no state. ModeLayoutOf searches kLayouts by mode number, and the row it
 * returns tells which bars to show. StatusPaneTexts builds its candidates from InputLevelText and
 * the same table rows, so a change of wording there also reaches the texts used for sizing.
 */
#include "shell/core/frame_modes.h"

#include <cmath>
#include <cstdio>

#include "platform/numbers.h"

namespace {

constexpr ModeLayout kLayouts[] = {
    {kModeImpulseResponse, kToolbarIr, kMenuIr, false, false, true, true, false, " Impulse Response",
     "Impulse Response", false},
    {kModeSpectrum, kToolbarRealTime, kMenuSpectrum, true, false, false, false, true, " Spectrum Analyzer",
     "Spectrum Analyzer", true},
    {kModeFr2, kToolbarRealTime, kMenuFr, false, true, false, false, true, " Frequency response 2Ch",
     "Frequency response 2Ch", true},
    {kModeFr1, kToolbarRealTime, kMenuFr, false, true, false, false, true, " Frequency response 1Ch",
     "Frequency response 1Ch", true},
};

}  // namespace

bool ModeLayout::IsBarShown(int bar) const {
    switch (bar) {
        case kBarAnalyzer: return analyzerBar;
        case kBarFr: return frBar;
        case kBarIr: return irBar;
        case kBarIrView: return irViewBar;
        case kBarAxis: return axisBar;
        default: return false;
    }
}

const ModeLayout* ModeLayoutOf(int mode) {
    for (const ModeLayout& l : kLayouts)
        if (l.mode == mode) return &l;
    return nullptr;
}

std::string InputLevelText(char channel, float peak) {
    // A peak that is not a number counts as full scale.
    double p = std::isnan(peak) ? 1.0 : std::fmin(static_cast<double>(peak), 1.0);
    // The floor keeps a zero or negative peak away from log10. A peak of 0.5 gives 20 * log10(0.5)
    // = -6.02, shown as -6.0dB.
    const double db = p < 0.00001 ? -100.0 : 20.0 * std::log10(p);
    std::string text = " ";
    text += channel;
    text += ':';
    if (db > -0.01) return text + "OVRL";
    return text + plat::FormatFixed(db, 1) + "dB";
}

std::vector<std::string> StatusPaneTexts(int pane) {
    std::vector<std::string> texts;
    if (pane == 1 || pane == 2) {
        const char channel = pane == 1 ? 'L' : 'R';
        texts.push_back(InputLevelText(channel, 1.0f));
        // Dividing by 200 makes each step 0.1 dB. The factor 0.999 moves a value about 0.009 dB
        // down, off the exact tenth: tenths = 60 gives 0.5007, or -6.009 dB, shown as -6.0dB.
        for (int tenths = 0; tenths <= 1000; ++tenths)
            texts.push_back(InputLevelText(channel, float(std::pow(10.0, -tenths / 200.0) * 0.999)));
        texts.push_back(InputLevelText(channel, 0.0f));
    } else if (pane == 3) {
        for (int m : kModes)
            if (const ModeLayout* l = ModeLayoutOf(m)) texts.push_back(l->paneText);
    }
    return texts;
}

DelayText CheckDelayText(const std::string& text, double lo, double hi, double* value) {
    if (text.empty() || text == "-" || text == "." || text == "-.") return DelayText::kIncomplete;
    // Letters are refused before parsing, so an exponent form such as 1e3 is invalid here.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return DelayText::kInvalid;
    double v = 0;
    if (!plat::ParseDouble(text, v) || !std::isfinite(v) || v < lo || v > hi) return DelayText::kInvalid;
    if (value) *value = v;
    return DelayText::kValid;
}
