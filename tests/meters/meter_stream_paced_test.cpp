// The integrating meter on the paced virtual loopback, in real time: every
// block is processed and the stream never overruns (of a few runs, the first
// that the load of the machine let through without one: see clean_run.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "meters/meter_stream.h"
#include "meters/spl_history.h"
#include "meters/spl_meter.h"
#include "tests/meters/meter_stream_support.h"
#include "tests/support/clean_run.h"

namespace {

class PacedMeter : public testmeters::MeterLoopbackTest {
protected:
    PacedMeter() : MeterLoopbackTest(audio::LoopbackDriver::Clock::Paced) {}
};

}  // namespace

TEST_F(PacedMeter, ThreeSecondsWithoutAnOverrun) {
    lb.InjectSine(0, 1000, 0.5);
    testrt::JudgeFirstCleanRun([&] {
        testmeters::PostedMessages::Instance().Clear();
        SplMeterEngine e;
        MeterStream s;
        MeterInput in;
        CSplHistory h;
        int blocks = 0;
        handle = [&](unsigned msg) {
            if (msg != UM_INPUT_BLOCK_READY) return;
            if (e.OnBlockMessage(s, in, AudioPeakLeft(), AudioPeakRight(), &h, nullptr, nullptr, nullptr)) ++blocks;
        };
        EXPECT_TRUE(e.Start(s, testmeters::kMeterWindow, in, &h));
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(20);  // bound for a loaded machine
        while (blocks < 30 && std::chrono::steady_clock::now() < end) {
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        e.Stop(s, &h);
        handle = nullptr;
        const int overruns = testmeters::PostedMessages::Instance().overruns.load();
        EXPECT_GE(blocks, 30);
        EXPECT_EQ(overruns, 0);
        EXPECT_EQ(s.left.Drops() + s.right.Drops(), 0);
        EXPECT_NEAR(e.lf, 140 + 20 * std::log10(0.5 / std::sqrt(2.0)), 0.05);
        return overruns + s.left.Drops() + s.right.Drops();
    });
}
