/*
 * Works out axis steps, fitted tops, cursor picks and drawing bounds from the values passed in,
 * with no state of its own. Tops, ranges, limits and cursors given by reference are changed in
 * place, and a refused step leaves them alone. The bool of the frequency steps tells the caller
 * whether the limit belongs in its settings record, not whether it moved on the linear axis. The
 * peak picks go from pixel to frequency to bin, then search the levels around that bin.
 */
#include "analyzer/rt_graph_rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "analyzer/overlay_record.h"
#include "platform/numbers.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr float kTopLimit = 200.0f;
constexpr float kFreqMax = 100000.0f, kFreqMin = 0.1f;

// The clamp keeps the rounded value within an int, so a huge or infinite quotient still gives a
// defined result.
int RoundToInt(double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

std::string RtFixedWidth(double v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    // Text already longer than width is returned whole, not cut.
    if (int(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), ' ');
    return s;
}

float VamLinearGridStep(float low, float high) {
    double s = (double(high) - low) / 10.0;
    double unit = 0;
    // For 20 to 20000 a tenth of the span is 1998, the unit 1000, and rounding up gives a step of
    // 2000. Below 0.01 no unit applies and the bare tenth is returned.
    if (s > 10000) unit = 10000;
    else if (s >= 1000) unit = 1000;
    else if (s >= 100) unit = 100;
    else if (s >= 10) unit = 10;
    else if (s >= 1) unit = 1;
    else if (s >= 0.1) unit = 0.1;
    else if (s >= 0.01) unit = 0.01;
    if (unit > 0) {
        // Whole units, with float noise (0.30000001 of 0.1) not counted as one more.
        const double n = std::ceil(s / unit - 1e-6);
        s = n * unit;
    }
    return float(s);
}

std::string VamLevelLabel(float level, float range) { return RtFixedWidth(level, 6, range < 2.0f ? 2 : 1); }

int RtLevelDivisions(float r, bool sevenGroup) {
    // The comparison is exact, so a range that is only close to a listed value falls through to 10
    // divisions.
    auto in = [r](std::initializer_list<float> list) {
        for (float v : list)
            if (r == v) return true;
        return false;
    };
    if (in({120.0f, 80.0f, 40.0f, 12.0f, 8.0f, 4.0f, 1.2f, 0.8f, 0.4f})) return 8;
    if (in({90.0f, 45.0f, 9.0f, 0.9f})) return 9;
    if (sevenGroup && in({140.0f, 70.0f, 35.0f, 14.0f, 7.0f, 3.5f, 1.4f, 0.7f, 0.35f})) return 7;
    return 10;
}

float RtFitTop(float top, float range, int divisions, float maxLevel) {
    const float d = range / float(divisions);
    // With top 20 and divisions of 10 dB, a maximum of 12 keeps the top. A maximum of 5 is fitted
    // anew, and so is one of exactly 20, since the top must lie above it.
    if (top > maxLevel && maxLevel >= top - d) return top;
    return RoundAxisMax(maxLevel, d);
}

float RtFitGraphTop(float fitted, float range, float& bottom) {
    float top = std::min(fitted, kTopLimit);
    bottom = top - range;
    // A fitted top of -150 with a range of 100 would put the bottom at -250; it becomes -200 and
    // the top moves to -100, so the range is kept.
    if (bottom < -kTopLimit) {
        bottom = -kTopLimit;
        top = range - kTopLimit;
    }
    return top;
}

void RtStepLevelTop(float& top, float range, float d, int direction) {
    float step = d;
    if (d < 0.1f) step = 0.1f;
    else if (d > 1.0f && d < 5.0f) step = 1.0f;
    if (direction < 0) {
        if (top < kTopLimit) top = RoundAxisMax(top + step, d);
    } else if (top - range > -kTopLimit) {
        // Lowering rounds up to a tenth of a dB, not to a whole division: with 2 dB per division
        // the step is 1, and a top of 20 becomes 19.
        top = float(std::ceil(double(top - step) * 10.0) / 10.0);
    }
}

bool RtStepLevelRange(float& range, int direction) {
    const float r = direction >= 0 ? StepDownDbRange(range) : StepUpDbRange(range);
    if (direction >= 0 ? r < 0.5f : r > 200.0f) return false;
    range = r;
    return true;
}

bool RtStepFreqLow(float& low, float high, int axisType, int direction) {
    if (axisType != 0) return StepLowFrequency(low, high, direction);
    // Zero or negative raises the low limit: 20 with a high limit of 1020 becomes 120. The step is
    // refused when less than 1 Hz would remain, whereas a step down is held at 0.1 Hz.
    if (direction <= 0) {
        const float v = low + (high - low) / 10;
        if (v > high - 1) return false;
        low = v;
    } else {
        low = std::max(low - (high - low) / 10, kFreqMin);
    }
    return false;
}

bool RtStepFreqHigh(float& high, float low, int axisType, int direction) {
    if (axisType != 0) return StepHighFrequency(low, high, direction);
    if (direction <= 0) {
        const float v = high + (high - low) / 10;
        // A step past 100,000 Hz is refused outright instead of being cut to that limit.
        if (v > kFreqMax) return false;
        high = v;
    } else {
        const float v = high - (high - low) / 10;
        if (v < low + 1) return false;
        high = v;
    }
    return false;
}

void RtPickPeakLinear(int& cursor, int x, const VamXMapping& map, const float* levels, int fftSize, float binWidth) {
    const int half = fftSize / 2;
    if (half < 2 || binWidth <= 0 || !map.pixelToWorld || levels == nullptr) return;
    // Bin 0 is kept out of the pick, matching RtBinLevels, which fills the levels from bin 1.
    auto bin = [&](double f) { return std::clamp(RoundToInt(f / binWidth), 1, half - 1); };
    const int b0 = bin(map.pixelToWorld(x)), lo = bin(map.pixelToWorld(x - 1)), hi = bin(map.pixelToWorld(x + 1));
    cursor = b0;
    // With 10 Hz bins and columns at 990, 1000 and 1010 Hz the search covers bins 99 to 101. Where
    // bins are wider than columns, lo equals hi and the cursor stays on b0. Equal peaks give the
    // lowest bin.
    if (lo < hi) cursor = int(std::max_element(levels + lo, levels + hi + 1) - levels);
}

void RtPickPeakLog(int& cursor, int x, const VamXMapping& map, const float* levels, int fftSize, float binWidth,
                   float low, float high) {
    const int half = fftSize / 2;
    if (half < 2 || binWidth <= 0 || !map.pixelToWorld || !map.worldToPixel || levels == nullptr) return;
    double f = std::pow(10.0, map.pixelToWorld(x));
    f = std::clamp(f, double(binWidth), double(half - 1) * binWidth);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    f = std::clamp(f, double(low), std::max(double(low), double(high)));
    const int b = RoundToInt(f / binWidth);
    if (b <= 1) {
        cursor = 1;
        return;
    }
    if (b >= half - 1) {
        cursor = half - 1;
        return;
    }
    // The bin is mapped back to its own column, and the geometric means with the neighbouring
    // columns bound the search, half a column to each side on a logarithmic axis. Columns at 100,
    // 200 and 400 Hz with 10 Hz bins give bins 14 to 28.
    const int p = map.worldToPixel(std::log10(double(b) * binWidth));
    const double m = std::pow(10.0, map.pixelToWorld(p)), l = std::pow(10.0, map.pixelToWorld(p - 1)),
                 h = std::pow(10.0, map.pixelToWorld(p + 1));
    const int from = std::max(RoundToInt(std::sqrt(l * m) / binWidth), 1);
    const int to = std::min(RoundToInt(std::sqrt(m * h) / binWidth), half - 1);
    cursor = b;
    if (from <= to) cursor = int(std::max_element(levels + from, levels + to + 1) - levels);
}

// With 4096 points at 40,960 Hz a bin is 10 Hz, so limits of 20 and 20,000 Hz give 2 and 2000. A
// high limit within two bins of half the rate, or beyond it, ends at n/2 - 2 = 2046. A bin width
// that is zero, negative or NaN gives an empty range.
void RtBinRange(int n, float rate, float low, float high, int& i0, int& i1) {
    const float bw = n > 0 ? rate / float(n) : 0.0f;
    if (!(bw > 0)) {
        i0 = i1 = 0;
        return;
    }
    i0 = std::max(1, int(std::clamp(low / bw, 0.0f, 1e9f)));
    if (high < rate / 2 - 2 * bw) i1 = int(std::clamp(high / bw, 0.0f, 1e9f));
    else i1 = n / 2 - 2;
    i1 = std::min(i1, n / 2);
}

// Equal size and rate make bin k the same frequency in both curves, so they can be subtracted bin
// by bin.
bool RtDifferenceShown(int flag, const CSpectrumOverlay* overlay, int fftSize, float sampleRate) {
    return flag != 0 && overlay != nullptr && overlay->Exists() && (overlay->kind == 0 || overlay->kind == 1) &&
           overlay->pointCount == fftSize && overlay->sampleRate == sampleRate;
}

std::string RtChannelText(int channel, int averagingType, int averageCount) {
    if (channel == 0) return averagingType == 2 ? "Left  Avg:Exp" : "Left  Avg:" + std::to_string(averageCount - 1);
    return averagingType == 2 ? "Right Avg:Exp" : "Right  Avg:" + std::to_string(averageCount - 1);
}

// Repeated steps from bin 10 reach 11, 13 and 16. A step that would pass the end is refused whole
// and keyStep stops growing, so a fast cursor can halt short of the end until the caller resets
// keyStep.
void RtStepCursor(int& cursor, int& keyStep, bool right, int half) {
    if (right && cursor < half - keyStep - 1) {
        cursor += keyStep;
        ++keyStep;
    } else if (!right && cursor > keyStep) {
        cursor -= keyStep;
        ++keyStep;
    }
}
