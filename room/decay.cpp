#include "room/decay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numbers.h"

bool PirHeaderUsable(const PirParams& header) {
    return header.sampleRate > 0 && header.sampleCount >= 1 && header.sampleCount <= kPirMaxSamples;
}

void EnergySquare(float* values, int n) {
    for (int i = 0; i < n; ++i) values[i] *= values[i];
}

bool EnergyHasSignal(const float* samples, int n) {
    for (int i = 0; i < n; ++i)
        // A value that is no number is no silence.
        if (SampleHasEnergy(samples[i]) || std::isnan(samples[i])) return true;
    return false;
}

int SignalEnd(const float* samples, int n) {
    if (!EnergyHasSignal(samples, n)) return 0;
    // Only exact zeros are digital silence: a decay's own last, tiny
    // values are no silence, whatever the record's scale.
    for (int i = n; i > 0; --i)
        if (samples[i - 1] != 0.0f) return i;
    return 0;
}

std::string RoomLevelText(bool hasSignal, double db, int width) {
    std::string v = hasSignal ? plat::FormatFixed(db, 3) : "-   ";
    if (int(v.size()) < width) v.insert(0, std::size_t(width) - v.size(), ' ');
    return v;
}

const char* RoomSignalProblem(const PirParams& header, const float* samples) {
    if (!samples || !PirHeaderUsable(header) || EnergyHasSignal(samples, header.sampleCount)) return nullptr;
    return kRoomNoSignalText;
}

namespace {

// The least-squares line through (step·i, y(i)) from double sums.
template <class Y>
int FitLine(double step, int count, double& intercept, double& slope, double& r, Y y) {
    intercept = slope = r = 0.0;
    if (count <= 1) return 0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < count; ++i) {
        const double x = step * i, v = y(i);
        sx += x;
        sy += v;
        sxx += x * x;
        syy += v * v;
        sxy += x * v;
    }
    const double c = count;
    const double sxxd = sxx - sx * sx / c;
    if (sxxd == 0.0) return 0;
    const double sxyd = sxy - sx * sy / c;
    slope = sxyd / sxxd;
    intercept = sy / c - slope * sx / c;
    const double syyd = syy - sy * sy / c;
    // A flat run of values (Syy' = 0, or below 0 through rounding) fits exactly.
    r = syyd > 0.0 ? sxyd / std::sqrt(sxxd * syyd) : 1.0;
    return 1;
}

double Db(double v) { return v < 1e-40 ? -400.0 : 10.0 * std::log10(v); }

// Index of the largest (first on ties) value of q[from … to).
int ArgMax(const std::vector<double>& q, int from, int to) {
    int k = from;
    for (int i = from + 1; i < to; ++i)
        if (q[i] > q[k]) k = i;
    return k;
}
int ArgMin(const std::vector<double>& q, int from, int to) {
    int k = from;
    for (int i = from + 1; i < to; ++i)
        if (q[i] < q[k]) k = i;
    return k;
}

// Interval grid of the noise-tail estimate: N sums of W samples, R left over.
struct TailGrid {
    int intervals = 0, width = 0, rest = 0, cap = 0;
    std::vector<double> q;

    void Build(const float* energy, int n, int count) {
        intervals = std::clamp(count, 16, 256);
        width = n / intervals;
        rest = n - width * intervals;
        cap = intervals - int(intervals / 10.0 + 0.5) - 1;
        q.assign(intervals, 0.0);
        for (int k = 0; k < intervals; ++k) {
            double s = 0;
            const float* p = energy + std::size_t(k) * width;
            for (int i = 0; i < width; ++i) s += p[i];
            q[k] = s;
        }
    }
    // One past the largest interval, kept below the last one.
    int PeakStart() const {
        const int s = ArgMax(q, 0, intervals) + 1;
        return s == intervals ? intervals - 1 : s;
    }
    double MeanFrom(int from) const {
        double s = 0;
        for (int k = from; k < intervals; ++k) s += q[k];
        return s / (intervals - from);
    }
    int FirstBelow(int from, int to, double threshold) const {
        for (int k = from; k < to; ++k)
            if (q[k] < threshold) return k;
        return to;
    }
};

// trunc(x + 0.5) for a finite x within int range; false otherwise.
bool RoundedIndex(double x, int& out) {
    if (!std::isfinite(x) || std::fabs(x) > 1e9) return false;
    out = int(x + 0.5);
    return true;
}

}  // namespace

int DecayFitDb(double step, int count, double& intercept, double& slope, double& r,
               const double* values) {
    return FitLine(step, count, intercept, slope, r, [values](int i) { return Db(values[i]); });
}

int DecayFit(double step, int count, double& intercept, double& slope, double& r,
             const float* values) {
    return FitLine(step, count, intercept, slope, r, [values](int i) { return double(values[i]); });
}

int DecayNoiseTailLength(const float* energy, int n, int method, float fs) {
    if (n < 16 || !(fs > 0.0f) || !std::isfinite(fs)) return 0;
    const double thresholdFactor = method == kDecayTruncation ? 3.2 : 2.0;
    const double seconds = (double(n) / fs) / 0.04;
    TailGrid g;
    g.Build(energy, n, int(std::min(seconds, 1e6)));
    int N = g.intervals;

    int crossing = 0;
    int s = g.PeakStart();
    const int h = std::min(ArgMin(g.q, s, N), g.cap);
    double noise = g.MeanFrom(h);
    int d = g.FirstBelow(s, h, thresholdFactor * noise);
    const int diff = d - s;
    if (diff < 4) {
        crossing = d;
    } else {
        double b = 0, c = 0, r = 0;
        DecayFitDb(1.0, diff, b, c, r, g.q.data() + s);
        if (!(c < 0.0)) return 0;
        const double a = Db(noise);
        int p0 = 0, dd = 0;
        if (!RoundedIndex((a - b) / c, p0) || !RoundedIndex((a - 10.0 - b) / c, dd)) return 0;
        p0 += s;
        dd = std::min(s + dd, g.cap);
        const long long noiseStart = (long long)dd * g.width;

        // Refine the grid to 3 … 10 intervals per 10 dB of decay.
        const double per10 = 10.0 * diff / (Db(g.q[s]) - Db(g.q[d]));
        if (!std::isfinite(per10)) return 0;
        int f = int(std::clamp(per10, -1e6, 1e6));
        if (f < 1) f = 1;
        while (f < 3) f *= 2, N *= 2;
        while (f > 10) f /= 2, N /= 2;
        g.Build(energy, n, N);
        N = g.intervals;

        s = g.PeakStart();
        int v = int(std::clamp<long long>(noiseStart / g.width, -1, N - 1));
        int previous = p0, iterations = 0, vNext = 0;
        for (;;) {
            v = std::min(std::max(v, s), N - 1);
            noise = g.MeanFrom(v);
            d = g.FirstBelow(s, v, thresholdFactor * noise);
            if (d - s <= 0) {
                crossing = vNext = N - 1;
                break;
            }
            if (!DecayFitDb(1.0, d - s, b, c, r, g.q.data() + s)) {
                crossing = d;
                vNext = v;
                break;
            }
            if (!(c < 0.0)) return 0;
            const double an = Db(noise);
            int p = 0;
            if (!RoundedIndex((an - b) / c, p) || !RoundedIndex((an - 10.0 - b) / c, vNext)) return 0;
            p += s;
            vNext += s;
            if (p <= s) p = s + 1;
            if (p >= N) p = N - 1;
            if (vNext >= N) vNext = N - 1;
            if (p == previous) {
                crossing = p;
                break;
            }
            previous = p;
            if (++iterations == 4) {
                crossing = p;
                break;
            }
            v = vNext;
        }
        if (method != kDecayTruncation) crossing = (vNext > g.cap || vNext < 0) ? g.cap : vNext;
    }
    const int t = g.intervals - crossing - 1;
    const int tail = t * g.width + g.rest - (t > 0 ? g.width / 2 : 0);
    return std::clamp(tail, 0, n);
}

bool DecayWhitenedEnergy(const float* samples, int n, int from, int to, std::vector<float>& energy) {
    constexpr int p = kDecayWhitenOrder;
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (to - from < kDecayWhitenLeast * p) return false;
    std::vector<double> r(std::size_t(p) + 1, 0.0);
    for (int k = 0; k <= p; ++k)
        for (int i = from + k; i < to; ++i) r[std::size_t(k)] += double(samples[i]) * samples[i - k];
    // Levinson-Durbin: a[0..p] with a[0] = 1, the prediction error e.
    std::vector<double> a(std::size_t(p) + 1, 0.0), previous;
    a[0] = 1.0;
    double e = r[0];
    for (int m = 1; m <= p; ++m) {
        if (!(e > 0.0) || !std::isfinite(e)) return false;
        double acc = r[std::size_t(m)];
        for (int k = 1; k < m; ++k) acc += a[std::size_t(k)] * r[std::size_t(m - k)];
        const double reflection = -acc / e;
        previous = a;
        for (int k = 1; k < m; ++k)
            a[std::size_t(k)] = previous[std::size_t(k)] + reflection * previous[std::size_t(m - k)];
        a[std::size_t(m)] = reflection;
        e *= 1.0 - reflection * reflection;
    }
    // A noise white within kDecayWhitenGainDb: whitened, the record would
    // show nothing its wideband does not.
    if (!(e > 0.0) || !std::isfinite(e) || e > r[0] * std::pow(10.0, -kDecayWhitenGainDb / 10.0)) return false;
    energy.assign(std::size_t(std::max(n, 0)), 0.0f);
    for (int i = 0; i < n; ++i) {
        double y = 0;
        for (int k = 0; k <= p && k <= i; ++k) y += a[std::size_t(k)] * samples[i - k];
        energy[std::size_t(i)] = float(y * y);
    }
    return true;
}

double SchroederIntegrate(float* energy, int n, int tail, int method) {
    if (n <= 0) return 0.0;
    tail = std::clamp(tail, 0, n);
    if (method == kDecayTruncation && tail > 0) {
        std::fill(energy + (n - tail), energy + n, 0.0f);
    } else if (method == kDecaySubtraction && tail > 0) {
        double s = 0;
        for (int i = n - tail; i < n; ++i) s += energy[i];
        const float mean = float(s / tail);
        for (int i = 0; i < n; ++i) energy[i] -= mean;
    }
    double acc = 0;
    for (int i = n - 1; i >= 0; --i) {
        acc += energy[i];
        energy[i] = float(acc);
    }
    const double total = acc;
    if (!(total > 0.0) || !std::isfinite(total)) {
        std::fill(energy, energy + n, -100.0f);
        return total;
    }
    for (int i = 0; i < n; ++i) {
        const double v = energy[i] < 0.0f ? 0.0 : energy[i] / total;
        energy[i] = v < 1e-10 ? -100.0f : float(10.0 * std::log10(v));
    }
    return total;
}

namespace {

// The least-squares line through (k, levels[k]) for the k in [from, to)
// whose interval holds energy (an empty one's level is NaN): its value at x
// and its slope (0 and the one value for a single point, NaN for none).
void LevelLine(const std::vector<double>& levels, int from, int to, double x, double& value, double& slope) {
    slope = 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int c = 0;
    for (int k = from; k < to; ++k) {
        const double y = levels[std::size_t(k)];
        if (std::isnan(y)) continue;
        sx += k;
        sy += y;
        sxx += double(k) * k;
        sxy += k * y;
        ++c;
    }
    if (c == 0) {
        value = std::nan("");
        return;
    }
    const double sxxd = sxx - sx * sx / c;
    if (c < 2 || !(sxxd > 0.0)) {
        value = sy / c;
        return;
    }
    slope = (sxy - sx * sy / c) / sxxd;
    value = sy / c + slope * (x - sx / c);
}

// How far the mean of an interval's energy lies above the energy at its
// middle when its level falls by slopeDb over it: 10·lg(sinh(a) / a).
double IntervalExcessDb(double slopeDb) {
    const double a = std::fabs(slopeDb) * std::log(10.0) / 20.0;
    return a < 1e-6 ? 0.0 : 10.0 * std::log10(std::sinh(std::min(a, 300.0)) / a);
}

// Intervals within kDecayEndSpan of interval k, as many as 2·span + 1 where
// there are that many: [from, to).
void SpanAround(int k, int count, int& from, int& to) {
    const int want = 2 * kDecayEndSpan + 1;
    from = std::max(0, k - kDecayEndSpan);
    to = std::min(count, k + kDecayEndSpan + 1);
    if (to - from < want) {
        if (from == 0)
            to = std::min(count, want);
        else
            from = std::max(0, to - want);
    }
}

// The least-squares line through the levels of [from, to) that hold energy:
// its slope and that slope's standard error (HUGE_VAL for fewer than four).
void LevelSlope(const std::vector<double>& levels, int from, int to, double& slope, double& error) {
    double value = 0;
    slope = 0;
    error = HUGE_VAL;
    LevelLine(levels, from, to, from, value, slope);
    double mid = 0, spread = 0, sxx = 0;
    int used = 0;
    for (int k = from; k < to; ++k)
        if (!std::isnan(levels[std::size_t(k)])) mid += k, ++used;
    if (used < 4) return;
    mid /= used;
    for (int k = from; k < to; ++k)
        if (!std::isnan(levels[std::size_t(k)])) {
            spread += std::pow(levels[std::size_t(k)] - (value + slope * (k - from)), 2);
            sxx += (k - mid) * (k - mid);
        }
    if (sxx > 0) error = std::sqrt(spread / (used - 2) / sxx);
}

// How far a level wanders from block to block of kDecaySumBlock of the
// levels in [from, to), beyond what their own scatter within the blocks
// explains (a standard deviation in dB; 0 with fewer than four blocks).
double LevelWanderDb(const std::vector<double>& levels, int from, int to) {
    std::vector<double> means;
    double within = 0;
    int freedom = 0;
    for (int b = from; b + kDecaySumBlock <= to; b += kDecaySumBlock) {
        double sum = 0;
        int c = 0;
        for (int k = b; k < b + kDecaySumBlock; ++k)
            if (!std::isnan(levels[std::size_t(k)])) sum += levels[std::size_t(k)], ++c;
        if (c < 2) continue;
        const double mean = sum / c;
        for (int k = b; k < b + kDecaySumBlock; ++k)
            if (!std::isnan(levels[std::size_t(k)])) within += std::pow(levels[std::size_t(k)] - mean, 2);
        freedom += c - 1;
        means.push_back(mean);
    }
    const int blocks = int(means.size());
    if (blocks < 4 || freedom <= 0) return 0.0;
    double grand = 0, between = 0;
    for (double m : means) grand += m;
    grand /= blocks;
    for (double m : means) between += (m - grand) * (m - grand);
    between /= blocks - 1;
    return std::sqrt(std::max(0.0, between - within / freedom / kDecaySumBlock));
}

// How many samples before where it starts (the signal's end, or a cut) a band
// filter run backwards lacks more than kDecayFilterStartDb of its energy, for
// a decay of dbPerSample (0: steady noise): its energy at a distance u there
// sums only the filter's response up to u, h²(τ)·10^(dbPerSample·τ/10).
// filterEnergy holds h²; empty: kDecayFilterStartSwings of the band's swings.
int FilterStartSamples(const std::vector<double>& filterEnergy, double dbPerSample, double bandwidth, double fs) {
    if (filterEnergy.empty()) return int(std::ceil(kDecayFilterStartSwings / bandwidth * fs));
    const double step = std::pow(10.0, std::min(dbPerSample, 0.0) / 10.0);
    double total = 0, weight = 1;
    for (double e : filterEnergy) total += e * weight, weight *= step;
    const double wanted = total * std::pow(10.0, -kDecayFilterStartDb / 10.0);
    double run = 0;
    weight = 1;
    for (std::size_t t = 0; t < filterEnergy.size(); ++t) {
        run += filterEnergy[t] * weight, weight *= step;
        if (run >= wanted) return int(t) + 1;
    }
    return int(filterEnergy.size());
}

// Running sums of the levels of [from, to) that hold a value (x counted from
// `from`): the residual of the least-squares line through any run of them.
struct LineSums {
    std::vector<double> x, y, xx, xy, yy, count;
    LineSums(const std::vector<double>& levels, int from, int to)
        : x(1, 0.0), y(x), xx(x), xy(x), yy(x), count(x) {
        for (int q = 0; q < to - from; ++q) {
            const double v = levels[std::size_t(from + q)];
            const bool has = !std::isnan(v);
            x.push_back(x.back() + (has ? q : 0));
            y.push_back(y.back() + (has ? v : 0));
            xx.push_back(xx.back() + (has ? double(q) * q : 0));
            xy.push_back(xy.back() + (has ? q * v : 0));
            yy.push_back(yy.back() + (has ? v * v : 0));
            count.push_back(count.back() + (has ? 1 : 0));
        }
    }
    // Values in the run [a, b) (offsets from `from`).
    double Count(int a, int b) const { return count[std::size_t(b)] - count[std::size_t(a)]; }
    // The run's mean level, and the sum of squared residuals about it.
    double Mean(int a, int b) const { return (y[std::size_t(b)] - y[std::size_t(a)]) / Count(a, b); }
    double FlatSse(int a, int b) const {
        const double c = Count(a, b), sy = y[std::size_t(b)] - y[std::size_t(a)];
        return c > 0 ? yy[std::size_t(b)] - yy[std::size_t(a)] - sy * sy / c : 0.0;
    }
    // The sum of squared residuals about the line through the run (0 for fewer than two values).
    double Sse(int a, int b) const {
        const double c = Count(a, b);
        if (c < 2) return 0.0;
        const double sx = x[std::size_t(b)] - x[std::size_t(a)], sy = y[std::size_t(b)] - y[std::size_t(a)];
        const double sxxd = xx[std::size_t(b)] - xx[std::size_t(a)] - sx * sx / c;
        const double sxyd = xy[std::size_t(b)] - xy[std::size_t(a)] - sx * sy / c;
        const double syyd = yy[std::size_t(b)] - yy[std::size_t(a)] - sy * sy / c;
        return sxxd > 0 ? syyd - sxyd * sxyd / sxxd : syyd;
    }
    // The slope of the least-squares line through the run and its standard
    // error (HUGE_VAL for fewer than four values).
    void Slope(int a, int b, double& slope, double& error) const {
        const double c = Count(a, b);
        slope = 0, error = HUGE_VAL;
        if (c < 2) return;
        const double sx = x[std::size_t(b)] - x[std::size_t(a)], sy = y[std::size_t(b)] - y[std::size_t(a)];
        const double sxxd = xx[std::size_t(b)] - xx[std::size_t(a)] - sx * sx / c;
        if (!(sxxd > 0)) return;
        slope = (xy[std::size_t(b)] - xy[std::size_t(a)] - sx * sy / c) / sxxd;
        if (c >= 4) error = std::sqrt(std::max(0.0, Sse(a, b)) / (c - 2) / sxxd);
    }
};

double Det3(const double A[3][3]) {
    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
}

// M·x = r by Cramer's rule; false for a (nearly) singular M.
bool Solve3(const double M[3][3], const double r[3], double x[3]) {
    const double det = Det3(M);
    if (!(std::fabs(det) > 1e-12)) return false;
    for (int col = 0; col < 3; ++col) {
        double A[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) A[i][j] = j == col ? r[i] : M[i][j];
        x[col] = Det3(A) / det;
    }
    return true;
}

// Where a fade starts in the levels of [from, to): the k0 in [first, to) of
// the best fit (least squares) of a line less c·(k − k0)^p past k0 (c > 0),
// p 1 (an exponential fade) or 2 (a window's smooth start, as a half-Hann's).
int FadeStart(const std::vector<double>& levels, int from, int first, int to) {
    int best = -1;
    double bestSse = HUGE_VAL;
    std::vector<int> ks;
    std::vector<double> ys;
    for (int k = from; k < to; ++k)
        if (!std::isnan(levels[std::size_t(k)])) ks.push_back(k - from), ys.push_back(levels[std::size_t(k)]);
    const int m = int(ks.size());
    if (m < 8) return -1;
    double s1 = m, sk = 0, skk = 0, sy = 0, sky = 0;
    for (int i = 0; i < m; ++i) sk += ks[i], skk += double(ks[i]) * ks[i], sy += ys[i], sky += ks[i] * ys[i];
    for (int p = 1; p <= 2; ++p)
        for (int k0 = std::max(4, first - from); k0 < to - from - 4; ++k0) {
            double sg = 0, sgg = 0, skg = 0, syg = 0;
            for (int i = 0; i < m; ++i) {
                const double g = ks[i] > k0 ? -std::pow(double(ks[i] - k0), p) : 0.0;
                sg += g, sgg += g * g, skg += ks[i] * g, syg += ys[i] * g;
            }
            // Normal equations of y = a + b·k + c·g.
            const double M[3][3] = {{s1, sk, sg}, {sk, skk, skg}, {sg, skg, sgg}};
            const double r[3] = {sy, sky, syg};
            double coef[3];
            if (!Solve3(M, r, coef)) continue;
            const double a = coef[0], b = coef[1], c = coef[2];
            if (!(c > 0.0)) continue;
            double sse = 0;
            for (int i = 0; i < m; ++i) {
                const double g = ks[i] > k0 ? -std::pow(double(ks[i] - k0), p) : 0.0;
                sse += std::pow(ys[i] - (a + b * ks[i] + c * g), 2);
            }
            if (sse < bestSse) bestSse = sse, best = from + k0;
        }
    return best;
}

// The knee k in (from, to) of the best fit of two lines, one through the
// levels of [from, k), one through those of [k, to) (least squares).
int TwoLineKnee(const std::vector<double>& levels, int from, int to) {
    const int m = to - from;
    const LineSums sums(levels, from, to);
    int best = from + m / 2;
    double bestSse = HUGE_VAL;
    for (int q = 3; q <= m - 3; ++q) {
        const double e = sums.Sse(0, q) + sums.Sse(q, m);
        if (e < bestSse) bestSse = e, best = from + q;
    }
    return best;
}

}  // namespace

namespace {

// A double slope's levels bent once to a slower fall: y = value + slope·u
// + bend·max(0, u − knee), u = k − x.
struct BentLine {
    double value = 0, slope = 0, bend = 0, knee = 0;
    double At(double u) const { return value + slope * u + bend * std::max(0.0, u - knee); }
    double SlopeAt(double u) const { return slope + (u > knee ? bend : 0.0); }
};

// The least-squares bent line through the levels of [from, to) that hold
// energy, about x, its knee `least` levels or more from either end; false
// where no bend to a slower fall stands `errors` of its standard errors
// clear of their scatter about the straight line.
bool LevelBend(const std::vector<double>& levels, int from, int to, double x, BentLine& out, int least, double errors,
               double* ratio = nullptr) {
    std::vector<double> ks, ys;
    for (int k = from; k < to; ++k)
        if (!std::isnan(levels[std::size_t(k)])) ks.push_back(k - x), ys.push_back(levels[std::size_t(k)]);
    const int m = int(ks.size());
    if (m < 2 * least + 1) return false;
    double sk = 0, skk = 0, sy = 0, sky = 0, syy = 0;
    for (int i = 0; i < m; ++i) sk += ks[i], skk += ks[i] * ks[i], sy += ys[i], sky += ks[i] * ys[i], syy += ys[i] * ys[i];
    const double sxxd = skk - sk * sk / m;
    if (!(sxxd > 0)) return false;
    const double lineSse = syy - sy * sy / m - (sky - sk * sy / m) * (sky - sk * sy / m) / sxxd;
    double bestSse = HUGE_VAL;
    for (int i0 = least; i0 < m - least; ++i0) {
        const double k0 = ks[std::size_t(i0)];
        double sg = 0, sgg = 0, skg = 0, syg = 0;
        for (int i = 0; i < m; ++i) {
            const double g = std::max(0.0, ks[i] - k0);
            sg += g, sgg += g * g, skg += ks[i] * g, syg += ys[i] * g;
        }
        const double M[3][3] = {{double(m), sk, sg}, {sk, skk, skg}, {sg, skg, sgg}};
        const double r[3] = {sy, sky, syg};
        double c[3];
        if (!Solve3(M, r, c) || !(c[2] > 0.0)) continue;
        const BentLine line{c[0], c[1], c[2], k0};
        double sse = 0;
        for (int i = 0; i < m; ++i) sse += (ys[i] - line.At(ks[i])) * (ys[i] - line.At(ks[i]));
        if (sse < bestSse) bestSse = sse, out = line;
    }
    // The bend's F ratio against the straight line: its t squared.
    if (ratio && bestSse < HUGE_VAL && bestSse > 0) *ratio = (lineSse - bestSse) / (bestSse / (m - 3));
    return bestSse < HUGE_VAL && lineSse - bestSse >= errors * errors * bestSse / (m - 3);
}

// The energy level (dB) at x (interval k's middle at x = k) of a line
// through the levels of [from, to) that hold energy: the line runs through
// the levels; the energy lies above them by the mean energy of their
// scatter about it (a sparse or swinging stretch more than a dense, steady
// one), less the excess of an interval's mean over its middle on that line.
double LineReadDb(const std::vector<double>& levels, int from, int to, double x, const BentLine& line) {
    double scatter = 0;
    int used = 0;
    for (int j = from; j < to; ++j)
        if (!std::isnan(levels[std::size_t(j)]))
            scatter += std::pow(10.0, (levels[std::size_t(j)] - line.At(j - x)) / 10.0), ++used;
    const double excess = used > 0 ? 10.0 * std::log10(scatter / used) : 0.0;
    return line.At(0.0) + excess - IntervalExcessDb(line.SlopeAt(0.0));
}

// The energy level (dB) at x of the line through the levels of [from, to)
// (LineReadDb): bent where `bent` asks and LevelBend finds a bend, by the
// rule for a cut in time where `atCut`; there, where `weigh` asks, the
// straight line and the best bent one (its later slope still falling)
// weighed as the Schwarz criterion weighs the two fits (kDecayBendErrorsAtCut).
double LineEnergyDb(const std::vector<double>& levels, int from, int to, double x, bool bent = false, bool atCut = false,
                    bool weigh = false) {
    BentLine line;
    if (bent && atCut && weigh) {
        BentLine straight;
        LevelLine(levels, from, to, x, straight.value, straight.slope);
        const double straightDb = LineReadDb(levels, from, to, x, straight);
        double ratio = 0;
        if (!LevelBend(levels, from, to, x, line, kDecayBendLeastAtCut, 0.0, &ratio) || !(line.slope + line.bend < 0.0))
            return straightDb;
        int m = 0;
        for (int j = from; j < to; ++j) m += !std::isnan(levels[std::size_t(j)]);
        const double weight = 1.0 / (1.0 + std::exp(-(ratio - 3.0 * std::log(double(m))) / 2.0));
        return weight * LineReadDb(levels, from, to, x, line) + (1.0 - weight) * straightDb;
    }
    if (!bent || !LevelBend(levels, from, to, x, line, atCut ? kDecayBendLeastAtCut : kDecayBendLeast,
                            atCut ? kDecayBendErrorsAtCut : kDecayBendErrors))
        line = BentLine{}, LevelLine(levels, from, to, x, line.value, line.slope);
    return LineReadDb(levels, from, to, x, line);
}

}  // namespace

namespace {

// The levels a stretch of the decay's end spans where it falls
// kDecayLevelSpanDb along the straight line through the end's span (and
// kDecayLevelSpanLeast at least), where that last stretch falls slower than
// that line beyond twice its slope's standard error; 0 where it does not
// (or the line does not fall, or spans fewer).
int LastStretchSlower(const std::vector<double>& levels, int count) {
    int from = 0, to = 0;
    SpanAround(count - 1, count, from, to);
    double value = 0, slope = 0;
    LevelLine(levels, from, to, from, value, slope);
    if (!(slope < 0.0)) return 0;
    const double span = kDecayLevelSpanDb / -slope;
    if (!(span < to - from)) return 0;
    const int least = std::max(kDecayLevelSpanLeast, int(std::ceil(span)));
    if (least >= to - from) return 0;
    double lastSlope = 0, error = 0;
    LevelSlope(levels, to - least, to, lastSlope, error);
    return std::isfinite(error) && lastSlope - 2.0 * error > slope ? least : 0;
}

}  // namespace

double DecayEnd::SmoothedDb(int i, int within) const {
    const int count = within < 0 ? decayIntervals : std::min(within, decayIntervals);
    if (count <= 0 || width <= 0) return -HUGE_VAL;
    // Interval k's middle lies at x = k.
    const double x = double(i - start) / width - 0.5;
    const int k = int(std::clamp(std::floor(x + 0.5), 0.0, double(count - 1)));
    int from = 0, to = 0;
    SpanAround(k, count, from, to);
    // Up to a cut in time (not a fade), where the decay's last stretch falls
    // slower than the straight line through the end's span (a bend too near
    // the cut to be placed): over no more of the decay than it falls
    // kDecayLevelSpanDb in, kDecayLevelSpanLeast levels at least.
    const int least = cutInTime && !faded && to - from > kDecayLevelSpanLeast ? LastStretchSlower(levels, count) : 0;
    BentLine bend;
    if (least > 0 && least < to - from &&
        !LevelBend(levels, from, to, x, bend, kDecayBendLeastAtCut, kDecayBendErrorsAtCut))
        from = std::clamp(k - least / 2, from, to - least), to = from + least;
    return LineEnergyDb(levels, from, to, x, !noiseFound, cutInTime, weighBend && !faded);
}

double DecayEnd::OnsetDb() const {
    if (decayIntervals <= 0 || width <= 0) return -HUGE_VAL;
    const int from = std::clamp(peak, 0, decayIntervals - 1);
    const int to = clearIntervals > from + 1 ? std::min(clearIntervals, decayIntervals) : decayIntervals;
    // Back from the loudest interval to the onset along the line, its slope
    // taken no steeper than its doubt allows (a line through a few swinging
    // levels may fall far too steeply).
    double slope = 0, error = 0;
    LevelSlope(levels, from, to, slope, error);
    const double back = std::isfinite(error) ? std::min(0.0, slope + 2.0 * error) : 0.0;
    return LineEnergyDb(levels, from, to, from) - back * (from + 0.5);
}

double DecayEnd::SlopeDbPerInterval(int i) const {
    if (decayIntervals <= 0 || width <= 0) return 0.0;
    // At least two intervals past the loudest one, within the decay.
    const int from = std::clamp(peak, 0, decayIntervals - 1);
    const double x = std::min(std::max(double(i - start) / width - 0.5, from + 2.0), decayIntervals - 0.5);
    if (x <= from + 0.5) return 0.0;
    const auto at = [&](double k) { return start + int(std::lround((k + 0.5) * width)); };
    // The decay's level at its loudest interval: the smoothed level there,
    // or, where higher, the decay's line there (the loudest interval may be a
    // lone direct sound whose band filter rings down into the digital silence
    // before the first reflections, which the smoothing takes in).
    const int to = clearIntervals > from + 1 ? std::min(clearIntervals, decayIntervals) : decayIntervals;
    double startDb = SmoothedDb(at(from));
    if (to - from >= kDecayClearLeast) startDb = std::max(startDb, LineEnergyDb(levels, from, to, from));
    return (SmoothedDb(at(x)) - startDb) / (x - from);
}

DecayEnd DecayEndFind(const float* energy, int n, int signalEnd, int tail, int onset, double fs, double bandwidth,
                      const DecayEnd* wide, bool filteredBackwards, const std::vector<double>* filterEnergy) {
    const int cutAt = wide && wide->cutInTime ? wide->endSample : -1;
    DecayEnd d;
    if (n <= 0 || !(fs > 0.0) || !(bandwidth > 0.0) || !std::isfinite(fs) || !std::isfinite(bandwidth)) return d;
    const int end = std::clamp(signalEnd, 0, n);
    onset = std::clamp(onset, 0, n);
    if (onset >= end) return d;
    const int available = end - onset;
    double w = std::max(kDecayEndSwings / bandwidth, kDecayEndMinSeconds) * fs;
    // A short record is cut into kDecayEndMinIntervals intervals: whether
    // they hold swings enough for a range is the swing rule's to say.
    if (available < w * kDecayEndMinIntervals) w = double(available) / kDecayEndMinIntervals;
    if (w < 1.0) return d;
    d.start = onset;
    d.width = int(w);
    d.swingsPerInterval = bandwidth * d.width / fs;
    const int count = available / d.width;
    if (count < kDecayEndMinIntervals) return d;
    // Each interval's mean energy, and its level in dB; an interval without
    // energy (digital silence between reflections, or after a cut) has no
    // level (NaN) and enters no line.
    std::vector<double> energyOf(std::size_t(count), 0.0), all(std::size_t(count), 0.0);
    std::vector<double> sumE(std::size_t(count) + 1, 0.0), sumFull(std::size_t(count) + 1, 0.0);
    for (int k = 0; k < count; ++k) {
        double s = 0;
        for (int i = onset + k * d.width; i < onset + (k + 1) * d.width; ++i) s += energy[i];
        energyOf[std::size_t(k)] = s / d.width;
    }
    // Silence is relative to the band's loudest interval: kDecaySilenceDb
    // below it (beyond a 24-bit record's range) lies only a band filter's
    // ring into digital silence, whatever the record's scale.
    const double loudest = count > 0 ? *std::max_element(energyOf.begin(), energyOf.end()) : 0.0;
    const double silence = loudest * std::pow(10.0, -kDecaySilenceDb / 10.0);
    for (int k = 0; k < count; ++k) {
        const double s = energyOf[std::size_t(k)] * d.width;
        const bool full = energyOf[std::size_t(k)] > silence && energyOf[std::size_t(k)] > 0.0;
        all[std::size_t(k)] = full ? Db(s / d.width) : std::nan("");
        sumE[std::size_t(k) + 1] = sumE[std::size_t(k)] + (full ? s / d.width : 0.0);
        sumFull[std::size_t(k) + 1] = sumFull[std::size_t(k)] + (full ? 1.0 : 0.0);
    }
    // A gap: an interval kDecayGapDb or more below the mean energy of the
    // intervals within kDecayEndSpan of it, with a later one among them back
    // within kDecayCliffDb of that mean (the near-silence between sparse
    // early reflections, or a band filter's smear into it). Energy that falls
    // below the decay and comes back to follow it is none of its level: a
    // gap enters no line, nor a run's mean (as digital silence does not).
    {
        std::vector<int> gaps;
        for (int k = 0; k < count; ++k) {
            if (std::isnan(all[std::size_t(k)])) continue;
            const int from = std::max(0, k - kDecayEndSpan), to = std::min(count, k + kDecayEndSpan + 1);
            const double held = sumFull[std::size_t(to)] - sumFull[std::size_t(from)];
            const double around = Db((sumE[std::size_t(to)] - sumE[std::size_t(from)]) / held);
            if (!(all[std::size_t(k)] <= around - kDecayGapDb)) continue;
            for (int q = k + 1; q < to; ++q)
                if (all[std::size_t(q)] >= around - kDecayCliffDb) {
                    gaps.push_back(k);
                    break;
                }
        }
        for (int k : gaps) all[std::size_t(k)] = std::nan("");
        if (!gaps.empty())
            for (int k = 0; k < count; ++k) {
                const bool full = !std::isnan(all[std::size_t(k)]);
                sumE[std::size_t(k) + 1] = sumE[std::size_t(k)] + (full ? energyOf[std::size_t(k)] : 0.0);
                sumFull[std::size_t(k) + 1] = sumFull[std::size_t(k)] + (full ? 1.0 : 0.0);
            }
    }
    const auto meanDb = [&](int from, int to) {
        double s = 0;
        for (int i = from; i < to; ++i) s += energy[i];
        return to > from ? Db(s / (to - from)) : -400.0;
    };
    // A run's level: the dB of the mean energy of its intervals that hold
    // energy (averaged as energy, not as levels); -inf for a run of silence.
    const auto runDb = [&](int from, int to) {
        const double c = sumFull[std::size_t(to)] - sumFull[std::size_t(from)];
        return c > 0 ? Db((sumE[std::size_t(to)] - sumE[std::size_t(from)]) / c) : -HUGE_VAL;
    };
    // The mean level in dB of [from, to)'s intervals that hold energy.
    const auto meanLevel = [&](int from, int to) {
        double s = 0;
        int c = 0;
        for (int k = from; k < to; ++k)
            if (!std::isnan(all[std::size_t(k)])) s += all[std::size_t(k)], ++c;
        return c > 0 ? s / c : std::nan("");
    };

    const int runLength = 2 * kDecayEndSpan + 1;
    // The decay's lines start at its loudest interval (a band filter's
    // output rises first).
    int lineStart = 0;
    for (int k = 1; k < std::min(count, runLength); ++k)
        if (!std::isnan(all[std::size_t(k)]) && !(all[std::size_t(k)] <= all[std::size_t(lineStart)])) lineStart = k;
    d.peak = lineStart;
    // Nor from an early sound that stands above the decay (a direct sound, an
    // early cluster of reflections): they start where the band's decay curve
    // (its energy integrated back from the signal's end) lies kDecayLineFromDb
    // below its onset.
    {
        const double total = sumE[std::size_t(count)];
        const double after = total * std::pow(10.0, -kDecayLineFromDb / 10.0);
        while (lineStart + 1 < count && total - sumE[std::size_t(lineStart)] > after) ++lineStart;
    }
    // Run backwards, a band filter starts at the signal's end (or a cut in
    // time): its energy there lacks more than kDecayFilterStartDb of the
    // band's for FilterStartSamples before it, for the band's decay before
    // that (one swing, where the filter takes the decay in steady).
    const auto filterStartBefore = [&](int at) {
        const int steady = int(std::ceil(kDecayFilterStartSwings / bandwidth * fs));
        double slope = 0, error = 0;
        LevelSlope(all, d.peak, std::clamp((at - steady - onset) / d.width, 0, count), slope, error);
        // No steeper than its doubt allows (a line through a few levels,
        // some of them already in the filter's start, may fall far too
        // steeply, and a steeper decay would start the filter sooner).
        const double steepest = std::isfinite(error) ? slope + 2.0 * error : 0.0;
        const double dbPerSample = std::isfinite(steepest) && steepest < 0.0 ? steepest / d.width : 0.0;
        return std::max(onset, at - FilterStartSamples(filterEnergy ? *filterEnergy : std::vector<double>{},
                                                       dbPerSample, bandwidth, fs));
    };
    // The noise the tail search found within the signal, and the decay's intervals before it.
    int noiseStart = n - std::clamp(tail, 0, n);
    // A tail shorter than two intervals measures no noise (the band filter's
    // start at the record's end, run backwards): the signal's end cuts the decay.
    bool noise = tail > 0 && noiseStart < end && end - noiseStart >= 2 * d.width;
    int signalCount = count;
    // A tail without a level (the band's decay sinks into digital silence,
    // kDecaySilenceDb below its loudest) is no noise: the decay ends where
    // its last level is.
    if (noise && std::isnan(meanLevel(std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count), count))) {
        noise = false;
        while (signalCount > 0 && std::isnan(all[std::size_t(signalCount) - 1])) --signalCount;
    }
    // Where the wideband decays to the signal's end, a band's short tail
    // there that lies below the decay's line is its filter's start or ring,
    // not noise: its decay ends where that tail begins.
    if (noise && wide && wide->evaluable && !wide->cutInTime && !wide->noiseFound &&
        end - noiseStart < kDecayTailLeast * d.width) {
        const int first = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        double line = 0, slope = 0;
        LevelLine(all, std::max(0, first - 2 * kDecayEndSpan), first, first, line, slope);
        if (meanLevel(first, count) <= line - kDecayKneeDb) {
            noise = false;
            // Run backwards, the filter's start is known: a tail the search
            // took from before it is the band's swing, and the decay holds
            // up to that start.
            const int tailFrom = filteredBackwards ? std::max(noiseStart, filterStartBefore(end)) : noiseStart;
            signalCount = std::clamp((tailFrom - onset) / d.width, 0, count);
        }
    }
    // A tail that falls kDecayCliffDb or more over its length (beyond twice
    // its doubt) holds decay: no noise, but where the tail search went wrong
    // (a sparse response's quiet start taken for the decay's end). In a band,
    // over runLength intervals or more (a band filter's start or ring at the
    // record's end is shorter).
    bool fallingTail = false;
    const auto tailFalls = [&](int least) {
        const int first = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        double tailSlope = 0, tailError = 0;
        LevelSlope(all, first, count, tailSlope, tailError);
        return count - first >= least && (tailSlope + 2.0 * tailError) * (count - first) <= -kDecayCliffDb;
    };
    if (noise && !(bandwidth >= fs / 2.0) && tailFalls(runLength)) noise = false, fallingTail = true;
    if (noise && !wide && bandwidth >= fs / 2.0) {
        // Wideband (no band filter's start or ring at the record's end): a
        // tail that falls, at least half as fast as the decay before it
        // (beyond twice its doubt), is the decay's own last stretch.
        const int first = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        double decaySlope = 0, decayError = 0, tailSlope = 0, tailError = 0;
        LevelSlope(all, std::min(lineStart, std::max(0, first - 4)), first, decaySlope, decayError);
        LevelSlope(all, first, count, tailSlope, tailError);
        if (decaySlope < 0.0 && tailSlope + 2.0 * tailError < decaySlope / 2) noise = false;
        // Nor is one that falls kDecayCliffDb or more over its length, however
        // steep the decay before it (a lone direct sound, or early reflections
        // standing apart, then silence up to the diffuse decay).
        if (noise && tailFalls(1)) noise = false, fallingTail = true;
        // Or, too short to show its slope, it lies no higher than the
        // decay's line continued over it (beyond that line's doubt there).
        if (noise && decaySlope < 0.0 && count - first < kDecayEndSpan) {
            const int from = std::max(0, first - 2 * kDecayEndSpan);
            double level = 0, slope = 0;
            const double mid = (first + count - 1) / 2.0;
            LevelLine(all, from, first, mid, level, slope);
            double spread = 0, sx = 0, sxx = 0;
            int used = 0;
            for (int k = from; k < first; ++k)
                if (!std::isnan(all[std::size_t(k)])) {
                    spread += std::pow(all[std::size_t(k)] - (level + slope * (k - mid)), 2);
                    sx += k, sxx += double(k) * k, ++used;
                }
            const double tailMean = meanLevel(first, count);
            if (used > 2 && sxx - sx * sx / used > 0.0) {
                const double xm = sx / used;
                const double doubt = std::sqrt(spread / (used - 2) * (1.0 / used + (mid - xm) * (mid - xm) / (sxx - sx * sx / used)));
                if (tailMean <= level + 2.0 * doubt) noise = false;
            }
        }
    }
    // A flat stretch as long as half a run, kDecayEndSpan + 1 intervals (a
    // floor that fills only a short record's last second, or a band's that
    // wanders too far for the tail search), is long enough: the knee's slope
    // tests tell it from a decay that still falls.
    const int flatLeast = kDecayEndSpan + 1;
    if ((tail <= 0 || fallingTail) && !noise && signalCount - lineStart >= flatLeast + kDecayCliffLeast) {
        // The tail search found no noise (or a tail that falls): where the
        // energy, having fallen kDecayCliffDb or more, stops decaying before
        // the signal's end and stays flat within its swing up to it (for
        // flatLeast intervals or more), that is the decay's noise. The knee:
        // the best fit of a line, then a level, on the intervals' levels.
        const int m = signalCount - lineStart;
        const LineSums sums(all, lineStart, signalCount);
        int knee = -1;
        double bestSse = HUGE_VAL;
        for (int q = kDecayCliffLeast; q + flatLeast <= m; ++q) {
            if (sums.Count(0, q) < 3 || sums.Count(q, m) < flatLeast / 2) continue;
            const double sse = sums.Sse(0, q) + sums.FlatSse(q, m);
            if (sse < bestSse) bestSse = sse, knee = q;
        }
        if (knee > 0) {
            double decaySlope = 0, decayError = 0, flatSlope = 0, flatError = 0, lineAt = 0, lineSlope = 0;
            sums.Slope(0, knee, decaySlope, decayError);
            sums.Slope(knee, m, flatSlope, flatError);
            LevelLine(all, lineStart, lineStart + knee, lineStart, lineAt, lineSlope);
            const double flatDb = sums.Mean(knee, m);
            if (decaySlope < 0.0 && std::fabs(flatSlope) <= 2.0 * flatError && flatSlope - 2.0 * flatError > decaySlope / 2 &&
                lineAt >= flatDb + kDecayCliffDb) {
                noise = true;
                noiseStart = onset + (lineStart + knee) * d.width;
            }
        }
    }
    int decayCount = noise ? std::clamp((noiseStart - onset) / d.width, 0, count) : signalCount;
    if (noise && noiseStart <= onset) decayCount = 0;
    double noiseDb = -HUGE_VAL, noiseRunDb = -HUGE_VAL;
    if (noise) {
        const int first = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        if (first < count) {
            noiseDb = meanLevel(first, count);
            noiseRunDb = runDb(first, count);
        } else {
            noiseDb = noiseRunDb = meanDb(noiseStart, end);
        }
        if (std::isnan(noiseDb)) noiseDb = noiseRunDb = -HUGE_VAL;
    }

    // The first cliff: the two intervals after interval j lie kDecayCliffDb
    // below the decay's line through the intervals before j (less that
    // line's doubt), and no later run of 2·kDecayEndSpan + 1 intervals (or
    // all that follow, when fewer) rises back within kDecayCliffDb of it.
    const auto laterMax = [&](int from) {
        const int length = std::min(runLength, count - from);
        double top = -HUGE_VAL;
        for (int k = from; k + length <= count; ++k) top = std::max(top, runDb(k, k + length));
        return top;
    };
    int cliff = -1;
    for (int j = lineStart + kDecayCliffLeast; j + 2 < count && j < decayCount && cliff < 0; ++j) {
        const int from = std::max(lineStart, j - 2 * kDecayEndSpan);
        double line = 0, slope = 0;
        LevelLine(all, from, j, j + 1.5, line, slope);
        double here = 0;
        LevelLine(all, from, j, j, here, slope);
        // A line that does not fall (through a band filter's troughs between
        // the first sparse reflections) is no decay to leave.
        if (std::isnan(here) || !(slope < 0.0)) continue;
        // The line's doubt, from the scatter about it: a line through few
        // swinging levels must fall further to make a cliff.
        double scatter = 0;
        int used = 0;
        for (int k = from; k < j; ++k)
            if (!std::isnan(all[std::size_t(k)])) scatter += std::pow(all[std::size_t(k)] - (here + slope * (k - j)), 2), ++used;
        const double doubt = 4.0 * std::sqrt(scatter / std::max(1, used - 2)) / std::sqrt(double(std::max(1, used)));
        line -= doubt;
        if (!(runDb(j + 1, j + 3) <= line - kDecayCliffDb)) continue;
        // What follows stays down: every run at least kDecayCliffDb below, or,
        // before the noise the tail search found, the noise's own level.
        const bool down = laterMax(j + 1) <= here - kDecayCliffDb ||
                          (noise && j + 1 + 2 * kDecayEndSpan < decayCount && here - noiseDb >= kDecayCliffDb + 3.0 &&
                           runDb(j + 1, decayCount) <= noiseRunDb + 2.0);
        if (!down) continue;
        // And it no longer decays: what lies past the band filter's ring after
        // it falls at most half as fast as the decay before it (a decay that
        // merely steepens past the filter's rise is no cliff).
        const int after = j + 3, afterEnd = std::min(decayCount, after + 2 * kDecayEndSpan + 1);
        bool stopped = true;
        double afterSlope = 0, afterLevel = 0;
        LevelLine(all, after, afterEnd, after, afterLevel, afterSlope);
        double spread = 0, sxx = 0, mid = 0;
        int used2 = 0;
        for (int k = after; k < afterEnd; ++k)
            if (!std::isnan(all[std::size_t(k)])) mid += k, ++used2;
        if (used2 >= 4) {
            mid /= used2;
            for (int k = after; k < afterEnd; ++k)
                if (!std::isnan(all[std::size_t(k)])) {
                    spread += std::pow(all[std::size_t(k)] - (afterLevel + afterSlope * (k - after)), 2);
                    sxx += (k - mid) * (k - mid);
                }
            // Within twice its standard error.
            const double error = sxx > 0 ? std::sqrt(spread / (used2 - 2) / sxx) : 0.0;
            stopped = afterSlope + 2.0 * error >= std::min(slope, 0.0) / 2;
        }
        // Nor does it fall on later by kDecayCliffDb or more below where it
        // starts: a bend to a slower decay that still falls (the diffuse
        // decay after early reflections standing apart) is no cut.
        if (stopped) {
            const int length = std::min(runLength, count - after);
            const double first = length > 0 ? runDb(after, after + length) : -HUGE_VAL;
            for (int k = after + length; stopped && k + length <= count; k += std::max(1, length / 4)) {
                const double later = runDb(k, k + length);
                stopped = !(std::isfinite(later) && later <= first - kDecayCliffDb);
            }
        }
        if (stopped) cliff = j;
    }

    bool cut = !noise;
    d.endSample = noise ? noiseStart : onset + signalCount * d.width;
    const int filterStart = !noise && filteredBackwards ? filterStartBefore(end) : end;
    int lastHeld = std::min(d.endSample, filterStart);
    // Without noise the decay is last seen in the last interval's middle, or
    // where the band filter's start begins.
    if (!noise) d.endSample = std::min(d.endSample - d.width / 2, filterStart);
    // A fade: what follows falls at least kDecayFadeSteeper times as fast as
    // the decay before it (beyond twice the doubt of either slope) and stays
    // down; the decay ends at the knee between the two.
    {
        const LineSums sums(all, lineStart, std::max(lineStart, decayCount));
        // Wideband, a fade may also lie well before the cliff found: a cut
        // that band filters in the record (a generator's, a loudspeaker's)
        // smear into each band's own ring falls faster at once, but only
        // later by a cliff's 10 dB.
        const bool beforeCliff = !wide;
        const int cliffFound = cliff;
        int fade = -1;
        for (int j = lineStart + kDecayCliffLeast;
             fade < 0 && (cliffFound < 0 || (beforeCliff && j < cliffFound)) && j + kDecayFadeLeast <= decayCount; ++j) {
            // The decay's slope so far, and the slope of what follows: the
            // next runLength intervals, or all up to the decay's end when
            // fewer (a short fade at the record's end).
            if (j - lineStart < 8) continue;
            const int runEnd = std::min(j + runLength, decayCount);
            double before = 0, beforeError = 0, after = 0, afterError = 0;
            sums.Slope(0, j - lineStart, before, beforeError);
            if (!(before + 2.0 * beforeError < 0.0)) continue;
            sums.Slope(j - lineStart, runEnd - lineStart, after, afterError);
            if (!(after + 2.0 * afterError < kDecayFadeSteeper * (before - 2.0 * beforeError))) continue;
            const int from = std::max(lineStart, j - 2 * kDecayEndSpan);
            double here = 0, slope = 0;
            LevelLine(all, from, j, j, here, slope);
            // Energy that rose above the decay and falls back onto it (a
            // burst) is no fade: what follows is judged against the lower of
            // the line through the last intervals and that through the decay
            // before them, continued.
            double onward = before;
            if (j - runLength >= lineStart + 8) {
                double earlier = 0, earlierSlope = 0;
                LevelLine(all, lineStart, j - runLength, j, earlier, earlierSlope);
                if (earlier < here) here = earlier, onward = std::min(onward, earlierSlope);
            }
            // What follows stays down: every later run kDecayCliffDb below,
            // or, wideband, each kDecayKneeDb or more below the decay's line
            // continued over it (a window that fades slowly into a floor not
            // far below). A band's slope from its loudest interval may miss
            // its decay's (a sparse response's direct sound, the silence
            // before its first reflections, the band filter's ring): its
            // fade is the wideband's.
            if (runEnd < count && laterMax(runEnd) > here - kDecayCliffDb) {
                const int length = std::min(runLength, count - runEnd);
                bool below = !wide;
                for (int k = runEnd; below && k + length <= count; ++k)
                    below = runDb(k, k + length) <= here + onward * (k + (length - 1) / 2.0 - j) - kDecayKneeDb;
                if (!below) continue;
            }
            fade = FadeStart(all, lineStart, from, runEnd);
            if (fade < 0) fade = TwoLineKnee(all, from, runEnd);
            // A fall within the last few intervals of the decay is its
            // band filter's start or a cut's smear, not a fade to find.
            if (decayCount - fade < kDecayFadeLeast) fade = -1;
        }
        // A fade's knee lies within a few intervals of a sharp cut's cliff,
        // which places the cut more closely.
        if (fade >= 0 && (cliff < 0 || fade < cliff - kDecayCliffLeast)) cliff = fade, d.faded = true;
    }
    if (cliff < 0 && noise && decayCount > lineStart + kDecayKneeIntervals) {
        // A cut with noise a few dB below it: the tail search meets the
        // decay's line with the noise past the cut. Where the decay stops:
        // the knee k of the best fit of a line through the levels from the
        // loudest interval to k and the noise's level from k to the noise
        // (least squares). A decay that sinks into its noise meets it there;
        // one cut above it leaves it there by a step: a cut where that step
        // is kDecayKneeDb or more.
        const LineSums sums(all, lineStart, decayCount);
        std::vector<double> pn(1, 0.0);  // running squared distance from the noise's level
        for (int k = lineStart; k < decayCount; ++k) {
            const double y = all[std::size_t(k)];
            pn.push_back(pn.back() + (std::isnan(y) ? 0 : (y - noiseDb) * (y - noiseDb)));
        }
        const int m = decayCount - lineStart;
        int best = -1;
        double bestSse = HUGE_VAL;
        for (int q = 3; q <= m; ++q) {
            if (sums.Count(0, q) < 3) continue;
            const double sse = sums.Sse(0, q) + pn[std::size_t(m)] - pn[std::size_t(q)];
            if (sse < bestSse) bestSse = sse, best = lineStart + q;
        }
        if (best > 0 && best <= decayCount - kDecayKneeIntervals && (decayCount - best) * d.swingsPerInterval >= kDecayKneeSwings) {
            // The step, less twice the doubt of the line's end from the
            // scatter about it (a line through a few swinging levels may
            // step by chance).
            const int from = std::max(lineStart, best - 2 * kDecayEndSpan);
            double level = 0, slope = 0;
            LevelLine(all, from, best, best - 0.5, level, slope);
            double scatter = 0;
            int used = 0;
            for (int k = from; k < best; ++k)
                if (!std::isnan(all[std::size_t(k)]))
                    scatter += std::pow(all[std::size_t(k)] - (level + slope * (k - best + 0.5)), 2), ++used;
            const double doubt = 2.0 * std::sqrt(scatter / std::max(1, used - 2)) * std::sqrt(4.0 / std::max(1, used));
            // and less an interval's fall (where the knee of a steep decay falls within one).
            // A noise whose level wanders slowly (beyond its intervals' own
            // scatter, as a brown floor's does) may lie that much lower near
            // the knee by chance; and a cut leaves the noise from the knee on,
            // where a decay that sinks slowly into its noise still lies above it.
            const int noiseFirst = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
            const double wander = LevelWanderDb(all, noiseFirst, count);
            if (slope < 0.0 && level - IntervalExcessDb(slope) - doubt + slope >= noiseDb + kDecayKneeDb + 2.0 * wander &&
                runDb(best, decayCount) <= noiseRunDb + kDecayKneeAfterDb)
                cliff = best;
        }
    }
    // Noise louder than the decay where it begins (a cut, then louder
    // noise): the tail search starts it where the decay's line meets its
    // level, but the decay goes on below that level up to the step onto it.
    // Past that start, the levels that follow the decay's line continued,
    // then a flat level (flatLeast intervals or more, its slope within twice
    // its doubt of none) kDecayKneeDb or more above that line at the step
    // (and twice its wander: a brown floor's level drifts), fit better than
    // the flat level alone by kDecayBendErrors standard errors: the decay
    // ends at the step, at its own level there. The line is the decay's
    // last, falling at half its mean rate or more (a decay bending into a
    // floor present throughout falls ever slower).
    bool stepUp = false;
    if (cliff < 0 && noise) {
        const int first = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        const int from = std::max(lineStart, first - 2 * kDecayEndSpan);
        double line = 0, slope = 0, mean = 0, meanSlope = 0;
        LevelLine(all, from, first, first, line, slope);
        LevelLine(all, lineStart, first, first, mean, meanSlope);
        const int m = count - first;
        if (slope < 0.0 && slope <= meanSlope / 2 && first - from >= kDecayFadeLeast && m >= flatLeast + kDecayCliffLeast) {
            const LineSums sums(all, first, count);
            double onLine = 0, best = HUGE_VAL;
            int at = -1;
            for (int q = 1; q + flatLeast <= m; ++q) {
                const double y = all[std::size_t(first + q - 1)];
                if (!std::isnan(y)) onLine += (y - (line + slope * (q - 1))) * (y - (line + slope * (q - 1)));
                if (sums.Count(q, m) < flatLeast / 2) continue;
                const double sse = onLine + sums.FlatSse(q, m);
                if (sse < best) best = sse, at = q;
            }
            if (at > 0 && sums.Count(0, m) > 3) {
                double flatSlope = 0, flatError = 0;
                LevelSlope(all, first + at, count, flatSlope, flatError);
                const double variance = best / (sums.Count(0, m) - 3);
                if (sums.Mean(at, m) - (line + slope * at) >= kDecayKneeDb + 2.0 * LevelWanderDb(all, first + at, count) &&
                    std::fabs(flatSlope) <= 2.0 * flatError &&
                    sums.FlatSse(0, m) - best >= kDecayBendErrors * kDecayBendErrors * variance)
                    cliff = first + at, stepUp = true;
            }
        }
    }
    if (cliff < 0 && noise && decayCount > lineStart + kDecayKneeIntervals) {
        // Noise that begins at a time: a cut followed by noise near the
        // decay's level there, or louder. A decay that sinks into a floor
        // present throughout reads the sum of the two where they meet (3 dB
        // above either where they are equal, about 2 dB on average over the
        // 10 dB around that); a decay cut where noise begins reads the louder
        // of the two. The decay's line: through the levels from the loudest
        // interval to 10 dB above the noise.
        double a = 0, b = 0;
        int lineEnd = decayCount;
        for (int pass = 0; pass < 3; ++pass) {
            LevelLine(all, lineStart, lineEnd, 0.0, a, b);
            if (!(b < 0.0)) break;
            // Within the decay (a noise without a finite level, or a line
            // through a few levels, may put its crossing anywhere).
            const double crossing = std::ceil((noiseDb + kDecaySumWindowDb * 2 - a) / b);
            lineEnd = std::isfinite(crossing) ? int(std::clamp(crossing, double(lineStart + 1), double(decayCount))) : decayCount;
        }
        // The residuals' mean and its doubt, from the means of blocks of
        // kDecaySumBlock intervals (a floor's level may wander slowly: the
        // intervals' own scatter would understate it).
        int used = 0, blocks = 0, inBlock = 0;
        double sum = 0, blockSum = 0, blockSq = 0, block = 0;
        if (b < 0.0 && lineEnd - lineStart >= 4)
            for (int k = lineStart; k < count; ++k) {
                const double y = all[std::size_t(k)], line = a + b * k;
                if (std::isnan(y) || std::fabs(line - noiseDb) >= kDecaySumWindowDb) continue;
                const double r = y - std::max(line, noiseDb);
                sum += r, ++used, block += r;
                if (++inBlock == kDecaySumBlock) {
                    blockSum += block / inBlock, blockSq += (block / inBlock) * (block / inBlock), ++blocks;
                    block = 0, inBlock = 0;
                }
            }
        // The noise is one: flat, or falling clearly slower than the decay
        // (the tail search may take a record's last stretch of decay for it).
        double noiseSlope = 0, noiseError = HUGE_VAL;
        const int noiseFirst = std::clamp((noiseStart - onset + d.width - 1) / d.width, 0, count);
        LevelSlope(all, noiseFirst, count, noiseSlope, noiseError);
        if (blocks >= 4 && noiseSlope - 2.0 * noiseError > b / 2) {
            const double mean = sum / used, blockMean = blockSum / blocks;
            const double sd = std::sqrt(std::max(0.0, (blockSq / blocks - blockMean * blockMean) * blocks / (blocks - 1)));
            if (sd / std::sqrt(double(blocks)) <= kDecaySumDoubtDb && mean < kDecaySumExcessDb) {
                // Where it begins: the knee of the decay's line and the noise's level.
                double best = HUGE_VAL, run = 0;
                std::vector<double> after(std::size_t(count) + 1, 0.0);
                for (int k = count - 1; k >= lineStart; --k) {
                    const double y = all[std::size_t(k)];
                    after[std::size_t(k)] = after[std::size_t(k) + 1] + (std::isnan(y) ? 0 : (y - noiseDb) * (y - noiseDb));
                }
                for (int k = lineStart; k < count; ++k) {
                    const double e = run + after[std::size_t(k)];
                    if (e < best && k >= lineStart + kDecayCliffLeast) best = e, cliff = k;
                    const double y = all[std::size_t(k)];
                    if (!std::isnan(y)) run += (y - (a + b * k)) * (y - (a + b * k));
                }
            }
        }
    }
    // The wideband, with its many swings, sees a cut or fade in time up to
    // its own end: where it found none, it decays smoothly up to there, and
    // a band's drop before that (two of its intervals less) is a chance of
    // its swings, as a cut in time drops every band. A band's own fade
    // before that end is such a chance even where the wideband's decay ends
    // at a cut (a cut is seen late in a wideband held up by its slower
    // bands; a fade that sets in late in a band only, never).
    // So is a band's own cut before a wideband's step onto louder noise
    // (where the band's decay line meets that noise's level).
    if (cliff >= 0 && wide && wide->evaluable && (!wide->cutInTime || d.faded || wide->stepSample >= 0) &&
        onset + (cliff + 2) * d.width < wide->endSample)
        cliff = -1, d.faded = false, stepUp = false;
    // Run backwards, a band filter smears the wideband's cut or fade back
    // over its start before it: a band's own cliff or fade before that cut
    // whose two low intervals reach into that start is that cut.
    if (cliff >= 0 && cutAt >= 0 && filteredBackwards && cliff < (cutAt - onset) / d.width &&
        onset + (cliff + 2) * d.width > filterStartBefore(cutAt))
        cliff = -1, d.faded = false, stepUp = false;
    if (stepUp) d.stepSample = onset + cliff * d.width;
    // The record cut or faded in time before the band's own end: the band's
    // decay ends there too. A step onto louder noise ends a band whose noise
    // seemed to start before it as well: its decay goes on below that
    // noise's level up to the step.
    // So does a noise the tail search found up to kDecayNoiseBeforeCut of
    // the band's intervals before that cut or fade, kDecayCliffDb or more
    // below the band's decay there: it is what follows the cut (a fade's
    // fading tail), not the band's noise.
    const int ownEnd = cliff >= 0 ? onset + cliff * d.width : noise ? noiseStart : end;
    const bool wideStep = cutAt >= 0 && wide->stepSample >= 0;
    bool noiseAfterCut = false;
    if (cutAt >= 0 && cliff < 0 && noise && cutAt >= noiseStart && cutAt < noiseStart + kDecayNoiseBeforeCut * d.width) {
        const int first = std::clamp((noiseStart - onset) / d.width, 0, count);
        double line = 0, slope = 0;
        LevelLine(all, std::max(lineStart, first - 2 * kDecayEndSpan), first, double(cutAt - onset) / d.width - 0.5,
                  line, slope);
        noiseAfterCut = noiseDb <= line - kDecayCliffDb;
    }
    if (cutAt >= 0 && (cutAt < ownEnd || (wideStep && cliff < 0 && noise) || noiseAfterCut)) {
        cliff = std::max(d.peak + 1, (cutAt - onset) / d.width), d.faded = wide->faded;
        stepUp = wideStep, d.stepSample = wide->stepSample;
    }
    if (cliff >= 0) {
        // The decay's intervals before the cliff; where within the next three
        // the decay is last seen: the end of the last eighth of an interval
        // within 3 dB of the decay's line.
        cut = true;
        d.cutInTime = true;
        d.decayIntervals = cliff;
        d.levels.assign(all.begin(), all.begin() + cliff);
        const int part = std::max(1, d.width / 8);
        const int from = onset + cliff * d.width;
        // (Past a step onto louder noise found here, nothing: that noise
        // lies above it. A band ends at the wideband's step, as at its cut.)
        const int to = stepUp && cutAt < 0 ? from : std::min(end, from + 3 * d.width);
        d.endSample = from;
        for (int i = from; i + part <= to; i += part)
            if (meanDb(i, i + part) >= d.SmoothedDb(i + part / 2) - 3.0) d.endSample = i + part;
        // The band filter's ring past a cut in time is no decay of the record's.
        if (cutAt >= 0) d.endSample = std::max(from, std::min(d.endSample, cutAt));
        // Run backwards, a band filter starts at a cut in time as at the
        // signal's end.
        if (filteredBackwards) {
            const int startAt = filterStartBefore(d.endSample);
            d.decayIntervals = std::clamp((startAt - onset) / d.width, std::min(d.decayIntervals, 2), d.decayIntervals);
            d.levels.resize(std::size_t(d.decayIntervals));
            d.endSample = startAt;
        }
    } else {
        // Where the signal's end cuts the decay of a band filtered backwards,
        // the intervals of the filter's start are left to the line, and a
        // range whose lower end lies in them is not held.
        if (!noise && filteredBackwards)
            decayCount = std::clamp((filterStart - onset) / d.width, std::min(decayCount, 2), decayCount);
        d.levels.assign(all.begin(), all.begin() + decayCount);
        d.decayIntervals = decayCount;
    }
    if (d.decayIntervals < 2) return d;
    // The cut's place found, its level and the ranges' are read with a bend
    // weighed in (kDecayBendErrorsAtCut).
    d.weighBend = true;
    double endDb = noiseRunDb;
    // A cut's level is the higher of the decay's there and its noise's, but
    // at a step onto louder noise the decay's own.
    if (cut) endDb = stepUp ? d.SmoothedDb(d.endSample) : std::max(endDb, d.SmoothedDb(d.endSample));
    // Without noise or a cut, no lower end past the decay's last held sample
    // is held (past the noise's start, only up to the step onto it).
    if (!stepUp) d.endSample = std::min(d.endSample, lastHeld);
    d.endDb = endDb;
    d.noiseFound = noise && !cut;
    // Where the decay comes within kDecayClearDb of its noise to stay (a
    // band filter's ring after a lone direct sound may fall below it into
    // the digital silence before the first reflections).
    d.clearIntervals = d.decayIntervals;
    if (!cut) {
        int k = d.decayIntervals;
        while (k > 0 && !(d.SmoothedDb(onset + (k - 1) * d.width + d.width / 2) >= endDb + kDecayClearDb)) --k;
        d.clearIntervals = k;
    }
    d.evaluable = std::isfinite(endDb);
    return d;
}

bool DecayRangeHeld(const DecayEnd& end, int lowerEnd, double dropDb, bool isoMeasurable) {
    if (!end.evaluable || lowerEnd >= end.endSample) return false;
    // The swing rule: the band's swings over its decay down to the lower end
    // and the margin below it (met where ISO 3382-1 counts the band's decay
    // time measurable).
    const double slope = end.SlopeDbPerInterval(lowerEnd);
    if (!(slope < 0.0)) return false;
    const double swings =
        end.swingsPerInterval * (double(lowerEnd - end.start) / end.width + kDecayFloorMarginDb / -slope);
    if (!isoMeasurable && !(swings >= kDecayRangeMinSwings)) return false;
    // Where the band's energy comes near the end's level it holds what ends
    // the decay too (a floor adds its own energy): the decay's level there
    // is read from the decay before that, when it holds intervals enough.
    double level = end.SmoothedDb(lowerEnd);
    if (end.clearIntervals >= kDecayClearLeast && double(lowerEnd - end.start) / end.width > end.clearIntervals - kDecayEndSpan)
        level = std::min(level, end.SmoothedDb(lowerEnd, end.clearIntervals));
    // The decay's reach: from its level at its loudest interval down to
    // the end, the curve's drop to the lower end and the margin (where the
    // decay ends at its noise, or at a fade's start: the curve, which takes
    // in the fading tail, falls past the decay's reach before that start).
    if ((end.noiseFound || end.faded) && std::isfinite(dropDb) &&
        !(end.OnsetDb() - dropDb >= end.endDb + kDecayFloorMarginDb))
        return false;
    return level >= end.endDb + kDecayFloorMarginDb;  // false for any NaN
}

namespace {

// A line through two values fits them exactly whatever they are (r is ±1):
// a decay time needs a third to be a regression.
constexpr int kDecayFitMinValues = 3;

// -60 dB over the fitted slope; none for a (nearly) flat line.
std::optional<double> DecayTimeOfSlope(double slope) {
    if (std::fabs(slope) < 1e-10) return std::nullopt;
    return -60.0 / slope;
}

}  // namespace

std::optional<double> DecayTimeFromRange(const PirParams& header, const float* curve, int a, int b, double& r) {
    r = 0.0;
    if (!PirHeaderUsable(header)) return std::nullopt;
    const int n = header.sampleCount;
    if (a < 0 || a >= n || b < 0 || b > n) return std::nullopt;
    const int count = std::abs(b - a);
    if (count < kDecayFitMinValues) return std::nullopt;
    double intercept = 0, slope = 0;
    if (!DecayFit(1.0 / header.sampleRate, count, intercept, slope, r, curve + std::min(a, b))) return std::nullopt;
    return DecayTimeOfSlope(slope);
}

std::optional<double> DecayEdt(const PirParams& header, const float* curve, int start, int* fitEnd) {
    if (!PirHeaderUsable(header)) return std::nullopt;
    const int n = header.sampleCount;
    if (start < 0 || start >= n) return std::nullopt;
    int i = start + 1;
    while (i < n && !(curve[i] + 1.0f < curve[start])) ++i;
    if (i == n) return std::nullopt;  // never 1 dB down
    const int s = i - 1;
    int j = i;
    while (j < n && !(curve[j] + 10.0f < curve[s])) ++j;
    if (j == n) return std::nullopt;  // the range's lower end is never reached
    double intercept = 0, slope = 0, r = 0;
    if (j - s < kDecayFitMinValues || !DecayFit(1.0 / header.sampleRate, j - s, intercept, slope, r, curve + s))
        return std::nullopt;
    const std::optional<double> t = DecayTimeOfSlope(slope);
    if (t && fitEnd) *fitEnd = j;
    return t;
}

namespace {

double Sum(const float* x, int from, int to) {
    double s = 0;
    for (int i = from; i < to; ++i) s += x[i];
    return s;
}

double Clarity(const PirParams& header, const float* energy, int start, double seconds) {
    if (!PirHeaderUsable(header)) return 0.0;
    const int n = header.sampleCount;
    const int w = int(seconds * header.sampleRate);
    start = std::max(start, 0);
    if ((long long)start + w > n) return 1.0;
    if (start + w == n) return 0.0;
    const double early = Sum(energy, start, start + w), late = Sum(energy, start + w, n);
    if (late == 0.0) return 0.0;
    const double q = early / late;
    return q > 0.0 && std::isfinite(q) ? 10.0 * std::log10(q) : 0.0;
}

bool ClarityValid(const PirParams& header, const float* energy, int start, double seconds) {
    if (!PirHeaderUsable(header)) return false;
    const int n = header.sampleCount;
    const int w = int(seconds * header.sampleRate);
    start = std::max(start, 0);
    if ((long long)start + w >= n) return false;
    return Sum(energy, start, start + w) > 0.0 && Sum(energy, start + w, n) > 0.0;
}

}  // namespace

bool EnergyC80Valid(const PirParams& header, const float* energy, int start) {
    return ClarityValid(header, energy, start, 0.08);
}

bool EnergyC50Valid(const PirParams& header, const float* energy, int start) {
    return ClarityValid(header, energy, start, 0.05);
}

bool EnergyD50Valid(const PirParams& header, const float* energy, int start) {
    if (!PirHeaderUsable(header)) return false;
    const int n = header.sampleCount;
    const int w = int(0.05 * header.sampleRate);
    start = std::max(start, 0);
    return (long long)start + w < n && Sum(energy, start, n) > 0.0;
}

double EnergyC80(const PirParams& header, const float* energy, int start) {
    return Clarity(header, energy, start, 0.08);
}

double EnergyC50(const PirParams& header, const float* energy, int start) {
    return Clarity(header, energy, start, 0.05);
}

double EnergyD50(const PirParams& header, const float* energy, int start) {
    if (!PirHeaderUsable(header)) return 0.0;
    const int n = header.sampleCount;
    const int w = int(0.05 * header.sampleRate);
    start = std::max(start, 0);
    if ((long long)start + w >= n) return 1.0;
    const double total = Sum(energy, start, n);
    if (total == 0.0) return 100.0;
    return 100.0 * Sum(energy, start, start + w) / total;
}

std::optional<double> EnergyCentreTime(const PirParams& header, const float* energy, int start, int end) {
    if (!PirHeaderUsable(header)) return std::nullopt;
    start = std::max(start, 0);
    end = std::min(end, header.sampleCount);
    if (start >= end) return std::nullopt;
    double st = 0, se = 0;
    for (int i = start; i < end; ++i) {
        st += double(i - start) * energy[i];
        se += energy[i];
    }
    // All the energy at start (st 0) leaves no time after it to take the centre of.
    if (!(se > 0.0) || !(st > 0.0)) return std::nullopt;
    const double ts = 1000.0 * st / header.sampleRate / se;
    if (!std::isfinite(ts)) return std::nullopt;
    return ts;
}

void EnergyEnvelopeDb(const float* energy, float* out, int n) {
    if (n <= 0) return;
    const int summed = std::max(0, n - 64);
    for (int i = 0; i < summed; ++i) out[i] = float(Sum(energy, i, i + 64));
    for (int i = summed; i < n; ++i) out[i] = energy[i];
    float peak = 0.0f;
    for (int i = 0; i < n; ++i) peak = std::max(peak, out[i]);
    for (int i = 0; i < n; ++i) {
        const double v = peak > 0.0f ? double(out[i]) / peak : 0.0;
        out[i] = v < 1e-10 ? -100.0f : float(10.0 * std::log10(v));
    }
}

int EnergyOnset(int n, const float* values) {
    if (n <= 0) return 0;
    int peak = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(values[i]) > std::fabs(values[peak])) peak = i;
    const float threshold = std::fabs(values[peak]) / 10.0f;
    for (int k = 1; k <= peak; ++k)
        if (std::fabs(values[k]) > threshold) return k;
    return peak;
}
