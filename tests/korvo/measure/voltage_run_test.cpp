// The three voltage-stepped runs end to end on the pumped virtual loopback
// (no real time, no pause): the left input hears the device under test (a
// gain or a polynomial), the right one the generator. Each record must read
// what the loopback does to the step's tones; Stop keeps a late record out;
// a device that fails ends the run with the flag clear.
#include "korvo/measure/voltage_run.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_sub_data.h"
#include "tests/korvo/core/korvo_loopback_fixture.h"

namespace {

constexpr double kA2 = 0.1;  // the left wire's second-order coefficient

class KorvoVoltageRunLoop : public testkorvo::KorvoLoopbackTest {
protected:
    void SetUp() override {
        KorvoLoopbackTest::SetUp();
        KorvoVoltageRun::Hooks hooks;
        hooks.pointAdded = [this] { ++points; };
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
        hooks.pause = [this](int ms) {
            pauses.push_back(ms);
            if (onPause) onPause();
            run->NextStep();
        };
        hooks.ended = [this] { ++ended; };
        run = std::make_unique<KorvoVoltageRun>(hooks);
        rx.onRecord = [this] { run->OnRecordComplete(); };
    }
    KorvoVoltagePlan Linearity(float start, float stop, int n) {
        LinearitySetup& s = *LinearitySetupGet();
        s.LinearityStart = start;
        s.LinearityStop = stop;
        s.LinearityNumSteps = n;
        s.intraPause = 0;
        KorvoVoltagePlan p;
        std::string msg;
        EXPECT_TRUE(KorvoPlanLinearity(s, *KorvoDeviceSetupGet(), p, msg)) << msg;
        return p;
    }

    std::unique_ptr<KorvoVoltageRun> run;
    int points = 0, ended = 0;
    std::vector<int> pauses;
    std::vector<std::string> warnings;
    std::function<void()> onPause;
};

TEST_F(KorvoVoltageRunLoop, LinearityReadsTheLeftGainAtEveryVoltage) {
    Left(-6.0);
    LinearityKorvoData& r = KorvoLinearityData();
    r.PushPoint(1, 2);  // the run replaces what the record held
    r.path.SetPath("/tmp/old.vsl");
    LinearitySetupGet()->LinearityLogSteps = 0;
    const KorvoVoltagePlan p = Linearity(0.1f, 0.6f, 5);
    ASSERT_TRUE(run->Start(p, rx.target.Handle()));
    EXPECT_EQ(KorvoIsMeasuring(), 1);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.path.GetFullPath(), "untitled.vsl");
    EXPECT_EQ(r.frequency, 1000.0f);
    RunToEnd();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(r.count, 6);
    EXPECT_EQ(points, 6);
    EXPECT_EQ(r.cursor, 5);
    for (int i = 0; i < r.count; ++i) {
        SCOPED_TRACE(i);
        // The excitation is the step's rms voltage (the right wire, 1 V per
        // full-scale unit both ways); the response 6 dB under it.
        EXPECT_NEAR(r.excitationV[i], p.volts[std::size_t(i)], 2e-4 * p.volts[std::size_t(i)]);
        EXPECT_NEAR(r.responseV[i] / r.excitationV[i], std::pow(10, -6 / 20.0), 1e-5);
    }
    EXPECT_EQ(run->StepIndex(), 6);
    // Pause 0 is trunc(0 * 1000 + 1) = 1 ms.
    EXPECT_EQ(pauses.front(), 1);

    // The response read from the right input: the plain wire, 0 dB.
    LinearitySetupGet()->LinearityRespY = 1;
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.2f, 2), rx.target.Handle()));
    RunToEnd();
    ASSERT_EQ(r.count, 3);
    EXPECT_NEAR(r.responseV[2], 0.2, 1e-4);
    EXPECT_NEAR(r.excitationV[2], 0.2 * std::pow(10, -6 / 20.0), 1e-4);
}

TEST_F(KorvoVoltageRunLoop, DistortionOfAPolynomialIsItsClosedForm) {
    Left(0.0, {1.0, kA2});
    DistVStepSetup& s = *DistVStepSetupGet();
    s.VStepDistStart = 0.05f;
    s.VStepDistStop = 0.4f;
    s.VStepDistNumSteps = 3;  // logarithmic: 0.05, 0.1414, 0.4
    s.intraPause = 0;
    DistortionKorvoData& r = KorvoDistortionData();
    struct Case {
        int mode;
        double perA1;  // percent per unit of the first tone's peak
    };
    // THD: D2 = a2 A / 2 of the peak A; DIN: the sidebands f2 +- f1 each
    // a2 A1 A2 over A2; CCIF 13+14 at 48 kHz: the difference tone a2 A1^2
    // over A2 = A1 (the sum lies above half the rate).
    for (const Case c : {Case{0, 100 * kA2 / 2}, Case{1, 100 * 2 * kA2}, Case{3, 100 * kA2}}) {
        SCOPED_TRACE(c.mode);
        s.VStepDistortionMode = c.mode;
        KorvoVoltagePlan p;
        std::string msg;
        ASSERT_TRUE(KorvoPlanDistortion(s, *KorvoDeviceSetupGet(), p, msg)) << msg;
        ASSERT_TRUE(run->Start(p, rx.target.Handle()));
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.f0, p.f1);
        EXPECT_EQ(r.f1, p.f1);
        EXPECT_EQ(r.f2, p.f2);
        RunToEnd();
        ASSERT_EQ(r.count, 3);
        for (int i = 0; i < r.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.excitationV[i], p.volts[std::size_t(i)]);
            // The first tone's peak from the measured level (V rms = full-scale rms here).
            const double level = r.responseV[i];
            double a1 = level * std::numbers::sqrt2;              // one sine
            if (c.mode == 1) a1 = level * std::numbers::sqrt2 * 4 / std::sqrt(17.0);  // 4 : 1
            if (c.mode == 3) a1 = level;                         // 1 : 1
            double expected = c.perA1 * a1;
            if (c.mode == 0) expected = 100 * (expected / 100) / std::sqrt(1 + std::pow(expected / 100, 2));
            EXPECT_NEAR(r.distortionPct[i], expected, 2e-3 * expected);
        }
    }
}

TEST_F(KorvoVoltageRunLoop, DisplacementReadsTheSensorAndStopsAtTheThdBreak) {
    Left(0.0, {1.0, kA2});
    DisplaceSetup& s = *DisplaceSetupGet();
    s.DisplacementF1 = 100;
    s.DisplacementMeasureIMD = 0;
    s.DisplacementDoMeasure = 1;
    s.DisplacementResponseChannel = 0;
    s.DisplacementVoltageStart = 0.1f;
    s.DisplacementVoltageStop = 0.6f;
    s.DisplacementNumVoltageSteps = 5;
    s.DisplacementUseVoltageStep = 0;
    s.DisplacementIntraDelay = 0;
    // THD = a2 sqrt2 v / 2: 0.71, 1.41, 2.12, 2.83 % at 0.1 ... 0.4 V.
    s.DisplacementTHDbreak = 2.5f;
    KorvoVoltagePlan p;
    std::string msg;
    ASSERT_TRUE(KorvoPlanDisplacement(s, *KorvoDeviceSetupGet(), p, msg)) << msg;
    ASSERT_EQ(p.volts.size(), 6u);
    DisplaceKorvoData& r = KorvoDisplaceData();
    ASSERT_TRUE(run->Start(p, rx.target.Handle()));
    EXPECT_EQ(r.freq1, 100.0f);
    EXPECT_EQ(r.freq2, 850.0f);
    EXPECT_EQ(r.displacementMeasured, 1);
    EXPECT_EQ(r.imdMeasured, 0);
    RunToEnd();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(r.count, 4);
    EXPECT_EQ(r.d2Count, 4);
    EXPECT_EQ(r.d3Count, 4);
    EXPECT_EQ(r.cursor, 3);
    for (int i = 0; i < r.count; ++i) {
        SCOPED_TRACE(i);
        const double v = p.volts[std::size_t(i)];
        EXPECT_EQ(r.voltage[i], p.volts[std::size_t(i)]);
        // The sensor hears the step's v volts rms: v * 1000 mV * 1.412 / 30 mV/mm.
        EXPECT_NEAR(r.displacementMm[i], v * 1000 * 1.412 / 30, 2e-4 * v * 1000 * 1.412 / 30);
        const double d2 = 100 * kA2 * std::numbers::sqrt2 * v / 2;
        EXPECT_NEAR(r.d2Pct[i], d2, 2e-3 * d2);
        EXPECT_LT(r.d3Pct[i], 1e-3);
        EXPECT_NEAR(r.thdPct[i], d2 / std::sqrt(1 + std::pow(d2 / 100, 2)), 2e-3 * d2);
    }
    EXPECT_LT(r.thdPct[2], 2.5f);
    EXPECT_GE(r.thdPct[3], 2.5f);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(KorvoVoltageRunLoop, IntermodulationAboveHalfTheRateWarnsAtEveryStep) {
    Left(0.0, {1.0, kA2});
    DisplaceSetup& s = *DisplaceSetupGet();
    s.DisplacementF1 = 2500;
    s.DisplacementSamplerate = 44100;
    s.DisplacementMeasureIMD = 1;
    s.DisplacementDoMeasure = 1;
    s.DisplacementVoltageStart = 0.2f;
    s.DisplacementVoltageStop = 0.4f;
    s.DisplacementNumVoltageSteps = 2;
    s.DisplacementIntraDelay = 0;
    KorvoVoltagePlan p;
    std::string msg;
    ASSERT_TRUE(KorvoPlanDisplacement(s, *KorvoDeviceSetupGet(), p, msg)) << msg;
    ASSERT_TRUE(run->Start(p, rx.target.Handle()));
    RunToEnd();
    DisplaceKorvoData& r = KorvoDisplaceData();
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.imdMeasured, 1);
    EXPECT_EQ(warnings, std::vector<std::string>(3, "Error: IMD frequency f2+2f1 > samplerate/2!"));
    for (int i = 0; i < r.count; ++i) {
        SCOPED_TRACE(i);
        // The first tone's peak from the sensor (the plain right wire).
        const double a1 = r.displacementMm[i] * 30 / 1.412 / 1000 * std::numbers::sqrt2;
        EXPECT_NEAR(a1, 0.2 * (i + 2) / 2 * kKorvoCrest41 * 0.8, 0.05);
        // x^2 puts a2 A1 A2 at f2 - f1 (f2 + f1 lies above 22050 Hz and counts 0).
        EXPECT_NEAR(r.md2Pct[i], 100 * kA2 * a1, 2e-3 * 100 * kA2 * a1);
        EXPECT_LT(r.md3Pct[i], 1e-3);
        EXPECT_NEAR(r.d2Pct[i], 100 * kA2 * a1 / 2, 2e-3 * 100 * kA2 * a1 / 2);
    }
}

TEST_F(KorvoVoltageRunLoop, ALateRecordAfterStopAddsNothing) {
    Left(0.0);
    LinearityKorvoData& r = KorvoLinearityData();
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    // The first record completes; its message waits in the queue.
    for (int i = 0; i < 20 && KorvoRecIsActive(); ++i) ASSERT_TRUE(testloop::LoopbackStep(lb, 4096));
    ASSERT_EQ(KorvoRecIsActive(), 0);
    run->Stop();  // "Record" released
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    plat::DispatchPostedMessages();
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(ended, 0);

    // Stopped and started again before the message arrives: the new run's
    // first record goes on and the old one is not analysed.
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    for (int i = 0; i < 20 && KorvoRecIsActive(); ++i) ASSERT_TRUE(testloop::LoopbackStep(lb, 4096));
    run->Stop();
    Left(-6.0);
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    plat::DispatchPostedMessages();
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(audio::WaveIsInputOpen());
    RunToEnd();
    ASSERT_EQ(r.count, 3);
    for (int i = 0; i < r.count; ++i) EXPECT_NEAR(r.responseV[i] / r.excitationV[i], std::pow(10, -6 / 20.0), 1e-5);
}

TEST_F(KorvoVoltageRunLoop, StopDuringThePauseKeepsThePointsSoFar) {
    // The window closes while its pause timer runs; a timer that still fires calls NextStep.
    onPause = [this] { run->Stop(); };
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    RunToEnd();
    EXPECT_EQ(KorvoLinearityData().count, 1);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(run->StepIndex(), 0);
}

TEST_F(KorvoVoltageRunLoop, AnOutputThatFailsEndsTheRunWithTheFlagClear) {
    lb.FailOpen(audio::WaveDir::Out, 4);
    LinearityKorvoData& r = KorvoLinearityData();
    EXPECT_FALSE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.size(), 1u);  // the play/record layer's message
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    lb.FailOpen(audio::WaveDir::Out, 0);

    // A later step that cannot start ends the run after the points so far.
    onPause = [this] { lb.FailOpen(audio::WaveDir::Out, 4); };
    ASSERT_TRUE(run->Start(Linearity(0.1f, 0.3f, 3), rx.target.Handle()));
    RunToEnd();
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(ended, 2);
    lb.FailOpen(audio::WaveDir::Out, 0);
}

// A first step the devices refuse leaves each kind's record as it was (the
// points and the file they came from); a start that opens replaces it.
TEST_F(KorvoVoltageRunLoop, ARefusedStartKeepsEachKindsRecord) {
    DisplaceKorvoData& displace = KorvoDisplaceData();
    DistortionKorvoData& distortion = KorvoDistortionData();
    LinearityKorvoData& linearity = KorvoLinearityData();
    displace.PushVoltage(0.2f);
    displace.path.SetPath("/data/woofer.vdx");
    displace.freq1 = 40.0f;
    distortion.PushPoint(0.2f, 0.1f, 1.5f);
    distortion.path.SetPath("/data/amp.vsd");
    distortion.f1 = 50.0f;
    linearity.PushPoint(0.2f, 0.1f);
    linearity.path.SetPath("/data/amp.vsl");
    linearity.frequency = 60.0f;
    DisplaceSetupGet()->DisplacementVoltageStop = 0.4f;
    DistVStepSetupGet()->VStepDistStop = 0.4f;
    std::string msg;
    KorvoVoltagePlan displacePlan, distortionPlan;
    ASSERT_TRUE(KorvoPlanDisplacement(*DisplaceSetupGet(), *KorvoDeviceSetupGet(), displacePlan, msg)) << msg;
    ASSERT_TRUE(KorvoPlanDistortion(*DistVStepSetupGet(), *KorvoDeviceSetupGet(), distortionPlan, msg)) << msg;
    struct Case {
        const char* name;
        KorvoVoltagePlan plan;
        std::function<std::string()> record;  // count, path and header frequency
    } cases[] = {
        {"displacement", displacePlan,
         [&] { return std::to_string(displace.count) + displace.path.GetFullPath() + std::to_string(displace.freq1); }},
        {"distortion", distortionPlan,
         [&] { return std::to_string(distortion.count) + distortion.path.GetFullPath() + std::to_string(distortion.f1); }},
        {"linearity", Linearity(0.1f, 0.3f, 3),
         [&] { return std::to_string(linearity.count) + linearity.path.GetFullPath() + std::to_string(linearity.frequency); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.record();
        for (const audio::WaveDir dir : {audio::WaveDir::Out, audio::WaveDir::In}) {
            boxes.clear();
            lb.FailOpen(dir, 4);
            EXPECT_FALSE(run->Start(c.plan, rx.target.Handle()));
            lb.FailOpen(dir, 0);
            EXPECT_EQ(KorvoIsMeasuring(), 0);
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(audio::WaveIsOutputOpen());
            EXPECT_FALSE(audio::WaveIsInputOpen());
            EXPECT_EQ(c.record(), before);
        }
        ASSERT_TRUE(run->Start(c.plan, rx.target.Handle()));
        EXPECT_NE(c.record(), before);
        run->Stop();
    }
}

}  // namespace
