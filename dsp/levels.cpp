#include "dsp/levels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dsp/filters.h"

namespace {

// Power weight of the curve at f: the squared linear gain, 1 without weighting.
double Weight(int weighting, double f) {
    float g;
    switch (weighting) {
        case 1: g = WeightingGainA(float(f)); break;
        case 2: g = WeightingGainB(float(f)); break;
        case 3: g = WeightingGainC(float(f)); break;
        default: return 1.0;
    }
    return double(g) * g;
}

// ⌊f/df + add⌋ (truncated towards zero), or -1 when it cannot be a bin index:
// a frequency or bin width that is not finite, or a negative result.
long long BinOf(double f, double df, double add) {
    const double v = f / df + add;
    if (!std::isfinite(v) || v <= -1.0) return -1;
    if (v >= double(INT_MAX)) return INT_MAX;
    return (long long)v;
}

// Fundamental: the first bin of 1 … count − 1 with the largest power (1 when
// all are 0).
int Fundamental(const float* P, int count) {
    int f = 1;
    for (int k = 2; k < count; ++k)
        if (P[k] > P[f]) f = k;
    return f;
}

// Peak power near frequency f, 0 for a frequency not in the array.
double PeakAt(const float* P, int count, float df, double f) {
    const long long k = BinOf(f, df, 0.5);
    if (k < 0 || k >= count) return 0.0;
    return SpecPeakNear(P, count, int(k));
}

// A product frequency counts only strictly between 4 bins and count − 4 bins.
bool ProductKept(double f, int count, float df) {
    return f > 4.0 * df && f < double(count - 4) * df;
}

// Half-width in bins of the peak search around bin k (SpecPeakNear).
long long PeakReach(long long k) { return std::max(1LL, (long long)std::floor(0.001 * double(k) + 0.5)); }

// Bin of a product that is read, or -1: a product outside ProductKept, or one
// whose peak search reaches the bin of either tone (at some tone ratios a
// product coincides with a tone and would read the tone itself).
long long ProductBin(int count, float df, double fL, double fH, double f) {
    if (!ProductKept(f, count, df)) return -1;
    const long long k = BinOf(f, df, 0.5);
    if (k < 0) return -1;
    for (double tone : {fL, fH}) {
        const long long t = BinOf(tone, df, 0.5);
        if (t >= 0 && std::llabs(k - t) <= PeakReach(k)) return -1;
    }
    return k;
}

// Peak power of a product, 0 when it is not read.
double ProductPower(const float* P, int count, float df, double fL, double fH, double f) {
    const long long k = ProductBin(count, df, fL, fH, f);
    return k < 0 ? 0.0 : SpecPeakNear(P, count, int(k));
}

// Sum of the product powers, a product listed twice (the same bin) counted once.
double ProductSum(const float* P, int count, float df, double fL, double fH, const double* f, int n) {
    long long seen[32];
    int nSeen = 0;
    double sum = 0.0;
    for (int i = 0; i < n && nSeen < 32; ++i) {
        const long long k = ProductBin(count, df, fL, fH, f[i]);
        if (k < 0 || std::find(seen, seen + nSeen, k) != seen + nSeen) continue;
        seen[nSeen++] = k;
        sum += SpecPeakNear(P, count, int(k));
    }
    return sum;
}

}  // namespace

float SpecPeakNear(const float* P, int count, int k) {
    const int h = int(PeakReach(k));
    if (k <= h || k >= count) return 0.0f;
    const long long hi = std::min<long long>((long long)k + h, count - 1);
    float peak = 0.0f;
    for (long long i = k - h; i <= hi; ++i) peak = std::max(peak, P[i]);
    return peak;
}

double SpecWeightedPower(const float* P, int count, float df, int weighting) {
    double sum = 0.0;
    for (int k = 1; k < count; ++k) sum += Weight(weighting, double(k) * df) * P[k];
    return sum;
}

double SpecThdN(const float* P, int count, float df, int weighting, float lowCutHz) {
    if (count < 2) return 100.0;
    const int F = Fundamental(P, count);
    long long s = BinOf(lowCutHz, df, 0.5);
    if (s < 0) s = 0;
    if (F < s) s = F / 2;
    if (s >= count) return 100.0;
    if (s < 1) s = 1;
    const int hi = 14 * F / 10;
    const int lo = std::max(1, 2 * F - hi);
    double S = 0.0, R = 0.0;
    for (long long k = s; k < count; ++k) {
        if (k >= lo && k <= hi)
            S += P[k];
        else
            R += Weight(weighting, double(k) * df) * P[k];
    }
    if (S == 0.0) return 100.0;
    return std::min(100.0, 100.0 * std::sqrt(R / (R + S)));
}

double SpecThd(const float* P, int count, float /*df*/, int relativeToTotal) {
    if (count < 2) return 100.0;
    const int F = Fundamental(P, count);
    const double PF = P[F];
    const long long c = std::max(1, F - 1);
    const long long A = std::min(F + 1, count);
    double H = 0.0;
    long long next = A;  // the first window starts no lower than A
    for (long long h = 2; h * A < count; ++h) {
        const long long top = h * A;
        float peak = 0.0f;
        for (long long k = std::max(h * c, next); k <= top; ++k) peak = std::max(peak, P[k]);
        H += peak;
        next = top + 1;
    }
    if (PF == 0.0) return 100.0;
    if (H == 0.0) return 0.0;
    const double D = relativeToTotal ? PF + H : PF;
    return std::min(100.0, 100.0 * std::sqrt(H / D));
}

double SpecTdn(const float* P, int count, float df, int weighting, int toneCount,
               const float* toneHz) {
    if (toneCount <= 0 || toneHz == nullptr) return 100.0;
    double T = 0.0, R = 0.0;
    // Residual over the bins strictly between from and to, never outside 2 … count − 2.
    auto residual = [&](long long from, long long to) {
        const long long a = std::max<long long>(from, 2);
        const long long b = std::min<long long>(to, count - 1);
        for (long long k = a; k < b; ++k) R += Weight(weighting, double(k) * df) * P[k];
    };
    long long prev = -1;
    for (int i = 0; i < toneCount; ++i) {
        const long long t = BinOf(toneHz[i], df, 0.1);
        if (t >= 1 && t < count) T += P[t];
        if (i == 0)
            residual(2, t < 0 ? 0 : t);
        else
            residual(prev + 1, t < 0 ? 0 : t);
        prev = t < 0 ? 0 : t;
    }
    residual(prev + 1, count - 1);
    if (T == 0.0 || 10.0 * T < R) return 1000.0;
    return 100.0 * std::sqrt(R / T);
}

double SpecImdSidebands(const float* P, int count, float df, float f1, float f2) {
    const double fL = std::min(f1, f2), fH = std::max(f1, f2);
    double products[20];
    int n = 0;
    products[n++] = fH - fL;
    products[n++] = fL + fH;
    for (int k = 2; k <= 7; ++k) {
        products[n++] = fH + k * fL;
        products[n++] = fH - k * fL;
        products[n++] = fL + k * fH;
    }
    const double T = PeakAt(P, count, df, fL) + PeakAt(P, count, df, fH);
    const double M = ProductSum(P, count, df, fL, fH, products, n);
    if (T == 0.0) return 100.0;
    return 100.0 * std::sqrt(M / (M + T));
}

double SpecImdSmpte(const float* P, int count, float df, float f1, float f2, double& md2,
                    double& md3) {
    const double fL = std::min(f1, f2), fH = std::max(f1, f2);
    // Amplitude at a sideband; a dropped sideband contributes nothing.
    auto amp = [&](double f) { return std::sqrt(ProductPower(P, count, df, fL, fH, f)); };
    const double AH = std::sqrt(PeakAt(P, count, df, fH));
    const double AL = std::sqrt(PeakAt(P, count, df, fL));
    md2 = md3 = 0.0;
    if (AL == 0.0 || AH == 0.0) return 0.0;
    md2 = 100.0 * (amp(fH - fL) + amp(fH + fL)) / AH;
    md3 = 100.0 * (amp(fH + 2 * fL) + amp(fH - 2 * fL)) / AH;
    double sum = 0.0;
    for (int k = 1; k <= 7; ++k) {
        const double e = (amp(fH + k * fL) + amp(fH - k * fL)) / AH;
        sum += e * e;
    }
    return std::min(100.0, 100.0 * std::sqrt(sum));
}

double SpecImdDfd(const float* P, int count, float df, float f1, float f2, double& dfd2,
                  double& dfd3) {
    const double fL = std::min(f1, f2), fH = std::max(f1, f2);
    const double d = fH - fL;
    double products[20];
    int n = 0;
    products[n++] = d;
    products[n++] = fH + fL;
    products[n++] = 2 * fL - fH;
    products[n++] = 2 * fH - fL;
    for (int k = 2; k <= 7; ++k) products[n++] = fL - k * d;
    for (int k = 2; k <= 7; ++k) products[n++] = fH + k * d;
    products[n++] = fH + 2 * fL;
    products[n++] = 2 * fH + fL;
    products[n++] = 2 * d;
    products[n++] = 3 * d;

    auto power = [&](double f) { return ProductPower(P, count, df, fL, fH, f); };
    const double PL = PeakAt(P, count, df, fL), PH = PeakAt(P, count, df, fH);
    const double AL = std::sqrt(PL), AH = std::sqrt(PH);
    dfd2 = dfd3 = 0.0;
    if (AL == 0.0 || AH == 0.0) return 0.0;
    dfd2 = 100.0 * std::sqrt(power(d)) / (AL + AH);
    dfd3 = 100.0 * (std::sqrt(power(2 * fL - fH)) + std::sqrt(power(2 * fH - fL))) / (AL + AH);
    const double D = ProductSum(P, count, df, fL, fH, products, n);
    return std::min(100.0, 100.0 * std::sqrt(D / (D + PL + PH)));
}
