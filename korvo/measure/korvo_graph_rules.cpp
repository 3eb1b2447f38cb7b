/*
 * Works out what a graph needs before anything is drawn: margins from the extent of a sample text,
 * axis lines with their labels, and the extra height of a caption. Both axis builders ask
 * KorvoAxisDrawable first and return no lines when it refuses the limits. No state is kept between
 * calls, so their order does not matter.
 */
#include "korvo/measure/korvo_graph_rules.h"

#include <algorithm>
#include <cmath>

#include "korvo/core/korvo_ui_util.h"
#include "shell/ui/graph_axis.h"

const char* KorvoGraphClassName(KorvoGraphKind kind) {
    switch (kind) {
        case KorvoGraphKind::Displace: return "DisplaceCtrlClass";
        case KorvoGraphKind::DistVStep: return "DistVStepCtrlClass";
        case KorvoGraphKind::Linearity: return "LinearityCtrlClass";
        case KorvoGraphKind::DistGraph: return "DistGraphClass";
    }
    return "DisplaceCtrlClass";
}

const char* KorvoGraphSampleText(KorvoGraphKind kind) {
    return kind == KorvoGraphKind::DistGraph ? "123456789" : "12345678";
}

KorvoMargins KorvoGraphMargins(KorvoGraphKind kind, int cx, int cy) {
    // Three and a half text lines in integers. Multiplying first matters: cy = 13 gives 91 / 2 =
    // 45, while 7 / 2 taken first would give 39.
    const int threeAndHalf = cy * 7 / 2;
    switch (kind) {
        case KorvoGraphKind::Displace: return {cx + 2, cx + 2, threeAndHalf, threeAndHalf};
        case KorvoGraphKind::DistVStep:
        case KorvoGraphKind::Linearity: return {cx + 2, cx + 2, 3 * cy, 3 * cy};
        case KorvoGraphKind::DistGraph: return {cx, cx * 5 / 6, threeAndHalf, threeAndHalf};
    }
    return {cx + 2, cx + 2, threeAndHalf, threeAndHalf};
}

namespace {
std::string Label(double value) {
    std::string s;
    KorvoFormatNumber(s, static_cast<float>(value));
    return s;
}
}  // namespace

std::vector<KorvoAxisLine> KorvoLogAxisLines(double lo, double hi, bool fineLabels) {
    // Slack of single precision, so a limit of a settings record that is a
    // decade in float (0.1f) still has its line.
    return KorvoLogAxisLines(lo, hi, fineLabels, Label, std::pow(10.0, 1e-6) - 1.0);
}

std::vector<KorvoAxisLine> KorvoLogAxisLines(double lo, double hi, bool fineLabels, std::string (*label)(double),
                                             double relTolerance) {
    std::vector<KorvoAxisLine> lines;
    if (!KorvoAxisDrawable(lo, hi, true)) return lines;
    const double a = std::log10(lo), b = std::log10(hi);
    // A relative tolerance on a value is a constant distance in log10, so one eps serves both
    // ends. A negative tolerance counts as 0.
    const double eps = std::log10(1.0 + std::max(0.0, relTolerance));
    // For 20..2000 the loop runs k = 1..3: 10 is skipped as below lo, 20 is the first line and
    // 2000 the last.
    for (int k = static_cast<int>(std::floor(a + eps)); k <= b + eps; ++k) {
        for (int m = 1; m <= 9; ++m) {
            const double p = k + std::log10(static_cast<double>(m));
            if (p < a - eps || p > b + eps) continue;
            const bool decade = m == 1;
            const bool labelled = decade || (fineLabels && (m == 2 || m == 5));
            const double value = m * std::pow(10.0, k);
            lines.push_back({p, decade, labelled, labelled ? (label ? label : Label)(value) : std::string()});
        }
    }
    return lines;
}

std::vector<KorvoAxisLine> KorvoLinearAxisLines(double lo, double hi, int divisions) {
    std::vector<KorvoAxisLine> lines;
    // divisions is the divisor below, so anything under 1 gives no lines.
    if (!KorvoAxisDrawable(lo, hi, false) || divisions < 1) return lines;
    for (int i = 0; i <= divisions; ++i) {
        const double v = lo + i * (hi - lo) / divisions;
        lines.push_back({v, true, true, Label(v)});
    }
    return lines;
}

bool KorvoAxisDrawable(double lo, double hi, bool logarithmic) {
    // Written as !(lo < hi) so that equal limits fail too; they would leave no span to scale by.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return false;
    return !logarithmic || lo > 0;
}

int KorvoCaptionExtraHeight(bool addFileAndDate, bool hasCaption, int lineHeight) {
    return FooterExtraHeight(PlainFooterLines(addFileAndDate, hasCaption), lineHeight);
}

// Equal values are refused as well, and so is NaN, because low < high is false for both.
std::string KorvoLowHighCheck(double low, double high) {
    return low < high ? std::string() : std::string(kKorvoLowHighText);
}
