// The loopback's simulated device under test: the divider FIR of a reference
// resistor and a load against the analogue network's response at the
// bilinear transform's warped frequency (a driver's impedance from its
// textbook closed form), the profile keys, and a sine through the manual
// loopback coming back with the divider's gain.
#include "audio/loopback_network.h"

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

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Sum of h[k] e^(-j w k).
cd Dtft(const std::vector<double>& h, double f, double rate) {
    cd s = 0;
    for (std::size_t k = 0; k < h.size(); ++k) s += h[k] * std::polar(1.0, -2.0 * kPi * f / rate * double(k));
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

TEST(LoopbackNetwork, TheFirIsTheDividerOfTheAnalogueNetworkAtTheWarpedFrequency) {
    LoopbackNetwork r, rl, ts;
    r.kind = LoopbackNetwork::Resistor;
    r.r = 8;
    rl.kind = LoopbackNetwork::SeriesRL;
    rl.r = 6;
    rl.l = 0.001;
    ts.kind = LoopbackNetwork::Driver;
    ts.re = 6;
    ts.fs = 50;
    ts.qms = 4;
    ts.qes = 0.5;
    ts.le = 0.0003;
    struct Case {
        LoopbackNetwork net;
        int rate;
    };
    for (const Case& c : {Case{r, 48000}, Case{rl, 48000}, Case{rl, 8000}, Case{ts, 8000}, Case{ts, 16000}}) {
        SCOPED_TRACE(LoopbackFormatNetwork(c.net) + " at " + std::to_string(c.rate));
        const double rref = 100;
        const std::vector<double> h = LoopbackDividerFir(c.net, rref, c.rate, kLoopbackMaxFirTaps);
        ASSERT_FALSE(h.empty());
        ASSERT_LT(h.size(), std::size_t(kLoopbackMaxFirTaps));  // the tail decayed, nothing cut short
        for (double f : {10.0, 20.0, 50.0, 63.0, 200.0, 1000.0, 3000.0}) {
            if (f > c.rate / 2.5) continue;
            const double warped = 2.0 * c.rate * std::tan(kPi * f / c.rate);
            const cd z = LoadZ(c.net, warped);
            const cd want = z / (z + rref);
            const cd got = Dtft(h, f, c.rate);
            EXPECT_NEAR(std::abs(got - want) / std::abs(want), 0.0, 1e-7) << f << " Hz";
        }
    }
    // A resistor is one tap.
    EXPECT_EQ(LoopbackDividerFir(r, 100, 48000, 100), std::vector<double>{8.0 / 108.0});
}

TEST(LoopbackNetwork, TruncatesToTheTapsAskedForAndRefusesWhatHasNoResponse) {
    LoopbackNetwork ts;
    ts.kind = LoopbackNetwork::Driver;
    EXPECT_EQ(LoopbackDividerFir(ts, 100, 48000, 300).size(), 300u);
    EXPECT_EQ(LoopbackDividerFir(ts, 100, 48000, 1000000).size(), std::size_t(kLoopbackMaxFirTaps));
    EXPECT_TRUE(LoopbackDividerFir(ts, 0, 48000, 100).empty());
    EXPECT_TRUE(LoopbackDividerFir(ts, 100, 0, 100).empty());
    EXPECT_TRUE(LoopbackDividerFir(ts, std::nan(""), 48000, 100).empty());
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
    std::vector<std::int16_t> out(2 * 4096, 16000), in(2 * 4096, 0);
    audio::WaveHeader ho{}, hi{};
    ho.data = reinterpret_cast<std::uint8_t*>(out.data());
    ho.bufferLength = std::uint32_t(out.size() * 2);
    hi.data = reinterpret_cast<std::uint8_t*>(in.data());
    hi.bufferLength = std::uint32_t(in.size() * 2);
    std::unique_ptr<audio::WaveStream> so, si;
    auto done = [](void*, audio::WaveHeader*) {};
    ASSERT_EQ(lb.Open(audio::WaveDir::Out, 0, 2, 48000, 2, done, nullptr, so), 0);
    ASSERT_EQ(lb.Open(audio::WaveDir::In, 0, 2, 48000, 2, done, nullptr, si), 0);
    for (audio::WaveHeader* h : {&ho, &hi}) ASSERT_EQ((h == &ho ? so : si)->Prepare(h), 0);
    ASSERT_EQ(so->Queue(&ho), 0);
    ASSERT_EQ(si->Queue(&hi), 0);
    ASSERT_EQ(si->Start(), 0);
    lb.Pump(4096);
    EXPECT_NEAR(in[2 * 100], 16000.0 * 8 / 108, 1.0);
    EXPECT_EQ(in[2 * 100 + 1], 16000);
    so->Close();
    si->Close();
}
