// The loopback's simulated device under test: the divider FIR of a reference
// resistor and a load against the analogue network's response (a driver's
// impedance from its textbook closed form) in magnitude and phase, the
// profile keys, and the loopback applying the divider at the stream's rate
// with the lead of the FIR taken from its latency.
#include "audio/loopback_network.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/driver_loopback.h"
#include "platform/profile.h"
#include "tests/support/loopback_streams.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Sum of h[k] e^(-j w (k - lead)), the phasor turned by recurrence.
cd Dtft(const LoopbackFir& fir, double f, double rate) {
    const cd step = std::polar(1.0, -2.0 * kPi * f / rate);
    cd s = 0, turn = std::polar(1.0, 2.0 * kPi * f / rate * fir.lead);
    for (std::size_t k = 0; k < fir.taps.size(); ++k) {
        s += fir.taps[k] * turn;
        turn *= step;
        if (k % 1024 == 0) turn /= std::abs(turn);
    }
    return s;
}

// The load's impedance at angular frequency w, written from the equivalent circuit.
cd LoadZ(const LoopbackNetwork& n, double w) {
    const cd j(0, 1);
    switch (n.kind) {
    case LoopbackNetwork::Resistor: return n.r;
    case LoopbackNetwork::SeriesRL: return n.r + j * w * n.l;
    case LoopbackNetwork::Driver: {
        const double ws = 2 * kPi * n.fs, res = n.re * n.qms / n.qes;
        return n.re + j * w * n.le + res / (1.0 + j * n.qms * (w / ws - ws / w));
    }
    }
    return 0;
}

LoopbackNetwork Net(const char* text) {
    LoopbackNetwork n;
    std::string error;
    EXPECT_TRUE(LoopbackParseNetwork(text, n, error)) << error;
    return n;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("loopback_network_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

// From 20 Hz to 0.45 of the rate, every twelfth of an octave, the FIR's
// response is the analogue divider's in magnitude and phase: a resistor, an
// inductive load, a driver with and without its coil inductance, and the
// same driver with a mass on its cone (a slower, longer ring-down).
TEST(LoopbackNetwork, TheFirIsTheAnalogueDividerUpToNearHalfTheRate) {
    const double rref = 100;
    for (const char* text : {"R 8", "RL 6 0.001", "TS 6 50 4 0.5", "TS 6 50 4 0.5 0.0003",
                             "TS 6 36.2728 5.51378 0.689222 0.0003"}) {
        for (int rate : {44100, 48000, 96000}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(rate));
            const LoopbackNetwork net = Net(text);
            const LoopbackFir fir = LoopbackDividerFir(net, rref, rate);
            ASSERT_FALSE(fir.taps.empty());
            ASSERT_LT(fir.taps.size(), std::size_t(kLoopbackMaxNetworkTaps));  // the ring-down ended, nothing cut
            double worstMag = 0, worstPhase = 0;
            for (double f = 20; f < 0.45 * rate * 1.06; f *= std::pow(2.0, 1.0 / 12)) {
                f = std::min(f, 0.45 * rate);
                const cd z = LoadZ(net, 2 * kPi * f), want = z / (z + rref), got = Dtft(fir, f, rate);
                worstMag = std::max(worstMag, std::fabs(std::abs(got) / std::abs(want) - 1));
                worstPhase = std::max(worstPhase, std::fabs(std::arg(got / want)) * 180 / kPi);
                if (f == 0.45 * rate) break;
            }
            EXPECT_LT(worstMag, 1e-4);
            EXPECT_LT(worstPhase, 0.01);
        }
    }
    // A resistor is one tap without lead.
    const LoopbackFir r = LoopbackDividerFir(Net("R 8"), 100, 48000);
    EXPECT_EQ(r.taps, std::vector<double>{8.0 / 108.0});
    EXPECT_EQ(r.lead, 0);
}

TEST(LoopbackNetwork, AResponseLongerThanTheLimitIsCutAndWhatHasNoResponseHasNoTaps) {
    // A resonance of Q 1000 at 5 Hz rings for minutes.
    const LoopbackFir slow = LoopbackDividerFir(Net("TS 6 5 1000 1000"), 100, 48000);
    EXPECT_EQ(slow.taps.size(), std::size_t(kLoopbackMaxNetworkTaps));
    double peak = 0;
    for (double v : slow.taps) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(std::fabs(slow.taps.back()), 1e-6 * peak);  // tapered, not cut
    const LoopbackNetwork ts = Net("TS 6 50 4 0.5");
    EXPECT_TRUE(LoopbackDividerFir(ts, 0, 48000).taps.empty());
    EXPECT_TRUE(LoopbackDividerFir(ts, 100, 0).taps.empty());
    EXPECT_TRUE(LoopbackDividerFir(ts, std::nan(""), 48000).taps.empty());
}

TEST(LoopbackNetwork, ParsesTheProfileTexts) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"R 8", true}, Case{"RL 6 0.001", true}, Case{"TS 6 50 4 0.5 0.0003", true},
                          Case{"TS 6 50 4 0.5", true}, Case{"", false}, Case{"R", false}, Case{"R -8", false},
                          Case{"R 8 9", false}, Case{"RL 6 -1", false}, Case{"TS 6 0 4 0.5", false},
                          Case{"TS 6 50 4 0.5 1e-3 7", false}, Case{"R 8ohm", false}, Case{"R nan", false},
                          Case{"C 1e-6", false}}) {
        SCOPED_TRACE(c.text);
        LoopbackNetwork n;
        n.r = 123;
        std::string error;
        EXPECT_EQ(LoopbackParseNetwork(c.text, n, error), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(n.r, 123);  // unchanged
            continue;
        }
        LoopbackNetwork back;
        EXPECT_TRUE(LoopbackParseNetwork(LoopbackFormatNetwork(n), back, error));
        EXPECT_EQ(back, n);
    }
}

TEST(LoopbackNetwork, TheProfileNamesTheLeftNetworkAndItsResistor) {
    TempDir dir;
    plat::Profile p("SorvSoftware", "Net", dir.path);
    p.SetString("Loopback", "LeftNetwork", "RL 6 0.001");
    p.SetString("Loopback", "NetworkRref", "47");
    std::vector<std::string> problems;
    audio::LoopbackSettings s = audio::LoopbackSettings::FromProfile(p, &problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_TRUE(s.left.hasNetwork);
    EXPECT_EQ(s.left.network.kind, LoopbackNetwork::SeriesRL);
    EXPECT_EQ(s.networkRref, 47.0);
    EXPECT_FALSE(s.right.hasNetwork);

    plat::Profile q("SorvSoftware", "Net2", dir.path);
    s.ToProfile(q);
    const audio::LoopbackSettings back = audio::LoopbackSettings::FromProfile(q);
    EXPECT_TRUE(back.left.hasNetwork);
    EXPECT_EQ(back.left.network, s.left.network);
    EXPECT_EQ(back.networkRref, 47.0);

    plat::Profile bad("SorvSoftware", "Net3", dir.path);
    bad.SetString("Loopback", "LeftNetwork", "RL 6");
    bad.SetString("Loopback", "NetworkRref", "-1");
    problems.clear();
    const audio::LoopbackSettings b = audio::LoopbackSettings::FromProfile(bad, &problems);
    EXPECT_FALSE(b.left.hasNetwork);
    EXPECT_EQ(b.networkRref, 100.0);
    EXPECT_EQ(problems.size(), 2u);
}

TEST(LoopbackNetwork, TheLoopbackAppliesTheDividerAtTheStreamsRate) {
    audio::LoopbackDriver lb(audio::LoopbackDriver::Clock::Manual);
    audio::LoopbackSettings s;
    s.latency = 0;
    s.left.hasNetwork = true;
    s.left.network.kind = LoopbackNetwork::Resistor;
    s.left.network.r = 8;
    s.networkRref = 100;
    lb.SetSettings(s);
    // A constant played on both channels comes back as 8/108 of it on the left.
    testloop::LoopbackStreams<std::int16_t> io(lb, 48000, 2, 4096);
    ASSERT_TRUE(io.opened);
    std::fill(io.out.begin(), io.out.end(), std::int16_t(16000));
    ASSERT_TRUE(io.Play());
    EXPECT_NEAR(io.in[2 * 100], 16000.0 * 8 / 108, 1.0);
    EXPECT_EQ(io.in[2 * 100 + 1], 16000);
}

TEST(LoopbackNetwork, TheLoopbackTakesTheLeadOfTheFirFromItsLatency) {
    const int rate = 48000;
    const LoopbackNetwork rl = Net("RL 6 0.001");
    const LoopbackFir fir = LoopbackDividerFir(rl, 100, rate);
    ASSERT_EQ(fir.lead, kLoopbackNetworkLead);
    for (int latency : {0, 40, 1000}) {
        SCOPED_TRACE(latency);
        audio::LoopbackDriver lb(audio::LoopbackDriver::Clock::Manual);
        audio::LoopbackSettings s;
        s.latency = latency;
        s.left.hasNetwork = true;
        s.left.network = rl;
        s.networkRref = 100;
        lb.SetSettings(s);
        const int frames = 4096;
        testloop::LoopbackStreams<float> io(lb, rate, 5, frames);
        ASSERT_TRUE(io.opened);
        io.out[0] = io.out[1] = 1.0f;
        ASSERT_TRUE(io.Play());
        const std::vector<float>& in = io.in;
        const int arrival = std::max(latency, kLoopbackNetworkLead);
        for (int t = 0; t < frames; ++t) {
            ASSERT_EQ(in[std::size_t(2 * t + 1)], t == arrival ? 1.0f : 0.0f) << t;
            const int k = t - arrival + fir.lead;
            const double want = k >= 0 && k < int(fir.taps.size()) ? fir.taps[std::size_t(k)] : 0.0;
            ASSERT_NEAR(in[std::size_t(2 * t)], want, 1e-6) << t;
        }
    }
}
