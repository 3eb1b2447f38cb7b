#include "dsp/interpolate.h"

#include <cmath>

namespace {

// Catmull-Rom through v[h−1] … v[h+2]; a point before the start or after the
// end is extrapolated quadratically from the three samples at that end.
double CatmullRom(int count, const float* v, int h, double u) {
    auto at = [&](int i) -> double {
        if (i < 0) return 3.0 * v[0] - 3.0 * v[1] + v[2];
        if (i >= count) return 3.0 * v[count - 1] - 3.0 * v[count - 2] + v[count - 3];
        return v[i];
    };
    const double p0 = at(h - 1), p1 = at(h), p2 = at(h + 1), p3 = at(h + 2);
    const double u2 = u * u, u3 = u2 * u;
    return 0.5 * ((2 * u2 - u3 - u) * p0 + (3 * u3 - 5 * u2 + 2) * p1 + (u + 4 * u2 - 3 * u3) * p2 +
                  (u3 - u2) * p3);
}

// Akima: slopes m[i] = v[i+1] − v[i] (per sample), extended by two on each side.
double Akima(int count, const float* v, int h, double u) {
    auto slope = [&](int i) -> double {
        const int last = count - 2;  // index of the last real slope
        if (i < 0) {
            const double m0 = double(v[1]) - v[0], m1 = double(v[2]) - v[1];
            return i == -1 ? 2 * m0 - m1 : 3 * m0 - 2 * m1;
        }
        if (i > last) {
            const double a = double(v[last + 1]) - v[last], b = double(v[last]) - v[last - 1];
            // m[last+1] = 2a − b, m[last+2] = 2·m[last+1] − a
            const double next = 2 * a - b;
            return i == last + 1 ? next : 2 * next - a;
        }
        return double(v[i + 1]) - v[i];
    };
    auto tangent = [&](int i) {
        const double m2 = slope(i - 2), m1 = slope(i - 1), m0 = slope(i), p1 = slope(i + 1);
        const double w1 = std::abs(p1 - m0), w2 = std::abs(m1 - m2);
        return w1 + w2 == 0 ? (m1 + m0) / 2 : (w1 * m1 + w2 * m0) / (w1 + w2);
    };
    const double m = slope(h), t0 = tangent(h), t1 = tangent(h + 1);
    const double d = t0 + t1 - 2 * m;
    const double c = m - t0 - d;
    return v[h] + u * (t0 + u * (c + u * d));
}

}  // namespace

float SpecInterpolate(int count, float start, float step, const float* v, float x, int mode) {
    if (count <= 0 || v == nullptr) return 0.0f;
    if (count == 1) return v[0];
    float p = (x - start) / step;
    // Held inside the samples (a NaN lands on the first).
    if (!(p >= 0.0f)) p = 0.0f;
    if (p >= float(count - 1)) return v[count - 1];
    int h = int(std::floor(p));
    if (h > count - 2) h = count - 2;
    const double u = double(p) - h;
    if (mode == 0 || count < 3) return float(v[h] + u * (double(v[h + 1]) - v[h]));
    if (mode == 1) return float(CatmullRom(count, v, h, u));
    return float(Akima(count, v, h, u));
}
