// The window-free rules of Korvo's graph family: the margins of each kind,
// the lines and labels of a logarithmic or linear axis, whether an axis can be
// drawn at all, and the height a caption adds below a copy.
#pragma once

#include <string>
#include <vector>

#include "korvo/core/korvo_records.h"

enum class KorvoGraphKind { Displace, DistVStep, Linearity, DistGraph };

// The kind's window class name and the sample text its margins are measured by.
const char* KorvoGraphClassName(KorvoGraphKind kind);
const char* KorvoGraphSampleText(KorvoGraphKind kind);

struct KorvoMargins {
    int left, right, top, bottom;
};
// cx, cy: extent of the kind's sample text in the small font ("12345678",
// for DistGraph "123456789"); fractions rounded down. Sides cx + 2 (DistGraph:
// cx left, 5/6 of it right); top and bottom 3.5 cy (DistVStep and Linearity 3 cy).
KorvoMargins KorvoGraphMargins(KorvoGraphKind kind, int cx, int cy);

struct KorvoAxisLine {
    double position;  // world units: log10 of the value on a logarithmic axis
    bool decade;      // grid pen (decades, linear divisions); else sub-grid pen
    bool labelled;
    std::string label;
};
// log axis lo..hi (both > 0), positions in log10 units, ascending: every decade
// and every m * 10^k (m = 2..9) inside [lo, hi]; decades labelled, m = 2 and 5
// labelled only with fineLabels. Labels are the values by KorvoFormatNumber.
std::vector<KorvoAxisLine> KorvoLogAxisLines(double lo, double hi, bool fineLabels);
// The same with the labels by `label` and a line kept at either end when the
// limit lies within `relTolerance` (relative) of it.
std::vector<KorvoAxisLine> KorvoLogAxisLines(double lo, double hi, bool fineLabels, std::string (*label)(double),
                                             double relTolerance);
// Linear axis lo..hi: divisions + 1 labelled lines at lo + i (hi - lo) / divisions.
std::vector<KorvoAxisLine> KorvoLinearAxisLines(double lo, double hi, int divisions);
// Divisions of a linear axis.
inline constexpr int kKorvoVerticalDivisions = 10;
inline constexpr int kKorvoHorizontalDivisions = 5;

// Whether an axis can be mapped: finite limits with lo < hi, and on a
// logarithmic axis both above 0. A graph with an axis that cannot draws its
// frame only.
bool KorvoAxisDrawable(double lo, double hi, bool logarithmic);

// height added below a copied graph: lines * lineHeight + 4, 0 without lines
int KorvoCaptionExtraHeight(bool addFileAndDate, bool hasCaption, int lineHeight);

// The refusal of a setup dialog's axis pair: "" when low < high, else the
// message shown before the dialog stays open.
inline constexpr const char* kKorvoLowHighText = "Low value must be lower than high value!";
std::string KorvoLowHighCheck(double low, double high);

// One legend row of a graph with overlays: its text and the KorvoColors word
// of its swatch (plot 1 = 0 for the current curve, overlay 17 + index mod 15).
struct KorvoLegendRow {
    std::string text;
    int colorWord;
};

// An overlay's colour index as one of the scheme's 15 overlay colours.
inline int KorvoOverlaySlot(int colorIndex) {
    return ((colorIndex % kKorvoOverlayColors) + kKorvoOverlayColors) % kKorvoOverlayColors;
}
