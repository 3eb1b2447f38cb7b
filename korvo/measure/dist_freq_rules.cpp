/*
 * Holds the rules behind the distortion graph as functions that draw nothing themselves: autofits,
 * axis labels, visible curves, legend entries, and the read-out and footer texts. One table,
 * kQuantities, ties each quantity to its switches, data, count, pens and colours; curves, legend
 * and read-out all work from it. THD must stay its first row and the harmonics must keep their
 * order, since legend and read-out address rows by position. Stored counts are held to the array
 * size before they are used to index.
 */
#include "korvo/measure/dist_freq_rules.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "korvo/core/korvo_view_model.h"
#include "platform/numbers.h"

namespace {

// One quantity: its switches, its arrays and count, and its pen and legend
// colour on the current curve and on the overlay.
struct Quantity {
    const char* label;
    const char* overlayLabel;
    std::int32_t DistGraphSetup::*show;
    std::int32_t DistGraphSetup::*showOverlay;
    float (KorvoData::*percent)[KorvoData::kCapacity];
    // THD and D2 share distCount, while D3 and higher have counts of their own, so one quantity
    // may end before another.
    std::int32_t KorvoData::*count;
    int pen, overlayPen;    // KorvoPenIndex
    int word, overlayWord;  // KorvoColors word
};

// THD in overlay colour 8 on the current curve, the harmonics in plot colours
// 2 to 6; the overlay's in overlay colours 1 to 6.
constexpr Quantity kQuantities[kDistQuantities] = {
    {"THD", "THDo", &DistGraphSetup::showThd, &DistGraphSetup::showThdOvr, &KorvoData::thdPct, &KorvoData::distCount,
     kKorvoPenOverlay1 + 7, kKorvoPenOverlay1, KorvoColors::kOverlay1 + 7, KorvoColors::kOverlay1},
    {"D2", "D2o", &DistGraphSetup::showD2, &DistGraphSetup::showD2Ovr, &KorvoData::d2Pct, &KorvoData::distCount,
     kKorvoPenPlot1 + 1, kKorvoPenOverlay1 + 1, KorvoColors::kPlot1 + 1, KorvoColors::kOverlay1 + 1},
    {"D3", "D3o", &DistGraphSetup::showD3, &DistGraphSetup::showD3Ovr, &KorvoData::d3Pct, &KorvoData::d3Count,
     kKorvoPenPlot1 + 2, kKorvoPenOverlay1 + 2, KorvoColors::kPlot1 + 2, KorvoColors::kOverlay1 + 2},
    {"D4", "D4o", &DistGraphSetup::showD4, &DistGraphSetup::showD4Ovr, &KorvoData::d4Pct, &KorvoData::d4Count,
     kKorvoPenPlot1 + 3, kKorvoPenOverlay1 + 3, KorvoColors::kPlot1 + 3, KorvoColors::kOverlay1 + 3},
    {"D5", "D5o", &DistGraphSetup::showD5, &DistGraphSetup::showD5Ovr, &KorvoData::d5Pct, &KorvoData::d5Count,
     kKorvoPenPlot1 + 4, kKorvoPenOverlay1 + 4, KorvoColors::kPlot1 + 4, KorvoColors::kOverlay1 + 4},
    {"D6+", "D6o+", &DistGraphSetup::showD6, &DistGraphSetup::showD6Ovr, &KorvoData::d6Pct, &KorvoData::d6Count,
     kKorvoPenPlot1 + 5, kKorvoPenOverlay1 + 5, KorvoColors::kPlot1 + 5, KorvoColors::kOverlay1 + 5},
};

// A count held within the arrays.
int Held(std::int32_t n) { return std::clamp<std::int32_t>(n, 0, KorvoData::kMaxPoints); }

int CountOf(const KorvoData& c, const Quantity& q) { return Held(c.*q.count); }

// distCount decides for all quantities: when it is 0, DistCurves and DistReadOut return nothing,
// even if D3 or higher has a count of its own.
bool HasDistortion(const KorvoData& c) { return !c.IsEmpty() && Held(c.distCount) > 0; }

std::string PercentAxisLabel(double v) { return DistPercentLabel(static_cast<float>(v)); }
std::string FrequencyAxisLabel(double v) { return DistFrequencyLabel(static_cast<float>(v)); }

constexpr double kLimitOnLine = 1e-4;

}  // namespace

// Compares exactly, so it finds values taken from the same list, not ones that were rounded on the
// way. The first match wins; a missing value or a null list gives 0.
int DistListIndex(const float* list, int n, float value) {
    for (int i = 0; list && i < n; ++i)
        if (list[i] == value) return i;
    return 0;
}

// Writes five decimals and strips the trailing zeros: 0.01000 becomes 0.01, and 100.00000 loses
// its zeros and then the bare point to become 100. The test for a point protects the zeros of a
// whole number.
std::string DistListText(float value) {
    std::string s = plat::FormatFixed(value, 5);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// The top is the smallest of 1, 10 and 100 that is not below pctMax, so 3.2 gives 10, and anything
// above 100 still gives 100. Without distortion points the outputs are left untouched.
bool DistPercentAutofit(const KorvoData& c, float& top, float& bottom) {
    if (c.distCount <= 0) return false;
    top = 100;
    for (float v : {1.0f, 10.0f, 100.0f}) {
        if (v >= c.pctMax) {
            top = v;
            break;
        }
    }
    bottom = kDistBottomList.back();
    // The first entry not above pctMin wins, so the fit is closest only if the list runs from high
    // to low. If no entry is low enough, the last one stays.
    for (float v : kDistBottomList) {
        if (v <= c.pctMin) {
            bottom = v;
            break;
        }
    }
    return true;
}

bool DistFrequencyAutofit(const KorvoData& c, float& low, float& high) {
    const int n = Held(c.distCount);
    if (n <= 0) return false;
    // The first and last points stand for the lowest and highest frequency, so freq must ascend.
    const float a = c.freq[0], b = c.freq[n - 1];
    high = kDistHighList.back();
    for (float v : kDistHighList) {
        if (v >= b) {
            high = v;
            break;
        }
    }
    low = kDistLowList.front();
    // Searched from the back, as the upper limit is from the front: with ascending lists, each
    // limit becomes the nearest entry that still encloses the points. A frequency beyond the list
    // keeps the outermost entry set before the loop.
    for (auto it = kDistLowList.rbegin(); it != kDistLowList.rend(); ++it) {
        if (*it <= a) {
            low = *it;
            break;
        }
    }
    return true;
}

std::string DistPercentLabel(float v) {
    // Each threshold lies 1% under a power of ten because a float can fall just short of it: 0.01f
    // is about 0.0099999998, which passes 0.0099 and prints as 0.01. Against 0.01 it would fail
    // and print as 0.010.
    constexpr double kFrom[] = {0.099, 0.0099, 0.00099, 0.000099, 0.0000099, 0.00000099};
    for (int decimals = 1; decimals <= 6; ++decimals)
        if (v >= kFrom[decimals - 1]) return plat::FormatFixed(v, decimals);
    return plat::FormatPrintf("%f", static_cast<double>(v));
}

std::string DistFrequencyLabel(float f) { return KorvoFrequencyLabel(f); }

// A range of 20 to 20000 Hz has a ratio of 1000 and gets fine labels at any width; 1 to 100000 Hz
// gets them only from 300 pixels.
bool DistFineLabels(float low, float high, int plotWidth) { return high / low <= 20000 || plotWidth >= 300; }

std::vector<KorvoAxisLine> DistPercentAxisLines(float bottom, float top) {
    return KorvoLogAxisLines(bottom, top, false, PercentAxisLabel, kLimitOnLine);
}

std::vector<KorvoAxisLine> DistFrequencyAxisLines(float low, float high, int plotWidth) {
    return KorvoLogAxisLines(low, high, DistFineLabels(low, high, plotWidth), FrequencyAxisLabel, kLimitOnLine);
}

std::vector<DistCurve> DistCurves(const DistGraphSetup& s, const KorvoData& c, bool overlay) {
    std::vector<DistCurve> curves;
    if (!HasDistortion(c)) return curves;
    // Table order becomes drawing order, so where curves cross, THD lies lowest and D6+ on top.
    for (const Quantity& q : kQuantities) {
        const int n = CountOf(c, q);
        if (!(s.*(overlay ? q.showOverlay : q.show)) || n == 0) continue;
        curves.push_back({c.freq, c.*q.percent, n, overlay ? q.overlayPen : q.pen});
    }
    return curves;
}

std::vector<DistLegendEntry> DistLegend(const DistGraphSetup& s, const KorvoData& current, const KorvoData* overlay,
                                        int* lastSlot) {
    std::vector<DistLegendEntry> entries;
    // With all six quantities shown on both curves, D2 to D6+ take slots 1 to 5 and THD slot 6.
    // The overlay starts at 6 + 2 = 8 and its THD takes 13, which lastSlot also receives.
    int k = 1;
    auto add = [&](const KorvoData& c, bool ovr) {
        // D2 … D6+ upwards, each a slot of its own; THD last, in the next slot.
        for (int i = 1; i <= kDistQuantities; ++i) {
            // The remainder turns 1 to 6 into rows 1, 2, 3, 4, 5, 0, which puts THD last.
            const Quantity& q = kQuantities[i % kDistQuantities];
            if (!(s.*(ovr ? q.showOverlay : q.show)) || CountOf(c, q) == 0) continue;
            entries.push_back({ovr ? q.overlayLabel : q.label, k, ovr ? q.overlayWord : q.word});
            // THD does not advance k, so lastSlot is THD's own slot when it is shown and otherwise
            // one past the last harmonic.
            if (&q != &kQuantities[0]) ++k;
        }
    };
    add(current, false);
    if (overlay) {
        k += 2;
        add(*overlay, true);
    }
    if (lastSlot) *lastSlot = k;
    return entries;
}

// With the plot from 20 to 300, last slot 6 and both heights 14, the legend reaches up to 300 - 84
// = 216 and five letters reach down to 20 + 5 * 12 = 80, so the name fits.
bool DistProgramNameVertical(int plotTop, int plotBottom, int lastSlot, int legendHeight, int nameHeight,
                             int letters) {
    return plotBottom - lastSlot * legendHeight > plotTop + letters * (nameHeight - 2);
}

std::vector<std::string> DistReadOut(const DistGraphSetup& s, const KorvoData& c) {
    if (!HasDistortion(c)) return {};
    const int i = std::clamp<std::int32_t>(c.cursor, 0, Held(c.count) - 1);
    auto part = [&](const Quantity& q, const char* format) {
        // A cursor at 80 on a curve with only 60 points of D5 leaves D5 out, just as its switch
        // would.
        if (!(s.*q.show) || i >= CountOf(c, q)) return std::string();
        return plat::FormatPrintf(format, static_cast<double>((c.*q.percent)[i]));
    };
    auto finish = [](std::string line) { return line.empty() ? line : line + " %"; };
    return {plat::FormatPrintf("f: %.1fHz  ", static_cast<double>(c.freq[i])),
            finish(part(kQuantities[0], "THD:%.5f  ") + part(kQuantities[1], "D2:%.5f  ") +
                   part(kQuantities[2], "D3:%.5f")),
            finish(part(kQuantities[3], "D4:%.5f  ") + part(kQuantities[4], "D5:%.5f  ") +
                   part(kQuantities[5], "D6+:%.5f"))};
}

// Hands out the present step and lengthens the next by 1. It stops at INT_MAX, since going further
// would overflow a signed int.
int DistKeyStep::Next() {
    const int n = step_;
    if (step_ < INT_MAX) ++step_;
    return n;
}

// Looks at the switches alone; whether an overlay exists is for the caller to check.
bool DistAnyOverlaySwitch(const DistGraphSetup& s) {
    for (const Quantity& q : kQuantities)
        if (s.*q.showOverlay) return true;
    return false;
}

// A null overlayName leaves out the second part. Title amp with overlay ref gives "File: amp  Ovr:
// ref".
std::string DistFooterFileText(const std::string& title, const std::string* overlayName) {
    std::string text = "File: " + title;
    if (overlayName) text += "  Ovr: " + *overlayName;
    return text;
}

// Aligns the date's right end with the plot but keeps it 10 pixels clear of the file text. With
// date width 90, plot right 400 and graph width 460, text ending at 200 gives 310; text ending at
// 380 would push the date's end to 480, so the result is -1.
int DistFooterDateX(int textEnd, int dateWidth, int plotRight, int graphWidth) {
    const int x = std::max(plotRight - dateWidth, textEnd + 10);
    return x + dateWidth <= graphWidth ? x : -1;
}
