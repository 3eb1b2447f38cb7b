// The octave-band meter's processing against closed forms: the bands' energy
// by the noise-bandwidth law of their third-order band-pass, a sine at a
// band's centre, the Butterworth skirts, the A and C weightings of IEC 61672-1
// Annex E, the linear-then-exponential user time; then the meter end to end
// on the pumped virtual loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "meters/meter_stream.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "tests/meters/meter_stream_support.h"
#include "tests/meters/weighting_closed_forms.h"

using testmeters::AnnexA;
using testmeters::AnnexC;
using testmeters::HighPassDb;
using testmeters::kMeterWindow;
using testmeters::kPi;

namespace {

// 1000 mV full scale, gain 1, 5 mV/Pa: a sample value of 1 is 140 dB.
const float kOffset140 = MeterSplOffsetDb(1000.0f, 1.0f, 5.0f);

// Feeds an engine whole blocks of fs / 10 samples of a signal given per index.
struct OctFeeder {
    explicit OctFeeder(OctaveSplEngine& engine) : e(engine) {}
    OctaveSplEngine& e;
    COctaveSplData record;
    long long n = 0;
    std::vector<float> block;

    void Start() {
        e.SetCoefficients(e.fs);
        e.DesignFilters(e.fs);
        e.ResetMeasurement();
        n = 0;
    }
    void Blocks(long long count, const std::function<double(long long)>& x) {
        const int len = e.fs / 10;
        block.resize(len);
        for (long long b = 0; b < count; ++b) {
            for (int i = 0; i < len; ++i) block[i] = float(x(n++));
            e.ProcessBlock(block.data(), len, kOffset140, record);
        }
    }
    void Seconds(double s, const std::function<double(long long)>& x) { Blocks(std::llround(s * 10), x); }
};

std::function<double(long long)> Sine(double f, double amplitude, int fs) {
    return [=](long long i) { return amplitude * std::sin(2 * kPi * f * double(i) / fs); };
}

// White noise, uniform in −1 … 1, from a fixed linear congruential sequence.
std::function<double(long long)> WhiteNoise() {
    auto state = std::make_shared<std::uint64_t>(12345);
    return [state](long long) {
        *state = *state * 6364136223846793005ull + 1442695040888963407ull;
        return double(*state >> 11) / double(1ull << 52) - 1.0;
    };
}

}  // namespace

TEST(OctaveSplEngine, AnImpulseGivesEachBandItsNoiseBandwidthEnergy) {
    // User time 0: the mean over the whole run. A unit impulse and 20 s of
    // zeros: a band's energy is 2·B·|HP(fc)|²/fs with B = fc·(√2 − 1/√2).
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        OctaveSplEngine e;
        e.fs = fs;
        e.timeIndex = 3;
        e.userTime = 0;
        e.weightingIndex = 2;
        OctFeeder feed{e};
        feed.Start();
        feed.Seconds(20, [](long long i) { return i == 0 ? 1.0 : 0.0; });
        const double count = double(feed.n);
        for (int k = 1; k <= 8; ++k) {
            const double fc = kOctaveSplBands[k];
            const double energy = 2 * (std::sqrt(2.0) - 1 / std::sqrt(2.0)) * fc / fs;
            const double expected = 10 * std::log10(energy / count) + HighPassDb(fc, fs) + kOffset140;
            EXPECT_NEAR(feed.record.bandLevels[k], expected, 0.15) << fc << " Hz";
        }
        // The 31.5 Hz and 16 kHz bands stay finite, the latter reaching past Nyquist at 44.1 kHz.
        EXPECT_TRUE(std::isfinite(feed.record.bandLevels[0]));
        EXPECT_TRUE(std::isfinite(feed.record.bandLevels[9]));
        EXPECT_GT(feed.record.bandLevels[9], -200.0);
        // Z: the high-pass's own impulse energy 1 + (1 − p)/(1 + p).
        const double p = 1 - 2 * kPi * 5 / fs;
        const double z = 10 * std::log10((1 + (1 - p) / (1 + p)) / count) + kOffset140;
        EXPECT_NEAR(e.levelLinear, z, 0.001);
        EXPECT_EQ(feed.record.level, double(e.levelLinear));
        EXPECT_EQ(feed.record.weighting, 'Z');
    }
}

TEST(OctaveSplEngine, ASineAtABandCentreReadsItsLevelThereAndTheSkirtsBeside) {
    // Full scale at 1 kHz, 140 dB offset: 140 + 10·lg 0.5 = 136.99 dB in the 1 kHz band.
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        OctaveSplEngine e;
        e.fs = fs;
        e.timeIndex = 1;  // Fast
        OctFeeder feed{e};
        feed.Start();
        feed.Seconds(3, Sine(1000, 1.0, fs));
        const double at = 140 + 10 * std::log10(0.5);
        EXPECT_NEAR(at, 136.99, 0.005);
        EXPECT_NEAR(feed.record.bandLevels[5], at, 0.05);
        EXPECT_NEAR(feed.record.bandLevels[4], at + testmeters::BandPassDb(1000, 500, fs, testmeters::BandwidthOf(1)), 0.05);
        EXPECT_NEAR(feed.record.bandLevels[6], at + testmeters::BandPassDb(1000, 2000, fs, testmeters::BandwidthOf(1)), 0.05);
        EXPECT_NEAR(testmeters::BandPassDb(1000, 500, fs, testmeters::BandwidthOf(1)), -20.8, 0.1);
        // The record's level is Fast's, A-weighted by default.
        EXPECT_EQ(feed.record.level, double(e.levelFast));
        EXPECT_EQ(feed.record.weighting, 'A');
    }
}

TEST(OctaveSplEngine, BroadbandAAndCFollowTheStandardsClosedForms) {
    struct Case {
        int weighting;
        double f;
    };
    for (int fs : {44100, 48000, 96000})
        for (const Case c : {Case{0, 100}, {0, 1000}, {1, 100}, {1, 1000}}) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, weighting " << c.weighting << ", " << c.f << " Hz");
            OctaveSplEngine e;
            e.fs = fs;
            e.weightingIndex = c.weighting;
            e.timeIndex = 1;
            OctFeeder feed{e};
            feed.Start();
            feed.Seconds(3, Sine(c.f, 1.0, fs));
            const double weight = c.weighting == 0 ? AnnexA(c.f) : AnnexC(c.f);
            const double expected = 140 + 10 * std::log10(0.5) + weight + HighPassDb(c.f, fs);
            EXPECT_NEAR(e.levelFast, expected, 0.05);
            EXPECT_NEAR(e.levelSlow, expected, 0.25);  // Slow still settling after 3 s
            EXPECT_EQ(feed.record.weighting, c.weighting == 0 ? 'A' : 'C');
        }
}

TEST(OctaveSplEngine, ZerosReadMinus200AndNoiseStaysFinite) {
    {
        OctaveSplEngine e;
        OctFeeder feed{e};
        feed.Start();
        feed.Seconds(1, [](long long) { return 0.0; });
        for (double l : feed.record.bandLevels) EXPECT_EQ(l, -200.0);
        for (float l : {e.levelLinear, e.levelImpulse, e.levelFast, e.levelSlow}) EXPECT_EQ(l, -200.0f);
    }
    // 60 s of white noise: every band finite at every rate (16 kHz at 44.1 kHz too).
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        OctaveSplEngine e;
        e.fs = fs;
        OctFeeder feed{e};
        feed.Start();
        feed.Seconds(60, WhiteNoise());
        for (int k = 0; k < 10; ++k) {
            EXPECT_TRUE(std::isfinite(feed.record.bandLevels[k])) << k;
            EXPECT_GT(feed.record.bandLevels[k], 80.0) << k;
            EXPECT_LT(feed.record.bandLevels[k], 140.0) << k;
        }
    }
}

TEST(OctaveSplEngine, UserTimeIsTheExactMeanThenAnExponential) {
    // T = 2 s at 48 kHz, Z: after 20 blocks the mean of the high-passed squares,
    // afterwards each square enters with 1 / (T·fs + 1).
    OctaveSplEngine e;
    e.timeIndex = 3;
    e.userTime = 2;
    e.weightingIndex = 2;
    OctFeeder feed{e};
    feed.Start();
    const auto x = [noise = WhiteNoise()](long long i) {
        return 0.3 * std::sin(2 * kPi * 200 * double(i) / 48000) + 0.1 * noise(i);
    };
    std::vector<double> squares;
    const auto recorded = [&](long long i) {
        const double v = x(i);
        squares.push_back(double(float(v)));
        return v;
    };
    feed.Blocks(20, recorded);
    // The high-pass over the float samples, in double.
    const double p = 1 - 2 * kPi * 5 / 48000;
    double xp = 0, yp = 0, sum = 0;
    std::vector<double> y2;
    for (double v : squares) {
        const double y = v - xp + p * yp;
        xp = v;
        yp = y;
        y2.push_back(y * y);
    }
    for (std::size_t i = 0; i < y2.size(); ++i) sum += y2[i];
    ASSERT_EQ(y2.size(), 96000u);
    EXPECT_NEAR(e.levelLinear, 10 * std::log10(sum / 96000) + kOffset140, 1e-4);
    EXPECT_EQ(feed.record.level, double(e.levelLinear));

    squares.clear();
    feed.Blocks(5, recorded);
    double mean = sum / 96000;
    const double c = 1 / (2.0 * 48000 + 1);
    for (double v : squares) {
        const double yv = v - xp + p * yp;
        xp = v;
        yp = yv;
        mean += (yv * yv - mean) * c;
    }
    EXPECT_NEAR(e.levelLinear, 10 * std::log10(mean) + kOffset140, 1e-4);
}

TEST(OctaveSplEngine, TheRecordsRatingsAreThoseOfItsLevels) {
    OctaveSplEngine e;
    e.timeIndex = 1;
    OctFeeder feed{e};
    feed.Start();
    feed.Seconds(2, [noise = WhiteNoise()](long long i) { return 0.001 * noise(i); });
    const COctaveSplData& r = feed.record;
    EXPECT_EQ(r.nr, RateNR(r.bandLevels));
    EXPECT_EQ(r.nc, RateNC(r.bandLevels + 1));
    EXPECT_EQ(r.pnc, RatePNC(r.bandLevels));
    std::int32_t flags = 0;
    EXPECT_EQ(r.rc, RateRC(r.bandLevels, &flags));
    EXPECT_EQ(r.rcFlags, flags);
    EXPECT_EQ(r.ncb, RateNCB(r.bandLevels, &flags));
    EXPECT_EQ(r.ncbFlags, flags);
    EXPECT_GT(r.nr, 10.0);  // a real rating, not the record's zero
}

TEST(OctaveSplEngine, LevelReadoutNamesTheWeightingsLetters) {
    struct Case {
        int weighting, timeIndex;
        double userTime, level;
        const char* text;
    };
    const Case cases[] = {
        {'A', 0, 10, 45.2, "LAS 45.20 dB"},  {'C', 1, 10, 71.03, "LCF 71.03 dB"},
        {'A', 2, 10, -3.5, "LAI -3.50 dB"},  {'Z', 3, 2, 60, "LZ 60.00 dB"},
        {'Z', 3, 1, 60, "LZS 60.00 dB"},  // a user time of 1 s is Slow's constant
    };
    for (const Case& c : cases) {
        COctaveSplData r;
        r.weighting = c.weighting;
        r.timeConstant = OctSplTimeConstant(c.timeIndex, c.userTime);
        r.level = c.level;
        EXPECT_EQ(OctSplLevelReadout(r), c.text);
    }
}

TEST(OctaveSplEngine, RatingReadoutShowsTheChosenSchemesRating) {
    COctaveSplData r;
    r.nr = 35.7;
    r.nc = 10;  // below the lower mark
    r.pnc = 40;
    r.rc = 30;
    r.rcFlags = kRatingRumble | kRatingVibration;
    r.ncb = 200;
    struct Case {
        int scheme;
        const char* text;
    };
    for (const Case c : {Case{kRatingNone, "...."}, {kRatingNR, "NR 35"}, {kRatingNC, "NC < 15"},
                         {kRatingPNC, "PNC 40"}, {kRatingRC, "RC 30(RV)"}, {kRatingNCB, "NCB > 65"}})
        EXPECT_EQ(OctSplRatingReadout(r, c.scheme), c.text) << c.scheme;
}

using OctaveSplLoopback = testmeters::MeterLoopbackTest;

TEST_F(OctaveSplLoopback, TheMeasuringChannelsSineReadsInItsBandUntilStop) {
    // 0.5 full scale at 1 kHz on the left input, default device setup: 130.97 dB.
    lb.InjectSine(0, 1000, 0.5);
    const double expected = 140 + 20 * std::log10(0.5 / std::sqrt(2.0));
    for (int fs : {48000, 96000}) {
        SCOPED_TRACE(fs);
        OctaveSplEngine e;
        e.fs = fs;
        e.timeIndex = 1;
        MeterStream s;
        MeterInput in;
        COctaveSplData r;
        // A record read from a file with other bands: the run measures the meter's own.
        r.bandCount = 3;
        r.bandFreqs[5] = 777;
        blocks = repaints = 0;
        testmeters::PostedMessages::Instance().Clear();
        BandMeter(e, s, in, r);
        ASSERT_TRUE(e.Start(s, kMeterWindow, in, r));
        EXPECT_EQ(r.bandCount, 10);
        EXPECT_EQ(r.bandFreqs[5], 1000.0);
        EXPECT_EQ(r.timeConstant, 0.125);
        Run(std::int64_t(fs) * 3);
        EXPECT_GE(blocks, 29);
        EXPECT_EQ(repaints, (blocks + 1) / 2);  // after the 1st, 3rd, 5th … block
        EXPECT_NEAR(r.bandLevels[5], expected, 0.1);
        EXPECT_LT(r.bandLevels[2], expected - 40);
        EXPECT_GT(e.peakLeft, 0.4f);
        EXPECT_EQ(testmeters::PostedMessages::Instance().overruns.load(), 0);
        EXPECT_EQ(s.left.Drops() + s.right.Drops(), 0);
        // Messages still queued at Stop change nothing.
        Run(fs / 2, false);
        e.Stop(s);
        const unsigned counter = e.blockCounter;
        const double level = r.bandLevels[5];
        Deliver();
        EXPECT_EQ(e.blockCounter, counter);
        EXPECT_EQ(r.bandLevels[5], level);
        EXPECT_FALSE(audio::WaveIsInputOpen());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OctaveSplLoopback, TheRightMicrophoneChannelReadsTheRightInput) {
    lb.InjectSine(1, 1000, 0.5);
    OctaveSplEngine e;
    e.timeIndex = 1;
    MeterStream s;
    MeterInput in;
    in.micChannel = 1;
    in.gain[1] = 2;  // the right channel's gain: 6.02 dB less
    COctaveSplData r;
    BandMeter(e, s, in, r);
    ASSERT_TRUE(e.Start(s, kMeterWindow, in, r));
    Run(48000 * 3);
    e.Stop(s);
    EXPECT_NEAR(r.bandLevels[5], 140 + 20 * std::log10(0.5 / std::sqrt(2.0)) - 20 * std::log10(2.0), 0.1);
    EXPECT_GT(e.peakRight, 0.4f);
}

TEST_F(OctaveSplLoopback, AStreamThatCannotOpenLeavesTheMeterIdle) {
    lb.FailOpen(audio::WaveDir::In, 4);
    OctaveSplEngine e;
    MeterStream s;
    MeterInput in;
    COctaveSplData r;
    EXPECT_FALSE(e.Start(s, kMeterWindow, in, r));
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(boxes.size(), 1u);
    bool repaint = true;
    EXPECT_FALSE(e.OnBlockMessage(s, in, 0.5f, 0.5f, r, &repaint));
    EXPECT_FALSE(repaint);
}
