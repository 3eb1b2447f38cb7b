// The integrating level meter's arithmetic against closed forms: calibration
// offsets, the IEC 61672-1 weighting functions, the exponential time
// weightings and energy averages; then the cadence that feeds the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "meters/meter_stream.h"
#include "meters/spl_history.h"
#include "meters/spl_meter.h"
#include "meters/spl_readouts.h"
#include "meters/spl_view_model.h"
#include "platform/message_box.h"
#include "tests/meters/weighting_closed_forms.h"

namespace {

using testmeters::AnnexA;
using testmeters::AnnexC;
using testmeters::HighPassDb;
using testmeters::kPi;

// Offset of (1000 mV, 1, 1000 mV/Pa): a full-scale sine reads 93.98 − 3.01 dB.
const MeterInput kUnitInput = [] {
    MeterInput in;
    in.micSensMvPa = 1000.0f;
    return in;
}();
const float kOffset = MeterSplOffsetDb(1000.0f, 1.0f, 1000.0f);

// Feeds an engine blocks of fs / 10 samples of a signal given per sample
// index, each block followed by the cadence.
struct Feeder {
    SplMeterEngine& e;
    CSplHistory* history = nullptr;
    SplViewModel* graph = nullptr;
    long long n = 0;
    std::vector<float> block;

    void Start() {
        e.SetCoefficients(e.fs);
        e.DesignWeightingFilters(e.fs);
        e.ResetMeasurement();
        e.blockCounter = 0;
        n = 0;
    }
    // seconds of the signal; `each` after every block.
    void Run(double seconds, const std::function<double(long long)>& x,
             const std::function<void()>& each = {}) {
        const int len = e.fs / 10;
        block.resize(len);
        const long long blocks = std::llround(seconds * 10);
        for (long long b = 0; b < blocks; ++b) {
            for (int i = 0; i < len; ++i) block[i] = float(x(n++));
            e.ProcessBlock(block.data(), len, kOffset);
            e.Cadence(history, graph);
            if (each) each();
        }
    }
};

std::function<double(long long)> Sine(double f, double amplitude, int fs) {
    return [=](long long i) { return amplitude * std::sin(2 * kPi * f * double(i) / fs); };
}
double Zero(long long) { return 0; }

}  // namespace

TEST(MeterStreamMaps, OffsetsAndChoiceTables) {
    EXPECT_NEAR(MeterSplOffsetDb(1000, 1, 1000), 93.98, 0.005);
    EXPECT_NEAR(MeterSplOffsetDb(1000, 1, 5), 140.00, 0.005);
    EXPECT_NEAR(MeterSplOffsetDb(2000, 2, 5), 140.00, 0.005);  // the gain divides the full scale
    EXPECT_NEAR(MeterSplOffsetDb(100, 1, 50), 100.0, 0.005);
    EXPECT_EQ(MeterVoltOffsetDb(1000, 1), 0.0f);
    EXPECT_NEAR(MeterVoltOffsetDb(100, 10), -40.0, 1e-5);

    struct Case {
        int in, out;
    };
    for (Case c : {Case{44100, 0}, {48000, 1}, {96000, 2}, {22050, 2}, {0, 2}})
        EXPECT_EQ(MeterRateIndex(c.in), c.out) << c.in;
    for (Case c : {Case{0, 44100}, {1, 48000}, {2, 96000}, {3, 48000}, {-1, 48000}})
        EXPECT_EQ(MeterRateOfIndex(c.in), c.out) << c.in;
    for (Case c : {Case{'A', 0}, {'C', 1}, {'Z', 2}, {'B', 2}, {0, 2}}) EXPECT_EQ(MeterLetterIndex("ACZ", c.in), c.out);
    for (Case c : {Case{'S', 0}, {'F', 1}, {'I', 2}, {'s', 2}}) EXPECT_EQ(MeterLetterIndex("SFI", c.in), c.out);
}

TEST(SplMeterEngine, FullScaleSineReadsItsLevelAtEveryRateAndWeighting) {
    for (int fs : {44100, 48000, 96000})
        for (int letter : {'A', 'C', 'Z'}) {
            SplMeterEngine e;
            e.fs = fs;
            e.levelLetter = e.leqLetter = letter;
            Feeder feed{e};
            feed.Start();
            feed.Run(10, Sine(1000, 1.0, fs));
            const double expected = 93.979 + 10 * std::log10(0.5);
            SCOPED_TRACE(testing::Message() << fs << " Hz, " << char(letter));
            EXPECT_NEAR(expected, 90.97, 0.005);
            EXPECT_NEAR(e.lf, expected, 0.05);
            EXPECT_NEAR(e.ls, expected, 0.05);
            EXPECT_NEAR(e.li, expected, 0.05);
            EXPECT_NEAR(e.leq, expected, 0.05);
        }
}

TEST(SplMeterEngine, WeightingsFollowTheStandardsClosedForms) {
    // Leq of a half-scale sine at f, by weighting, against Annex E plus the
    // DC blocker; the low tones within 0.05 dB, the high ones within the
    // class 1 tolerances of the standard's table (4 kHz ±1.0 dB, 8 kHz +1.5/−2.5 dB).
    struct Case {
        double f, below, above;
    };
    const Case cases[] = {{31.5, 0.05, 0.05}, {100, 0.05, 0.05}, {4000, 1.0, 1.0}, {8000, 2.5, 1.5}};
    for (int fs : {44100, 48000, 96000})
        for (const Case& c : cases)
            for (int letter : {'A', 'C', 'Z'}) {
                SplMeterEngine e;
                e.fs = fs;
                e.leqLetter = letter;
                Feeder feed{e};
                feed.Start();
                feed.Run(10, Sine(c.f, 0.5, fs));
                const double weight = letter == 'A' ? AnnexA(c.f) : letter == 'C' ? AnnexC(c.f) : 0.0;
                const double expected = kOffset + 10 * std::log10(0.125) + weight + HighPassDb(c.f, fs);
                SCOPED_TRACE(testing::Message() << fs << " Hz, " << c.f << " Hz, " << char(letter));
                EXPECT_GE(e.leq, expected - c.below);
                EXPECT_LE(e.leq, expected + c.above);
            }
    // The standard's own figures for the closed forms used above.
    // (at the exact frequencies of the nominal 31.5 Hz and 8 kHz bands)
    EXPECT_NEAR(AnnexA(1000 * std::pow(10.0, -1.5)), -39.4, 0.05);
    EXPECT_NEAR(AnnexA(100), -19.1, 0.05);
    EXPECT_NEAR(AnnexC(1000 * std::pow(10.0, -1.5)), -3.0, 0.05);
    EXPECT_NEAR(AnnexA(1000 * std::pow(10.0, 0.9)), -1.1, 0.05);
    EXPECT_NEAR(AnnexA(1000), 0.0, 0.01);
    EXPECT_NEAR(HighPassDb(31.5, 48000), -0.105, 0.005);
}

TEST(SplMeterEngine, CPeakOfASettledSineIsItsWeightedPeak) {
    for (int fs : {44100, 48000, 96000})
        for (double f : {100.0, 1000.0}) {
            SplMeterEngine e;
            e.fs = fs;
            Feeder feed{e};
            feed.Start();
            feed.Run(2, Sine(f, 0.5, fs));
            const double peak = 0.5 * std::pow(10.0, (AnnexC(f) + HighPassDb(f, fs)) / 20);
            EXPECT_NEAR(e.lcpk, kOffset + 20 * std::log10(peak), 0.05) << fs << " " << f;
        }
}

TEST(SplMeterEngine, SilenceReadsMinus200Everywhere) {
    SplMeterEngine e;
    Feeder feed{e};
    feed.Start();
    feed.Run(1, Zero);
    for (float v : {e.leq, e.lieq, e.li, e.lf, e.ls, e.lcpk, e.lcpkMax}) EXPECT_EQ(v, -200.0f);
}

TEST(SplMeterEngine, EquivalentLevelsAverageEnergy) {
    const int fs = 48000;
    {  // 10 s at X then 10 s at X − 20 dB: X + 10·lg(1.01 / 2)
        SplMeterEngine e;
        e.leqLetter = 'Z';
        Feeder feed{e};
        feed.Start();
        feed.Run(10, Sine(1000, 0.8, fs));
        const float x = e.leq;
        feed.Run(10, Sine(1000, 0.08, fs));
        EXPECT_NEAR(e.leq, x + 10 * std::log10(1.01 / 2), 0.01);
    }
    {  // a 1 s tone burst in 10 s: its level − 10 dB; the Impulse hold decays
       // with 1.5 s after it, so LIeq holds 1 + 1.5·(1 − e^−6) s of it
        SplMeterEngine e;
        e.leqLetter = e.levelLetter = 'Z';
        Feeder feed{e};
        feed.Start();
        feed.Run(10, [&](long long i) { return i < fs ? std::sin(2 * kPi * 1000 * double(i) / fs) : 0.0; });
        EXPECT_NEAR(e.leq, kOffset + 10 * std::log10(0.5) - 10, 0.01);
        EXPECT_NEAR(e.lieq - e.leq, 10 * std::log10(1 + 1.5 * (1 - std::exp(-6.0))), 0.02);
    }
    {  // 5 ms bursts twice a second: the held Impulse level lifts LIeq well above Leq
        SplMeterEngine e;
        e.leqLetter = e.levelLetter = 'Z';
        Feeder feed{e};
        feed.Start();
        feed.Run(10, [&](long long i) {
            return i % (fs / 2) < fs / 200 ? std::sin(2 * kPi * 1000 * double(i) / fs) : 0.0;
        });
        EXPECT_NEAR(e.leq, kOffset + 10 * std::log10(0.5 / 100), 0.02);
        EXPECT_GT(e.lieq, e.leq + 5);
        EXPECT_GT(e.liMax, e.lfMax);
    }
}

TEST(SplMeterEngine, TimeWeightingsRiseAndFallExponentially) {
    // A 1 kHz tone switched on: the mean square rises as 1 − exp(−t/τ); after
    // switch-off it falls by 10·lg(e)/τ dB per second.
    const int fs = 48000;
    const double full = kOffset + 10 * std::log10(0.5);
    struct Case {
        const char* name;
        double tau, riseAt, fallFrom, fallTo;
        float SplMeterEngine::*level;
    };
    const Case cases[] = {{"Fast", 0.125, 0.2, 0.3, 0.8, &SplMeterEngine::lf},
                          {"Slow", 1.0, 1.0, 1.0, 3.0, &SplMeterEngine::ls},
                          {"Impulse hold", 1.5, -1, 1.0, 3.0, &SplMeterEngine::li}};
    for (const Case& c : cases) {
        SplMeterEngine e;
        e.levelLetter = 'Z';
        Feeder feed{e};
        feed.Start();
        if (c.riseAt > 0) {
            feed.Run(c.riseAt, Sine(1000, 1.0, fs));
            EXPECT_NEAR(e.*c.level, full + 10 * std::log10(1 - std::exp(-c.riseAt / c.tau)), 0.05) << c.name;
        }
        feed.Run(10, Sine(1000, 1.0, fs));
        feed.Run(c.fallFrom, Zero);
        const float from = e.*c.level;
        feed.Run(c.fallTo - c.fallFrom, Zero);
        const double slope = (from - e.*c.level) / (c.fallTo - c.fallFrom);
        EXPECT_NEAR(slope, 10 * std::log10(std::exp(1.0)) / c.tau, 0.01 * 4.343 / c.tau) << c.name;
    }
    {  // Impulse rises with 35 ms
        SplMeterEngine e;
        e.levelLetter = 'Z';
        Feeder feed{e};
        feed.Start();
        feed.Run(0.1, Sine(1000, 1.0, fs));
        EXPECT_NEAR(e.li, full + 10 * std::log10(1 - std::exp(-0.1 / 0.035)), 0.05);
    }
}

// ---- Cadence -----------------------------------------------------------------------

namespace {

struct Logged {
    SplMeterEngine e;
    CSplHistory h;
    SplMeterParams params;
    SplViewModel graph{params};
    Feeder feed{e, &h, &graph};
    std::vector<bool> repaints;

    explicit Logged(double loggingTime = 630) {
        e.loggingTime = loggingTime;
        feed.Start();
        EXPECT_EQ(h.Begin(e.leqLetter, e.levelLetter, loggingTime, 1.0, 0.1), 1);
        h.active = 1;
    }
    // `blocks` blocks of a 1 kHz sine, the peak of block k (1-based) given.
    void Blocks(int blocks, const std::function<float(unsigned)>& peak = {}) {
        const int len = e.fs / 10;
        std::vector<float> x(len);
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < len; ++i) x[i] = float(0.5 * std::sin(2 * kPi * 1000 * i / e.fs));
            if (peak) e.NotePeak(peak(e.blockCounter + 1));
            e.ProcessBlock(x.data(), len, kOffset);
            repaints.push_back(e.Cadence(&h, &graph));
        }
    }
};

}  // namespace

TEST(SplMeterCadence, HistoryEntriesTimeAndRepaints) {
    {  // 44 blocks: blocks 10 to 44 logged
        Logged run;
        run.Blocks(9);
        EXPECT_EQ(run.e.elapsed, 0.0);
        EXPECT_EQ(run.h.fastCount, 0u);
        run.Blocks(1);
        EXPECT_NEAR(run.e.elapsed, 0.1, 1e-12);
        EXPECT_EQ(run.h.fastCount, 2u);  // the first value twice
        EXPECT_EQ(run.h.secondCount, 1u);
        run.Blocks(34);
        EXPECT_EQ(run.h.secondCount, 4u);
        EXPECT_EQ(run.h.fastCount, 36u);
        EXPECT_NEAR(run.h.recordedTime, 3.5, 1e-9);
        EXPECT_NEAR(run.e.elapsed, 3.5, 1e-9);
        EXPECT_EQ(run.h.lf[35], run.e.lf);
        EXPECT_LE(run.h.lsMax, run.e.lsMax);  // stored with the last second
        EXPECT_GT(run.h.lsMax, 80.0f);
        EXPECT_EQ(run.graph.lf, run.e.lf);
        EXPECT_EQ(run.graph.leq, run.h.leq[3]);
        run.h.Finish();
        EXPECT_EQ(run.h.fastCount, 31u);
        EXPECT_NEAR(run.h.recordedTime, 3.1, 1e-9);
        // A repaint every fifth block, none during the warm-up.
        for (int k = 1; k <= 44; ++k) EXPECT_EQ(run.repaints[k - 1], k >= 10 && k % 5 == 0) << k;
    }
    {  // a 0.99 peak in block 15 flags only the second stored with block 20; 0.97 nothing
        Logged run;
        run.Blocks(40, [](unsigned k) { return k == 15 ? 0.99f : k == 25 ? 0.97f : 0.5f; });
        ASSERT_EQ(run.h.secondCount, 4u);
        EXPECT_EQ(run.h.overload[0], 0);
        EXPECT_EQ(run.h.overload[1], 1);
        EXPECT_EQ(run.h.overload[2], 0);
        EXPECT_EQ(run.h.overload[3], 0);
    }
    {  // Rec/Reset while logging: back to 0 at once, no new warm-up
        Logged run;
        run.Blocks(25);
        run.e.RestartLogging(run.h);
        EXPECT_EQ(run.h.fastCount, 0u);
        EXPECT_EQ(run.e.elapsed, 0.0);
        run.Blocks(1);
        EXPECT_EQ(run.h.fastCount, 2u);
        EXPECT_NEAR(run.e.elapsed, 0.1, 1e-12);
        run.Blocks(4);  // block 30
        EXPECT_EQ(run.h.secondCount, 1u);
    }
    {  // past the logging time the meter only shows its levels
        Logged run(2.0);
        run.Blocks(60);
        EXPECT_EQ(run.h.secondCount, 3u);  // blocks 10 to 30: up to 2.0 s elapsed
        EXPECT_EQ(run.h.fastCount, 22u);
        EXPECT_EQ(run.graph.lf, run.e.lf);
        EXPECT_GT(run.e.elapsed, 2.0);
    }
    {  // without history: time runs from the first block, the graph gets every second
        SplMeterEngine e;
        SplMeterParams params;
        SplViewModel graph(params);
        Feeder feed{e, nullptr, &graph};
        feed.Start();
        feed.Run(1.0, Sine(1000, 0.5, e.fs));
        EXPECT_NEAR(e.elapsed, 1.0, 1e-9);
        EXPECT_EQ(graph.leq, e.leq);
        // The ended second's C peak, as the graph got it, stays until the next block starts it again.
        EXPECT_EQ(e.lcpkSecond, graph.lcpk);
        EXPECT_GT(e.lcpkSecond, 80.0f);
    }
}

// The LCpk read-out, shown after each block's cadence, shows the current
// second's largest C peak so far: through the tenth block the whole second's,
// then, from the next block on, anew. A sine of amplitude 0.5 with blocks of
// amplitude 0.9 at 5, 20 and 25 (the second's fifth and last block); with and
// without a history.
TEST(SplMeterCadence, TheSecondsPeakReadOutShowsTheLevelMeasuredAndStartsAgainAfterTheSecond) {
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "with history" : "without history");
        SplMeterEngine e;
        CSplHistory h;
        if (logging) {
            ASSERT_EQ(h.Begin(e.leqLetter, e.levelLetter, 630, 1.0, 0.1), 1);
            h.active = 1;
        }
        Feeder feed{e, logging ? &h : nullptr, nullptr};
        feed.Start();
        std::vector<std::string> shown;
        std::vector<float> blockPeak;
        const long long len = e.fs / 10;
        feed.Run(
            3.0,
            [&](long long i) {
                const long long k = i / len + 1;
                return (k == 5 || k == 20 || k == 25 ? 0.9 : 0.5) * std::sin(2 * kPi * 1000.0 * double(i) / e.fs);
            },
            [&] {
                shown.push_back(SplMeterReadouts(e).peakSecond);
                blockPeak.push_back(e.lcpk);
            });
        ASSERT_EQ(shown.size(), 30u);
        // The loud blocks stand 20·lg(0.9/0.5) dB above the others.
        EXPECT_NEAR(blockPeak[4] - blockPeak[3], 20 * std::log10(0.9 / 0.5), 0.2);
        for (std::size_t k = 1; k <= 30; ++k) {
            const std::size_t first = 10 * ((k - 1) / 10);  // the second's first block (0-based)
            const float expected = *std::max_element(blockPeak.begin() + std::ptrdiff_t(first), blockPeak.begin() + std::ptrdiff_t(k));
            ASSERT_EQ(shown[k - 1].rfind("LCpk ", 0), 0u) << shown[k - 1];
            EXPECT_NEAR(std::atof(shown[k - 1].c_str() + 5), expected, 0.006) << "block " << k << ": " << shown[k - 1];
        }
        if (logging) {
            ASSERT_EQ(h.secondCount, 3u);
            for (std::size_t second = 0; second < 3; ++second) EXPECT_NEAR(h.lcpk[second], blockPeak[4], 0.2) << second;
        }
    }
}

TEST(SplMeterCadence, FailedHistoryStartSaysSoAndRunsWithout) {
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](const std::string& text, const std::string&, long) {
        boxes.push_back(text);
        return plat::kBoxOk;
    });
    SplMeterEngine e;
    e.loggingTime = 1e12;  // more entries than a history may hold
    CSplHistory h;
    MeterStream s;
    MeterInput in;
    in.sampleFormat = 99;  // and a format no stream takes: nothing opens
    EXPECT_FALSE(e.Start(s, 1, in, &h));
    plat::SetMessageBoxHook({});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "No available memory for full history record!\nPlease use shorter integration time!");
    EXPECT_FALSE(e.recordHistory);
    EXPECT_FALSE(s.Running());
}
