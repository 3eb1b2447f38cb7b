#include "audio/loopback_network.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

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

// p(s) with s = k (1 - z^-1) / (1 + z^-1), times (1 + z^-1)^m: coefficients of z^0, z^-1, ...
Poly Bilinear(const Poly& p, double k, std::size_t m) {
    Poly out(m + 1, 0.0);
    double kPower = 1.0;
    for (std::size_t j = 0; j < p.size(); ++j, kPower *= k) {
        Poly term = {p[j] * kPower};
        for (std::size_t i = 0; i < j; ++i) term = Multiply(term, {1.0, -1.0});
        for (std::size_t i = j; i < m; ++i) term = Multiply(term, {1.0, 1.0});
        out = Add(out, term);
    }
    return out;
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

std::vector<double> LoopbackDividerFir(const LoopbackNetwork& net, double rref, int rate, int taps) {
    if (rate <= 0 || !(rref > 0.0) || !std::isfinite(rref) || !Finite(net)) return {};
    taps = std::clamp(taps, 1, kLoopbackMaxFirTaps);
    Poly zNum, zDen;
    LoadImpedance(net, zNum, zDen);
    // H = Z / (Z + rref) = zNum / (zNum + rref zDen).
    Poly hDen = zNum;
    for (double& v : zDen) v *= rref;
    hDen = Add(hDen, zDen);
    const std::size_t m = std::max(zNum.size(), hDen.size()) - 1;
    const double k = 2.0 * rate;
    Poly b = Bilinear(zNum, k, m), a = Bilinear(hDen, k, m);
    if (!(std::fabs(a[0]) > 0.0)) return {};
    const double a0 = a[0];
    for (double& v : b) v /= a0;
    for (double& v : a) v /= a0;
    // The impulse through the difference equation.
    std::vector<double> h(std::size_t(taps), 0.0);
    for (int n = 0; n < taps; ++n) {
        double y = std::size_t(n) < b.size() ? b[std::size_t(n)] : 0.0;
        for (std::size_t i = 1; i < a.size() && int(i) <= n; ++i) y -= a[i] * h[std::size_t(n) - i];
        h[std::size_t(n)] = y;
    }
    double peak = 0.0;
    for (double v : h) peak = std::max(peak, std::fabs(v));
    std::size_t keep = h.size();
    while (keep > 1 && std::fabs(h[keep - 1]) < 1e-12 * peak) --keep;
    h.resize(keep);
    return h;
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
    if (kind == "R" && v.size() == 1) {
        n.kind = LoopbackNetwork::Resistor;
        n.r = v[0];
        if (n.r > 0) return net = n, true;
    } else if (kind == "RL" && v.size() == 2) {
        n.kind = LoopbackNetwork::SeriesRL;
        n.r = v[0];
        n.l = v[1];
        if (n.r > 0 && n.l >= 0) return net = n, true;
    } else if (kind == "TS" && (v.size() == 4 || v.size() == 5)) {
        n.kind = LoopbackNetwork::Driver;
        n.re = v[0];
        n.fs = v[1];
        n.qms = v[2];
        n.qes = v[3];
        n.le = v.size() == 5 ? v[4] : 0.0;
        if (n.re > 0 && n.fs > 0 && n.qms > 0 && n.qes > 0 && n.le >= 0) return net = n, true;
    } else {
        error = "expected \"R r\", \"RL r l\" or \"TS Re fs Qms Qes [Le]\"";
        return false;
    }
    error = "resistances, frequencies and Q must be positive, inductances not negative";
    return false;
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
