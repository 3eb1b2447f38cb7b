// The third-octave meter's processing against closed forms: each band's
// energy by the noise-bandwidth law of its third-order band-pass, a sine at a
// band's centre with its neighbours on the band-pass's skirts, the high-pass's
// exact impulse energy, the loudness of its own bands; the read-outs; then the
// meter end to end on the pumped virtual loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "meters/loudness.h"
#include "meters/meter_stream.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "tests/meters/meter_stream_support.h"
#include "tests/meters/weighting_closed_forms.h"

using testmeters::BandPassDb;
using testmeters::HighPassDb;
using testmeters::kMeterWindow;
using testmeters::kPi;

namespace {

// 1000 mV full scale, gain 1, 5 mV/Pa: a sample value of 1 is 140 dB.
const float kOffset140 = MeterSplOffsetDb(1000.0f, 1.0f, 5.0f);
const double kThirdBandwidth = testmeters::BandwidthOf(3);

// Feeds an engine whole blocks of fs / 10 samples of a signal given per index.
struct Feeder {
    explicit Feeder(ThirdOctSplEngine& engine) : e(engine) {
        e.SetupAveragers(e.fs);
        e.DesignFilters(e.fs);
        e.ResetProcessing();
    }
    ThirdOctSplEngine& e;
    CThirdOctSplData record;
    long long n = 0;
    std::vector<float> block;

    void Seconds(double s, const std::function<double(long long)>& x) {
        const int len = e.fs / 10;
        block.resize(len);
        for (long long b = std::llround(s * 10); b > 0; --b) {
            for (int i = 0; i < len; ++i) block[i] = float(x(n++));
            e.ProcessBlock(block.data(), len, kOffset140, record);
        }
    }
};

// White noise, uniform in −1 … 1, from a fixed linear congruential sequence.
std::function<double(long long)> WhiteNoise() {
    auto state = std::make_shared<std::uint64_t>(777);
    return [state](long long) {
        *state = *state * 6364136223846793005ull + 1442695040888963407ull;
        return double(*state >> 11) / double(1ull << 52) - 1.0;
    };
}

}  // namespace

TEST(ThirdOctSplEngine, AnImpulseGivesEachBandItsNoiseBandwidthEnergy) {
    // User time 0: the mean over the whole run. A unit impulse and zeros: a
    // band's energy is 2·fc·(2^(1/6) − 2^(−1/6))·|HP(fc)|² / fs.
    struct Case {
        int fs, first, last;  // the bands checked, 31.5 Hz = 2 … 12.5 kHz = 28
    };
    for (const Case c : {Case{44100, 2, 28}, {48000, 2, 28}, {96000, 5, 28}}) {
        SCOPED_TRACE(c.fs);
        ThirdOctSplEngine e;
        e.fs = c.fs;
        e.timeIndex = 3;
        e.userTime = 0;
        e.weightingIndex = 2;
        Feeder feed{e};
        feed.Seconds(10, [](long long i) { return i == 0 ? 1.0 : 0.0; });
        const double count = double(feed.n);
        for (int k = c.first; k <= c.last; ++k) {
            const double fc = feed.record.bandFreqs[k];
            const double energy = 2 * kThirdBandwidth * fc / c.fs;
            const double expected = 10 * std::log10(energy / count) + HighPassDb(fc, c.fs) + kOffset140;
            EXPECT_NEAR(feed.record.bandLevels[k], expected, 0.15) << fc << " Hz";
        }
        for (int k = 0; k < 30; ++k) EXPECT_TRUE(std::isfinite(feed.record.bandLevels[k])) << k;
        // Z: the high-pass's own impulse energy 1 + (1 − p)/(1 + p).
        const double p = 1 - 2 * kPi * 5 / c.fs;
        const double z = 10 * std::log10((1 + (1 - p) / (1 + p)) / count) + kOffset140;
        EXPECT_NEAR(feed.record.spl, z, 0.001);
        EXPECT_EQ(feed.record.weighting, 'Z');
    }
}

TEST(ThirdOctSplEngine, ASineAtABandCentreReadsItsLevelThereAndTheSkirtsBeside) {
    // Full scale at 1 kHz, 140 dB offset: 140 + 10·lg 0.5 = 136.99 dB in the 1 kHz band.
    for (int fs : {44100, 48000}) {
        SCOPED_TRACE(fs);
        ThirdOctSplEngine e;
        e.fs = fs;
        e.timeIndex = 1;  // Fast
        Feeder feed{e};
        feed.Seconds(2, [fs](long long i) { return std::sin(2 * kPi * 1000 * double(i) / fs); });
        const CThirdOctSplData& r = feed.record;
        ASSERT_EQ(r.bandFreqs[17], 1000.0);
        EXPECT_NEAR(r.bandLevels[17], 136.99, 0.05);
        const double below = BandPassDb(1000, 800, fs, kThirdBandwidth);
        const double above = BandPassDb(1000, 1250, fs, kThirdBandwidth);
        EXPECT_NEAR(below, -18.6, 0.3);
        EXPECT_NEAR(above, -18.6, 0.3);
        EXPECT_NEAR(r.bandLevels[16], 136.99 + below, 0.1);
        EXPECT_NEAR(r.bandLevels[18], 136.99 + above, 0.1);
        // A-weighted wideband level of Fast: A(1 kHz) is 0 dB.
        EXPECT_NEAR(r.spl, 136.99 + HighPassDb(1000, fs), 0.05);
        EXPECT_EQ(r.weighting, 'A');
    }
}

TEST(ThirdOctSplEngine, TheRecordsLoudnessIsThatOfItsOwnBands) {
    for (int field : {0, 1}) {
        SCOPED_TRACE(field);
        ThirdOctSplEngine e;
        e.timeIndex = 1;
        e.diffuseField = field;
        Feeder feed{e};
        feed.Seconds(1, [noise = WhiteNoise()](long long i) { return 0.01 * noise(i); });
        const CThirdOctSplData& r = feed.record;
        const double n = LoudnessFromThirdOctaves(r.bandLevels + 1, field);
        EXPECT_GT(n, 1.0);
        EXPECT_EQ(r.loudness, n);
        EXPECT_EQ(r.diffuseField, field);
        EXPECT_TRUE(std::equal(r.specificLoudness, r.specificLoudness + 240, LoudnessSpecificGet()));
    }
}

TEST(ThirdOctSplEngine, ZerosReadMinus200AndNoiseStaysFinite) {
    {
        ThirdOctSplEngine e;
        Feeder feed{e};
        feed.Seconds(0.5, [](long long) { return 0.0; });
        for (double l : feed.record.bandLevels) EXPECT_EQ(l, -200.0);
        EXPECT_EQ(feed.record.spl, -200.0);
        EXPECT_EQ(feed.record.loudness, 0.0);
        EXPECT_EQ(ThirdOctLoudnessReadout(feed.record), "N 0.00 Sone\r\nLN 2.80 Phon\n\r");
    }
    // 60 s of white noise: every band finite at every rate (16 kHz at 44.1 kHz too).
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        ThirdOctSplEngine e;
        e.fs = fs;
        Feeder feed{e};
        feed.Seconds(60, WhiteNoise());
        for (int k = 0; k < 30; ++k) {
            EXPECT_TRUE(std::isfinite(feed.record.bandLevels[k])) << k;
            EXPECT_GT(feed.record.bandLevels[k], 70.0) << k;
            EXPECT_LT(feed.record.bandLevels[k], 140.0) << k;
        }
        EXPECT_TRUE(std::isfinite(feed.record.loudness));
    }
}

TEST(ThirdOctSplEngine, ReadoutsNameTheLettersAndTheLoudness) {
    struct Case {
        int weighting;
        double timeConstant, spl;
        const char* text;
    };
    const Case cases[] = {
        {'A', 0.125, 63.214, "LAF 63.21 dB"}, {'Z', 10, 55, "LZ 55.00 dB"},
        {'C', 1.0, 40, "LCS 40.00 dB"},       {'A', 0.035, -200, "LAI -200.00 dB"},
    };
    for (const Case& c : cases) {
        CThirdOctSplData r;
        r.weighting = c.weighting;
        r.timeConstant = c.timeConstant;
        r.spl = c.spl;
        EXPECT_EQ(ThirdOctSplReadout(r), c.text);
    }
    CThirdOctSplData r;
    r.loudness = 1;  // 1 sone is 40 phon
    EXPECT_EQ(ThirdOctLoudnessReadout(r), "N 1.00 Sone\r\nLN 40.00 Phon\n\r");
}

namespace {

class ThirdOctSplLoopback : public testmeters::MeterLoopbackTest {
protected:
    void Meter(ThirdOctSplEngine& e, MeterStream& s, const MeterInput& in, CThirdOctSplData& r) {
        handle = [this, engine = &e, stream = &s, input = &in, record = &r](unsigned msg) {
            if (msg != UM_INPUT_BLOCK_READY) return;
            bool repaint = false;
            if (engine->OnBlockMessage(*stream, *input, AudioPeakLeft(), AudioPeakRight(), *record, &repaint))
                ++blocks;
            if (repaint) ++repaints;
        };
    }
    int blocks = 0, repaints = 0;
};

}  // namespace

TEST_F(ThirdOctSplLoopback, TheMeasuringChannelsSineReadsInItsBandUntilStop) {
    // 0.5 full scale at 1 kHz on the left input, default device setup: 130.97 dB.
    lb.InjectSine(0, 1000, 0.5);
    const double expected = 140 + 20 * std::log10(0.5 / std::sqrt(2.0));
    ThirdOctSplEngine e;
    e.timeIndex = 1;
    MeterStream s;
    MeterInput in;
    CThirdOctSplData r;
    // A record read from a file with other bands: the run measures the meter's own.
    r.bandCount = 3;
    r.bandFreqs[17] = 777;
    Meter(e, s, in, r);
    ASSERT_TRUE(e.Start(s, kMeterWindow, in, r));
    EXPECT_EQ(r.bandCount, 30);
    EXPECT_EQ(r.bandFreqs[17], 1000.0);
    EXPECT_EQ(r.timeConstant, 0.125);
    Run(48000 * 2);
    EXPECT_GE(blocks, 19);
    EXPECT_EQ(repaints, (blocks + 1) / 2);  // after the 1st, 3rd, 5th … block
    EXPECT_NEAR(r.bandLevels[17], expected, 0.1);
    EXPECT_LT(r.bandLevels[10], expected - 40);
    EXPECT_GT(r.loudness, 10.0);
    EXPECT_GT(e.peakLeft, 0.4f);
    EXPECT_EQ(testmeters::PostedMessages::Instance().overruns.load(), 0);
    EXPECT_EQ(s.left.Drops() + s.right.Drops(), 0);
    // Messages still queued at Stop change nothing.
    Run(24000, false);
    e.Stop(s);
    const unsigned counter = e.blockCounter;
    const double level = r.bandLevels[17];
    Deliver();
    EXPECT_EQ(e.blockCounter, counter);
    EXPECT_EQ(r.bandLevels[17], level);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_TRUE(boxes.empty());
}
