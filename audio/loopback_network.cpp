#include "audio/loopback_network.h"

#include <algorithm>
#include <charconv>
#include <complex>
#include <cmath>
#include <numbers>
#include <sstream>

#include "dsp/fft.h"

namespace {

using Poly = std::vector<double>;  // coefficients of s^0, s^1, ...

Poly Multiply(const Poly& a, const Poly& b) {
    Poly c(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
    return c;
}

Poly Add(Poly a, const Poly& b) {
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i) a[i] += b[i];
    return a;
}

// Z(s) = num / den of the load.
void LoadImpedance(const LoopbackNetwork& net, Poly& num, Poly& den) {
    switch (net.kind) {
    case LoopbackNetwork::Resistor:
        num = {net.r};
        den = {1.0};
        break;
    case LoopbackNetwork::SeriesRL:
        num = {net.r, net.l};
        den = {1.0};
        break;
    case LoopbackNetwork::Driver: {
        // The motional branch: Res, Lces and Cmes in parallel, resonant at fs.
        const double ws = 2.0 * std::numbers::pi * net.fs;
        const double c = net.qes / (ws * net.re);
        const double res = net.re * net.qms / net.qes;
        const double l = 1.0 / (ws * ws * c);
        const Poly motionalDen = {res, l, l * c * res};
        num = Add(Multiply({net.re, net.le}, motionalDen), {0.0, l * res});
        den = motionalDen;
        break;
    }
    }
}

// p(s) at s.
std::complex<double> Evaluate(const Poly& p, std::complex<double> s) {
    std::complex<double> v = 0.0;
    for (std::size_t i = p.size(); i-- > 0;) v = v * s + p[i];
    return v;
}

// The design grid's length for a response of `taps` samples: twice that
// (the inverse transform is periodic), a power of two.
int GridFor(int taps) {
    int n = 4096;
    while (n < 2 * taps) n *= 2;
    return n;
}

bool Finite(const LoopbackNetwork& n) {
    for (double v : {n.r, n.l, n.re, n.fs, n.qms, n.qes, n.le})
        if (!std::isfinite(v)) return false;
    return true;
}

std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

LoopbackFir LoopbackDividerFir(const LoopbackNetwork& net, double rref, int rate) {
    LoopbackFir fir;
    if (rate <= 0 || !(rref > 0.0) || !std::isfinite(rref) || !Finite(net)) return fir;
    Poly zNum, zDen;
    LoadImpedance(net, zNum, zDen);
    if (zNum.size() == 1 && zDen.size() == 1) {  // no reactance: one tap, exact
        fir.taps = {zNum[0] / (zNum[0] + rref * zDen[0])};
        return fir;
    }
    // H = Z / (Z + rref) = zNum / (zNum + rref zDen).
    Poly hDen = zDen;
    for (double& v : hDen) v *= rref;
    hDen = Add(hDen, zNum);
    const double fsHalf = 0.5 * rate, edge = kLoopbackFirExactBand * rate;
    const double pi = std::numbers::pi;
    // The target on the grid: H itself up to the band edge, then a blend
    // (flat to its third derivative at both ends) to |H| at half the rate,
    // so the periodic spectrum is smooth there too and the response short on
    // both sides of its start; delayed by the lead, which holds what the
    // band limit puts before time zero.
    auto target = [&](double f) {
        const std::complex<double> h = Evaluate(zNum, {0.0, 2.0 * pi * f}) / Evaluate(hDen, {0.0, 2.0 * pi * f});
        if (f <= edge) return h;
        const double end = std::abs(Evaluate(zNum, {0.0, 2.0 * pi * fsHalf}) / Evaluate(hDen, {0.0, 2.0 * pi * fsHalf}));
        const double u = (f - edge) / (fsHalf - edge);
        const double w = 1.0 - u * u * u * u * (35.0 - u * (84.0 - u * (70.0 - 20.0 * u)));
        return w * h + (1.0 - w) * end;
    };
    // The grid grows until the response has died away within half of it.
    std::vector<double> a;
    int n = GridFor(kLoopbackNetworkLead + rate / 8);
    int length = 0;
    for (;;) {
        a.assign(std::size_t(2 * n), 0.0);
        for (int k = 0; k <= n / 2; ++k) {
            const double f = double(k) * rate / n;
            const std::complex<double> v =
                target(f) * std::polar(1.0, -2.0 * pi * double(k) * kLoopbackNetworkLead / n);
            a[std::size_t(2 * k)] = v.real();
            a[std::size_t(2 * k + 1)] = k == n / 2 ? 0.0 : v.imag();
            if (k > 0 && k < n / 2) {
                a[std::size_t(2 * (n - k))] = v.real();
                a[std::size_t(2 * (n - k) + 1)] = -v.imag();
            }
        }
        FftKernelForwardDouble(2 * n, a.data());  // e^(+2πi jk/n): the inverse transform, unscaled
        double peak = 0.0;
        for (int j = 0; j < n; ++j) peak = std::max(peak, std::fabs(a[std::size_t(2 * j)]));
        // The last sample above the floor in the first half; the third
        // quarter, beyond the tail and well before the lead's wrap at the
        // end, must be quiet.
        int last = 0;
        double late = 0.0;
        for (int j = 0; j < n; ++j) {
            const double v = std::fabs(a[std::size_t(2 * j)]);
            if (j < n / 2) {
                if (v > kLoopbackFirFloor * peak) last = j;
            } else if (j < n / 2 + n / 4) {
                late = std::max(late, v);
            }
        }
        length = last + 1;
        if (late <= kLoopbackFirFloor * peak || n >= 2 * kLoopbackMaxNetworkTaps) {
            for (double& v : a) v /= n;
            break;
        }
        n *= 2;
    }
    length = std::clamp(length + length / 8, kLoopbackNetworkLead + 1, std::min(n / 2, kLoopbackMaxNetworkTaps));
    fir.taps.resize(std::size_t(length));
    for (int j = 0; j < length; ++j) fir.taps[std::size_t(j)] = a[std::size_t(2 * j)];
    // Half-Hann tapers: over the lead's first half and the last ninth of the taps.
    const int rise = kLoopbackNetworkLead / 2, fall = std::max(length / 9, 1);
    for (int j = 0; j < rise; ++j) fir.taps[std::size_t(j)] *= 0.5 * (1.0 - std::cos(pi * (j + 0.5) / rise));
    for (int j = 0; j < fall; ++j)
        fir.taps[std::size_t(length - 1 - j)] *= 0.5 * (1.0 - std::cos(pi * (j + 0.5) / fall));
    fir.lead = kLoopbackNetworkLead;
    return fir;
}

bool LoopbackParseNetwork(const std::string& text, LoopbackNetwork& net, std::string& error) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string kind;
    in >> kind;
    std::vector<double> v;
    std::string word;
    while (in >> word) {
        double x = 0;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), x);
        if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(x)) {
            error = "\"" + word + "\" is not a number";
            return false;
        }
        v.push_back(x);
    }
    LoopbackNetwork n;
    if (kind == "R") {
        if (v.size() != 1) return error = "R needs one resistance", false;
        n.kind = LoopbackNetwork::Resistor;
        n.r = v[0];
        if (!(n.r > 0)) return error = "R must be positive", false;
    } else if (kind == "RL") {
        if (v.size() != 2) return error = "RL needs a resistance and an inductance", false;
        n.kind = LoopbackNetwork::SeriesRL;
        n.r = v[0];
        n.l = v[1];
        if (!(n.r > 0 && n.l >= 0)) return error = "RL needs a positive R and an L not negative", false;
    } else if (kind == "TS") {
        if (v.size() != 4 && v.size() != 5) return error = "TS needs Re, fs, Qms and Qes", false;
        n.kind = LoopbackNetwork::Driver;
        n.re = v[0];
        n.fs = v[1];
        n.qms = v[2];
        n.qes = v[3];
        n.le = v.size() == 5 ? v[4] : 0.0;
        if (!(n.re > 0 && n.fs > 0 && n.qms > 0 && n.qes > 0 && n.le >= 0))
            return error = "TS needs a positive Re, fs, Qms and Qes and an Le not negative", false;
    } else {
        error = "expected \"R r\", \"RL r l\" or \"TS Re fs Qms Qes [Le]\"";
        return false;
    }
    net = n;
    return true;
}

std::string LoopbackFormatNetwork(const LoopbackNetwork& net) {
    switch (net.kind) {
    case LoopbackNetwork::Resistor: return "R " + Number(net.r);
    case LoopbackNetwork::SeriesRL: return "RL " + Number(net.r) + " " + Number(net.l);
    case LoopbackNetwork::Driver:
        return "TS " + Number(net.re) + " " + Number(net.fs) + " " + Number(net.qms) + " " + Number(net.qes) + " " +
               Number(net.le);
    }
    return {};
}
