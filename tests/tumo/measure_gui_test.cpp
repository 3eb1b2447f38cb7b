// Tumo measuring from its menus under Xvfb on a pumped virtual loopback with
// an 8-ohm load behind the 100-ohm reference resistor: Record > Start in FFT
// mode draws the curve and the panes show the levels, the run ends after the
// set averages; in stepped-sine mode the points grow step by step and
// Record > Stop ends the run.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <wx/statusbr.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/numbers.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_step.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_view.h"

using namespace tumo_id;

namespace {

struct TumoMeasureFrame : tumotest::TumoFrame {
    void SetUp() override {
        TumoFrame::SetUp();
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::LoopbackSettings s;
        s.latency = 0;
        s.left.hasNetwork = true;
        s.left.network.kind = LoopbackNetwork::Resistor;
        s.left.network.r = 8;
        s.networkRref = 100;
        lb.SetSettings(s);
        ASSERT_TRUE(Start());
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        TumoFrame::TearDown();
    }
    // Pumps the loopback until done (bounded), letting the toolkit run between steps.
    void RunUntil(const std::function<bool()>& done, std::int64_t limit = 4000000) {
        testloop::StepRules rules;
        rules.idle = [] { testgui::Pump(); };
        for (std::int64_t t = 0; t < limit && !done(); t += 4096) {
            if (audio::WaveIsInputOpen() || audio::WaveIsOutputOpen()) {
                if (!testloop::LoopbackStep(lb, 4096, rules)) return;
            }
            testgui::Pump(1);
        }
    }
    std::string Pane(int i) { return frame->GetStatusBar()->GetStatusText(i).utf8_string(); }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

TEST_F(TumoMeasureFrame, RecordStartInFftModeDrawsTheImpedanceUntilTheAverages) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    ASSERT_EQ(s.SteppedSineMode, 0);
    s.AvgType = 1;
    s.NumAverages = 2;
    EXPECT_TRUE(Enabled(CommandId(kRecordStart)));
    EXPECT_FALSE(Enabled(CommandId(kRecordStop)));
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(audio::WaveIsInputOpen());
    EXPECT_FALSE(Enabled(CommandId(kRecordStart)));
    EXPECT_TRUE(Enabled(CommandId(kRecordStop)));
    EXPECT_EQ(frame->GetTitle(), "Untitled - Tumo");
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(frame->Measurement()->FrameCount(), 2);
    const TumoCurve& c = Doc().model.curve;
    ASSERT_GT(c.count, 100);
    EXPECT_NEAR(c.magnitude[c.count / 2], 8.0, 0.05);
    auto* view = dynamic_cast<CTumoView*>(Doc().GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->averageCount, 2);
    // The reference (right) input hears the generator, the left one 8/108 of it.
    EXPECT_EQ(Pane(1).rfind("L:-", 0), 0u) << Pane(1);
    EXPECT_EQ(Pane(2).rfind("R:-", 0), 0u) << Pane(2);
    double left = 0, right = 0;
    ASSERT_TRUE(plat::ParseDouble(Pane(1).substr(2), left));
    ASSERT_TRUE(plat::ParseDouble(Pane(2).substr(2), right));
    EXPECT_NEAR(right - left, 20 * std::log10(108.0 / 8.0), 1.0);
    EXPECT_TRUE(Doc().IsModified());
    testgui::Pump(50);
    testgui::SavePng(testgui::CaptureClient(frame), "tumo_fft_measurement");
}

TEST_F(TumoMeasureFrame, SteppedSineGrowsPointByPointAndStopEndsTheRun) {
    TumoGenSetupGet()->GeneratorType = kTumoGenSine;
    frame->InitTopBar();
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    ASSERT_EQ(s.SteppedSineMode, 1);
    s.SampleRate = 8000;
    s.LowCutOffHz = 100;
    s.HighCutOffHz = 400;
    s.IntgTime = 0.001f;
    s.TransitTime = 0.0f;
    s.IntraDelay = 0.0f;
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(frame->Measurement()->SteppedRunning());
    const TumoCurve& c = Doc().model.curve;
    RunUntil([&] { return c.count >= 5; });
    ASSERT_GE(c.count, 5);
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(c.magnitude[i], 8.0, 0.05);
    EXPECT_EQ(c.cursor, c.count - 1);
    EXPECT_TRUE(Enabled(CommandId(kRecordStop)));
    Menu(CommandId(kRecordStop));
    EXPECT_FALSE(frame->Measurement()->Running());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    const int points = c.count;
    testgui::Pump(50);  // a step timer that was pending stays quiet
    EXPECT_EQ(c.count, points);
    EXPECT_LT(points, int(frame->Measurement()->Frequencies().size()));
}

}  // namespace
