// Tumo measuring from its menus under Xvfb on a pumped virtual loopback with
// an 8-ohm load behind the 100-ohm reference resistor: Record > Start in FFT
// mode draws the curve and the panes show the levels, the run ends after the
// set averages; in stepped-sine mode the points grow step by step and
// Record > Stop ends the run.
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/numbers.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_pump.h"
#include "tests/support/loopback_step.h"
#include "tests/tumo/driver_model.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_calibrate_dlg.h"
#include "tumo/tumo_calibration.h"
#include "tumo/tumo_file.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_setup_dlg.h"
#include "tumo/tumo_tsp_dlg.h"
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
        testloop::RunUntil(lb, done, [] { testgui::Pump(1); }, limit);
    }
    // A short stepped-sine run: 100 to 400 Hz at 8 kHz, short steps, no pause.
    static void QuickSteps(TumoMeasureSetup& s) {
        s.SampleRate = 8000;
        s.LowCutOffHz = 100;
        s.HighCutOffHz = 400;
        s.IntgTime = 0.001f;
        s.TransitTime = 0.0f;
        s.IntraDelay = 0.0f;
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
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Tumo"));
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
    QuickSteps(s);
    // A document from a file: the measurement clears it and its path, without asking.
    Doc().SetFilename(wxS("/tmp/woofer.tum"), true);
    Doc().Modify(true);
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(frame->Measurement()->SteppedRunning());
    EXPECT_TRUE(Doc().GetFilename().empty());
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Tumo"));
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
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

// Record > Start that the devices refuse, in both modes: a [Loopback] key the
// loopback cannot read (nothing opens) and an input that does not open beside
// a playing output. The opened document keeps its curve, its name and its
// modified flag; the refusal is said once. Mended, the start clears it.
TEST_F(TumoMeasureFrame, ARefusedStartKeepsTheDocumentAndASucceedingOneClearsIt) {
    const testgui::LoopbackKeys keys(lb, *profile);
    auto writeLoopback = [&](const std::string& lines) { keys.Write("Latency=i:0\n" + lines); };
    const std::filesystem::path file = File("woofer.tum", TumEncode(tumotest::Curve(12, 6), "free air"));
    chosen = file;
    Menu(wxID_OPEN);
    ASSERT_EQ(Doc().model.curve.count, 12);
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    QuickSteps(s);
    for (const int generator : {kTumoGenPinkPeriodic, kTumoGenSine}) {
        TumoGenSetupGet()->GeneratorType = generator;
        frame->InitTopBar();
        for (const bool modified : {false, true}) {
            for (const bool badKey : {true, false}) {
                SCOPED_TRACE(testing::Message() << "generator " << generator << (badKey ? " bad key" : " input fails")
                                                << (modified ? " modified" : ""));
                writeLoopback(badKey ? "LeftNetwork=s:TS 6 50 4\n" : "LeftNetwork=s:R 8\n");
                if (!badKey) lb.FailOpen(audio::WaveDir::In, audio::kWaveErrAllocated);
                Doc().Modify(modified);
                testgui::RecordedBoxes().clear();
                Menu(CommandId(kRecordStart));
                testgui::Pump(20);
                lb.FailOpen(audio::WaveDir::In, 0);
                EXPECT_FALSE(frame->Measurement()->Running());
                EXPECT_FALSE(audio::WaveIsOutputOpen());
                EXPECT_FALSE(audio::WaveIsInputOpen());
                EXPECT_EQ(testgui::RecordedBoxes().size(), 1u) << LastBox();
                if (badKey) EXPECT_NE(LastBox().find("LeftNetwork: TS needs Re, fs, Qms and Qes"), std::string::npos);
                EXPECT_EQ(Doc().model.curve.count, 12);
                EXPECT_EQ(Doc().model.note, "free air");
                EXPECT_EQ(Doc().GetFilename().utf8_string(), file.string());
                EXPECT_EQ(Doc().IsModified(), modified);
                frame->UpdateTitle();
                EXPECT_EQ(frame->GetTitle(), wxS("woofer.tum - Tumo"));
            }
        }
    }
    // The file mended: the start clears the document.
    writeLoopback("LeftNetwork=s:R 8\n");
    testgui::RecordedBoxes().clear();
    Doc().Modify(false);
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(frame->Measurement()->Running()) << LastBox();
    EXPECT_EQ(Doc().model.curve.count, 0);
    EXPECT_TRUE(Doc().GetFilename().empty());
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Tumo"));
    Menu(CommandId(kRecordStop));
}

// Nothing reaches either input (the generator's cable pulled): Record > Start
// in FFT mode ends at the first record with the message and stores no value.
TEST_F(TumoMeasureFrame, SilentInputsEndTheRunWithTheMessageAndNoFrame) {
    audio::LoopbackSettings ls = lb.Settings();
    ls.left.gainDb = ls.right.gainDb = -200;
    lb.SetSettings(ls);
    TumoMeasureSetupGet()->AvgType = 1;
    TumoMeasureSetupGet()->NumAverages = 2;
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(audio::WaveIsInputOpen());
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    EXPECT_FALSE(frame->Measurement()->Running());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_TRUE(Enabled(CommandId(kRecordStart)));
    EXPECT_EQ(frame->Measurement()->FrameCount(), 0);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, kTumoNoSignalText);
    const TumoCurve& c = Doc().model.curve;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(c.magnitude[i], 0.0f) << "a value was stored at " << i;
}

// An open load (both inputs hear the generator) in FFT mode, uncalibrated:
// every run says once that no current flows, whatever ran before it; a run
// of the set averages that ends by itself and a run without averaging that
// Record > Stop ends, each twice. No run stores a point.
TEST_F(TumoMeasureFrame, AnOpenLoadIsSaidOnceInEveryRun) {
    audio::LoopbackSettings ls = lb.Settings();
    ls.left = {};
    lb.SetSettings(ls);
    ASSERT_EQ(TumoCalibrationGet()->fftLength, 0);  // not calibrated
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.NumAverages = 3;
    for (const int averaging : {1, 1, 0, 0}) {
        SCOPED_TRACE(testing::Message() << "averaging " << averaging);
        s.AvgType = averaging;
        testgui::RecordedBoxes().clear();
        Menu(CommandId(kRecordStart));
        ASSERT_TRUE(audio::WaveIsInputOpen());
        if (averaging != 0) {
            RunUntil([] { return !audio::WaveIsInputOpen(); });
            EXPECT_EQ(frame->Measurement()->FrameCount(), 3);
        } else {
            RunUntil([] { return !testgui::RecordedBoxes().empty(); }, 40 * 32768);
            Menu(CommandId(kRecordStop));
        }
        EXPECT_FALSE(audio::WaveIsInputOpen());
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << "said once in the run";
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, kTumoNoCurrentText);
        EXPECT_EQ(Doc().model.curve.count, 0);
    }
}

}  // namespace

namespace {

wxTextCtrl* EditIn(wxWindow& w, int id) { return dynamic_cast<wxTextCtrl*>(w.FindWindow(id)); }
wxChoice* ChoiceIn(wxWindow& w, int id) { return dynamic_cast<wxChoice*>(w.FindWindow(id)); }

TEST_F(TumoMeasureFrame, MeasurementSetupOkCopiesItsValuesAndRefusesOutOfRange) {
    bool refusedKeptOpen = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CAnalysisSetup&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Measurement Setup"));
        EXPECT_EQ(EditIn(dlg, CAnalysisSetup::kRref)->GetValue(), wxS("100"));
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_measurement_setup");
        EditIn(dlg, CAnalysisSetup::kRref)->SetValue(wxS("47"));
        ChoiceIn(dlg, CAnalysisSetup::kAveraging)->SetSelection(1);
        ChoiceIn(dlg, CAnalysisSetup::kResolution)->SetSelection(1);
        EditIn(dlg, CAnalysisSetup::kIntg)->SetValue(wxS("350"));
        EditIn(dlg, CAnalysisSetup::kMaxAverages)->SetValue(wxS("20000"));
        testgui::Press(dlg, wxID_OK);
        refusedKeptOpen = dlg.IsModal() && LastBox().find("10000") != std::string::npos;
        EditIn(dlg, CAnalysisSetup::kMaxAverages)->SetValue(wxS("12"));
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kMeasurementSetup));
    EXPECT_TRUE(refusedKeptOpen) << LastBox();
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    EXPECT_EQ(s.ReferenceResistor, 47.0f);
    EXPECT_EQ(s.AvgType, 1);
    EXPECT_EQ(s.SwResolution, 48);
    EXPECT_FLOAT_EQ(s.IntgTime, 0.35f);
    EXPECT_EQ(s.NumAverages, 12);
    EXPECT_EQ(ChoiceIn(*frame->Bar(kBarTop), kAvgCombo)->GetStringSelection(), wxS("Linear"));

    // Default shows the built-in values; Cancel keeps the record.
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(EditIn(d, CAnalysisSetup::kRref)->GetValue(), wxS("47"));
        testgui::Press(d, CAnalysisSetup::kDefault);
        EXPECT_EQ(EditIn(d, CAnalysisSetup::kRref)->GetValue(), wxS("100"));
        EXPECT_EQ(EditIn(d, CAnalysisSetup::kMaxAverages)->GetValue(), wxS("100"));
        testgui::Press(d, wxID_CANCEL);
    });
    Menu(CommandId(kMeasurementSetup));
    EXPECT_EQ(s.ReferenceResistor, 47.0f);

    // Not while the devices are open.
    Menu(CommandId(kRecordStart));
    EXPECT_FALSE(Enabled(CommandId(kMeasurementSetup)));
    EXPECT_FALSE(Enabled(CommandId(kAudioDevices)));
    Menu(CommandId(kRecordStop));
    EXPECT_TRUE(Enabled(CommandId(kMeasurementSetup)));
}

TEST_F(TumoMeasureFrame, GeneratorDialogPlaysItsTestSineAndOkSwitchesToSteppedSine) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SampleRate = 48000;
    s.FFTLength = 32768;
    std::string shown;
    float held = 0;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CGenDlg&>(d);
        ChoiceIn(dlg, CGenDlg::kType)->SetSelection(1);
        EditIn(dlg, CGenDlg::kSineFreq)->SetValue(wxS("1000"));
        auto* test = dynamic_cast<wxToggleButton*>(dlg.FindWindow(CGenDlg::kTest));
        test->SetValue(true);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, CGenDlg::kTest);
        e.SetEventObject(test);
        e.SetInt(1);
        test->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        shown = EditIn(dlg, CGenDlg::kSineFreq)->GetValue().utf8_string();
        testloop::StepRules rules;
        rules.idle = [] { testgui::Pump(); };
        for (int i = 0; i < 6; ++i) testloop::LoopbackStep(lb, 4096, rules);
        testgui::PumpUntil([&] { return dlg.HeldRight() > 0.5f; }, 2000);
        held = dlg.HeldRight();
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_generator_setup");
        ChoiceIn(dlg, CGenDlg::kLevel)->SetSelection(20);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kGeneratorSetup));
    EXPECT_EQ(shown, "1000.488");
    // 0.95 of full scale on the reference input.
    EXPECT_NEAR(held, 0.95f, 0.01f);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    const TumoGenSetup& gen = *TumoGenSetupGet();
    EXPECT_EQ(gen.GeneratorType, kTumoGenSine);
    EXPECT_EQ(s.SteppedSineMode, 1);
    EXPECT_EQ(gen.GenLevel, -20.0f);
    EXPECT_FLOAT_EQ(s.GeneratorLevel, -19.0f);
    EXPECT_NEAR(gen.sineFrequency, 1000.488f, 0.001f);
    EXPECT_EQ(ChoiceIn(*frame->Bar(kBarTop), kGenCombo)->GetStringSelection(), wxS("Stepped Sine"));
    EXPECT_FALSE(frame->Bar(kBarTop)->FindWindow(kAvgCombo)->IsEnabled());
}

TEST_F(TumoMeasureFrame, SoundcardSetupListsTheDevicesAndKeepsTheChoice) {
    TumoDeviceSetupGet()->InpDeviceNum = 7;  // not listed: the first entry is shown
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Soundcard Setup"));
        auto* in = ChoiceIn(d, 1020);
        auto* out = ChoiceIn(d, 1021);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(in->GetStringSelection().utf8_string(), audio::LoopbackDriver::kDeviceName);
        // Only the two lists: no measuring chain, format or file buttons.
        int edits = 0, buttons = 0;
        std::function<void(wxWindow*)> count = [&](wxWindow* w) {
            for (wxWindow* c : w->GetChildren()) {
                edits += dynamic_cast<wxTextCtrl*>(c) != nullptr;
                buttons += dynamic_cast<wxButton*>(c) != nullptr;
                count(c);
            }
        };
        count(&d);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(buttons, 2);
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kAudioDevices));
    EXPECT_EQ(TumoDeviceSetupGet()->InpDeviceNum, 0);
    EXPECT_EQ(TumoDeviceSetupGet()->OutDeviceNum, 0);
}

}  // namespace

namespace {

TEST_F(TumoMeasureFrame, ChangingTheAveragingRestartsARunningMeasurement) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.AvgType = 0;
    s.NumAverages = 2;
    frame->InitTopBar();
    Menu(CommandId(kRecordStart));
    RunUntil([&] { return Doc().model.curve.magnitude[100] > 1.0f; });
    auto* view = dynamic_cast<CTumoView*>(Doc().GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->averageCount, 0);  // no averaging: nothing counted
    ASSERT_TRUE(audio::WaveIsInputOpen());

    auto* avg = dynamic_cast<wxChoice*>(frame->Bar(kBarTop)->FindWindow(kAvgCombo));
    avg->SetSelection(1);
    wxCommandEvent e(wxEVT_CHOICE, kAvgCombo);
    e.SetEventObject(avg);
    e.SetInt(1);
    avg->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(s.AvgType, 1);
    EXPECT_TRUE(audio::WaveIsInputOpen());   // started again
    EXPECT_TRUE(audio::WaveIsOutputOpen());  // the excitation too
    EXPECT_EQ(frame->Measurement()->FrameCount(), 0);
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    EXPECT_EQ(frame->Measurement()->FrameCount(), 2);
    EXPECT_EQ(view->averageCount, 2);
}

}  // namespace

namespace {

TEST_F(TumoMeasureFrame, ResetRestartsTheViewsAverageButNotTheFramesCount) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.AvgType = 1;
    s.NumAverages = 4;
    Menu(CommandId(kRecordStart));
    TumoMeasurement* m = frame->Measurement();
    auto* view = dynamic_cast<CTumoView*>(Doc().GetFirstView());
    ASSERT_NE(view, nullptr);
    RunUntil([&] { return m->FrameCount() >= 2; });
    ASSERT_EQ(m->FrameCount(), 2);
    EXPECT_EQ(view->averageCount, 2);
    testgui::Press(*frame->Bar(kBarTop), kResetButton);
    RunUntil([&] { return m->FrameCount() >= 3; });
    EXPECT_EQ(view->averageCount, 1);
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    EXPECT_EQ(m->FrameCount(), 4);  // the run still ends after the set frames
    EXPECT_EQ(view->averageCount, 2);
}

TEST_F(TumoMeasureFrame, ClosingTheWindowDuringARunClosesBothDevices) {
    Menu(CommandId(kRecordStart));
    RunUntil([&] { return Doc().model.curve.magnitude[100] > 1.0f; });
    ASSERT_TRUE(audio::WaveIsInputOpen());
    Stop();  // closes and destroys the frame
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
}

}  // namespace

namespace {

void Toggle(wxWindow& dlg, int id, bool on) {
    auto* button = dynamic_cast<wxToggleButton*>(dlg.FindWindow(id));
    ASSERT_NE(button, nullptr);
    button->SetValue(on);
    wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
    e.SetEventObject(button);
    e.SetInt(on);
    button->GetEventHandler()->ProcessEvent(e);
}

bool Checked(wxFrame* frame, int id) {
    frame->GetMenuBar()->UpdateMenus();
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    return item && item->IsChecked();
}

// Record > Calibrate with both inputs on the generator, the right one 1 dB
// low and 3 frames late: the dialog measures and holds the difference, OK
// stores it (the item is checked), the impedance then reads right; over a
// stored calibration OK keeps it, Uncalibrate and OK remove it.
TEST_F(TumoMeasureFrame, CalibrateMeasuresTheChannelDifferenceAndTheImpedanceReadsRightAfterwards) {
    audio::LoopbackSettings ls = lb.Settings();
    ls.left = {};
    ls.right.gainDb = -1.0;
    ls.right.delay = 3;
    lb.SetSettings(ls);
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    ASSERT_EQ(s.FFTLength, 32768);
    ASSERT_EQ(s.SampleRate, 48000);
    EXPECT_TRUE(Enabled(CommandId(kCalibrate)));
    EXPECT_FALSE(Checked(frame, CommandId(kCalibrate)));
    std::string before, after;
    int periods = 0;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<tumo::CCalibrateDlg&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Calibrate Input Channels"));
        EXPECT_EQ(EditIn(dlg, tumo::CCalibrateDlg::kLength)->GetValue(), wxS("32768"));
        EXPECT_EQ(EditIn(dlg, tumo::CCalibrateDlg::kRate)->GetValue(), wxS("48000"));
        EXPECT_EQ(ChoiceIn(dlg, tumo::CCalibrateDlg::kVolume)->GetStringSelection(), wxS("0dB"));
        before = EditIn(dlg, tumo::CCalibrateDlg::kStatus)->GetValue().utf8_string();
        EditIn(dlg, tumo::CCalibrateDlg::kAverages)->SetValue(wxS("4"));
        Toggle(dlg, tumo::CCalibrateDlg::kCalibrate, true);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        EXPECT_FALSE(ChoiceIn(dlg, tumo::CCalibrateDlg::kVolume)->IsEnabled());
        RunUntil([&] { return !audio::WaveIsInputOpen(); }, 400000);
        testgui::PumpUntil([&] { return dlg.HeldLength() != 0; }, 2000);
        periods = dlg.Periods();
        after = EditIn(dlg, tumo::CCalibrateDlg::kStatus)->GetValue().utf8_string();
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(ChoiceIn(dlg, tumo::CCalibrateDlg::kVolume)->IsEnabled());
        EXPECT_FALSE(dynamic_cast<wxToggleButton*>(dlg.FindWindow(tumo::CCalibrateDlg::kCalibrate))->GetValue());
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_calibrate");
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kCalibrate));
    EXPECT_EQ(before, "Not calibrated!");
    EXPECT_EQ(periods, 4);
    EXPECT_EQ(after, "Calibrated for:\r\n\r\nSeq.length: 32768\r\n\r\nFs: 48000 Hz\r\n\r\nChannel diff: 1.00dB");
    EXPECT_TRUE(testgui::RecordedBoxes().empty()) << LastBox();
    EXPECT_EQ(TumoCalibrationGet()->fftLength, 32768);
    EXPECT_EQ(TumoCalibrationGet()->sampleRate, 48000);
    EXPECT_TRUE(Checked(frame, CommandId(kCalibrate)));

    // The 8-ohm load on the left input: it reads right through the calibration.
    ls.left.hasNetwork = true;
    ls.left.network.kind = LoopbackNetwork::Resistor;
    ls.left.network.r = 8;
    lb.SetSettings(ls);
    s.AvgType = 1;
    s.NumAverages = 2;
    Menu(CommandId(kRecordStart));
    EXPECT_FALSE(Enabled(CommandId(kCalibrate)));  // not while the devices are open
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    const TumoCurve& c = Doc().model.curve;
    ASSERT_GT(c.count, 100);
    for (int i = 0; i < c.count; ++i) {
        ASSERT_NEAR(c.magnitude[i], 8.0, 0.016) << c.frequency[i];
        ASSERT_NEAR(c.phase[i], 0.0, 0.2) << c.frequency[i];
    }

    // Over the stored calibration OK keeps it; Uncalibrate and OK remove it.
    const std::vector<float> stored(TumoCalSpectrum(), TumoCalSpectrum() + 32768);
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(EditIn(d, tumo::CCalibrateDlg::kStatus)->GetValue().utf8_string(), after);
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kCalibrate));
    EXPECT_EQ(TumoCalibrationGet()->fftLength, 32768);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), TumoCalSpectrum()));
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Press(d, tumo::CCalibrateDlg::kUncalibrate);
        EXPECT_EQ(EditIn(d, tumo::CCalibrateDlg::kStatus)->GetValue(), wxS("Not calibrated!"));
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kCalibrate));
    EXPECT_EQ(TumoCalibrationGet()->fftLength, 0);
    EXPECT_EQ(TumoCalibrationGet()->ratio, 1.0f);
    EXPECT_FALSE(Checked(frame, CommandId(kCalibrate)));
}

// A driver measured in free air through the loopback in FFT mode and kept as
// the overlay, then in a closed box: Analyze > Closed box method gives the
// driver's Fs, Qts and Vas.
TEST_F(TumoMeasureFrame, ClosedBoxDialogFromTheAnalyzeMenuGivesTheMeasuredDriversParameters) {
    const int rate = 8000;
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SampleRate = rate;
    s.AvgType = 1;
    s.NumAverages = 2;
    s.LowCutOffHz = 10;
    s.HighCutOffHz = 3000;
    tumotest::Driver freeAir, box = tumotest::InBox(0.020);
    freeAir.le = box.le = 0.0003;
    auto measure = [&](const tumotest::Driver& d) {
        audio::LoopbackSettings ls = lb.Settings();
        ls.left.network.kind = LoopbackNetwork::Driver;
        ls.left.network.re = d.re;
        ls.left.network.fs = d.fs;
        ls.left.network.qms = d.qms;
        ls.left.network.qes = d.qes;
        ls.left.network.le = d.le;
        lb.SetSettings(ls);
        Menu(CommandId(kRecordStart));
        RunUntil([] { return !audio::WaveIsInputOpen(); });
    };
    measure(freeAir);
    Menu(CommandId(kOverlaySet));
    ASSERT_GT(Doc().model.overlay.count, 100);
    measure(box);
    EXPECT_TRUE(Enabled(CommandId(kTspClosedBox)));
    TspEstimate e;
    std::string text;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CDlgEstTspBox&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Loudspeaker Parameters - Closed Box Method"));
        EditIn(dlg, CDlgEstTsp::kRe)->SetValue(wxS("6"));
        EditIn(dlg, CDlgEstTsp::kDiameter)->SetValue(wxS("15"));
        EditIn(dlg, CDlgEstTsp::kVolume)->SetValue(wxS("20"));
        testgui::Press(dlg, CDlgEstTsp::kCalculate);
        e = dlg.Estimate();
        text = EditIn(dlg, CDlgEstTsp::kText)->GetValue().utf8_string();
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_tsp_closed_box");
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kTspClosedBox));
    EXPECT_TRUE(testgui::RecordedBoxes().empty()) << LastBox();
    ASSERT_TRUE(e.state & kTspMechanical) << text;
    EXPECT_NEAR(e.r.Fs, 50, 1.5);
    EXPECT_NEAR(e.r.Qt, 0.4444, 0.4444 * 0.03);
    EXPECT_NEAR(e.r.Vas, 0.040, 0.040 * 0.03);
    EXPECT_NE(text.find("Closed Box Method:"), std::string::npos) << text;
    EXPECT_EQ(TumoTspSetupGet()->boxVolume, 20.0f);
    EXPECT_EQ(TumoTspSetupGet()->TspResistor, 6.0f);
}

}  // namespace

namespace {

// Generate plays the excitation with the level monitor; 3.5 dB between the
// inputs warns and is refused (the status stays), 2.5 dB warns and is held;
// Cancel stores nothing.
TEST_F(TumoMeasureFrame, CalibrateWarnsAboveTwoDbRefusesFromThreeAndCancelStoresNothing) {
    audio::LoopbackSettings ls = lb.Settings();
    ls.left = {};
    lb.SetSettings(ls);
    std::vector<std::string> statuses;
    std::vector<std::size_t> boxes;
    float heldRight = 0;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<tumo::CCalibrateDlg&>(d);
        Toggle(dlg, tumo::CCalibrateDlg::kGenerate, true);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        RunUntil([&] { return dlg.PeakRightHeld() > 0.1f; }, 100000);
        heldRight = dlg.PeakRightHeld();
        Toggle(dlg, tumo::CCalibrateDlg::kGenerate, false);
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        // The spin steps the averages within 1 ... 1000.
        auto spin = [&](wxEventType type) {
            wxWindow* button = dlg.FindWindow(tumo::CCalibrateDlg::kAveragesSpin);
            wxSpinEvent e(type, tumo::CCalibrateDlg::kAveragesSpin);
            e.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(e);
            return EditIn(dlg, tumo::CCalibrateDlg::kAverages)->GetValue();
        };
        EditIn(dlg, tumo::CCalibrateDlg::kAverages)->SetValue(wxS("999"));
        EXPECT_EQ(spin(wxEVT_SPIN_UP), wxS("1000"));
        EXPECT_EQ(spin(wxEVT_SPIN_UP), wxS("1000"));
        EXPECT_EQ(spin(wxEVT_SPIN_DOWN), wxS("999"));
        for (double db : {-3.5, -2.5}) {
            ls.right.gainDb = db;
            lb.SetSettings(ls);
            Toggle(dlg, tumo::CCalibrateDlg::kCalibrate, true);
            // Calibrate released: the capture ends once two periods are summed.
            RunUntil([&] { return dlg.Periods() >= 2; }, 200000);
            Toggle(dlg, tumo::CCalibrateDlg::kCalibrate, false);
            RunUntil([&] { return !audio::WaveIsInputOpen(); }, 200000);
            EXPECT_LE(dlg.Periods(), 4);
            testgui::PumpUntil([&] { return testgui::RecordedBoxes().size() > boxes.size(); }, 2000);
            boxes.push_back(testgui::RecordedBoxes().size());
            statuses.push_back(EditIn(dlg, tumo::CCalibrateDlg::kStatus)->GetValue().utf8_string());
        }
        testgui::Press(dlg, wxID_CANCEL);
    });
    Menu(CommandId(kCalibrate));
    EXPECT_GT(heldRight, 0.1f);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(boxes, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(LastBox().rfind("Something is wrong: channel difference larger than 2dB!", 0), 0u) << LastBox();
    EXPECT_EQ(statuses[0], "Not calibrated!");
    EXPECT_NE(statuses[1].find("Channel diff: 2.50dB"), std::string::npos) << statuses[1];
    EXPECT_EQ(TumoCalibrationGet()->fftLength, 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
}

}  // namespace

// The README's steps on the loopback that reads the profile's file at each
// open, as the program's own does: Record > Calibrate while the file sets no
// load (the right input 1 dB low and 3 frames late), then, Tumo still
// running, the load and a 47-ohm reference resistor written into the file,
// the resistor entered in Setup > Measurement and Record > Start: the curve
// is the simulated driver's closed form from 20 Hz to 20 kHz. A load typed
// wrong in the file is then named in the device's message and nothing opens.
TEST_F(TumoMeasureFrame, TheReadmeStepsCalibrateThenMeasureALoadWrittenIntoTheFileWhileTumoRuns) {
    const testgui::LoopbackKeys keys(lb, *profile);
    auto writeLoopback = [&](const std::string& lines) {
        keys.Write("Latency=i:0\nRightGainDb=s:-1\nRightDelay=i:3\n" + lines);
    };
    writeLoopback("");
    testgui::OnNextModal([&](wxDialog& d) {
        Toggle(d, tumo::CCalibrateDlg::kCalibrate, true);
        RunUntil([&] { return !audio::WaveIsInputOpen(); }, 400000);
        testgui::PumpUntil([&] { return dynamic_cast<tumo::CCalibrateDlg&>(d).HeldLength() != 0; }, 2000);
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kCalibrate));
    ASSERT_TRUE(testgui::RecordedBoxes().empty()) << LastBox();
    ASSERT_TRUE(Checked(frame, CommandId(kCalibrate)));

    writeLoopback("LeftNetwork=s:TS 6 50 4 0.5 0.0003\nNetworkRref=s:47\n");
    testgui::OnNextModal([&](wxDialog& d) {
        EditIn(d, CAnalysisSetup::kRref)->SetValue(wxS("47"));
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kMeasurementSetup));
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.AvgType = 1;
    s.NumAverages = 2;
    Menu(CommandId(kRecordStart));
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    ASSERT_TRUE(testgui::RecordedBoxes().empty()) << LastBox();
    const TumoCurve& c = Doc().model.curve;
    ASSERT_GT(c.count, 100);
    EXPECT_NEAR(c.frequency[0], 20.0f, 0.1f);
    EXPECT_GT(c.frequency[c.count - 1], 19900.0f);
    tumotest::Driver d;
    d.le = 0.0003;
    for (int i = 0; i < c.count; ++i) {
        const std::complex<double> z = tumotest::ModelZ(d, c.frequency[i]);
        ASSERT_NEAR(c.magnitude[i], std::abs(z), 0.01 * std::abs(z)) << c.frequency[i];
        ASSERT_NEAR(c.phase[i], std::arg(z) * 180 / std::numbers::pi, 0.5) << c.frequency[i];
    }

    writeLoopback("LeftNetwork=s:TS 6 50 4\nNetworkRref=s:47\n");
    testgui::RecordedBoxes().clear();
    Menu(CommandId(kRecordStart));
    testgui::Pump(20);
    EXPECT_NE(LastBox().find("LeftNetwork: TS needs Re, fs, Qms and Qes"), std::string::npos) << LastBox();
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
}
