/*
 * Estimates the delay between two input blocks from the peak of their circular cross-correlation,
 * and keeps the view through which the curve is shown. Compute fills the curve and resets the
 * view; the zoom, gain, scroll and key operations then change only view fields, from which the
 * grid, labels and texts are derived. Most of these depend on the plot size, so SetPlotSize
 * belongs before them, and FitToPlot brings zoom and first sample back into range before a
 * drawing. TraceNavigation and TakeNavigation pass the view to the trace helpers and back.
 */
#include "shell/core/cr_corr_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

bool CrCorrModel::Compute(int channel, const float* left, const float* right, int count, int fs, int leftAdvance) {
    // A refused call returns before any field is written, so the previous result and view stay as
    // they were.
    if (!left || !right || count < 4 || count > kMaxSamples || !FftIsPowerOfTwo(count) || fs <= 0) return false;
    n = count;
    sampleRate = fs;
    // The reference is the channel not analysed; the transform works on copies.
    const float* a = channel == 1 ? left : right;
    const float* b = channel == 1 ? right : left;
    std::vector<float> wa(a, a + n), wb(b, b + n);
    r.assign(std::size_t(n), 0.0f);
    SpecCrossCorrelate(n, wa.data(), wb.data(), r.data());
    // Index n/2 holds lag 0.
    ArrayRotateRight(r.data(), n, n / 2);

    float best = 0.0f;
    int bestIndex = 0;
    for (int i = 0; i < n; ++i) {
        const float m = std::fabs(r[std::size_t(i)]);
        // The strict comparison keeps the earliest of equal peaks and passes over NaN, which
        // compares false.
        if (m > best) {
            best = m;
            bestIndex = i;
        }
    }
    // Blocks with nothing in them (or not numbers) correlate to nothing: no
    // estimate to trust, whatever the mean says.
    const bool floored = !(best >= kPeakFloor);
    if (floored) best = kPeakFloor;
    peakValue = best;
    peakIndex = bestIndex;
    double sum = 0.0;
    for (float& v : r) {
        v /= best;
        sum += v;
    }
    // The signed mean of the normalised curve must not exceed 0.1: with n = 1024, a sum above
    // 102.4 marks the estimate invalid. A narrow peak keeps the mean low, a broad positive hump
    // raises it.
    valid = floored || 10.0 * (sum / n) > 1.0 ? 0 : 1;

    yScale = 1.0f / 32768.0f;
    first = cursor = 0;
    yDivisor = kMaxDivisor;
    yOffset = 0;
    marker = -1;
    pixelsPerSample = 1;
    // Without a plot width this gives 1, and FitToPlot only lowers the value, so a size set later
    // needs ShowAll to show the whole record.
    samplesPerPixel = std::max(MaxSamplesPerPixel(), 1);
    msPerSample_ = 1000.0f / float(fs);
    // An advanced left input shortens the lag of a left analysed channel and
    // lengthens that of a right one by as much.
    delaySamples = peakIndex - n / 2 + (channel == 1 ? -leftAdvance : leftAdvance);
    delayMs = float(delaySamples) * 1000.0f / float(fs);
    return true;
}

void CrCorrModel::SetPlotSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// The division rounds down: 65536 samples on 600 pixels give 109, which covers 65400 samples. A
// record shorter than the width gives 0, so callers raise the result to 1 where they need a
// divisor or step.
int CrCorrModel::MaxSamplesPerPixel() const { return width_ > 0 ? n / width_ : 0; }

int CrCorrModel::Shown() const {
    return samplesPerPixel < 2 ? width_ / std::max(pixelsPerSample, 1) : width_ * samplesPerPixel;
}

void CrCorrModel::ClampFirst() {
    // With n = 1024 and 600 samples shown, first stops at 423; a record shorter than the plot
    // stays at 0.
    first = std::clamp(first, 0, std::max(n - 1 - Shown(), 0));
}

bool CrCorrModel::FitToPlot() {
    if (width_ <= 0 || n <= 0) return false;
    // The lower limit is applied last because MaxSamplesPerPixel may be 0.
    samplesPerPixel = std::max(std::min(samplesPerPixel, MaxSamplesPerPixel()), 1);
    pixelsPerSample = std::max(pixelsPerSample, 1);
    const int shown = Shown();
    if (first + shown > n - 1) first = std::max(n - shown - 1, 0);
    return true;
}

void CrCorrModel::ZoomIn() {
    if (pixelsPerSample >= kMaxPixelsPerSample) return;
    if (samplesPerPixel > 1) {
        // From 109 samples per pixel the next step is 64, so an odd fitted value joins the powers
        // of two. Only at 1 does the other branch start widening the samples.
        samplesPerPixel = PowerOfTwoBelow(samplesPerPixel);  // half the power of two at or above
        pixelsPerSample = 1;
    } else {
        pixelsPerSample = std::min(PowerOfTwoAbove(pixelsPerSample), kMaxPixelsPerSample);
    }
}

void CrCorrModel::ZoomOut() {
    const int most = MaxSamplesPerPixel();
    if (samplesPerPixel >= most) return;
    if (pixelsPerSample == 1) {
        samplesPerPixel = std::min(PowerOfTwoAbove(samplesPerPixel), most);
        // More samples now fit across the plot, so first moves back to keep the right edge within
        // the record.
        if (first + width_ * samplesPerPixel >= n) first = std::max(n - width_ * samplesPerPixel - 1, 0);
    } else {
        pixelsPerSample = std::max(pixelsPerSample / 2, 1);
        samplesPerPixel = 1;
    }
}

void CrCorrModel::ShowAll() {
    pixelsPerSample = 1;
    first = 0;
    samplesPerPixel = std::max(MaxSamplesPerPixel(), 1);
}

void CrCorrModel::ZoomToMarker() {
    if (!HasMarker()) {
        // Without a marker this switches to one sample per pixel, or to the widest samples if
        // already there.
        pixelsPerSample = samplesPerPixel < 2 ? kMaxPixelsPerSample : 1;
        samplesPerPixel = 1;
        return;
    }
    const int span = std::abs(marker - cursor);
    first = std::min(marker, cursor);
    if (span < width_) {
        samplesPerPixel = 1;
        // Equal positions would divide by zero and take the widest zoom. A span of 100 on 600
        // pixels gives 6 pixels per sample, a span of 50 would give 12 and is held at 8.
        pixelsPerSample = span == 0 ? kMaxPixelsPerSample : std::clamp(width_ / span, 1, kMaxPixelsPerSample);
    } else {
        // The added 1 makes the span fit: 5000 samples on 600 pixels give 9 per pixel, room for
        // 5400.
        samplesPerPixel = std::max(std::min(span / std::max(width_, 1) + 1, MaxSamplesPerPixel()), 1);
        pixelsPerSample = 1;
    }
    const int shown = Shown();
    if (first + shown >= n) first = std::max(n - shown - 1, 0);
}

void CrCorrModel::GainUp() {
    // Halving the divisor doubles the height of the trace.
    if (yDivisor > 1) yDivisor /= 2;
}
void CrCorrModel::GainDown() {
    if (yDivisor < kMaxDivisor) yDivisor *= 2;
}
void CrCorrModel::GainMax() { yDivisor = 1; }
void CrCorrModel::GainMin() { yDivisor = kMaxDivisor; }

void CrCorrModel::Scroll(int k) {
    if (k == 0 || (k < 0 && first == 0) || (k > 0 && first + Shown() >= n - 1)) return;
    // The step is k plot columns when samples are packed, but k samples when they are widened, as
    // samplesPerPixel is then 1.
    first += k * samplesPerPixel;
    ClampFirst();
}

void CrCorrModel::ShiftY(int d) {
    const int v = yOffset + d;
    // A shift past the limit is refused whole, not shortened; at height 400 the offset stays
    // within ±32367.
    if (v >= height_ - 32767 && v <= 32767 - height_) yOffset = v;
}

int CrCorrModel::SampleAtPixel(int x) const {
    if (x < 0 || x > width_ || n <= 0) return -1;
    // From first = 100, column 50 is sample 300 at 4 samples per pixel and sample 106 at 8 pixels
    // per sample. Columns past the record give its last sample.
    return std::clamp(first + (samplesPerPixel < 2 ? x / std::max(pixelsPerSample, 1) : x * samplesPerPixel), 0, n - 1);
}

void CrCorrModel::SetCursorAtPixel(int x) {
    if (const int s = SampleAtPixel(x); s >= 0) cursor = s;
}

void CrCorrModel::SetMarkerAtPixel(int x) {
    if (const int s = SampleAtPixel(x); s >= 0) marker = s;
}

NavResult CrCorrModel::Key(NavKey key, NavModifiers mods) {
    const bool shift = mods.leftShift || mods.rightShift;
    const int step = std::max(samplesPerPixel, 1);
    switch (key) {
        case NavKey::kPageUp: ZoomIn(); return NavResult::kRedraw;
        case NavKey::kPageDown: ZoomOut(); return NavResult::kRedraw;
        case NavKey::kHome:
            if (n <= 0) return NavResult::kNone;
            if (mods.ctrl) marker = n / 2;
            else cursor = n / 2;
            return NavResult::kInvalidate;
        case NavKey::kLeft:
        case NavKey::kRight: {
            const int dir = key == NavKey::kLeft ? 1 : -1;  // Left moves the trace left: later samples
            if (shift && !mods.ctrl) {
                // The cursor moves against the sign of dir, so Left goes to an earlier sample; the
                // steps stop at 1 and n - 2.
                if (dir > 0 && cursor > 1) --cursor;
                else if (dir < 0 && cursor < n - 2) ++cursor;
                return NavResult::kInvalidate;
            }
            first += dir * (mods.ctrl ? 40 : 1) * step;
            ClampFirst();
            return NavResult::kRedraw;
        }
        case NavKey::kUp:
            // Half a grid division: 50 pixels at height 600. A smaller offset moves the trace up.
            if (mods.ctrl) ShiftY(-height_ / (2 * kGridY));
            else GainUp();
            return NavResult::kRedraw;
        case NavKey::kDown:
            if (mods.ctrl) ShiftY(height_ / (2 * kGridY));
            else GainDown();
            return NavResult::kRedraw;
        case NavKey::kInsert:
            if (mods.ctrl) marker = cursor;
            return NavResult::kInvalidate;
        case NavKey::kDelete:
            if (mods.ctrl) marker = -1;
            else cursor = 0;
            return NavResult::kInvalidate;
        default: return NavResult::kDefault;
    }
}

PirNavigation CrCorrModel::TraceNavigation() const {
    PirNavigation nav;
    nav.Load(r.empty() ? nullptr : r.data(), r.empty() ? 0 : n, false, kOnLoadCursorZero);
    nav.SetPlotSize(width_, height_);
    nav.pixelsPerSample = pixelsPerSample;
    nav.samplesPerPixel = samplesPerPixel;
    nav.maxSamplesPerPixel = MaxSamplesPerPixel();
    // Row of a value: offset − trunc(v / (yScale · divisor)).
    nav.peakNorm = yScale;
    nav.gain = yDivisor;
    nav.yOffset = yOffset;
    nav.first = first;
    nav.last = first + Shown();
    nav.cursor = cursor;
    nav.marker = marker;
    return nav;
}

void CrCorrModel::TakeNavigation(const PirNavigation& nav) {
    // Zoom and gain are not taken back, so changes to them in nav are lost.
    first = nav.first;
    cursor = nav.cursor;
    marker = nav.marker;
    yOffset = nav.yOffset;
}

std::string CrCorrModel::DelayText() const {
    if (!valid) return "Error:Low cross-correlation";
    return plat::FormatPrintf("Est. delay: %d samples (%.2f ms)", delaySamples, double(delayMs));
}

std::string CrCorrModel::DelayEditText() const { return plat::FormatPrintf("%.3f", double(delayMs)); }

std::string CrCorrModel::ZoomText() const {
    return plat::FormatPrintf("Zoom %d:%d", pixelsPerSample, samplesPerPixel);
}

std::string CrCorrModel::CursorText() const {
    if (n <= 0 || r.empty()) return {};
    const int c = std::clamp(cursor, 0, n - 1);
    const int lag = c - n / 2;
    return plat::FormatPrintf("Cursor: %8.6f, ", double(r[std::size_t(c)])) +
           plat::FormatPrintf("%8.3f ms  (%d) ", double(float(lag) * msPerSample_), lag);
}

std::string CrCorrModel::GateText() const {
    if (!HasMarker()) return {};
    const int d = std::abs(marker - cursor);
    return plat::FormatPrintf("      Gate: %8.3f ms  (%d) ", double(float(d) * msPerSample_), d);
}

int CrCorrModel::XGrid(int i) const { return i * width_ / kGridX; }

int CrCorrModel::YGrid(int i) const {
    const int mid = height_ / 2, div = height_ / kGridY;
    if (i <= 0) return mid;
    // Lines alternate below and above the middle: at height 600, i = 0 … 6 gives 300, 400, 200,
    // 500, 100, 600, 0.
    const int k = (i + 1) / 2;
    return i % 2 ? mid + k * div : mid - k * div;
}

std::string CrCorrModel::XLabel(int i) const {
    // Turns the pixel into a sample and then a lag: pixel 300 at zoom 1:1 with first = 0 and n =
    // 1024 is lag -212.
    const int lag = XGrid(i) * samplesPerPixel / std::max(pixelsPerSample, 1) + first - n / 2;
    if (xInMs) return plat::FormatPrintf("%8.2f", double(float(lag) * msPerSample_));
    return std::to_string(lag);
}

std::string CrCorrModel::YLabel(int i) const {
    // Inverts the row formula about the middle: at height 600, offset 0 and divisor 512, row 200
    // is 100 / 64 = 1.5625.
    const double v = double(yOffset + height_ / 2 - YGrid(i)) * double(yScale) * double(yDivisor);
    return plat::FormatPrintf("%6.4f", v);
}

bool CrCorrModel::ExportText(const std::filesystem::path& p) const {
    std::string text = "Cross correlation\r\n";
    text += plat::FormatPrintf("NumSamples = %d\r\nSamplingRate = %d Hz\r\n", n, sampleRate);
    text.reserve(text.size() + r.size() * 16);
    for (float v : r) text += plat::FormatPrintf("%E\r\n", double(v));
    return plat::WriteFileAtomically(p, text);
}
