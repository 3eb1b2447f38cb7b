// The meters' stream and the integrating meter end to end on the pumped
// virtual loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meters/meter_stream.h"
#include "meters/spl_history.h"
#include "meters/spl_meter.h"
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
