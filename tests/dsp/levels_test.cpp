#include <gtest/gtest.h>
#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/fft.h"
#include "dsp/filters.h"
#include "dsp/levels.h"
#include "dsp/window.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Power array of a Blackman-windowed signal, made with FFTW: entry k = |X[k]/n|²
// for k = 1 … n/2 − 1, entry 0 = 0.
std::vector<float> BlackmanPower(const std::vector<double>& x) {
    const int n = int(x.size());
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = x[i] * (0.42 - 0.5 * std::cos(2 * kPi * i / n) + 0.08 * std::cos(4 * kPi * i / n));
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<float> p(n / 2, 0.0f);
    for (int k = 1; k < n / 2; ++k)
        p[k] = float((out[k][0] * out[k][0] + out[k][1] * out[k][1]) / (double(n) * n));
    return p;
}

TEST(Distortion, BlackmanWindowedSineWithOnePercentSecondHarmonic) {
    const int n = 4096;
    for (int bin : {64, 301}) {
        SCOPED_TRACE(bin);
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = std::sin(2 * kPi * bin * i / n + 0.3) + 0.01 * std::sin(4 * kPi * bin * i / n + 1.1);
        const auto p = BlackmanPower(x);
        const float df = 48000.0f / n;
        EXPECT_NEAR(SpecThd(p.data(), n / 2, df, 0), 1.0, 1e-4);
        EXPECT_NEAR(SpecThd(p.data(), n / 2, df, 1), 100.0 * std::sqrt(1e-4 / (1 + 1e-4)), 1e-4);
        // Harmonic and fundamental spread alike, so the summed band powers keep
        // the ratio too.
        EXPECT_NEAR(SpecThdN(p.data(), n / 2, df, 0, 10.0f), 100.0 * std::sqrt(1e-4 / (1 + 1e-4)),
                    2e-3);

        // The analyser's own road: Blackman window, real FFT, bin powers.
        std::vector<float> s(x.begin(), x.end());
        WinApply(2, s.data(), n);
        FftRealForward(s.data(), n);
        std::vector<float> q(n / 2, 0.0f);
        for (int k = 1; k < n / 2; ++k) q[k] = s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1];
        EXPECT_NEAR(SpecThd(q.data(), n / 2, df, 0), 1.0, 1e-3);
    }
}

// A power array with the given (bin, power) entries.
std::vector<float> Spectrum(int count, std::initializer_list<std::pair<int, float>> bins) {
    std::vector<float> p(count, 0.0f);
    for (auto [k, v] : bins) p[k] = v;
    return p;
}

TEST(Distortion, WorkedNumbers) {
    const float df = 5.0f;
    const int count = 4096;
    struct Case {
        const char* what;
        std::vector<float> p;
        double thd, thdTotal, thdn;
        float lowCut;
    };
    const double spur = 100.0 * std::sqrt(1e-4 / (1 + 1e-4));
    const Case cases[] = {
        {"pure tone", Spectrum(count, {{100, 1}}), 0, 0, 0, 10},
        {"second harmonic 40 dB down", Spectrum(count, {{100, 1}, {200, 1e-4f}}), 1.0, spur, spur, 10},
        {"bins 60 … 140 belong to the fundamental", Spectrum(count, {{100, 1}, {60, 0.5f}, {140, 0.5f}}),
         0, 0, 0, 10},
        {"bin 59 is noise", Spectrum(count, {{100, 1}, {59, 1e-4f}}), 0, 0, spur, 10},
        {"bin 141 is noise", Spectrum(count, {{100, 1}, {141, 1e-4f}}), 0, 0, spur, 10},
        {"a cut-off above the tone starts at half its bin", Spectrum(count, {{100, 1}, {50, 1e-4f}, {49, 0.5f}}),
         0, 0, spur, 1000},
        {"below the cut-off nothing counts", Spectrum(count, {{100, 1}, {15, 0.5f}}), 0, 0, 0, 100},
        {"silence", Spectrum(count, {}), 100, 100, 100, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SpecThd(c.p.data(), count, df, 0), c.thd, 1e-4);
        EXPECT_NEAR(SpecThd(c.p.data(), count, df, 1), c.thdTotal, 1e-4);
        EXPECT_NEAR(SpecThdN(c.p.data(), count, df, 0, c.lowCut), c.thdn, 1e-4);
    }
    // A weighting applies to the residual only: tone at 200 Hz, spur at 400 Hz.
    const auto p = Spectrum(count, {{40, 1}, {80, 1e-4f}});
    const double w = std::pow(double(WeightingGainA(400)), 2) * 1e-4;
    EXPECT_NEAR(SpecThdN(p.data(), count, df, 1, 10), 100.0 * std::sqrt(w / (w + 1)), 1e-5);
}

TEST(Distortion, MultitoneTdn) {
    const float df = 5.0f;
    const int count = 4096;
    const float tones[] = {500, 1000, 2000};  // bins 100, 200, 400
    auto p = Spectrum(count, {{100, 1}, {200, 1}, {400, 2}});
    EXPECT_NEAR(SpecTdn(p.data(), count, df, 0, 3, tones), 0.0, 1e-9);
    EXPECT_NEAR(SpecTdn(p.data(), count, df, 0, 1, tones), 100.0 * std::sqrt(3.0), 1e-4);
    // Residual: bins strictly between the tones; bins 0, 1 and count − 1 never count.
    p[150] = 4e-4f;
    p[1] = 100;
    p[count - 1] = 100;
    EXPECT_NEAR(SpecTdn(p.data(), count, df, 0, 3, tones), 100.0 * std::sqrt(4e-4 / 4), 1e-5);
    EXPECT_EQ(SpecTdn(p.data(), count, df, 0, 0, tones), 100.0);
    // Residual over ten times the tone power.
    auto q = Spectrum(count, {{100, 1}, {300, 11}});
    EXPECT_EQ(SpecTdn(q.data(), count, df, 0, 1, tones), 1000.0);
    auto silent = Spectrum(count, {});
    EXPECT_EQ(SpecTdn(silent.data(), count, df, 0, 3, tones), 1000.0);
}

TEST(Distortion, PeakNearWindow) {
    std::vector<float> p(4096, 0.0f);
    p[1] = 7;
    EXPECT_EQ(SpecPeakNear(p.data(), 4096, 1), 0.0f);  // h = 1, k not above it
    p[1997] = 3;
    EXPECT_EQ(SpecPeakNear(p.data(), 4096, 2000), 0.0f);
    p[2002] = 2;
    EXPECT_EQ(SpecPeakNear(p.data(), 4096, 2000), 2.0f);
    p[1998] = 2.5f;
    EXPECT_EQ(SpecPeakNear(p.data(), 4096, 2000), 2.5f);
}

TEST(Intermodulation, WorkedNumbers) {
    const float df = 5.0f;
    const int count = 4096;  // up to 20480 Hz
    // SMPTE 60 Hz / 7 kHz with sidebands at 6940 and 7060 Hz, each 1 % of the carrier.
    {
        const auto p = Spectrum(count, {{12, 16}, {1400, 1}, {1388, 1e-4f}, {1412, 1e-4f}});
        double md2 = -1, md3 = -1;
        EXPECT_NEAR(SpecImdSmpte(p.data(), count, df, 7000, 60, md2, md3), 2.0, 1e-4);
        EXPECT_NEAR(md2, 2.0, 1e-4);
        EXPECT_EQ(md3, 0.0);
        // Third-order sidebands, 0.5 % each: md3 1 %, total √(2² + 1²).
        auto q = p;
        q[1376] = q[1424] = 0.25e-4f;
        EXPECT_NEAR(SpecImdSmpte(q.data(), count, df, 60, 7000, md2, md3), std::sqrt(5.0), 1e-4);
        EXPECT_NEAR(md3, 1.0, 1e-4);
    }
    // DFD 13 / 14 kHz: the difference tone at 1 kHz for dfd2, 12 and 15 kHz for dfd3.
    {
        const auto p = Spectrum(count, {{2600, 1}, {2800, 1}, {200, 4e-4f}, {2400, 1e-4f}, {3000, 1e-4f}});
        double d2 = -1, d3 = -1;
        const double r = SpecImdDfd(p.data(), count, df, 14000, 13000, d2, d3);
        EXPECT_NEAR(d2, 1.0, 1e-4);
        EXPECT_NEAR(d3, 1.0, 1e-4);
        EXPECT_NEAR(r, 100.0 * std::sqrt(6e-4 / (6e-4 + 2)), 1e-4);
    }
    // Sidebands of 1 kHz and 3.3 kHz: products at 2.3 and 4.3 kHz.
    {
        const auto p = Spectrum(count, {{200, 1}, {660, 1}, {460, 1e-4f}, {860, 1e-4f}});
        EXPECT_NEAR(SpecImdSidebands(p.data(), count, df, 3300, 1000), 100.0 * std::sqrt(2e-4 / 2.0002),
                    1e-4);
    }
    // No tones: sidebands 100, SMPTE and DFD 0 with zero parts.
    const auto silent = Spectrum(count, {});
    double a = -1, b = -1;
    EXPECT_EQ(SpecImdSidebands(silent.data(), count, df, 1000, 5000), 100.0);
    EXPECT_EQ(SpecImdSmpte(silent.data(), count, df, 60, 7000, a, b), 0.0);
    EXPECT_EQ(a + b, 0.0);
    EXPECT_EQ(SpecImdDfd(silent.data(), count, df, 13000, 14000, a, b), 0.0);
    EXPECT_EQ(a + b, 0.0);
}

// Tone pairs at ratios where a listed product falls on a tone (fH − (r−1)·fL
// = fL, 2Δ = fL, 3Δ = fH) or where two listed products coincide (Δ = 2fL − fH,
// Δ = fL − 2Δ): a clean pair reads no distortion, and one product of 1 %
// (one added product power p = (tone power)·r²/(1 − r²), r = 0.01, read once)
// reads 1 %.
TEST(Intermodulation, ProductsThatCoincideWithATone) {
    const float df = 5.0f;
    const int count = 4096;  // up to 20480 Hz
    const double r2 = 1e-4, share = r2 / (1 - r2);
    auto bin = [&](double f) { return int(f / df); };
    struct Pair {
        int kind;  // 0 sidebands, 1 SMPTE, 2 DFD
        double fL, fH, product;
    };
    for (const Pair& c : {Pair{0, 1000, 2000, 3000}, Pair{0, 1000, 3000, 4000}, Pair{0, 1000, 4000, 5000},
                          Pair{0, 1000, 5000, 6000}, Pair{1, 1000, 8000, 9000}, Pair{2, 10000, 15000, 5000},
                          Pair{2, 12000, 16000, 4000}}) {
        SCOPED_TRACE(testing::Message() << c.fL << "/" << c.fH);
        auto p = Spectrum(count, {{bin(c.fL), 1}, {bin(c.fH), 1}});
        double a = -1, b = -1;
        auto read = [&] {
            switch (c.kind) {
                case 0: return SpecImdSidebands(p.data(), count, df, float(c.fL), float(c.fH));
                case 1: return SpecImdSmpte(p.data(), count, df, float(c.fL), float(c.fH), a, b);
                default: return SpecImdDfd(p.data(), count, df, float(c.fL), float(c.fH), a, b);
            }
        };
        EXPECT_LT(read(), 0.01);
        // SMPTE relates a sideband's amplitude to the carrier's (1e-4 in power).
        p[bin(c.product)] = float(c.kind == 1 ? r2 : 2 * share);
        EXPECT_NEAR(read(), 1.0, 1e-3);
    }
}

// Arrays are exactly count long, so the address sanitizer catches any read
// past the end. Tones at and beyond the last bin count as missing.
TEST(Distortion, EdgesOfTheArray) {
    const float df = 5.0f;
    {
        const int count = 4096;
        auto p = Spectrum(count, {{count - 1, 5}});
        // h = 4 at bin 4093: the window stops at the last bin and still sees it.
        EXPECT_EQ(SpecPeakNear(p.data(), count, 4093), 5.0f);
        EXPECT_EQ(SpecPeakNear(p.data(), count, count - 1), 5.0f);
        EXPECT_EQ(SpecPeakNear(p.data(), count, count), 0.0f);
        EXPECT_EQ(SpecPeakNear(p.data(), count, 1 << 30), 0.0f);
        EXPECT_EQ(SpecPeakNear(p.data(), count, -5), 0.0f);

        // Tones near and past the top of the array.
        p[2000] = 1;
        double a, b;
        for (float fH : {20455.0f, 20475.0f, 20480.0f, 30000.0f, 1e30f, INFINITY, NAN}) {
            SCOPED_TRACE(fH);
            const double s = SpecImdSidebands(p.data(), count, df, 10000, fH);
            EXPECT_TRUE(s >= 0 && s <= 100);
            const double m = SpecImdSmpte(p.data(), count, df, 10000, fH, a, b);
            EXPECT_TRUE(m >= 0 && m <= 100);
            const double d = SpecImdDfd(p.data(), count, df, 10000, fH, a, b);
            EXPECT_TRUE(d >= 0 && d <= 100);
        }
        // A multitone whose upper tones lie beyond the array: they are missing
        // and the residual stops below the last bin.
        auto q = Spectrum(count, {{100, 1}, {200, 1e-4f}});
        const float tones[] = {500, 25000, 1e9f};
        EXPECT_NEAR(SpecTdn(q.data(), count, df, 0, 3, tones), 1.0, 1e-4);
        const float negative[] = {-100, 500};
        EXPECT_NEAR(SpecTdn(q.data(), count, df, 0, 2, negative), 1.0, 1e-4);
    }
    // The smallest spectra: FFT length 2 (one entry) and 4 (two entries).
    for (int count : {0, 1, 2, 3}) {
        SCOPED_TRACE(count);
        std::vector<float> p(std::max(count, 1), 1.0f);
        const float tone[] = {5};
        double a, b;
        EXPECT_GE(SpecWeightedPower(p.data(), count, df, 1), 0.0);
        EXPECT_LE(SpecThd(p.data(), count, df, 0), 100.0);
        EXPECT_LE(SpecThdN(p.data(), count, df, 3, 0), 100.0);
        EXPECT_LE(SpecTdn(p.data(), count, df, 0, 1, tone), 1000.0);
        EXPECT_LE(SpecImdSidebands(p.data(), count, df, 5, 10), 100.0);
        EXPECT_LE(SpecImdSmpte(p.data(), count, df, 5, 10, a, b), 100.0);
        EXPECT_LE(SpecImdDfd(p.data(), count, df, 5, 10, a, b), 100.0);
        EXPECT_LE(SpecPeakNear(p.data(), count, 1), 1.0f);
    }
}

TEST(Levels, WeightedPower) {
    const float df = 10.0f;
    const auto p = Spectrum(1024, {{0, 50}, {10, 1}, {100, 2}});
    EXPECT_DOUBLE_EQ(SpecWeightedPower(p.data(), 1024, df, 0), 3.0);  // bin 0 never counts
    const double a100 = std::pow(double(WeightingGainA(100)), 2);
    const double a1k = std::pow(double(WeightingGainA(1000)), 2);
    EXPECT_NEAR(SpecWeightedPower(p.data(), 1024, df, 1), a100 + 2 * a1k, 1e-9);
    const double c100 = std::pow(double(WeightingGainC(100)), 2);
    EXPECT_NEAR(SpecWeightedPower(p.data(), 1024, df, 3), c100 + 2 * std::pow(double(WeightingGainC(1000)), 2),
                1e-9);
    EXPECT_NEAR(SpecWeightedPower(p.data(), 1024, df, 2), std::pow(double(WeightingGainB(100)), 2) +
                                                               2 * std::pow(double(WeightingGainB(1000)), 2),
                1e-9);
    // A at 100 Hz is -19.12 dB, so the weighted sum is dominated by the 1 kHz bin.
    EXPECT_NEAR(10 * std::log10(a100), -19.12, 0.01);
}

}  // namespace
