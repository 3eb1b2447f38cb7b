/*
 * Maps between the samples of a record and the columns and rows of a plot, and moves that mapping
 * as the user zooms, scrolls and shifts. Load resets the state for a record, SetPlotSize gives the
 * pixels, and FitToPlot must follow before drawing, because it sets `last` and the zoom limit that
 * ZoomOut and ZoomToGate use. The zoom methods leave at least one of pixelsPerSample and
 * samplesPerPixel at 1, and the span and column arithmetic relies on this. Key only dispatches to
 * the other methods and reports the repaint needed.
 */
#include "shell/core/pir_nav.h"

#include <algorithm>
#include <cmath>

// The comparisons are strict, so a value on a boundary takes the smaller unit: 1000 stays
// unprefixed and 1 is shown as 1000 m. Zero falls through to "p".
UnitPrefix UnitPrefixFor(double u) {
    if (u > 1e6) return {"M", 1e-6};
    if (u > 1000) return {"K", 0.001};
    if (u > 1) return {" ", 1.0};
    if (u > 0.001) return {"m", 1000.0};
    if (u > 1e-6) return {"u", 1e6};
    if (u > 1e-9) return {"n", 1e9};
    return {"p", 1e12};
}

// Strictly below, so a zoom already on a power of two still moves: 8 gives 4, and 81 gives 64.
int PowerOfTwoBelow(int n) {
    int p = 1;
    while (p * 2 < n) p *= 2;
    return p;
}
// Strictly above for the same reason: 8 gives 16, and 0 gives 1.
int PowerOfTwoAbove(int n) {
    int p = 1;
    while (p <= n) p *= 2;
    return p;
}

void PirNavigation::Load(const float* samples, int count, bool impulseResponse, int onLoadFlag) {
    // The pointer is kept without copying the samples; after this scan the other methods need only
    // count_.
    samples_ = samples;
    count_ = samples ? std::max(count, 0) : 0;
    float best = 0.0f;
    int bestIndex = 0;
    for (int i = 0; i < count_; ++i) {
        // An infinite sample would flatten the whole trace; it is drawn clamped.
        const float a = std::fabs(samples_[i]);
        // NaN and infinity are skipped, and of equal peaks the first wins.
        if (std::isfinite(a) && a > best) {
            best = a;
            bestIndex = i;
        }
    }
    // The floor keeps peakNorm above zero for a silent record, since ScaleFactor divides by it.
    peak = std::max(best, 1e-9f);
    peakIndex = bestIndex;
    peakNorm = std::fabs(peak / 32767.0f);

    // Shows 300 samples of lead-in when the peak has room on both sides: a peak at 5000 of 65536
    // starts the view at 4700, one at 200 starts it at 0.
    first = (peakIndex > 300 && peakIndex < count_ - 1000) ? peakIndex - 300 : 0;
    if (impulseResponse) {
        if (onLoadFlag == kOnLoadCursorZero) {
            cursor = 0;
            marker = -1;
        } else if (onLoadFlag == kOnLoadCursorBeforePeak) {
            cursor = peakIndex - 10;
            marker = -1;
        }
    } else {
        first = 0;
        if (onLoadFlag != kOnLoadRetain) {
            cursor = 0;
            marker = -1;
        }
    }
    // Needed after every on-load choice: a peak before sample 10 makes the cursor negative, and
    // retained positions may lie beyond a shorter record.
    ClampCursorMarker();
    yOffset = 0;
    gain = 512;
    pixelsPerSample = samplesPerPixel = 1;
}

void PirNavigation::ClampCursorMarker() {
    if (cursor >= count_ || cursor < 0) cursor = 0;
    if (marker >= count_ || marker < 0) marker = -1;
}

void PirNavigation::SetPlotSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// For 800 columns this is 3200 samples at 4 samples per pixel, or 100 at 8 pixels per sample.
int PirNavigation::Span() const {
    if (samplesPerPixel > 1) return width_ * samplesPerPixel;
    return width_ / std::max(pixelsPerSample, 1);
}

void PirNavigation::ClampFirst() {
    // The lower limit comes second, so a record shorter than the span starts at 0 and not at a
    // negative sample.
    first = std::min(first, count_ - Span() - 1);
    first = std::max(first, 0);
}

bool PirNavigation::FitToPlot() {
    if (width_ <= 0 || count_ <= 0) {
        maxSamplesPerPixel = 0;
        first = last = 0;
        return false;
    }
    maxSamplesPerPixel = count_ / width_;
    samplesPerPixel = std::min(samplesPerPixel, maxSamplesPerPixel);
    // A record with fewer samples than columns makes the limit 0; the zoom then returns to 1:1, as
    // later divisions need at least 1.
    if (samplesPerPixel < 1) samplesPerPixel = pixelsPerSample = 1;
    pixelsPerSample = std::max(pixelsPerSample, 1);
    const int span = Span();
    last = first + span;
    if (last > count_ - 1) {
        last = count_ - 1;
        first = count_ - span - 1;
    }
    first = std::max(first, 0);
    return true;
}

// Steps down through powers of two to 1:1, then magnifies: 81, 64, 32 ... 1 samples per pixel,
// then 2, 4 and 8 pixels per sample.
void PirNavigation::ZoomIn() {
    if (pixelsPerSample >= 8) return;
    if (samplesPerPixel > 1) {
        samplesPerPixel = PowerOfTwoBelow(samplesPerPixel);
        pixelsPerSample = 1;
    } else {
        pixelsPerSample = std::min(PowerOfTwoAbove(pixelsPerSample), 8);
    }
}

void PirNavigation::ZoomOut() {
    if (pixelsPerSample > 1) {
        // Zooming out of a magnified trace is always possible, even on a record
        // that fits the plot at 1:1.
        pixelsPerSample = PowerOfTwoBelow(pixelsPerSample);
        samplesPerPixel = 1;
        return;
    }
    if (samplesPerPixel >= maxSamplesPerPixel) return;
    // The last step may be no power of two: with a limit of 81, 64 goes to 81 and not to 128.
    samplesPerPixel = std::min(PowerOfTwoAbove(samplesPerPixel), maxSamplesPerPixel);
    if (first + width_ * samplesPerPixel >= count_) first = std::max(count_ - width_ * samplesPerPixel, 0);
}

void PirNavigation::ZoomToGate() {
    // Without a gate this switches between two zooms: a trace at 1:1 or magnified goes to 8 pixels
    // per sample, a compressed one to 1:1.
    if (!HasMarker()) {
        pixelsPerSample = samplesPerPixel < 2 ? 8 : 1;
        samplesPerPixel = 1;
        return;
    }
    first = GateStart();
    const int d = GateLength();
    if (d == 0) {
        // A gate of no length: the highest zoom at the cursor.
        first = cursor;
        samplesPerPixel = 1;
        pixelsPerSample = 8;
    } else if (d < width_) {
        samplesPerPixel = 1;
        pixelsPerSample = std::clamp(width_ / d, 1, 8);
    } else {
        // The added 1 makes the whole gate fit: 5000 samples on 800 columns need 7 per pixel, as 6
        // would cover only 4800.
        samplesPerPixel = std::max(std::min(d / std::max(width_, 1) + 1, maxSamplesPerPixel), 1);
        pixelsPerSample = 1;
    }
    const int span = width_ * samplesPerPixel / pixelsPerSample;
    if (first + span >= count_) first = std::max(count_ - span - 1, 0);
}

void PirNavigation::ZoomAll() {
    pixelsPerSample = 1;
    first = 0;
    samplesPerPixel = width_ > 0 ? std::max(count_ / width_, 1) : 1;
}

void PirNavigation::Scroll(int columns) {
    const int span = Span();
    if (columns > 0 && !(first + span < count_ - 1)) return;
    if (columns < 0 && !(first > 0)) return;
    // A magnified trace has samplesPerPixel 1, so there each column counted moves the view by a
    // whole sample.
    first += columns * samplesPerPixel;
    ClampFirst();
}

void PirNavigation::ShiftUp() {
    // Rows grow downward, so a smaller offset raises the trace. A step is a twentieth of the
    // height, 20 rows of 400.
    if (yOffset > height_ - 32767) yOffset -= height_ / 10 / 2;
}

void PirNavigation::ShiftDown() {
    if (yOffset < 32767 - height_) yOffset += height_ / 10 / 2;
}

void PirNavigation::DragShift(int dy) {
    const int v = yOffset + dy;
    // A drag that would pass the limit is ignored whole, not shortened to reach it.
    if (v >= height_ - 32767 && v <= 32767 - height_) yOffset = v;
}

void PirNavigation::GainHalve() { gain = std::max(gain / 2, 1); }
void PirNavigation::GainDouble() { gain = std::min(gain * 2, 512); }

void PirNavigation::CursorToPeak() {
    if (count_ <= 0) return;
    cursor = peakIndex;
    const int pps = std::max(pixelsPerSample, 1);
    if (peakIndex < first || peakIndex > first + width_ * samplesPerPixel / pps) {
        // The view moves only when the peak is out of sight; at 8 pixels per sample it starts 16
        // samples earlier, which puts the peak at column 128.
        first = std::max(peakIndex - 128 / pps, 0);
        ClampFirst();
    }
}

void PirNavigation::MoveCursorOrMarker(bool onMarker, int delta) {
    // Without a marker the cursor moves instead. Only the sign of delta counts, one sample a call.
    int& pos = onMarker && HasMarker() ? marker : cursor;
    if (delta < 0 && pos > 0) --pos;
    if (delta > 0 && pos < count_ - 2) ++pos;
}

NavResult PirNavigation::Key(NavKey key, NavModifiers mods) {
    const bool shift = mods.leftShift || mods.rightShift;
    switch (key) {
        case NavKey::kPageUp: ZoomIn(); return NavResult::kRedraw;
        case NavKey::kPageDown: ZoomOut(); return NavResult::kRedraw;
        case NavKey::kHome: {
            const int at = std::min(300, std::max(count_ - 1, 0));
            if (mods.ctrl) marker = count_ > 0 ? at : -1;
            else cursor = at;
            return NavResult::kInvalidate;
        }
        case NavKey::kLeft:
        case NavKey::kRight: {
            const int dir = key == NavKey::kLeft ? -1 : 1;
            // The sign is turned because the arrows push the trace, not the view: Left brings in
            // later samples.
            if (mods.ctrl) Scroll(-dir * 40);
            else if (mods.leftShift) MoveCursorOrMarker(false, dir);
            else if (mods.rightShift) MoveCursorOrMarker(true, dir);
            else Scroll(-dir);
            return NavResult::kRedraw;
        }
        case NavKey::kUp:
            if (mods.ctrl) ShiftUp();
            else GainHalve();
            return NavResult::kRedraw;
        case NavKey::kDown:
            if (mods.ctrl) ShiftDown();
            else GainDouble();
            return NavResult::kRedraw;
        case NavKey::kInsert:
            if (mods.ctrl) marker = cursor;
            return NavResult::kInvalidate;
        case NavKey::kDelete:
            if (mods.ctrl) marker = -1;
            else cursor = 0;
            return NavResult::kInvalidate;
        case NavKey::kF4:
        case NavKey::kF5: return NavResult::kNone;
        case NavKey::kF12: return !mods.ctrl && shift ? NavResult::kFreqDist : NavResult::kNone;
        case NavKey::kOther: break;
    }
    return NavResult::kDefault;
}

int PirNavigation::SampleAtColumn(int column) const {
    if (column < 0 || column > width_ || count_ <= 0) return -1;
    const int s = samplesPerPixel < 2 ? first + column / std::max(pixelsPerSample, 1) : first + column * samplesPerPixel;
    return std::clamp(s, 0, count_ - 1);
}

int PirNavigation::ColumnOf(int sample) const {
    // Dividing first gives samples that share a column the same result: at 4 samples per pixel,
    // 1000 to 1003 all give 0 when `first` is 1000.
    return ((sample - first) / std::max(samplesPerPixel, 1)) * pixelsPerSample;
}

int PirNavigation::SampleOfDrawnColumn(int w) const {
    return pixelsPerSample > 1 ? first + w / pixelsPerSample : first + w * samplesPerPixel;
}

bool PirNavigation::DragOutside(bool leftEdge, int distance, int& lastOut) {
    // Compared before lastOut is overwritten. An unchanged distance counts as not grown, so it
    // scrolls forward at the left edge and back at the right.
    const bool grew = distance > lastOut;
    lastOut = distance;
    const bool back = leftEdge ? grew : !grew;
    if (back) {
        if (first == 0) return false;
        Scroll(-1);
        return true;
    }
    if (!(first + Span() < count_ - 1)) return false;
    Scroll(1);
    return true;
}

// At gain 512 the peak reaches about 64 rows from the middle line, at 256 about 128.
float PirNavigation::ScaleFactor() const { return 1.0f / (peakNorm * static_cast<float>(gain)); }

int PirNavigation::RowOf(float v, float factor, bool withOffset) const {
    const int half = height_ / 2;
    const int off = withOffset ? yOffset : 0;
    double t = static_cast<double>(v) * static_cast<double>(factor);
    if (std::isnan(t)) t = 0;
    // Anything past the offset and the plot height is clamped anyway.
    const double bound = std::fabs(static_cast<double>(off)) + height_ + 1.0;
    // Bounding before the cast keeps infinite or huge products out of the int conversion; the
    // bound exceeds offset plus height, so the final clamp gives the same row.
    t = std::clamp(t, -bound, bound);
    const int r = off - static_cast<int>(std::trunc(t));
    return std::clamp(r, -half, half);
}

// Cursor and marker may stand in either order, so the gate starts at the earlier one.
int PirNavigation::GateStart() const { return HasMarker() ? std::min(cursor, marker) : cursor; }
int PirNavigation::GateLength() const { return HasMarker() ? std::abs(marker - cursor) : 0; }
