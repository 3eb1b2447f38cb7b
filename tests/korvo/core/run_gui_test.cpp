// Korvo's stepped-sine run from its menus under Xvfb on a pumped virtual
// loopback whose left input hears the generator 6 dB down: Record > Run
// measures every frequency, keeps the previous curve as overlay, leaves the
// opened file's path, shows the levels in the status panes and saves a
// result that reopens equal; Record > Stop discards the step under way and
// gives the commands back; closing the window during a run closes the
// devices; a start the loopback refuses keeps the curve, its name and its
// modified flag; View > Time Record shows the last step's record. Escape pressed
// in the main window is Record > Stop, in the time record it closes it.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/statusbr.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_sweep.h"
#include "korvo/core/korvo_tone.h"
#include "shell/trace/acq_view.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/korvo/core/korvo_frame_fixture.h"
#include "tests/support/loopback_pump.h"
#include "tests/support/loopback_step.h"
#include "tests/support/menu_walk.h"
#include "tests/support/gui_harness.h"

using namespace korvo_id;
namespace fs = std::filesystem;

namespace {

using korvotest::ReadAll;

struct KorvoRunFrame : korvotest::KorvoFrame {
    void SetUp() override {
        KorvoFrame::SetUp();
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::LoopbackSettings s;
        s.latency = 0;
        s.left.gainDb = -6.0;
        lb.SetSettings(s);
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        KorvoFrame::TearDown();
    }
    bool StartWith(const std::string& path = {}) {
        if (!Start(path)) return false;
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        KorvoDeviceSetupGet()->PcmFormat = 5;
        KorvoRunSetup& run = *KorvoRunSetupGet();
        run.KorvoStartFr = 200;
        run.KorvoStopFr = 2000;
        run.KorvoResolution = 6;
        run.KorvoIntgTime = 0.05f;
        run.KorvoIntraPause = 0.0f;
        run.KorvoGenLevel = 0.0f;
        frame->FillRunBar();
        return true;
    }
    // Pumps the loopback until done (bounded), letting the toolkit run between steps.
    void RunUntil(const std::function<bool()>& done, std::int64_t limit = 4000000) {
        testloop::RunUntil(lb, done, [] { testgui::Pump(1); }, limit);
    }
    std::string Pane(int i) { return frame->GetStatusBar()->GetStatusText(i).utf8_string(); }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

TEST_F(KorvoRunFrame, RecordRunMeasuresKeepsThePreviousCurveAndSavesAResultThatReopens) {
    const fs::path previous = File("previous.hsw", korvotest::HswOf(12, 80, "old note"));
    ASSERT_TRUE(StartWith(previous.string()));
    KorvoRunSetupGet()->autoOverlay = 1;
    frame->FillRunBar();
    EXPECT_TRUE(Enabled(CommandId(kRecordRun)));
    EXPECT_FALSE(Enabled(CommandId(kRecordStop)));
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
    // The measuring and editing commands are off while it runs.
    EXPECT_FALSE(Enabled(CommandId(kRecordRun)));
    EXPECT_TRUE(Enabled(CommandId(kRecordStop)));
    for (int id : {CommandId(kAudioDevices), CommandId(kMeasurementSetup), CommandId(kOverlaySet), int(wxID_SAVE),
                   int(wxID_OPEN)})
        EXPECT_FALSE(Enabled(id)) << id;
    // The run's document has no path (Save must not write over the file opened before).
    EXPECT_TRUE(Doc().PathName().empty());
    EXPECT_TRUE(Doc().IsModified());
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Korvo"));
    EXPECT_EQ(Doc().model.note, "");
    // The automatic overlay holds the curve the run replaced.
    ASSERT_EQ(Doc().model.overlays.size(), 1u);
    EXPECT_EQ(Doc().model.overlays[0].count, 12);

    RunUntil([] { return !KorvoIsMeasuring(); });
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    const KorvoData& c = Doc().model.current;
    ASSERT_EQ(c.count, int(frame->Sweep().Frequencies().size()));
    for (int i = 0; i < c.count; ++i) {
        EXPECT_NEAR(c.magnDb[i], -6.0, 0.005) << c.freq[i];
        EXPECT_NEAR(c.phaseDeg[i], 0.0, 0.05) << c.freq[i];
    }
    EXPECT_EQ(c.GetFileName(), "Untitled");
    EXPECT_EQ(Pane(1), " L:-6.0dB");
    EXPECT_EQ(Pane(2), " R:OVRL");
    EXPECT_TRUE(Enabled(CommandId(kRecordRun)));
    EXPECT_FALSE(Enabled(CommandId(kRecordStop)));
    Menu(CommandId(kFitGraphTop));
    testgui::Pump(50);
    testgui::SavePng(testgui::CaptureClient(frame), "korvo_stepped_sine_run");

    // Saved and opened again: the same curve.
    chosen = dir.Path() / "run.hsw";
    Menu(wxID_SAVE);
    ASSERT_EQ(Doc().PathName(), chosen->string());
    EXPECT_EQ(ReadAll(previous), korvotest::HswOf(12, 80, "old note"));
    const std::string saved = ReadAll(*chosen);
    ASSERT_FALSE(saved.empty());
    KorvoDocModel reopened;
    ASSERT_EQ(reopened.Open(saved, "run.hsw", nullptr), "");
    EXPECT_EQ(HswEncode(reopened.current, reopened.note), saved);
    EXPECT_EQ(reopened.current.count, c.count);
    for (int i = 0; i < c.count; ++i) {
        EXPECT_EQ(reopened.current.magnDb[i], c.magnDb[i]);
        EXPECT_EQ(reopened.current.phaseDeg[i], c.phaseDeg[i]);
        EXPECT_EQ(reopened.current.freq[i], c.freq[i]);
    }
}

TEST_F(KorvoRunFrame, StopDiscardsTheStepUnderWayAndGivesTheCommandsBack) {
    ASSERT_TRUE(StartWith());
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1);
    RunUntil([this] { return Doc().model.current.count >= 3; });
    const int points = Doc().model.current.count;
    ASSERT_GE(points, 3);
    // Stop (Esc) while the next step records.
    RunUntil([] { return audio::WaveIsInputOpen() != 0; });
    Menu(CommandId(kRecordStop));
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_TRUE(Enabled(CommandId(kRecordRun)));
    EXPECT_TRUE(Enabled(CommandId(kOverlaySet)));
    RunUntil([] { return !audio::WaveIsInputOpen(); });
    testgui::Pump(20);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(Doc().model.current.count, points);
    // Without a run, Esc does nothing.
    Menu(CommandId(kRecordStop));
    EXPECT_EQ(KorvoIsMeasuring(), 0);
}

TEST_F(KorvoRunFrame, ARefusedRunTouchesNothingAndClosingTheWindowEndsARun) {
    const fs::path previous = File("previous.hsw", korvotest::HswOf(12, 80));
    ASSERT_TRUE(StartWith(previous.string()));
    KorvoRunSetupGet()->KorvoStartFr = 3000;
    Menu(CommandId(kRecordRun));
    EXPECT_EQ(LastBox(), "Start frequency greater than stop frequency!");
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_EQ(Doc().model.current.count, 12);
    EXPECT_EQ(Doc().PathName(), previous.string());
    EXPECT_FALSE(Doc().IsModified());

    KorvoRunSetupGet()->KorvoStartFr = 200;
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1);
    RunUntil([this] { return Doc().model.current.count >= 1; });
    ASSERT_TRUE(audio::WaveIsOutputOpen());
    Stop();  // the window closes as the program's does
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
}

// Record > Run that the loopback refuses (a [Loopback] key it cannot read),
// with AutoOvr ticked, over an opened file and over a measured curve: the
// curve, the document's name and its modified flag stay, no overlay is made,
// the refusal is said once. Between them a start that opens clears the
// document and keeps the opened curve as the overlay.
TEST_F(KorvoRunFrame, ARefusedStartKeepsTheCurveItsNameAndItsModifiedFlag) {
    const fs::path opened = File("opened.hsw", korvotest::HswOf(12, 80, "old note"));
    ASSERT_TRUE(StartWith(opened.string()));
    KorvoRunSetupGet()->KorvoStartFr = 1000;
    KorvoRunSetupGet()->autoOverlay = 1;
    frame->FillRunBar();
    const testgui::LoopbackKeys keys(lb, *profile);
    auto refusedRun = [&](const std::string& title, bool modified) {
        SCOPED_TRACE(title);
        const std::string before = HswEncode(Doc().model.current, Doc().model.note);
        const std::size_t overlays = Doc().model.overlays.size();
        keys.Write("Latency=s:2000\n");
        testgui::RecordedBoxes().clear();
        Menu(CommandId(kRecordRun));
        testgui::Pump(20);
        EXPECT_EQ(KorvoIsMeasuring(), 0);
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << LastBox();
        EXPECT_NE(LastBox().find("Latency"), std::string::npos) << LastBox();
        EXPECT_EQ(HswEncode(Doc().model.current, Doc().model.note), before);
        EXPECT_EQ(Doc().model.overlays.size(), overlays);
        EXPECT_EQ(Doc().IsModified(), modified);
        frame->UpdateTitle();
        EXPECT_EQ(frame->GetTitle().utf8_string(), title + " - Korvo");
    };
    refusedRun("opened.hsw", false);
    EXPECT_EQ(Doc().model.current.count, 12);
    EXPECT_EQ(Doc().PathName(), opened.string());

    keys.Write("Latency=i:0\n");
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
    EXPECT_TRUE(Doc().PathName().empty());
    ASSERT_EQ(Doc().model.overlays.size(), 1u);
    EXPECT_EQ(Doc().model.overlays[0].count, 12);
    RunUntil([] { return !KorvoIsMeasuring(); });
    ASSERT_EQ(Doc().model.current.count, int(frame->Sweep().Frequencies().size()));

    refusedRun("Untitled", true);
    EXPECT_EQ(Doc().model.current.count, int(frame->Sweep().Frequencies().size()));
}

TEST_F(KorvoRunFrame, TimeRecordShowsTheLastStepsRecordInVolts) {
    ASSERT_TRUE(StartWith());
    KorvoRunSetupGet()->KorvoStartFr = 1000;
    KorvoRunSetupGet()->KorvoStopFr = 1000;
    KorvoDeviceSetupGet()->LineInFSmV = 2000;
    KorvoDeviceSetupGet()->LRdiffdB = 6;
    EXPECT_FALSE(Enabled(CommandId(kTimeRecord)));  // nothing recorded yet
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1);
    EXPECT_FALSE(Enabled(CommandId(kTimeRecord)));
    RunUntil([] { return !KorvoIsMeasuring(); });
    ASSERT_EQ(Doc().model.current.count, 1);
    const int length = frame->GetRecordLength();
    EXPECT_EQ(length, frame->Sweep().Timing().L);
    ASSERT_TRUE(Enabled(CommandId(kTimeRecord)));
    bool shown = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto* dlg = dynamic_cast<CAcqViewDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->GetTitle(), wxS("Time record"));
        EXPECT_EQ(dlg->GetParent(), frame);
        const CAcqView& v = dlg->view;
        EXPECT_EQ(v.nSamples, length);
        EXPECT_EQ(v.sampleRate, 48000);
        EXPECT_EQ(v.samples, KorvoCaptureLeft());
        EXPECT_FLOAT_EQ(v.voltsPerUnit, 2.0f);
        EXPECT_EQ(v.rules.yLabelDecimals, 3);
        EXPECT_STREQ(v.rules.exportFailText, "Cant create file");
        // The left input heard the generator 6 dB down.
        EXPECT_NEAR(v.nav.peak, std::pow(10, -6 / 20.0), 0.002);
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_time_record");
        // The right channel: its own buffer and LRdiffdB in its volts.
        auto* combo = dynamic_cast<wxChoice*>(d.FindWindow(acqview::kChannelCombo));
        ASSERT_NE(combo, nullptr);
        combo->SetSelection(1);
        wxCommandEvent e(wxEVT_CHOICE, acqview::kChannelCombo);
        e.SetInt(1);
        e.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(v.samples, KorvoCaptureRight());
        EXPECT_NEAR(v.voltsPerUnit, 2.0 * std::pow(10, 6 / 20.0), 1e-4);
        EXPECT_NEAR(v.nav.peak, 1.0, 0.002);
        d.EndModal(wxID_CANCEL);
    });
    Menu(CommandId(kTimeRecord));
    EXPECT_TRUE(shown);
}

TEST_F(KorvoRunFrame, EscapeStopsTheRunInTheMainWindowAndClosesTheTimeRecord) {
    ASSERT_TRUE(StartWith());
    KorvoRunSetupGet()->KorvoStartFr = 1000;
    KorvoRunSetupGet()->KorvoStopFr = 2000;
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1);
    testgui::RealKey(frame, WXK_ESCAPE);
    EXPECT_EQ(KorvoIsMeasuring(), 0);

    KorvoRunSetupGet()->KorvoStopFr = 1000;
    Menu(CommandId(kRecordRun));
    RunUntil([] { return !KorvoIsMeasuring(); });
    ASSERT_TRUE(Enabled(CommandId(kTimeRecord)));
    bool shown = false, ended = false;
    testgui::VisitModals([&] { Menu(CommandId(kTimeRecord)); }, [&](wxDialog& d) {
        shown = dynamic_cast<CAcqViewDlg*>(&d) != nullptr;
        testgui::RealKey(&d, WXK_ESCAPE);
        ended = !d.IsModal();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ended);
}

}  // namespace
