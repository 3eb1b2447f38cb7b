// IACC against a direct evaluation of the windows and lags, LF and LFC in
// closed form, and the refusals of both estimators.
#include "room/spatial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/room/room_test_support.h"

namespace {

constexpr int kFs = 48000;
constexpr int kT1 = 48;  // 1 ms

// Records every message box while alive.
struct BoxRecorder {
    std::vector<std::string> texts;
    BoxRecorder() {
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            texts.push_back(text);
            return int(plat::kBoxOk);
        });
    }
    ~BoxRecorder() { plat::SetMessageBoxHook({}); }
};

// A unit spike at `at` followed by exponentially decaying noise (peak 0.09,
// time constant 0.1 s), so that the onset is the spike.
std::vector<float> DecayingNoise(int n, int at, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(std::size_t(n), 0.0f);
    x[std::size_t(at)] = 1.0f;
    for (int i = at + 1; i < n; ++i) x[std::size_t(i)] = 0.09f * u(rng) * float(std::exp(-(i - at) / (0.1 * kFs)));
    return x;
}

void Attach(CSpatialParameters& s, const float* first, const float* second, const PirParams& h) {
    s.first = first;
    s.second = second;
    s.firstHeader = s.secondHeader = &h;
}

// x shifted later by `delay` samples (earlier for a negative delay), zeros
// entering at the edge.
std::vector<float> Shifted(const std::vector<float>& x, int delay) {
    std::vector<float> y(x.size(), 0.0f);
    for (int i = 0; i < int(x.size()); ++i) {
        const int j = i - delay;
        if (j >= 0 && j < int(x.size())) y[std::size_t(i)] = x[std::size_t(j)];
    }
    return y;
}

// max over lags −1 ms … +1 ms − 1 sample of |Σ x[i]·y[i + lag]| over the
// window [a, a + m), divided by the root of the two energies.
double DirectIacc(const std::vector<float>& x, const std::vector<float>& y, int a, int m) {
    double g = 0, h = 0;
    for (int i = a; i < a + m; ++i) {
        g += double(x[std::size_t(i)]) * x[std::size_t(i)];
        h += double(y[std::size_t(i)]) * y[std::size_t(i)];
    }
    double p = 0;
    for (int lag = -kT1; lag < kT1; ++lag) {
        double r = 0;
        for (int i = a; i < a + m; ++i) {
            const int j = i + lag;
            if (j >= a && j < a + m) r += double(x[std::size_t(i)]) * y[std::size_t(j)];
        }
        p = std::max(p, std::fabs(r));
    }
    return p / std::sqrt(g * h);
}

struct IaccCase {
    const char* name;
    int n;
    int delay;      // second = first delayed by this many samples
    bool negate;    // second negated
    double low, high;  // bounds of the wideband IACC_A
};

TEST(Iacc, WidebandWindowsMatchTheDirectComputation) {
    const IaccCase cases[] = {
        {"identical", 65536, 0, false, 0.99999, 1.00001},
        {"negated copy", 65536, 0, true, 0.99999, 1.00001},
        {"delayed 0.5 ms", 65536, 24, false, 0.9, 1.0},
        {"delayed exactly +1 ms, outside the lags", 65536, kT1, false, 0.0, 0.5},
        {"advanced 1 ms, inside the lags", 65536, -kT1, false, 0.99, 1.0},
        {"40,000 samples, not a power of two", 40000, 10, false, 0.9, 1.0},
    };
    const int at = 2000;
    for (const IaccCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> x = DecayingNoise(c.n, at, 7);
        std::vector<float> y = Shifted(x, c.delay);
        if (c.negate)
            for (float& v : y) v = -v;
        const PirParams h = roomtest::Header(kFs, c.n);
        CIaccData d;
        Attach(d, x.data(), y.data(), h);
        ASSERT_TRUE(d.Estimate());

        const int onset = std::min(at, at + c.delay), n = c.n;
        const int e = CIaccData::EffectiveEnd(x.data(), n, kFs);
        int whole = std::max(int(0.5 * kFs), e - onset);
        if (onset + whole >= n) whole = n - onset - 1;
        const int early = int(0.08 * kFs);
        int late = std::max(int(0.42 * kFs), e - onset - early);
        if (onset + early + late >= n) late = n - onset - early - 1;
        EXPECT_NEAR(d.iaccA[0], DirectIacc(x, y, onset, whole), 1e-4);
        EXPECT_NEAR(d.iaccE[0], DirectIacc(x, y, onset, early), 1e-4);
        EXPECT_NEAR(d.iaccL[0], DirectIacc(x, y, onset + early, late), 1e-4);
        EXPECT_GE(d.iaccA[0], c.low);
        EXPECT_LE(d.iaccA[0], c.high);
    }
}

TEST(Iacc, IdenticalOrNegatedResponsesGiveOneInEveryBandAndWindow) {
    const int n = 65536;
    const std::vector<float> x = DecayingNoise(n, 1000, 3);
    for (const bool negate : {false, true}) {
        std::vector<float> y = x;
        if (negate)
            for (float& v : y) v = -v;
        const PirParams h = roomtest::Header(kFs, n);
        CIaccData d;
        Attach(d, x.data(), y.data(), h);
        ASSERT_TRUE(d.Estimate());
        for (int k = 0; k < CSpatialParameters::kBands; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(d.iaccA[k], 1.0, 1e-4);
            EXPECT_NEAR(d.iaccE[k], 1.0, 1e-4);
            EXPECT_NEAR(d.iaccL[k], 1.0, 1e-4);
        }
    }
}

TEST(Iacc, IndependentNoisesCorrelateWeakly) {
    const int n = 65536;
    const std::vector<float> x = DecayingNoise(n, 1000, 11), y = DecayingNoise(n, 1000, 12);
    // The common spike would correlate perfectly: remove it from the second.
    std::vector<float> y2 = y;
    y2[1000] = 0.0f;
    y2[1001] = 0.5f;  // keeps an onset near the first's
    const PirParams h = roomtest::Header(kFs, n);
    CIaccData d;
    Attach(d, x.data(), y2.data(), h);
    ASSERT_TRUE(d.Estimate());
    EXPECT_LT(d.iaccA[0], 0.2);
    for (int k = 4; k < CSpatialParameters::kBands; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(d.iaccA[k], 0.4);
        EXPECT_LT(d.iaccE[k], 0.4);
        EXPECT_LT(d.iaccL[k], 0.4);
    }
}

// 20 blocks of 40 samples (0.8 s at 1 kHz): the start of the quietest block
// after the loudest, the first of equal ones; a quieter block before the
// loudest does not count; a loudest last block is its own answer.
TEST(Iacc, EffectiveEndIsTheQuietestBlockAfterTheLoudest) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> levels;  // block, amplitude (others 0.5)
        int expected;
    };
    const Case cases[] = {
        {"quietest after loudest", {{3, 2.0f}, {12, 0.1f}, {15, 0.1f}, {1, 0.01f}}, 12 * 40},
        {"loudest last", {{19, 2.0f}, {5, 0.1f}}, 19 * 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x(800, 0.5f);
        for (auto [block, level] : c.levels)
            for (int i = 0; i < 40; ++i) x[std::size_t(block * 40 + i)] = level;
        EXPECT_EQ(CIaccData::EffectiveEnd(x.data(), 800, 1000), c.expected);
    }
}

// Omnidirectional 1 at P and A at P + 10 ms; figure of eight c at P (before
// the lateral window) and B at P + 10 ms.
TEST(Lf, TwoReflectionsGiveTheClosedForm) {
    const int n = 16384, P = 1000, r = P + 480;
    const struct {
        float A, B, c;
    } cases[] = {{0.5f, 0.3f, 0.7f}, {0.0f, 0.8f, 0.0f}, {0.9f, -0.6f, -1.0f}, {0.2f, 0.0f, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " " << c.c);
        std::vector<float> omni(n, 0.0f), eight(n, 0.0f);
        omni[P] = 1.0f;
        omni[r] = c.A;
        eight[P] = c.c;
        eight[r] = c.B;
        const PirParams h = roomtest::Header(kFs, n);
        CLFData d;
        Attach(d, omni.data(), eight.data(), h);
        ASSERT_TRUE(d.Estimate());
        const double e0 = 1.0 + double(c.A) * c.A;
        EXPECT_NEAR(d.lf[0], double(c.B) * c.B / e0, 1e-7);
        EXPECT_NEAR(d.lfc[0], std::fabs(double(c.A) * c.B) / e0, 1e-7);
    }
}

TEST(Lf, ZeroFigureOfEightGivesZeroInEveryBand) {
    const int n = 16384;
    const std::vector<float> omni = DecayingNoise(n, 500, 5), eight(n, 0.0f);
    const PirParams h = roomtest::Header(kFs, n);
    CLFData d;
    Attach(d, omni.data(), eight.data(), h);
    ASSERT_TRUE(d.Estimate());
    for (int k = 0; k < CSpatialParameters::kBands; ++k) {
        EXPECT_EQ(d.lf[k], 0.0) << k;
        EXPECT_EQ(d.lfc[k], 0.0) << k;
    }
}

// A pre-echo 15 dB down 3 ms before the peak crosses the onset threshold;
// the onset still lies 1 ms before the peak, which a figure-of-eight pulse
// 3.1 ms after the peak shows: inside the lateral window (from 5 ms) only
// when the onset were the pre-echo.
TEST(Lf, OnsetLiesAtMostOneMillisecondBeforeThePeak) {
    const int n = 16384, P = 2000;
    std::vector<float> omni(n, 0.0f), eight(n, 0.0f);
    omni[P] = 1.0f;
    omni[P - 144] = float(std::pow(10.0, -15.0 / 20));
    eight[P + 150] = 1.0f;
    eight[P + 400] = 0.5f;
    const PirParams h = roomtest::Header(kFs, n);
    CLFData d;
    Attach(d, omni.data(), eight.data(), h);
    ASSERT_TRUE(d.Estimate());
    EXPECT_NEAR(d.lf[0], 0.25, 1e-7);  // only the pulse at P + 400; the pre-echo lies before the onset
    EXPECT_NEAR(d.lfc[0], 0.0, 1e-12);
}

TEST(Spatial, ShortResponsesAreRefusedWithTheirMessageAndKeepTheResults) {
    // 0.55 s after the onset: too short for IACC, long enough for LF.
    const int at = 1000, n = at + int(0.55 * kFs);
    const std::vector<float> x = DecayingNoise(n, at, 9);
    const PirParams h = roomtest::Header(kFs, n);
    {
        BoxRecorder boxes;
        CIaccData d;
        d.iaccA[0] = d.iaccE[0] = d.iaccL[0] = 0.25;
        Attach(d, x.data(), x.data(), h);
        EXPECT_FALSE(d.Estimate());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Effective IR length short!"});
        EXPECT_EQ(d.iaccA[0], 0.25);
        EXPECT_EQ(d.iaccE[0], 0.25);
        EXPECT_EQ(d.iaccL[0], 0.25);
    }
    {
        BoxRecorder boxes;
        CLFData d;
        Attach(d, x.data(), x.data(), h);
        EXPECT_TRUE(d.Estimate());
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        // 70 ms after the peak is too short for LF.
        const int m = at + int(0.07 * kFs);
        const PirParams hs = roomtest::Header(kFs, m);
        BoxRecorder boxes;
        CLFData d;
        d.lf[0] = 0.25;
        Attach(d, x.data(), x.data(), hs);
        EXPECT_FALSE(d.Estimate());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"The IR length behind maximun < 80ms!"});
        EXPECT_EQ(d.lf[0], 0.25);
    }
}

// Unequal rates or counts, or a missing response, are refused silently and
// nothing is read past the shorter response.
TEST(Spatial, UnusablePairsAreRefusedWithoutAMessage) {
    const int n = 65536;
    const std::vector<float> x = DecayingNoise(n, 1000, 1), shorter(n / 2, 0.1f);
    const PirParams h = roomtest::Header(kFs, n), half = roomtest::Header(kFs, n / 2),
                    other = roomtest::Header(44100, n);
    BoxRecorder boxes;
    for (const PirParams* second : {&half, &other}) {
        CIaccData i;
        CLFData l;
        for (CSpatialParameters* s : {static_cast<CSpatialParameters*>(&i), static_cast<CSpatialParameters*>(&l)}) {
            s->first = x.data();
            s->second = second == &half ? shorter.data() : x.data();
            s->firstHeader = &h;
            s->secondHeader = second;
            EXPECT_FALSE(s->Estimate());
        }
    }
    CLFData none;
    EXPECT_FALSE(none.Estimate());
    EXPECT_TRUE(boxes.texts.empty());
}

// A response without energy leaves every quotient undefined: −1.
TEST(Spatial, SilentResponsesGiveNotAvailable) {
    const int n = 32768;
    const std::vector<float> silent(n, 0.0f), x = DecayingNoise(n, 100, 2);
    const PirParams h = roomtest::Header(kFs, n);
    CIaccData i;
    Attach(i, x.data(), silent.data(), h);
    ASSERT_TRUE(i.Estimate());
    CLFData l;
    Attach(l, silent.data(), x.data(), h);
    ASSERT_TRUE(l.Estimate());
    for (int k = 0; k < CSpatialParameters::kBands; ++k) {
        EXPECT_EQ(i.iaccA[k], -1.0) << k;
        EXPECT_EQ(i.iaccE[k], -1.0) << k;
        EXPECT_EQ(i.iaccL[k], -1.0) << k;
        EXPECT_EQ(l.lf[k], -1.0) << k;
        EXPECT_EQ(l.lfc[k], -1.0) << k;
    }
}

}  // namespace
