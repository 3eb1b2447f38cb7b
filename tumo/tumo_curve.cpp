/*
 * Builds the logarithmic frequency grid of an impedance curve, projects FFT bins onto it, and
 * serves the cursor and the magnitude limits. SetGrid has to run before Resample, which relies on
 * the frequencies, FFT length and sample rate left in the record; Append instead adds points that
 * bring their own frequency. The arrays have a fixed size and count says how many entries are
 * valid.
 */
#include "tumo/tumo_curve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/interpolate.h"

namespace {
// The grid's upper limit as a share of half the sample rate.
constexpr double kUpperShare = 0.9070294784580499;
}  // namespace

void TumoCurve::Reset() {
    cursor = 0;
    SetGrid(48000.0f, 65536, 5.0f, 20000.0f);
    std::fill(std::begin(magnitude), std::end(magnitude), 0.0f);
    std::fill(std::begin(phase), std::end(phase), 0.0f);
}

void TumoCurve::SetGrid(float fs, int n, float f1, float f2) {
    if (!(fs > 0.0f) || !std::isfinite(fs) || n < 8) return;
    fftLength = n;
    sampleRate = fs;
    double g = double(fs) / 2.0 * kUpperShare;
    double h = 2.0 * double(fs) / double(n);
    if (f2 > f1) {
        const double gl = std::min(g, double(f2)), hl = std::max(h, double(f1));
        // Limits that leave no range (a low cut-off above the grid's top) are ignored.
        if (hl < gl) {
            g = gl;
            h = hl;
        }
    }
    int octaves = 0;
    // Counts started octaves: from 5 Hz to 20000 Hz the doubling stops at 20480 after 12 steps,
    // giving 48 * 12 = 576 points, which just fills the arrays. The cap of 64 bounds the loop.
    for (double x = h; x < g && octaves < 64; x *= 2.0) ++octaves;
    count = std::clamp(48 * std::max(octaves, 1), 48, kTumoCurvePoints);
    const double step = std::log10(g / h) / double(count - 1);
    for (int i = 0; i < count; ++i) frequency[i] = float(h * std::pow(10.0, double(i) * step));
    // A new grid can have fewer points than the old one, so the cursor is pulled back inside it.
    cursor = std::clamp(cursor, 0, count - 1);
}

void TumoCurve::Resample(const float* binMagnitude, const float* binPhase) {
    const int bins = fftLength / 2;
    if (bins < 8 || !(sampleRate > 0.0f)) return;
    const double df = double(sampleRate) / double(fftLength);
    auto binOf = [&](int p) { return int(double(frequency[p]) / df + 0.5); };
    for (int p = 0; p < count; ++p) {
        bool averaged = false;
        if (p > 1 && p < count - 1) {
            const int b = binOf(p - 1), c = binOf(p), d = binOf(p + 1);
            if (c - b > 10 && d - b > 10) {
                // The band runs halfway to each neighbour: bins 1000, 1014 and 1029 average 1007
                // to 1020. The next point's band would start at 1021, so neighbouring bands do not
                // overlap.
                const int from = std::clamp((b + c) / 2, 0, bins - 1), to = std::clamp((c + d) / 2, from + 1, bins);
                double m = 0.0, ph = 0.0;
                for (int k = from; k < to; ++k) {
                    m += binMagnitude[k];
                    ph += binPhase[k];
                }
                magnitude[p] = float(m / double(to - from));
                phase[p] = float(ph / double(to - from));
                averaged = true;
            }
        }
        // Used for both ends of the grid and wherever points lie close together in bins. The start
        // is at least bin 1, which keeps the DC bin out, and the minimum of 8 bins keeps the clamp
        // limits in order.
        if (!averaged) {
            // Four bins r .. r + 3 around the point, all inside the spectrum.
            const int r = std::clamp(int(std::floor(double(frequency[p]) / df)) - 1, 1, bins - 4);
            const float x = frequency[p], start = float(double(r) * df), step = float(df);
            // Interpolation can undershoot between bins, and a magnitude must not become negative.
            magnitude[p] = std::max(SpecInterpolate(4, start, step, binMagnitude + r, x, 2), 0.0f);
            phase[p] = SpecInterpolate(4, start, step, binPhase + r, x, 2);
        }
        // One shift by 180 is applied: 100 becomes -80 and -95 becomes 85.
        if (phase[p] > 90.0f) phase[p] -= 180.0f;
        else if (phase[p] < -90.0f) phase[p] += 180.0f;
    }
}

int TumoCurve::Append(float f, float m, float ph) {
    if (count >= kTumoSteppedPoints || count < 0) return 0;
    frequency[count] = f;
    magnitude[count] = m;
    phase[count] = ph;
    ++count;
    return 1;
}

float TumoCurve::MinMagnitude() const {
    if (count <= 0) return 0.0f;
    return *std::min_element(magnitude, magnitude + std::min(count, kTumoCurvePoints));
}

float TumoCurve::MaxMagnitude() const {
    if (count <= 0) return 0.0f;
    return *std::max_element(magnitude, magnitude + std::min(count, kTumoCurvePoints));
}

void TumoCurve::CursorRight(int k) {
    if (k <= 0 || count <= 0) return;
    cursor = std::clamp(cursor, 0, count - 1);
    // Comparing k with the distance left, rather than testing cursor + k, avoids integer overflow
    // for a huge k.
    cursor = count - 1 - cursor < k ? count - 1 : cursor + k;
}

void TumoCurve::CursorLeft(int k) {
    if (k <= 0 || count <= 0) return;
    cursor = std::clamp(cursor, 0, count - 1);
    cursor = cursor < k ? 0 : cursor - k;
}

int TumoCurve::FindNearest(float f) {
    const int n = std::min(count, kTumoCurvePoints);
    if (n <= 0) return -1;
    // The binary search needs ascending frequencies. Between 100 and 110 Hz it finds 110; f = 104
    // then steps back to 100, while 105 is a tie and stays at 110.
    int i = int(std::lower_bound(frequency, frequency + n, f) - frequency);
    if (i >= n - 1) {
        i = n - 1;  // at or beyond the last frequency, or between the last two points
    } else if (i > 0 && f - frequency[i - 1] < frequency[i] - f) {
        --i;
    }
    cursor = i;
    return i;
}

void TumoCurve::CopyFrom(const TumoCurve& other) {
    // Only the valid points are copied, so entries beyond count keep their old contents, and
    // pointsPerOctave keeps its own value.
    count = std::clamp(other.count, 0, kTumoCurvePoints);
    cursor = other.cursor;
    fftLength = other.fftLength;
    sampleRate = other.sampleRate;
    std::copy(other.magnitude, other.magnitude + count, magnitude);
    std::copy(other.phase, other.phase + count, phase);
    std::copy(other.frequency, other.frequency + count, frequency);
}
