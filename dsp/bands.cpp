/*
 * Lays out fractional-octave bands, or a logarithmic grid, for an FFT size and sample rate, and
 * turns spectrum bins into band values. SetupSpectrum or SetupFr must run first, as they fill the
 * centres, count and bin width that the other methods read. A refused setup leaves count at 0, and
 * the loops over bands then do nothing. The smoothing methods share the scratch array, so one
 * object cannot smooth in two threads at once.
 */
#include "dsp/bands.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dsp/filters.h"
#include "dsp/interpolate.h"

namespace {

// Nominal octave starts 1000·2^k, k = −11 … 7: the 1/n-octave centres are
// these times 2^(j/n).
constexpr double kOctaveStarts[19] = {0.48828125, 0.9765625, 1.953125, 3.90625, 7.8125,
                                      15.625,     31.25,     62.5,     125,     250,
                                      500,        1000,      2000,     4000,    8000,
                                      16000,      32000,     64000,    128000};

// ⌊v⌋ held to the int range (a NaN gives 0).
int FloorInt(double v) {
    // Written as a negated comparison so that a NaN lands here too. The limits are needed because
    // converting a double outside the int range is undefined.
    if (!(v > double(INT_MIN))) return v != v ? 0 : INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(std::floor(v));
}

int CeilInt(double v) {
    if (!(v > double(INT_MIN))) return v != v ? 0 : INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(std::ceil(v));
}

}  // namespace

bool FracOctaveBands::IsValidFraction(int n) {
    return n == 1 || n == 2 || n == 3 || n == 6 || n == 9 || n == 12 || n == 24;
}

bool FracOctaveBands::SetCommon(int n, float fs, int size) {
    // Cleared before the checks so that a refused setup cannot leave an old table in use.
    count = 0;
    if (!IsValidFraction(n) || !std::isfinite(fs) || fs <= 0 || size < 4) {
        fftSize = 0;
        binWidth = 0;
        return false;
    }
    bandsPerOctave = n;
    fftSize = size;
    sampleRate = fs;
    binWidth = fs / float(size);
    ratio = std::pow(2.0, 1.0 / n);
    // The edges lie half a band either side of a centre: for n = 3 the factors are about 0.891 and
    // 1.122, and their product is 1.
    lowerEdge = std::pow(2.0, -1.0 / (2.0 * n));
    upperEdge = std::pow(2.0, 1.0 / (2.0 * n));
    return true;
}

void FracOctaveBands::BuildTable(double fmin, double fmax) {
    count = 0;
    if (logGrid) {
        if (fmin > 0 && fmin < fmax) {
            // FillLogGrid takes the number of points from count, so it is set first.
            count = kMaxBands;
            FillLogGrid(fmin, fmax);
        }
    } else {
        for (double start : kOctaveStarts) {
            if (start > fmax) break;
            for (int j = 0; j < bandsPerOctave && count < kMaxBands; ++j) {
                // For n = 3 the start 1000 gives 1000, 1260 and 1587.
                const double c = start * std::pow(2.0, double(j) / bandsPerOctave);
                if (c >= fmin && c <= fmax) centres[count++] = float(c);
            }
        }
    }
    // The selection is kept by index, not by frequency, and falls back to 0 when the new table is
    // shorter.
    if (selected < 0 || selected >= count) selected = 0;
}

int FracOctaveBands::SetupSpectrum(int n, float fs, int size) {
    const int previous = selected;
    if (!SetCommon(n, fs, size)) {
        selected = 0;
        return previous;
    }
    const double df = binWidth;
    const double w = filterShaped ? 2.0 * df : df;
    // A band must be at least one bin wide, or two when filter shaped, and start no lower than
    // three bins. For n = 3 and 10 Hz bins that is 10 / 0.2316, about 43.2 Hz, so the first centre
    // is 49.6 Hz.
    const double fmin = std::max(3.0 * df, w / (upperEdge - lowerEdge));
    // Puts the upper edge of the highest possible band at half the sample rate.
    const double fmax = lowerEdge * fs / 2.0;
    BuildTable(fmin, fmax);
    return previous;
}

void FracOctaveBands::SetupFr(int n, float fs, int size) {
    if (!SetCommon(n, fs, size)) {
        selected = 0;
        return;
    }
    // The limits here are a quarter band step inside one bin and half the sample rate, so low
    // centres may lie closer together than the bins; AverageBins interpolates for those.
    const double quarter = std::pow(2.0, 1.0 / (4.0 * n));
    const double fmin = std::max(0.5, quarter * binWidth);
    const double fmax = fs / 2.0 / quarter;
    BuildTable(fmin, fmax);
}

void FracOctaveBands::FillLogGrid(double fmin, double fmax) {
    const int n = std::clamp(count, 0, kMaxBands);
    if (n < 1) return;
    centres[0] = float(fmin);
    // n points have n - 1 steps between them: four points from 20 to 20000 give 20, 200, 2000 and
    // 20000.
    const double step = n > 1 ? std::log10(fmax / fmin) / (n - 1) : 0.0;
    for (int i = 1; i < n; ++i) centres[i] = float(fmin * std::pow(10.0, i * step));
}

// Selects the first centre at or above f, not the nearest: with centres 1000 and 1260, 1001
// selects 1260. Above the table it takes the last band; an empty table gives -1 and leaves the
// selection alone.
int FracOctaveBands::FindBand(float f) {
    if (count <= 0) return -1;
    int band = count - 1;
    for (int i = 0; i < count; ++i) {
        if (centres[i] >= f) {
            band = i;
            break;
        }
    }
    selected = band;
    return band;
}

void FracOctaveBands::SelectPrev() {
    if (selected > 0) --selected;
}

void FracOctaveBands::SelectNext() {
    if (selected < count - 1) ++selected;
}

float FracOctaveBands::BandValue(float fc, const float* P) const {
    const int half = fftSize / 2;
    const double df = binWidth;
    if (half < 2 || !(df > 0) || !(fc > 0) || !std::isfinite(fc)) return 0.0f;
    const double l = fc * lowerEdge, m = fc * upperEdge;
    double S = 0.0, W = 0.0;
    int first, last;
    // The one-bin margins are added in double: an edge near the int range
    // must not overflow.
    if (filterShaped) {
        first = std::max(1, FloorInt(l / df));
        last = std::min(half - 1, CeilInt(m / df));
    } else {
        first = std::max(1, FloorInt(std::floor(l / df) - 1));
        last = std::min(FloorInt(std::floor(m / df) + 1), half - 1);
    }
    // Bin 0 and bin fftSize / 2 stay out of the sum, and a band beyond the last usable bin is held
    // to that bin.
    first = std::min(first, half - 1);
    last = std::max(last, first);  // at least the first bin
    if (filterShaped) {
        const double A = 1.0472 / (upperEdge - lowerEdge);
        double fk = first * df;
        for (int k = first; k <= last; ++k, fk += df) {
            // x is 0 at the centre, giving weight 1. At either band edge its size is 1.0472,
            // giving a weight of about 0.43.
            double x = A * (fk / fc - fc / fk);
            x *= x;
            const double w = 1.0 / (1.0 + x * x * x);
            S += w * P[k];
            W += w;
        }
    } else {
        for (int k = first; k <= last; ++k) {
            // A bin reaches half a bin width to each side, and one cut by a band edge counts by
            // the part inside. With 10 Hz bins and a lower edge of 43, bin 4 covers 35 to 45 and
            // weighs 0.2.
            const double bottom = k * df - df / 2, top = k * df + df / 2;
            double w;
            if (l > bottom && l < top)
                w = (top - l) / df;
            else if (m > bottom && m < top)
                w = (m - bottom) / df;
            else if (top <= l || bottom >= m)
                w = 0.0;
            else
                w = 1.0;
            S += w * P[k];
            W += w;
        }
    }
    if (bandMean) return W > 0 ? float(S / W) : 0.0f;
    return float(S);
}

void FracOctaveBands::BandPowerLevels(const float* P, float offsetDb) {
    // A power of 0 is held at 1e-30, or -300 dB before the offset, to keep the logarithm finite.
    for (int i = 0; i < count; ++i)
        levels[i] = float(offsetDb + 10.0 * std::log10(std::max(double(BandValue(centres[i], P)), 1e-30)));
}

void FracOctaveBands::AverageBins(const float* src, float* dst, int inDb) {
    const int half = fftSize / 2;
    const double df = binWidth;
    if (count <= 0 || half < 2 || !(df > 0)) return;
    int d = 0;
    // Bands closer than two bins: read off a four-bin Akima curve.
    if (half >= 5) {
        for (; d < count - 1 && centres[d + 1] - centres[d] < 2.0 * df; ++d) {
            const int k = FloorInt(centres[d] / df);
            // The four bins start one below the centre's own, so k = 7 reads 6 to 9. The limits
            // keep them within 1 and half - 1, which is why half must be at least 5.
            const int i = std::min(k > 2 ? k - 1 : 1, half - 4);
            float v[4];
            for (int j = 0; j < 4; ++j)
                v[j] = inDb ? float(10.0 * std::log10(std::max(double(src[i + j]), 1e-34))) : src[i + j];
            float r = SpecInterpolate(4, float(i * df), float(df), v, centres[d], 2);
            if (inDb) r = float(std::pow(10.0, std::max(r, -340.0f) / 10.0));
            dst[d] = r;
        }
    }
    // The others: the mean of the bins between the geometric midpoints to
    // the neighbouring centres (at the ends of the table, half a band step).
    for (; d < count; ++d) {
        const double c = centres[d];
        double lower, upper;
        if (d > 0)
            lower = std::sqrt(double(centres[d - 1]) * c);
        else
            lower = count > 1 ? c * std::sqrt(c / centres[1]) : c * lowerEdge;
        if (d < count - 1)
            upper = std::sqrt(c * centres[d + 1]);
        else
            upper = count > 1 ? c * std::sqrt(c / centres[count - 2]) : c * upperEdge;
        const int lb = std::clamp(FloorInt(lower / df), 0, half - 1);
        // At least one bin is averaged, so the division below cannot be by zero.
        const int ub = std::max(std::min(FloorInt(upper / df), half - 1), lb);
        float sum = 0.0f;
        for (int k = lb; k <= ub; ++k) sum += src[k];
        dst[d] = sum / float(ub - lb + 1);
    }
}

int FracOctaveBands::HalfWidth() const {
    int c = 1;
    if (count > 0) {
        // Counts the centres up to half a band above the first, plus one. Third-octave centres
        // give 1; a grid in steps of 1% with n = 3 gives 12.
        const double limit = centres[0] * std::pow(2.0, 1.0 / (2.0 * bandsPerOctave));
        for (int i = 1; i < count && centres[i] <= limit; ++i) ++c;
    }
    return c;
}

void FracOctaveBands::FilterSmooth() {
    const float q = FiltBandQ(bandsPerOctave);
    const int c = HalfWidth();
    for (int j = 0; j < count; ++j) {
        double num = 0.0, den = 0.0;
        for (int k = std::max(0, j - c); k <= std::min(count - 1, j + c); ++k) {
            const double g = FiltBandGain(centres[k], centres[j], q);
            num += g * levels[k];
            den += g;
        }
        const float r = den > 0 ? float(num / den) : 0.0f;
        // Results wait in scratch because later bands still need the unsmoothed neighbours.
        scratch[j] = r == 0.0f ? 1e-30f : r;
    }
    std::copy(scratch, scratch + count, levels);
}

void FracOctaveBands::SmoothLevels(float* values) {
    const int c = HalfWidth();
    for (int j = 0; j < count; ++j) {
        // The window is cut at the ends of the table, and the mean divides by what is left.
        const int a = std::max(0, j - c), b = std::min(count - 1, j + c);
        double sum = 0.0;
        for (int k = a; k <= b; ++k) sum += values[k];
        scratch[j] = float(sum / (b - a + 1));
    }
    std::copy(scratch, scratch + count, values);
}

void FracOctaveBands::BandAverageLevels(const float* P, float offsetDb) {
    // Both steps work on linear values, so the change to dB has to come last.
    AverageBins(P, levels, 1);
    FilterSmooth();
    for (int i = 0; i < count; ++i)
        levels[i] = float(offsetDb + 10.0 * std::log10(std::max(double(levels[i]), 1e-30)));
}
