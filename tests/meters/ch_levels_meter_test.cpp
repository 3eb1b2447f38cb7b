// The two-channel meter's processing against closed forms: the RMS of a
// full-scale sine in dBV, the bands' energy by the noise-bandwidth law of their
// third-order band-pass (the decimated bands as the full-rate ones), the
// half-band filter before the decimation, the Fast decay, the block size not
// mattering; then the meter end to end on the pumped virtual loopback, and its
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "meters/ch_levels_meter.h"
#include "meters/meter_stream.h"
#include "meters/third_oct_2ch_data.h"
#include "tests/meters/meter_stream_support.h"
#include "tests/meters/weighting_closed_forms.h"

using testmeters::AnnexA;
using testmeters::kMeterWindow;
using testmeters::kPi;

namespace {

// 1000 mV full scale, gain 1: a sample value of 1 is 0 dBV.
const float kOffset0 = MeterVoltOffsetDb(1000.0f, 1.0f);

using Signal = std::function<double(long long)>;

// Feeds an engine blocks of `block` samples (fs / 10 unless given) of a
// signal per channel, given per sample index.
struct ChFeeder {
    explicit ChFeeder(ChLevelsEngine& engine, int block = 0) : e(engine), len(block > 0 ? block : engine.fs / 10) {}
    ChLevelsEngine& e;
    int len;
    CThirdOct2ChData record;
    long long n = 0;
    std::vector<float> l, r;

    void Start() {
        e.Setup(e.fs);
        n = 0;
    }
    void Samples(long long count, const Signal& left, const Signal& right, float offR = kOffset0) {
        l.resize(len);
        r.resize(len);
        while (count > 0) {
            const int m = int(std::min<long long>(count, len));
            for (int i = 0; i < m; ++i, ++n) {
                l[i] = float(left(n));
                r[i] = float(right(n));
            }
            e.ProcessBlock(l.data(), r.data(), m, kOffset0, offR, record);
            count -= m;
        }
    }
    void Seconds(double s, const Signal& left, const Signal& right) {
        Samples(std::llround(s * e.fs), left, right);
    }
};

Signal Sine(double f, double amplitude, int fs) {
    return [=](long long i) { return amplitude * std::sin(2 * kPi * f * double(i) / fs); };
}
const Signal kSilence = [](long long) { return 0.0; };

int BandOf(double f) {
    const CThirdOct2ChData r;
    for (int k = 0; k < r.bandCount; ++k)
        if (r.bandFreqs[k] == f) return k;
    return -1;
}

}  // namespace

TEST(ChLevelsEngine, AFullScaleSineReadsItsRmsInDbvAndTheSilentInputMinus200) {
    // Full scale at 1 kHz is 1 V peak: 20·lg(1/√2) = −3.01 dBV, Z and (0 dB at 1 kHz) A.
    for (int fs : {44100, 48000, 96000})
        for (int weighting : {2, 0}) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, weighting " << weighting);
            ChLevelsEngine e;
            e.fs = fs;
            e.timeIndex = 1;  // Fast
            e.weightingIndex = weighting;
            ChFeeder feed{e};
            feed.Start();
            feed.Seconds(3, Sine(1000, 1.0, fs), kSilence);
            const double rms = 20 * std::log10(1 / std::sqrt(2.0));
            EXPECT_NEAR(rms, -3.01, 0.001);
            if (weighting == 2) EXPECT_NEAR(feed.record.leftLevel, rms, 0.01);
            else EXPECT_NEAR(feed.record.leftLevel, rms + AnnexA(1000), 0.05);
            EXPECT_EQ(feed.record.weighting, weighting == 2 ? 'Z' : 'A');
            // The 1 kHz band runs decimated: the sine reads there in full.
            EXPECT_NEAR(feed.record.leftLevels[BandOf(1000)], rms, 0.05);
            EXPECT_EQ(feed.record.rightLevel, -200.0);
            for (double l : feed.record.rightLevels) EXPECT_EQ(l, -200.0);
        }
}

TEST(ChLevelsEngine, TheRightInputsOwnOffsetMovesOnlyTheRightLevels) {
    ChLevelsEngine e;
    e.timeIndex = 1;
    e.weightingIndex = 2;
    ChFeeder feed{e};
    feed.Start();
    // 2000 mV full scale behind a gain of 0.5 on the right: 12.04 dB more.
    const float offR = MeterVoltOffsetDb(2000.0f, 0.5f);
    EXPECT_NEAR(offR, 20 * std::log10(4.0), 1e-5);
    feed.Samples(48000 * 3, Sine(1000, 0.5, 48000), Sine(1000, 0.5, 48000), offR);
    const int k = BandOf(1000);
    const double rms = 20 * std::log10(0.5 / std::sqrt(2.0));
    EXPECT_NEAR(feed.record.leftLevel, rms, 0.01);
    EXPECT_NEAR(feed.record.leftLevels[k], rms, 0.05);
    EXPECT_NEAR(feed.record.rightLevel - feed.record.leftLevel, 20 * std::log10(4.0), 1e-4);
    EXPECT_NEAR(feed.record.rightLevels[k] - feed.record.leftLevels[k], 20 * std::log10(4.0), 1e-4);
}

TEST(ChLevelsEngine, AnImpulseGivesEachBandItsNoiseBandwidthEnergy) {
    // User time 0: the mean over the whole run. A unit impulse and 20 s of
    // zeros: a band's energy is 2·B·fc/fs with B = 2^(1/6) − 2^(−1/6), the
    // bands below 8 kHz (half the samples, after the half-band filter) as those
    // at the full rate.
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        ChLevelsEngine e;
        e.fs = fs;
        e.timeIndex = 3;
        e.userTime = 0;
        e.weightingIndex = 2;
        ChFeeder feed{e};
        feed.Start();
        const Signal impulse = [](long long i) { return i == 0 ? 1.0 : 0.0; };
        feed.Seconds(20, impulse, impulse);
        const double count = double(feed.n);
        const CThirdOct2ChData& r = feed.record;
        for (int k = BandOf(25); k <= BandOf(12500); ++k) {
            const double fc = r.bandFreqs[k];
            const double energy = 2 * (std::pow(2.0, 1.0 / 6) - std::pow(2.0, -1.0 / 6)) * fc / fs;
            const double expected = 10 * std::log10(energy / count);
            EXPECT_NEAR(r.leftLevels[k], expected, 0.15) << fc << " Hz";
            EXPECT_EQ(r.rightLevels[k], r.leftLevels[k]) << fc << " Hz";
        }
        // Z: the impulse's own energy 1 over the run.
        EXPECT_NEAR(r.leftLevel, -10 * std::log10(count), 1e-4);
    }
}

TEST(ChLevelsEngine, TheBandsBelow8kHzRunAtHalfTheRateBehindTheHalfBandFilter) {
    ChLevelsEngine e;
    e.Setup(44100);
    EXPECT_EQ(e.k0, BandOf(8000));
    for (int k = 0; k < ChLevelsEngine::kBands; ++k)
        EXPECT_EQ(e.BandSampleRate(k), k < BandOf(8000) ? 22050 : 44100) << k;
    // A 15 kHz tone would fold to 7.05 (8.1) kHz in the decimated bands
    // without the low-pass before the decimation.
    for (int fs : {44100, 48000}) {
        SCOPED_TRACE(fs);
        ChLevelsEngine m;
        m.fs = fs;
        m.timeIndex = 1;
        m.weightingIndex = 2;
        ChFeeder feed{m};
        feed.Start();
        feed.Seconds(2, Sine(15000, 1.0, fs), kSilence);
        const double tone = feed.record.leftLevel;
        EXPECT_NEAR(tone, -3.01, 0.01);
        for (int k = 0; k < BandOf(8000); ++k)
            EXPECT_LT(feed.record.leftLevels[k], tone - 60) << feed.record.bandFreqs[k] << " Hz";
        EXPECT_GT(feed.record.leftLevels[BandOf(16000)], tone - 20);  // and it reads in its own band
    }
}

TEST(ChLevelsEngine, TheBlockSizeDoesNotMatter) {
    // Blocks of 4800 or 2400 samples: every level the same, to the last bit
    // (the decimation phase carries from block to block).
    const Signal left = [](long long i) {
        return 0.4 * std::sin(2 * kPi * 440 * double(i) / 48000) + 0.2 * std::sin(2 * kPi * 9000 * double(i) / 48000);
    };
    const Signal right = Sine(63, 0.3, 48000);
    CThirdOct2ChData records[2];
    for (int which = 0; which < 2; ++which) {
        ChLevelsEngine e;
        e.timeIndex = 2;  // Impulse: the most sensitive to any difference
        ChFeeder feed{e, which == 0 ? 4800 : 2400};
        feed.Start();
        feed.Seconds(1.5, left, right);
        records[which] = feed.record;
    }
    for (int k = 0; k < ChLevelsEngine::kBands; ++k) {
        EXPECT_EQ(records[0].leftLevels[k], records[1].leftLevels[k]) << k;
        EXPECT_EQ(records[0].rightLevels[k], records[1].rightLevels[k]) << k;
    }
    EXPECT_EQ(records[0].leftLevel, records[1].leftLevel);
    EXPECT_EQ(records[0].rightLevel, records[1].rightLevel);
}

TEST(ChLevelsEngine, FastDecays34point7DbPerSecondInTheBandsAsOnTheWideband) {
    // Fast: each sample keeps 1 − 1/(0.125·r + 1) of the mean square, about
    // 10·lg e^−8 = −34.7 dB/s at any rate r, so also in the decimated bands.
    for (int fs : {44100, 96000}) {
        SCOPED_TRACE(fs);
        ChLevelsEngine e;
        e.fs = fs;
        e.timeIndex = 1;
        e.weightingIndex = 2;
        ChFeeder feed{e};
        feed.Start();
        feed.Seconds(2, Sine(1000, 0.5, fs), Sine(10000, 0.5, fs));
        feed.Seconds(0.3, kSilence, kSilence);
        const CThirdOct2ChData before = feed.record;
        feed.Seconds(0.5, kSilence, kSilence);
        const CThirdOct2ChData& after = feed.record;
        const auto rate = [](double r) { return r * 10 * std::log10(0.125 * r / (0.125 * r + 1)); };
        EXPECT_NEAR(rate(fs), -34.7, 0.05);
        EXPECT_NEAR(2 * (after.leftLevel - before.leftLevel), rate(fs), 0.05);
        EXPECT_NEAR(2 * (after.leftLevels[BandOf(1000)] - before.leftLevels[BandOf(1000)]), rate(fs / 2), 0.05);
        EXPECT_NEAR(2 * (after.rightLevels[BandOf(10000)] - before.rightLevels[BandOf(10000)]), rate(fs), 0.05);
    }
}

TEST(ChLevelsEngine, SilenceReadsMinus200EverywhereAndTheUserTimeZeroAveragesTheWholeRun) {
    ChLevelsEngine e;
    ChFeeder feed{e};
    feed.Start();
    feed.Seconds(1, kSilence, kSilence);
    for (int k = 0; k < ChLevelsEngine::kBands; ++k) {
        EXPECT_EQ(feed.record.leftLevels[k], -200.0);
        EXPECT_EQ(feed.record.rightLevels[k], -200.0);
    }
    EXPECT_EQ(feed.record.leftLevel, -200.0);
    EXPECT_EQ(feed.record.rightLevel, -200.0);
    // A mean square of at most 1e-20 on the wideband is −200 dB too, while the
    // same mean square in a band is a level.
    ChLevelsEngine tiny;
    tiny.timeIndex = 3;
    tiny.userTime = 0;
    tiny.weightingIndex = 2;
    ChFeeder small{tiny};
    small.Start();
    small.Seconds(0.1, [](long long i) { return i == 0 ? 1e-9 : 0.0; }, kSilence);  // 1e-18 / 4800
    EXPECT_EQ(small.record.leftLevel, -200.0);
    EXPECT_LT(small.record.leftLevels[BandOf(1000)], -220.0);

    // T = 0: every sample weighs the same, from the start; a second block of
    // zeros halves the mean.
    ChLevelsEngine lin;
    lin.timeIndex = 3;
    lin.userTime = 0;
    lin.weightingIndex = 2;
    ChFeeder run{lin};
    run.Start();
    run.Seconds(0.1, [](long long) { return 0.5; }, kSilence);
    EXPECT_NEAR(run.record.leftLevel, 20 * std::log10(0.5), 1e-6);
    run.Seconds(0.1, kSilence, kSilence);
    EXPECT_NEAR(run.record.leftLevel, 20 * std::log10(0.5) - 10 * std::log10(2.0), 1e-6);
}

TEST(ChLevelsEngine, ReadoutsAndInformationText) {
    CThirdOct2ChData r;
    r.leftLevel = -3.0103;
    r.rightLevel = -200;
    r.weighting = 'Z';
    EXPECT_EQ(ChLevelsReadout(r, 0), "L -3.01 dBV(Z)");
    EXPECT_EQ(ChLevelsReadout(r, 1), "R -200.00 dBV(Z)");
    struct Case {
        double time;
        const char* line;
    };
    for (const Case c : {Case{1.0, "Integration time: Slow\r\n"}, {0.125, "Integration time: Fast\r\n"},
                         {0.035, "Integration time: Impulse\r\n"}, {10, "Integration time: 10.00 s\r\n"},
                         {2.5, "Integration time: 2.50 s\r\n"}}) {
        r.integrationTime = c.time;
        EXPECT_NE(ChLevelsInfoText(r).find(c.line), std::string::npos) << c.line;
    }
    for (int k = 0; k < r.bandCount; ++k) {
        r.leftLevels[k] = -10 - k;
        r.rightLevels[k] = -20.5;
    }
    r.integrationTime = 0.125;
    const std::string text = ChLevelsInfoText(r);
    const std::string head =
        "Left input =   -3.01 dBV(Z)\r\n"
        "Right input = -200.00 dBV(Z)\r\n"
        "Integration time: Fast\r\n"
        "Band(Hz)   Left(dBV) Rigtht(dBV) Left/Right(dB)\r\n"
        "    20.0    -10.000     -20.500       10.500\r\n"
        "    25.0    -11.000     -20.500        9.500\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string last = " 16000.0    -39.000     -20.500      -18.500\r\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 30);
}

using ChLevelsLoopback = testmeters::MeterLoopbackTest;

TEST_F(ChLevelsLoopback, EachInputsSineReadsInItsOwnLevelsUntilStop) {
    // 1 kHz at half scale on the left, 250 Hz at a quarter on the right, whose
    // input has 2000 mV full scale behind a gain of 0.5 (12.04 dB more).
    lb.InjectSine(0, 1000, 0.5);
    lb.InjectSine(1, 250, 0.25);
    const double left = 20 * std::log10(0.5 / std::sqrt(2.0));
    const double right = 20 * std::log10(0.25 / std::sqrt(2.0)) + 20 * std::log10(4.0);
    for (int fs : {44100, 96000}) {
        SCOPED_TRACE(fs);
        ChLevelsEngine e;
        e.fs = fs;
        e.timeIndex = 1;
        e.weightingIndex = 2;
        MeterStream s;
        MeterInput in;
        in.fullScaleMv[1] = 2000;
        in.gain[1] = 0.5f;
        CThirdOct2ChData r;
        // A record read from a file with other bands: the run measures the meter's own.
        r.bandCount = 3;
        r.bandFreqs[17] = 777;
        blocks = repaints = 0;
        testmeters::PostedMessages::Instance().Clear();
        BandMeter(e, s, in, r);
        ASSERT_TRUE(e.Start(s, kMeterWindow, in, r));
        EXPECT_EQ(r.bandCount, 30);
        EXPECT_EQ(r.bandFreqs[17], 1000.0);
        EXPECT_EQ(r.integrationTime, 0.125);
        Run(std::int64_t(fs) * 3);
        EXPECT_GE(blocks, 29);
        EXPECT_EQ(repaints, (blocks + 1) / 2);  // after the 1st, 3rd, 5th … block
        EXPECT_NEAR(r.leftLevel, left, 0.05);
        EXPECT_NEAR(r.rightLevel, right, 0.05);
        EXPECT_NEAR(r.leftLevels[BandOf(1000)], left, 0.1);
        EXPECT_NEAR(r.rightLevels[BandOf(250)], right, 0.1);
        EXPECT_LT(r.leftLevels[BandOf(250)], left - 40);
        EXPECT_LT(r.rightLevels[BandOf(1000)], right - 40);
        EXPECT_GT(e.peakLeft, 0.4f);
        EXPECT_GT(e.peakRight, 0.2f);
        EXPECT_EQ(testmeters::PostedMessages::Instance().overruns.load(), 0);
        EXPECT_EQ(s.left.Drops() + s.right.Drops(), 0);
        // Messages still queued at Stop change nothing.
        Run(fs / 2, false);
        e.Stop(s);
        const unsigned counter = e.blockCounter;
        const CThirdOct2ChData kept = r;
        Deliver();
        EXPECT_EQ(e.blockCounter, counter);
        EXPECT_EQ(r.leftLevels[BandOf(1000)], kept.leftLevels[BandOf(1000)]);
        EXPECT_EQ(r.rightLevel, kept.rightLevel);
        EXPECT_FALSE(audio::WaveIsInputOpen());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChLevelsLoopback, AStreamThatCannotOpenLeavesTheMeterIdle) {
    lb.FailOpen(audio::WaveDir::In, 4);
    ChLevelsEngine e;
    MeterStream s;
    MeterInput in;
    CThirdOct2ChData r;
    r.integrationTime = 7;
    EXPECT_FALSE(e.Start(s, kMeterWindow, in, r));
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(r.integrationTime, 7.0);
    EXPECT_EQ(boxes.size(), 1u);
    bool repaint = true;
    EXPECT_FALSE(e.OnBlockMessage(s, in, 0.5f, 0.5f, r, &repaint));
    EXPECT_FALSE(repaint);
}
