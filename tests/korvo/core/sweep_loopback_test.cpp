// The stepped-sine run end to end on the pumped virtual loopback (no real
// time, no pause): the left input hears the device under test (a gain, a
// polynomial, a delay), the right one the generator. Every point must read
// what the loopback does to the sine; Stop keeps a late record out of the
// curve; a run that cannot start or cannot go on says why.
#include "korvo/core/korvo_sweep.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "tests/korvo/core/korvo_loopback_fixture.h"

namespace {

class KorvoSweepRun : public testkorvo::KorvoLoopbackTest {
protected:
    void SetUp() override {
        KorvoLoopbackTest::SetUp();
        KorvoRunSetup& run = *KorvoRunSetupGet();
        run.KorvoStartFr = 100;
        run.KorvoStopFr = 10000;
        run.KorvoResolution = 6;
        run.KorvoIntgTime = 0.05f;
        run.KorvoIntraPause = 0.0f;
        run.KorvoGenLevel = -6.0f;
        KorvoSweep::Hooks hooks;
        hooks.prepareDocument = [this] { ++prepared; };
        hooks.showLevels = [this](float l, float r) { levels.emplace_back(l, r); };
        hooks.pointAdded = [this] { ++points; };
        hooks.pause = [this](int ms) {
            pauses.push_back(ms);
            sweep->NextStep();
        };
        sweep = std::make_unique<KorvoSweep>(hooks);
        rx.onRecord = [this] { sweep->OnRecordComplete(); };
        curve = std::make_unique<KorvoData>();
    }
    std::vector<float> List() {
        std::vector<float> list;
        std::string e, w;
        EXPECT_TRUE(KorvoBuildFrequencyList(*KorvoRunSetupGet(), list, e, w));
        return list;
    }

    std::unique_ptr<KorvoSweep> sweep;
    std::unique_ptr<KorvoData> curve;
    int prepared = 0, points = 0;
    std::vector<std::pair<float, float>> levels;
    std::vector<int> pauses;
};

TEST_F(KorvoSweepRun, TwoChannelsReadTheLeftGainAndNoPhaseAtEveryPoint) {
    Left(-6.0);
    curve->PushPoint(50, 1, 2);  // the run replaces what the curve held
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    EXPECT_EQ(KorvoIsMeasuring(), 1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(curve->count, 0);
    EXPECT_EQ(curve->GetFileName(), "Untitled");
    EXPECT_EQ(curve->Resolution(), 6);
    EXPECT_EQ(curve->Channels(), 2);
    EXPECT_GT(sweep->RecordLength(), 0);
    RunToEnd();
    const std::vector<float> list = List();
    ASSERT_EQ(curve->count, int(list.size()));
    EXPECT_EQ(points, curve->count);
    for (int i = 0; i < curve->count; ++i) {
        SCOPED_TRACE(curve->freq[i]);
        EXPECT_NEAR(curve->freq[i], list[std::size_t(i)], 48000.0f / 262144);  // the generated frequency
        EXPECT_NEAR(curve->magnDb[i], -6.0, 0.005);
        EXPECT_NEAR(curve->phaseDeg[i], 0.0, 0.05);
    }
    EXPECT_EQ(curve->GetCursor(), curve->count - 1);
    // The panes' levels: the analysed peaks in full-scale units, left 6 dB under the generator.
    ASSERT_EQ(levels.size(), std::size_t(curve->count));
    EXPECT_NEAR(levels.back().second, std::pow(10, -6 / 20.0), 0.002);
    EXPECT_NEAR(levels.back().first, std::pow(10, -12 / 20.0), 0.002);
    // Pause 0 is trunc(0 * 1000 + 1) = 1 ms.
    EXPECT_EQ(pauses.front(), 1);
}

TEST_F(KorvoSweepRun, APolynomialsSecondHarmonicIsItsClosedForm) {
    Left(0.0, {1.0, 0.1});
    KorvoRunSetupGet()->KorvoStartFr = 200;
    KorvoRunSetupGet()->KorvoStopFr = 2000;
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    RunToEnd();
    ASSERT_GT(curve->count, 3);
    const double d2 = 20 * std::log10(0.05 * std::pow(10, -6 / 20.0));  // -32.02 dB
    ASSERT_EQ(curve->distCount, curve->count);
    for (int i = 0; i < curve->count; ++i) {
        SCOPED_TRACE(curve->freq[i]);
        EXPECT_NEAR(curve->d2Db[i], d2, 0.02);
        EXPECT_NEAR(curve->thdDb[i], d2, 0.02);
        EXPECT_LT(curve->d3Db[i], -100);
    }
}

// A whole run with the settings of a first start (20 Hz to 20 kHz in 1/12
// octaves at 48 kHz, the generator at -3 dB, 16-bit samples) on the default
// loopback: the percentages of View > Percentage distortions. On the wire the
// THD stays below 0.0015 % at 20 Hz, where the analysis holds the fewest
// periods, and below 0.001 % above; with a gain of -6 dB and the polynomial
// u + 0.02 u² it is 0.02 · 0.708 / 2 = 0.708 % of the fundamental. Distortion
// is measured only while the second harmonic lies below half the rate: up to
// the last step below 12 kHz (11.55 kHz), while the response goes on to 20 kHz.
TEST_F(KorvoSweepRun, AFirstStartsRunGivesTheWiresAndThePolynomialsThdUpToAQuarterOfTheRate) {
    for (const bool polynomial : {false, true}) {
        SCOPED_TRACE(polynomial ? "gain -6 dB, polynomial 1 0.02" : "wire");
        KorvoSetRecordDefaults();
        ASSERT_EQ(KorvoDeviceSetupGet()->PcmFormat, 2);
        audio::LoopbackSettings s;
        if (polynomial) {
            s.left.gainDb = -6.0;
            s.left.polynomial = {1.0, 0.02};
        }
        lb.SetSettings(s);
        ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
        RunToEnd();
        const std::vector<float> list = List();
        ASSERT_EQ(curve->count, int(list.size()));
        EXPECT_GT(curve->freq[curve->count - 1], 20000.0f);
        ASSERT_GT(curve->distCount, 1);
        EXPECT_LT(curve->freq[curve->distCount - 1], 12000.0f);
        EXPECT_GT(curve->freq[curve->distCount - 1], 11500.0f);
        EXPECT_GE(curve->freq[curve->distCount], 12000.0f);
        curve->ComputeDistortionPercent();
        for (int i = 0; i < curve->distCount; ++i) {
            SCOPED_TRACE(curve->freq[i]);
            EXPECT_NEAR(curve->magnDb[i], polynomial ? -6.0 : 0.0, 0.005);
            if (polynomial) EXPECT_NEAR(curve->thdPct[i], 0.708, 0.005);
            else EXPECT_LT(curve->thdPct[i], i == 0 ? 0.0015f : 0.001f);
        }
    }
}

TEST_F(KorvoSweepRun, TheIoDelayRemovesTheDelaysPhase) {
    Left(0.0, {}, 480);
    KorvoRunSetupGet()->KorvoStartFr = 300;
    KorvoRunSetupGet()->KorvoStopFr = 3000;
    for (float delayS : {0.010f, 0.0f}) {
        SCOPED_TRACE(delayS);
        KorvoRunSetupGet()->KorvoIOdelay = delayS;
        ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
        RunToEnd();
        ASSERT_GT(curve->count, 3);
        for (int i = 0; i < curve->count; ++i) {
            SCOPED_TRACE(curve->freq[i]);
            EXPECT_NEAR(curve->magnDb[i], 0.0, 0.005);
            double expected = 0.0;
            if (delayS == 0.0f) {
                expected = std::remainder(-360.0 * curve->freq[i] * 480 / 48000, 360.0);
                if (expected <= -180.0) expected += 360.0;
            }
            double diff = std::remainder(curve->phaseDeg[i] - expected, 360.0);
            EXPECT_NEAR(diff, 0.0, 0.1);
        }
    }
}

TEST_F(KorvoSweepRun, OneChannelStoresPhaseZeroAndTheLevelInVolts) {
    Left(-20.0);
    KorvoRunSetupGet()->NumChannels = 1;
    KorvoRunSetupGet()->KorvoStartFr = 500;
    KorvoRunSetupGet()->KorvoStopFr = 2000;
    KorvoDeviceSetupGet()->LineInFSmV = 2000;  // 2 V per full-scale unit
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    RunToEnd();
    ASSERT_GT(curve->count, 2);
    EXPECT_EQ(curve->Channels(), 1);
    // The left input's RMS: 2 V · 10^(-26/20) / sqrt 2.
    const double db = 20 * std::log10(2.0 * std::pow(10, -26 / 20.0) / std::sqrt(2.0));
    for (int i = 0; i < curve->count; ++i) {
        EXPECT_NEAR(curve->magnDb[i], db, 0.005) << curve->freq[i];
        EXPECT_EQ(curve->phaseDeg[i], 0.0f);
    }
}

TEST_F(KorvoSweepRun, StopDuringAStepStoresNoPointAndEndsTheRun) {
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    Run(2048);  // the first record is under way
    EXPECT_TRUE(audio::WaveIsInputOpen());
    KorvoSetMeasuring(0);  // Record > Stop
    for (int i = 0; i < 20 && audio::WaveIsInputOpen(); ++i) Run(4096);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(curve->count, 0);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    // A Stop during the pause ends the run at the next step.
    sweep = std::make_unique<KorvoSweep>(KorvoSweep::Hooks{[] {}, nullptr, nullptr, [this](int) {
                                                               KorvoSetMeasuring(0);
                                                               sweep->NextStep();
                                                           },
                                                           nullptr, nullptr});
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    RunToEnd();
    EXPECT_EQ(curve->count, 1);
}

TEST_F(KorvoSweepRun, ALateRecordOfAStoppedRunStaysOutOfTheNextRun) {
    Left(0.0);
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    // The first record completes; its message waits in the queue.
    for (int i = 0; i < 20 && KorvoRecIsActive(); ++i) ASSERT_TRUE(testloop::LoopbackStep(lb, 4096));
    ASSERT_EQ(KorvoRecIsActive(), 0);
    KorvoSetMeasuring(0);  // Stop, then Run again before the message arrives
    Left(-6.0);
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    plat::DispatchPostedMessages();
    EXPECT_EQ(curve->count, 0);
    EXPECT_TRUE(audio::WaveIsInputOpen());
    RunToEnd();
    ASSERT_EQ(curve->count, int(List().size()));
    for (int i = 0; i < curve->count; ++i) EXPECT_NEAR(curve->magnDb[i], -6.0, 0.005) << curve->freq[i];
}

TEST_F(KorvoSweepRun, RunsThatCannotStartOrGoOnSayWhy) {
    KorvoRunSetup& run = *KorvoRunSetupGet();
    curve->PushPoint(50, 1, 2);
    run.KorvoStartFr = 5000;
    run.KorvoStopFr = 1000;
    EXPECT_FALSE(sweep->Start(*curve, rx.target.Handle()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Start frequency greater than stop frequency!");
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(curve->count, 1);  // nothing touched
    EXPECT_EQ(KorvoIsMeasuring(), 0);

    // The first step's record does not fit the buffers.
    run.KorvoStartFr = 1000;
    run.KorvoStopFr = 2000;
    run.KorvoIntgTime = 6.0f;
    EXPECT_FALSE(sweep->Start(*curve, rx.target.Handle()));
    EXPECT_EQ(boxes.back(), "Intg. time + i/o delay large for current buffer! ");
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    // A device that fails ends the run with its message.
    run.KorvoIntgTime = 0.05f;
    lb.FailOpen(audio::WaveDir::In, 4);
    EXPECT_FALSE(sweep->Start(*curve, rx.target.Handle()));
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    lb.FailOpen(audio::WaveDir::In, 0);

    // Stop above half the rate warns and runs.
    boxes.clear();
    run.KorvoStartFr = 20000;
    run.KorvoStopFr = 30000;
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    EXPECT_EQ(boxes, std::vector<std::string>{"Stop frequency greater than half of the sampling rate!"});
    RunToEnd();
    EXPECT_GT(curve->count, 1);
    EXPECT_LT(curve->StopFrequency(), 24000.0f);
}

TEST_F(KorvoSweepRun, AStepWithSamplesThatAreNoNumbersEndsTheRunAndStoresNothing) {
    // The device under test sends the float input past its range: infinite samples.
    Left(0.0, {1e300});
    curve->PushPoint(50, 1, 2);
    ASSERT_TRUE(sweep->Start(*curve, rx.target.Handle()));
    RunToEnd();
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_EQ(curve->count, 0);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{kKorvoNonFiniteText});
}

}  // namespace
