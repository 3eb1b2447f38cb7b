// The distortion-against-frequency window without a window: the range lists
// of its four combos, the two autofits, the axis lines and labels, the legend
// slots, the read-out, the key step of a held arrow key, the curves to draw
// with their pens, and the copy's file line. The graph's switches and ranges
// are one DistGraphSetup (korvo_records.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "korvo/core/korvo_data.h"
#include "korvo/core/korvo_records.h"
#include "korvo/measure/korvo_graph_rules.h"

// The combos' lists, index 0 first: percent top and bottom, lower and upper
// frequency (Hz).
inline constexpr std::array<float, 3> kDistTopList{100, 10, 1};
inline constexpr std::array<float, 5> kDistBottomList{0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
inline constexpr std::array<float, 7> kDistLowList{5, 10, 20, 50, 100, 200, 500};
inline constexpr std::array<float, 7> kDistHighList{1000, 2000, 5000, 10000, 20000, 30000, 50000};

// Position of the value in the list by exact comparison; 0 when it is not there.
int DistListIndex(const float* list, int n, float value);
template <std::size_t N>
int DistListIndex(const std::array<float, N>& list, float value) {
    return DistListIndex(list.data(), static_cast<int>(N), value);
}
// The list's entry at an index; entry 0 for an index outside the list.
template <std::size_t N>
float DistListValue(const std::array<float, N>& list, int index) {
    return index >= 0 && index < static_cast<int>(N) ? list[static_cast<std::size_t>(index)] : list[0];
}
// A list entry as its combo shows it ("100", "0.00001", "50000").
std::string DistListText(float value);

// Percent autofit from the curve's pctMax and pctMin: top the first of 1, 10,
// 100 at or above the largest value (100 when none is), bottom the first of
// 0.1 … 0.00001 at or below the smallest (0.00001 when none is). False, and
// nothing changed, when the curve has no distortion points (distCount 0).
bool DistPercentAutofit(const KorvoData& c, float& top, float& bottom);
// Frequency autofit from freq[0] and freq[distCount - 1]: high the first of
// the upper list at or above the last (50000 when none is), low the first of
// 500, 200 … 5 at or below the first (5 when none is). False, nothing
// changed, without distortion points.
bool DistFrequencyAutofit(const KorvoData& c, float& low, float& high);

// A percentage label: "%.1f" from 0.099, "%.2f" from 0.0099 and so on down
// to "%.6f" from 0.00000099, else "%f".
std::string DistPercentLabel(float v);
// A frequency label: from 999.5 "%dk" with the thousands rounded, else "%d" rounded.
std::string DistFrequencyLabel(float f);
// Labels at 2 and 5 of each decade: a span high/low of at most 20000, or a
// plot at least 300 pixels wide.
bool DistFineLabels(float low, float high, int plotWidth);
// The lines of the two axes (positions in log10 units); a limit that lies on
// a line within a relative 1e-4 keeps that line.
std::vector<KorvoAxisLine> DistPercentAxisLines(float bottom, float top);
std::vector<KorvoAxisLine> DistFrequencyAxisLines(float low, float high, int plotWidth);

// The six quantities in drawing order: THD, D2, D3, D4, D5, D6+.
inline constexpr int kDistQuantities = 6;
// One curve to draw: the percentages, how many, and its pen (KorvoPenIndex).
struct DistCurve {
    const float* frequency;
    const float* percent;
    int count;
    int pen;
};
// The curves of the switches that are on and whose count is not 0, in drawing
// order; `overlay` picks the overlay switches and pens. Nothing for a curve
// without distortion points. Counts are held within the curve's arrays.
std::vector<DistCurve> DistCurves(const DistGraphSetup& s, const KorvoData& c, bool overlay);

// A legend entry: its label, its slot counted from the plot's bottom
// upwards (1 the lowest) and the KorvoColors word of its box.
struct DistLegendEntry {
    std::string label;
    int slot;
    int colorWord;
};
// The counter starts at 1: the current curve's entries D2 … D6+ each take
// its slot and advance it, THD takes its slot without advancing it; with a
// shown overlay (null: none) the counter moves up 2 and the overlay's "D2o" …
// "D6o+" and "THDo" follow by the same rule. An entry shows when its switch
// is on and its count is not 0. *lastSlot (when given) is the counter as the
// legend leaves it.
std::vector<DistLegendEntry> DistLegend(const DistGraphSetup& s, const KorvoData& current, const KorvoData* overlay,
                                        int* lastSlot);
// Whether the program name goes down the right margin one letter a line: the
// legend's top (plotBottom - lastSlot * legendHeight) lies lower than the
// plot's top plus one pitch (nameHeight - 2) per letter.
bool DistProgramNameVertical(int plotTop, int plotBottom, int lastSlot, int legendHeight, int nameHeight,
                             int letters);

// The read-out at the cursor: {"f: %.1fHz  ", line 1 (THD, D2, D3), line 2
// (D4, D5, D6+)}, each quantity when its switch is on and the cursor lies
// within its count, " %" after a line that is not empty. Empty when the
// current curve has no distortion points.
std::vector<std::string> DistReadOut(const DistGraphSetup& s, const KorvoData& c);

// The cursor step of a held arrow key: 1, 2, 3 … per repeated key-down,
// back to 1 when the key is released.
class DistKeyStep {
public:
    int Next();
    void Release() { step_ = 1; }

private:
    int step_ = 1;
};

// Whether any of the six overlay switches is on.
bool DistAnyOverlaySwitch(const DistGraphSetup& s);

// The copy's file line: "File: " and the title, then "  Ovr: " and the
// overlay's name when one is given.
std::string DistFooterFileText(const std::string& title, const std::string* overlayName);
// Left edge of the date on the file line: right-aligned to the plot's right
// edge, or 10 pixels after the text when that would overlap it; -1 (no date)
// when it then does not fit inside the graph's width.
int DistFooterDateX(int textEnd, int dateWidth, int plotRight, int graphWidth);
// The copy's time: "%Y-%m-%d %H:%M:%S" (one blank) of a broken-down time.
inline constexpr const char* kDistFooterDateFormat = "%Y-%m-%d %H:%M:%S";
