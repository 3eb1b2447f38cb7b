/*
 * Works on one curve held in parallel arrays: index i is the same point in all of them, and the
 * counts say how far each array is valid. A run appends a point with PushPoint and then sets that
 * point's harmonics, so the order of calls matters. One cursor index is shared by the search, move
 * and cut methods. The edits change the arrays in place and reach the harmonics through the
 * pointer table that Harmonics fills.
 */
#include "korvo/core/korvo_data.h"

#include <algorithm>
#include <cmath>

#include "shell/ui/box_diffraction.h"

// The entries point at this object's own arrays and counts, so a count changed later is seen
// through the table. A table must not outlive its curve or be used for a copy of it.
void KorvoData::Harmonics(Harmonic (&out)[kHarmonics]) {
    out[0] = {thdDb, thdPct, &distCount};
    out[1] = {d2Db, d2Pct, &distCount};
    out[2] = {d3Db, d3Pct, &d3Count};
    out[3] = {d4Db, d4Pct, &d4Count};
    out[4] = {d5Db, d5Pct, &d5Count};
    out[5] = {d6Db, d6Pct, &d6Count};
}

bool KorvoData::PushPoint(float frequency, float magnitudeDb, float phase) {
    if (count < 0 || count >= kMaxPoints) return false;
    freq[count] = frequency;
    magnDb[count] = magnitudeDb;
    phaseDeg[count] = phase;
    ++count;
    return true;
}

// The count is set to the curve's count, not raised by one: a harmonic left out at one point and
// given at the next would make the skipped entry count as valid. With countOf null (THD) only the
// value is stored, and SetLastD2 has to bring distCount up.
bool KorvoData::SetLast(float* values, std::int32_t* countOf, float db) {
    if (count <= 0 || count > kMaxPoints) return false;
    values[count - 1] = db;
    if (countOf) *countOf = count;
    return true;
}

bool KorvoData::SetLastD2(float db) { return SetLast(d2Db, &distCount, db); }
bool KorvoData::SetLastD3(float db) { return SetLast(d3Db, &d3Count, db); }
bool KorvoData::SetLastD4(float db) { return SetLast(d4Db, &d4Count, db); }
bool KorvoData::SetLastD5(float db) { return SetLast(d5Db, &d5Count, db); }
bool KorvoData::SetLastD6Plus(float db) { return SetLast(d6Db, &d6Count, db); }
bool KorvoData::SetLastThd(float db) { return SetLast(thdDb, nullptr, db); }

// The arrays keep their old values; with the counts at 0 they lie outside the curve until new
// points overwrite them.
void KorvoData::Reset() {
    count = distCount = d3Count = d4Count = d5Count = d6Count = 0;
    cursor = 0;
    smoothing = 0;
    shown = 1;
    name.clear();
    colorIndex = 0;
}

void KorvoData::SetChannels(int n) {
    if (n == 1 || n == 2) channels = n;
}

void KorvoData::SetCursor(int i) {
    if (i >= 0 && i < count) cursor = i;
}

void KorvoData::CursorToLast() {
    if (count > 0) cursor = count - 1;
}

namespace {

// The first of the n points at or above f, 0 below the first; -1 when there
// is no point or f lies above the last.
int FindAtOrAbove(const float* freq, int n, float f) {
    if (n <= 0) return -1;
    if (f < freq[0]) return 0;
    for (int i = 0; i < n; ++i)
        if (freq[i] >= f) return i;
    return -1;
}

// cursor moved by delta and held in 0..n-1 (n > 0).
std::int32_t MoveClamped(std::int32_t cursor, long long delta, int n) {
    // Summed in 64 bits so that a huge step is clamped instead of overflowing: cursor 5 moved by
    // -2147483648 gives 0.
    const long long moved = static_cast<long long>(cursor) + delta;
    return static_cast<std::int32_t>(std::clamp<long long>(moved, 0, n - 1));
}

}  // namespace

int KorvoData::FindResponseCursor(float f) {
    const int i = FindAtOrAbove(freq, std::min(count, kCapacity), f);
    if (i >= 0) cursor = i;
    return i;
}

void KorvoData::ResponseCursorRight(int n) {
    if (count > 0) cursor = MoveClamped(cursor, n, count);
}

void KorvoData::ResponseCursorLeft(int n) {
    if (count > 0) cursor = MoveClamped(cursor, -static_cast<long long>(n), count);
}

int KorvoData::FindCursor(float f) {
    const int i = FindAtOrAbove(freq, std::min(distCount, kCapacity), f);
    if (i >= 0) cursor = i;
    return i;
}

void KorvoData::CursorRight(int n) {
    if (distCount > 0) cursor = MoveClamped(cursor, n, distCount);
}

void KorvoData::CursorLeft(int n) {
    if (distCount > 0) cursor = MoveClamped(cursor, -static_cast<long long>(n), distCount);
}

bool KorvoData::SmoothOctave(int n) {
    if (count <= 0 || n < 1 || n > 3) return false;
    smoothing = n;
    // A half-width of 0 or below (a resolution under 2n, or one read from a
    // damaged file) averages a single point or none: the values stay.
    const int w = (resolution / n) / 2;
    if (w <= 0) return true;
    const int points = std::min(count, kCapacity);
    // A separate buffer, because the averages of the following points still need the unsmoothed
    // value of point i.
    float smoothed[kCapacity];
    for (int i = 0; i < points; ++i) {
        // At the ends the window shrinks and the divisor with it: resolution 12 and n 3 give w =
        // 2, so point 5 averages 3..7 but point 0 only 0..2.
        const int from = std::max(0, i - w);
        const int to = static_cast<int>(std::min<long long>(points - 1, static_cast<long long>(i) + w));
        double sum = 0.0;
        for (int j = from; j <= to; ++j) sum += std::pow(10.0, magnDb[j] / 10.0);
        smoothed[i] = static_cast<float>(10.0 * std::log10(sum / (to - from + 1)));
    }
    std::copy(smoothed, smoothed + points, magnDb);
    return true;
}

bool KorvoData::CutBelowCursor() {
    if (count <= 0 || cursor <= 0 || cursor >= count) return false;
    const int c = cursor;
    count -= c;
    Harmonic h[kHarmonics];
    Harmonics(h);
    // With count 10, distCount 5 and cursor 3 the counts become 7 and 2, and old points 3..9 move
    // to 0..6. The loop runs upward, so a value is read before its place is overwritten.
    for (std::int32_t* n : {&distCount, &d3Count, &d4Count, &d5Count, &d6Count}) *n = std::max(0, *n - c);
    for (int i = 0; i < count; ++i) {
        freq[i] = freq[i + c];
        magnDb[i] = magnDb[i + c];
        phaseDeg[i] = phaseDeg[i + c];
        for (const Harmonic& k : h)
            if (i < *k.n) k.db[i] = k.db[i + c];
    }
    cursor = 0;
    return true;
}

bool KorvoData::CutAboveCursor() {
    if (count <= 0 || cursor < 0 || cursor >= count - 1) return false;
    // The cursor's own point stays as the last one. A harmonic count already below the new count
    // is kept.
    count = cursor + 1;
    for (std::int32_t* n : {&distCount, &d3Count, &d4Count, &d5Count, &d6Count}) *n = std::min(*n, count);
    return true;
}

bool KorvoData::ScaleLevel(float db, bool alsoDistortion) {
    if (count <= 0 || db == 0.0f) return false;
    for (int i = 0; i < count; ++i) magnDb[i] += db;
    // Shifting the harmonics by the same db keeps their ratio to the fundamental; shifting the
    // magnitude alone changes the percentages at the next ComputeDistortionPercent.
    if (alsoDistortion) {
        Harmonic h[kHarmonics];
        Harmonics(h);
        for (const Harmonic& k : h)
            for (int i = 0; i < *k.n; ++i) k.db[i] += db;
    }
    return true;
}

void KorvoData::ApplyBoxDiffraction(float sizeMetres, int boxForm) {
    if (!std::isfinite(sizeMetres) || sizeMetres <= 0.0f) return;
    Harmonic h[kHarmonics];
    Harmonics(h);
    for (int i = 0; i < count; ++i) {
        double level = 0.0, angle = 0.0;
        BoxDiffrStep(freq[i], sizeMetres, boxForm, level, angle);
        const auto gain = static_cast<float>(level);
        magnDb[i] += gain;
        float phase = static_cast<float>(phaseDeg[i] + angle);
        // 170 + 20 = 190 becomes -170. One turn is enough while the sum lies within -540..540.
        if (phase > 180.0f) phase -= 360.0f;
        else if (phase < -180.0f) phase += 360.0f;
        phaseDeg[i] = phase;
        for (const Harmonic& k : h)
            if (i < *k.n) k.db[i] += gain;
    }
}

void KorvoData::ComputeDistortionPercent() {
    pctMax = 0.0f;
    pctMin = 100.0f;
    Harmonic h[kHarmonics];
    Harmonics(h);
    for (int i = 0; i < distCount; ++i) {
        for (const Harmonic& k : h) {
            // D3 and up can end before distCount; their percentages past that end keep what they
            // held.
            if (i >= *k.n) continue;
            // A harmonic at 50 dB under a fundamental at 90 dB gives 10^(-40/20) = 0.01, so 1 %.
            const float pct = static_cast<float>(100.0 * std::pow(10.0, (k.db[i] - magnDb[i]) / 20.0));
            k.pct[i] = pct;
            if (pct > pctMax) pctMax = pct;
            if (pct < pctMin) pctMin = pct;
        }
    }
}
