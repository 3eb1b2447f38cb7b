// The meters' stream and the integrating meter end to end on the pumped
// virtual loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "meters/ch_levels_meter.h"
#include "meters/meter_stream.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/spl_history.h"
#include "meters/spl_meter.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "tests/meters/meter_stream_support.h"

using testmeters::kMeterWindow;

namespace {

class MeterStreamLoopback : public testmeters::MeterLoopbackTest {
protected:
    // The engine's handler for every block message; counts the processed blocks.
    void Meter(SplMeterEngine& e, MeterStream& s, const MeterInput& in, CSplHistory* h) {
        handle = [this, engine = &e, stream = &s, input = &in, h](unsigned msg) {
            if (msg != UM_INPUT_BLOCK_READY) return;
            bool repaint = false, stop = false;
            if (engine->OnBlockMessage(*stream, *input, AudioPeakLeft(), AudioPeakRight(), h, nullptr, &repaint,
                                       &stop))
                ++blocks;
            if (stop) ++stops;
        };
    }
    int blocks = 0, stops = 0;
};

}  // namespace

TEST_F(MeterStreamLoopback, ARampComesBackWholeOnBothChannels) {
    // A 16-bit ramp played in a loop: every sample read is the one after the last.
    std::vector<float> ramp(32768);
    for (int i = 0; i < 32768; ++i) ramp[i] = float(i - 16384) / 32767.0f;
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        ASSERT_EQ(AudioPlayLoop(1, 2, ramp.data(), 32768, fs), 1);
        MeterStream s;
        ASSERT_TRUE(s.Start(fs, 2, kMeterWindow));
        EXPECT_EQ(s.BlockLength(), fs / 10);
        std::vector<float> a(fs / 10), b(fs / 10);
        long long read = 0, breaks = 0;
        int lastA = 0, lastB = 0;
        handle = [&](unsigned msg) {
            if (msg != UM_INPUT_BLOCK_READY) return;
            while (s.ReadBlock(read % 2 ? 1 : 0, a.data(), b.data())) {
                for (int i = 0; i < s.BlockLength(); ++i) {
                    const int ka = int(std::lround(a[i] * 32767)), kb = int(std::lround(b[i] * 32767));
                    if (read > 0 && (((ka - lastA) & 32767) != 1 || ((kb - lastB) & 32767) != 1)) ++breaks;
                    lastA = ka;
                    lastB = kb;
                }
                ++read;
            }
        };
        Run(std::int64_t(fs) * 30);
        s.Stop();
        audio::WaveOutClose();
        EXPECT_FALSE(s.Running());
        EXPECT_EQ(breaks, 0);
        EXPECT_GE(read, 299);
        EXPECT_EQ(testmeters::PostedMessages::Instance().overruns.load(), 0);
        EXPECT_EQ(s.left.Drops() + s.right.Drops(), 0);
    }
}

TEST_F(MeterStreamLoopback, TheMeasuringChannelReadsItsSineAndOnlyIt) {
    // 0.5 full scale at 1 kHz on the left input, default device setup (140 dB offset).
    lb.InjectSine(0, 1000, 0.5);
    const double expected = 140 + 20 * std::log10(0.5 / std::sqrt(2.0));  // 130.97 dB
    for (int fs : {44100, 48000, 96000})
        for (int channel : {0, 1}) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, channel " << channel);
            SplMeterEngine e;
            e.fs = fs;
            MeterStream s;
            MeterInput in;
            in.micChannel = channel;
            CSplHistory h;
            blocks = 0;
            testmeters::PostedMessages::Instance().Clear();
            Meter(e, s, in, &h);
            ASSERT_TRUE(e.Start(s, kMeterWindow, in, &h));
            EXPECT_EQ(h.active, 1);
            Run(std::int64_t(fs) * 12);
            e.Stop(s, &h);
            EXPECT_EQ(h.active, 0);
            EXPECT_GE(blocks, 119);
            if (channel == 0) {
                EXPECT_NEAR(e.lf, expected, 0.05);
                EXPECT_NEAR(e.leq, expected, 0.05);
                EXPECT_EQ(h.secondCount, unsigned(blocks) / 10);
                EXPECT_NEAR(h.leq[h.secondCount - 1], expected, 0.05);
            } else {
                EXPECT_EQ(e.lf, -200.0f);
                EXPECT_EQ(e.leq, -200.0f);
            }
            EXPECT_EQ(testmeters::PostedMessages::Instance().overruns.load(), 0);
        }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MeterStreamLoopback, AMeterStartedAfterTheGeneratorStoppedReadsSilence) {
    // The generator plays a full-scale tone on the loopback with its default
    // latency, a first meter run reads it, then the generator and the meter
    // stop. A meter started now on the silent wire reads no level at all:
    // nothing of the tone comes through the wire's latency or the rings.
    audio::LoopbackSettings wire;
    lb.SetSettings(wire);
    ASSERT_GT(wire.latency, 0);
    std::vector<float> tone(4800);
    for (int i = 0; i < 4800; ++i) tone[std::size_t(i)] = float(0.99 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    ASSERT_EQ(AudioPlayLoop(2, 2, tone.data(), 4800, 48000), 1);
    MeterInput in;
    for (bool generator : {true, false}) {
        SCOPED_TRACE(generator ? "tone" : "after the tone");
        SplMeterEngine e;
        MeterStream s;
        Meter(e, s, in, nullptr);
        e.recordHistory = false;
        blocks = 0;
        ASSERT_TRUE(e.Start(s, kMeterWindow, in, nullptr));
        Run(48000 * 3);
        e.Stop(s, nullptr);
        if (generator) audio::WaveOutClose();
        EXPECT_GE(blocks, 29);
        if (generator) {
            EXPECT_GT(e.leq, 130.0f);
        } else {
            EXPECT_EQ(e.leq, -200.0f);
            EXPECT_EQ(e.lf, -200.0f);
            EXPECT_LE(e.lfMax, -100.0f);  // the extremes start there
        }
    }
}

TEST_F(MeterStreamLoopback, MessagesQueuedBeforeStopChangeNothing) {
    lb.InjectSine(0, 1000, 0.5);
    SplMeterEngine e;
    MeterStream s;
    MeterInput in;
    CSplHistory h;
    Meter(e, s, in, &h);
    ASSERT_TRUE(e.Start(s, kMeterWindow, in, &h));
    Run(48000 * 3);
    Run(48000, false);  // a second of messages still queued
    e.Stop(s, &h);
    const auto counter = e.blockCounter;
    const double elapsed = e.elapsed;
    const float lf = e.lf;
    const auto fast = h.fastCount;
    Deliver();
    EXPECT_EQ(e.blockCounter, counter);
    EXPECT_EQ(e.elapsed, elapsed);
    EXPECT_EQ(e.lf, lf);
    EXPECT_EQ(h.fastCount, fast);
}

TEST_F(MeterStreamLoopback, StopsOnReachingTheLoggingTime) {
    lb.InjectSine(0, 1000, 0.5);
    SplMeterEngine e;
    e.loggingTime = 2;
    e.stopOnLogged = true;
    MeterStream s;
    MeterInput in;
    CSplHistory h;
    Meter(e, s, in, &h);
    ASSERT_TRUE(e.Start(s, kMeterWindow, in, &h));
    Run(48000 * 6);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(h.active, 0);
    EXPECT_EQ(h.secondCount, 3u);
    EXPECT_EQ(h.fastCount, 10u * 3 - 9);  // finished
    EXPECT_FALSE(audio::WaveIsInputOpen());
}

TEST_F(MeterStreamLoopback, AStreamThatCannotOpenFreesTheHistory) {
    lb.FailOpen(audio::WaveDir::In, 4);
    SplMeterEngine e;
    MeterStream s;
    MeterInput in;
    CSplHistory h;
    EXPECT_FALSE(e.Start(s, kMeterWindow, in, &h));
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(h.active, 0);
    EXPECT_TRUE(h.lf.empty());
    EXPECT_EQ(boxes.size(), 1u);  // the engine's own message
}

// A 1 kHz tone of 0.5 full scale in 32-bit float with a sample that is no
// number once a second: every meter skips each block that holds one, counts
// it, says so once in the run, and shows the tone's levels all the same.
TEST_F(MeterStreamLoopback, BlocksWithSamplesThatAreNoNumbersAreSkippedCountedAndSaidOnce) {
    constexpr int fs = 48000;
    const double spl = 140 + 20 * std::log10(0.5 / std::sqrt(2.0));  // default device setup
    const double dbv = 20 * std::log10(0.5 / std::sqrt(2.0));        // 1000 mV full scale
    MeterInput in;
    in.sampleFormat = 5;
    struct Case {
        const char* meter;
        float bad;
    };
    for (Case c : {Case{"integrating", std::numeric_limits<float>::quiet_NaN()},
                   Case{"octave", std::numeric_limits<float>::infinity()},
                   Case{"third-octave", std::numeric_limits<float>::quiet_NaN()},
                   Case{"two-channel", -std::numeric_limits<float>::infinity()}}) {
        SCOPED_TRACE(c.meter);
        std::vector<float> table(fs);
        for (int i = 0; i < fs; ++i) table[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * i / fs));
        table[1000] = c.bad;
        ASSERT_EQ(AudioPlayLoop(1, 5, table.data(), fs, fs), 1);
        boxes.clear();
        blocks = MeterLoopbackTest::blocks = 0;  // the integrating meter's count, the band meters'
        testmeters::PostedMessages::Instance().Clear();
        MeterStream s;
        SplMeterEngine spl1;
        OctaveSplEngine oct;
        COctaveSplData octRecord;
        ThirdOctSplEngine third;
        CThirdOctSplData thirdRecord;
        ChLevelsEngine two;
        CThirdOct2ChData twoRecord;
        std::function<std::vector<double>()> levels;
        const std::string meter = c.meter;
        if (meter == "integrating") {
            spl1.recordHistory = false;
            Meter(spl1, s, in, nullptr);
            ASSERT_TRUE(spl1.Start(s, kMeterWindow, in, nullptr));
            levels = [&] { return std::vector<double>{spl1.lf, spl1.leq}; };
        } else if (meter == "octave") {
            oct.timeIndex = 1;
            BandMeter(oct, s, in, octRecord);
            ASSERT_TRUE(oct.Start(s, kMeterWindow, in, octRecord));
            levels = [&] { return std::vector<double>{octRecord.bandLevels[5]}; };
        } else if (meter == "third-octave") {
            third.timeIndex = 1;
            BandMeter(third, s, in, thirdRecord);
            ASSERT_TRUE(third.Start(s, kMeterWindow, in, thirdRecord));
            levels = [&] { return std::vector<double>{thirdRecord.bandLevels[17]}; };
        } else {
            two.timeIndex = 1;
            BandMeter(two, s, in, twoRecord);
            ASSERT_TRUE(two.Start(s, kMeterWindow, in, twoRecord));
            levels = [&] { return std::vector<double>{twoRecord.leftLevels[17], twoRecord.rightLevels[17]}; };
        }
        Run(std::int64_t(fs) * 5);
        s.Stop();
        audio::WaveOutClose();
        // One block a second held the bad sample; the others were measured.
        EXPECT_GE(s.SkippedBlocks(), 4);
        EXPECT_LE(s.SkippedBlocks(), 6);
        EXPECT_GE(blocks + MeterLoopbackTest::blocks + s.SkippedBlocks(), 49);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], kMeterNonFiniteText);
        const double want = meter == "two-channel" ? dbv : spl;
        for (double level : levels()) EXPECT_NEAR(level, want, 0.1);
    }
}
