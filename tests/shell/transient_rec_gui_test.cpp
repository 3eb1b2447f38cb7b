// "Signal Recording" from the impulse-response view, on the virtual loopback
// with a pumped clock: a clap injected at a known frame is caught by the
// trigger and lands at the pre-delay index of the document; Cancel, a Record
// released before any event and an OK without a finished record hand over
// nothing; a bad value starts nothing; a Record the loopback refuses keeps
// the finished record for OK. The same through the measurement
// sheet's "External excitation" page.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "res/sorv/sorv_ids.h"
#include "shell/pir_meas_sheet.h"
#include "shell/transient_rec.h"
#include "tests/shell/frame_fixture.h"
#include "tests/shell/sig_rec_loopback.h"
#include "tests/support/frame_commands.h"
#include "tests/support/loopback_pump.h"

namespace {

using testgui::Press;

using namespace transient_id;

struct SigRecTest : FrameFixture, SigRecLoopback {
    void SetUp() override {
        AttachLoopback();
        FrameFixture::SetUp();
        ConfigureRecorder();
    }
    void TearDown() override {
        CloseInput();
        FrameFixture::TearDown();
        DetachLoopback();
    }
    static void Record(wxDialog& d, bool on) {
        auto* t = dynamic_cast<wxToggleButton*>(d.FindWindow(kRecord));
        t->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, kRecord);
        e.SetEventObject(t);
        t->GetEventHandler()->ProcessEvent(e);
    }
    static void SetText(wxDialog& d, int id, const char* text) {
        dynamic_cast<wxTextCtrl*>(d.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    }
    // Pumps until `done` or about `frames` frames.
    void RunFor(std::int64_t frames, const std::function<bool()>& done = {}) {
        for (std::int64_t t = 0; t < frames && !(done && done()); t += 1024) testgui::PumpLoopback(lb, 1024);
    }
    void Command(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    void Signal() { Command(sorv_id::kSignalRecording); }

    // What a hand-over would change: the samples, the parameter block, the title.
    struct DocState {
        std::vector<float> samples;
        PirParams params;
        wxString title;
    };
    // Gives the document samples of its own; what it then holds.
    DocState MarkDocument() {
        for (std::size_t i = 0; i < 1000; ++i) Doc().impulseResponse[i] = float(i) * 1e-3f;
        return {Doc().impulseResponse, Doc().params, Doc().GetTitle()};
    }
    void ExpectDocumentIs(const DocState& s) {
        EXPECT_EQ(Doc().impulseResponse, s.samples);
        EXPECT_EQ(std::memcmp(&Doc().params, &s.params, sizeof(PirParams)), 0);
        EXPECT_EQ(Doc().GetTitle(), s.title);
    }
};

// Record, a clap 20,000 frames later: the dialog closes by itself ("Close
// after recording") and the view's document holds a time record with the clap
// at index 500 (the pre-delay), in volts (full scale 1000 mV, gain 1).
TEST_F(SigRecTest, InjectedClapLandsAtThePreDelayIndex) {
    ASSERT_TRUE(HasItem(sorv_id::kSignalRecording));
    EXPECT_TRUE(ItemEnabled(sorv_id::kSignalRecording));
    Doc().params.contentKind = 1;
    Doc().Modify(true);
    std::int64_t clapAt = 0;
    bool closedItself = false;
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::SavePng(testgui::CaptureClient(&d), "signal_recording");
        Record(d, true);
        ASSERT_TRUE(audio::WaveIsInputOpen());
        EXPECT_FALSE(d.FindWindow(kLength)->IsEnabled());
        clapAt = lb.Now() + 20000;
        lb.InjectClap(0, clapAt, 0.5);
        RunFor(80000, [&] { return !audio::WaveIsInputOpen(); });
        testgui::Pump(20);
        closedItself = !d.IsShown() || !audio::WaveIsInputOpen();
        if (d.IsModal() && d.IsShown()) d.EndModal(wxID_CANCEL);
    });
    Signal();
    lb.ClearInjections();
    EXPECT_TRUE(closedItself);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    const CVamDoc& doc = Doc();
    EXPECT_EQ(doc.params.contentKind, 0);
    EXPECT_EQ(doc.params.averages, 1);
    EXPECT_EQ(doc.params.excitation, 0);
    EXPECT_EQ(doc.params.sampleCount, 16384);
    EXPECT_EQ(doc.params.sampleRate, 48000);
    EXPECT_EQ(doc.GetTitle(), wxS("Untitled"));
    // A fresh recording is not saved yet: File > New asks first.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_NEAR(doc.impulseResponse[500], 0.5f, 1e-4f);
    for (int i : {0, 499, 501, 16383}) EXPECT_EQ(doc.impulseResponse[std::size_t(i)], 0.0f) << i;
    EXPECT_EQ(Pane(1), " L:-6.0dB");
    // OK stored the settings.
    EXPECT_EQ(SorvPirMeasParamsGet()->triggerPreDelaySamples, 500);
}

// Two events averaged with a negative pre-delay: each event skips its own
// 300 samples after the trigger, so both claps land at the same index.
TEST_F(SigRecTest, AveragedEventsAlignWithANegativePreDelay) {
    PirMeasParams& p = *SorvPirMeasParamsGet();
    p.triggerPreDelaySamples = -300;
    p.option4 = 2;
    testgui::OnNextModal([&](wxDialog& d) {
        Record(d, true);
        const std::int64_t t0 = lb.Now();
        // Each clap is followed 300 frames later by a smaller one, which the event keeps at index 0.
        for (std::int64_t at : {t0 + 10000, t0 + 40000}) {
            lb.InjectClap(0, at, 0.5);
            lb.InjectClap(0, at + 300, 0.05);
        }
        RunFor(100000, [&] { return !audio::WaveIsInputOpen(); });
        testgui::Pump(20);
        if (d.IsModal() && d.IsShown()) d.EndModal(wxID_CANCEL);
    });
    Signal();
    lb.ClearInjections();
    EXPECT_EQ(Doc().params.averages, 1);
    EXPECT_NEAR(Doc().impulseResponse[0], 0.05f, 1e-4f);
    EXPECT_EQ(Doc().impulseResponse[1], 0.0f);
}

// Cancel after a finished record: nothing handed over, the document exactly as
// it was, the settings typed into the dialog not stored.
TEST_F(SigRecTest, CancelHandsOverNothingAndStoresNothing) {
    const DocState before = MarkDocument();
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    const PirMeasParams stored = *SorvPirMeasParamsGet();
    bool ready = false;
    testgui::OnNextModal([&](wxDialog& d) {
        SetText(d, kPreDelay, "123");
        Record(d, true);
        lb.InjectClap(0, lb.Now() + 5000, 0.5);
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        ready = dynamic_cast<CSigRecDlg&>(d).Panel().DataReady();
        Press(d, wxID_CANCEL);
    });
    Signal();
    lb.ClearInjections();
    EXPECT_TRUE(ready);  // finished, yet Cancel takes nothing
    ExpectDocumentIs(before);
    EXPECT_EQ(*SorvPirMeasParamsGet(), stored);
}

// A finished record, then Record again and released before any event: the
// new run has overwritten the result, so OK hands nothing over.
TEST_F(SigRecTest, NewRunWithoutEventHandsOverNothing) {
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    Doc().impulseResponse[9] = 0.75f;
    bool firstReady = false;
    testgui::OnNextModal([&](wxDialog& d) {
        Record(d, true);
        lb.InjectClap(0, lb.Now() + 5000, 0.5);
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        lb.ClearInjections();
        firstReady = dynamic_cast<CSigRecDlg&>(d).Panel().DataReady();
        Record(d, true);
        RunFor(20000);
        Record(d, false);
        EXPECT_FALSE(audio::WaveIsInputOpen());
        Press(d, wxID_OK);
    });
    Signal();
    EXPECT_TRUE(firstReady);
    EXPECT_EQ(Doc().impulseResponse[9], 0.75f);
}

// A finished record, then Record that the loopback refuses (a [Loopback] key
// it cannot read): the refusal is said once, Record is released, and OK hands
// over the record taken before.
TEST_F(SigRecTest, ARefusedRecordKeepsTheFinishedRecordForOk) {
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    const testgui::LoopbackKeys keys(lb, *profile);
    keys.Write("Latency=i:0\n");
    bool keptReady = false;
    testgui::OnNextModal([&](wxDialog& d) {
        const CTransientRecPanel& panel = dynamic_cast<CSigRecDlg&>(d).Panel();
        Record(d, true);
        lb.InjectClap(0, lb.Now() + 5000, 0.5);
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        lb.ClearInjections();
        EXPECT_TRUE(panel.DataReady());
        keys.Write("Latency=s:2000\n");
        testgui::RecordedBoxes().clear();
        Record(d, true);
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_FALSE(dynamic_cast<wxToggleButton*>(d.FindWindow(kRecord))->GetValue());
        EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_NE(testgui::LastBox().find("Latency"), std::string::npos) << testgui::LastBox();
        keptReady = panel.DataReady();
        Press(d, wxID_OK);
    });
    Signal();
    EXPECT_TRUE(keptReady);
    EXPECT_EQ(Doc().params.sampleCount, 16384);
    EXPECT_NEAR(Doc().impulseResponse[500], 0.5f, 1e-4f);
    EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));
    EXPECT_TRUE(Doc().IsModified());
}

// Record released before any event ends the run: the input closed, the
// recorder stopped, nothing ready, so OK hands nothing over.
TEST_F(SigRecTest, ReleasedRecordWithoutEventEndsTheRun) {
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    const DocState before = MarkDocument();
    testgui::OnNextModal([&](wxDialog& d) {
        const CTransientRecPanel& panel = dynamic_cast<CSigRecDlg&>(d).Panel();
        Record(d, true);
        RunFor(20000);
        EXPECT_TRUE(panel.Recorder().Running());
        Record(d, false);
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_FALSE(panel.Recorder().Running());
        EXPECT_FALSE(panel.DataReady());
        Press(d, wxID_OK);
    });
    Signal();
    ExpectDocumentIs(before);
}

// OK with "Wait for trigger" on and no event yet: the input is closed and the
// document keeps what it had; a value out of range starts nothing.
TEST_F(SigRecTest, OkWithoutEventAndBadValues) {
    Doc().impulseResponse[7] = 0.25f;
    testgui::OnNextModal([&](wxDialog& d) {
        SetText(d, kLevel, "5");
        Record(d, true);
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_FALSE(dynamic_cast<wxToggleButton*>(d.FindWindow(kRecord))->GetValue());
        SetText(d, kLevel, "0.5");
        Record(d, true);
        EXPECT_TRUE(audio::WaveIsInputOpen());
        RunFor(20000);
        Press(d, wxID_OK);
        EXPECT_FALSE(audio::WaveIsInputOpen());
    });
    Signal();
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please enter a number between -1 and 1.");
    EXPECT_EQ(Doc().impulseResponse[7], 0.25f);
    EXPECT_EQ(SorvPirMeasParamsGet()->triggerValFs, 0.5f);
}

constexpr int kExternalPage = 3;

// Record's sheet ends with "External excitation"; the repeat set has three pages.
TEST_F(SigRecTest, ExternalExcitationIsRecordsLastPage) {
    for (PirMeasPages set : {PirMeasPages::Record, PirMeasPages::Repeat}) {
        CPirMeasSheet sheet(frame, wxS("t"));
        sheet.AddPages(set);
        ASSERT_EQ(sheet.PageCount(), set == PirMeasPages::Record ? 4 : 3);
        if (set == PirMeasPages::Repeat) continue;
        EXPECT_EQ(sheet.Page(kExternalPage)->Title(), wxS("External excitation"));
        EXPECT_EQ(sheet.Page(kExternalPage)->GetId(), 257);
        sheet.SelectFirst(kExternalPage);
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), kExternalPage);
    }
}

// The page through the view's Record command: a clap caught by the trigger,
// "Avgs:1" after the first of two events, the sheet closing itself after the
// second, and the record in the document with the clap at the pre-delay.
TEST_F(SigRecTest, PageCatchesTheClapAndHandsItOver) {
    PirLastMeasurementMode() = kExternalPage;
    SorvPirMeasParamsGet()->option4 = 2;
    std::string label;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& sheet = dynamic_cast<CPirMeasSheet&>(d);
        CPirMeasPage& page = *sheet.Page(kExternalPage);
        ASSERT_EQ(sheet.GetBookCtrl()->GetSelection(), kExternalPage);
        Record(d, true);
        ASSERT_TRUE(audio::WaveIsInputOpen());
        const std::int64_t t0 = lb.Now();
        lb.InjectClap(0, t0 + 10000, 0.5);
        lb.InjectClap(0, t0 + 40000, 0.3);
        RunFor(30000);
        testgui::SavePng(testgui::CaptureClient(&d), "external_excitation");
        label = dynamic_cast<wxStaticText*>(page.FindWindow(kTimeLabel))->GetLabel().utf8_string();
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        testgui::Pump(20);
        if (d.IsModal() && d.IsShown()) d.EndModal(wxID_CANCEL);
    });
    Command(sorv_id::kMeasureIr);
    lb.ClearInjections();
    EXPECT_EQ(label, "Avgs:1");
    EXPECT_EQ(PirLastMeasurementMode(), kExternalPage);
    EXPECT_EQ(Doc().params.contentKind, 0);
    EXPECT_EQ(Doc().params.averages, 1);
    EXPECT_EQ(Doc().params.sampleCount, 16384);
    EXPECT_NEAR(Doc().impulseResponse[500], 0.4f, 1e-4f);  // (0.5 + 0.3) / 2
    EXPECT_EQ(Doc().impulseResponse[499], 0.0f);
    EXPECT_EQ(Pane(1), " L:-6.0dB");
}

// The page's hand-over follows the panel: ready after a record, not ready
// again as soon as a new run begins.
TEST_F(SigRecTest, PageIsNotReadyWhileANewRunOverwritesTheResult) {
    PirLastMeasurementMode() = kExternalPage;
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    testgui::OnNextModal([&](wxDialog& d) {
        CPirMeasPage& page = *dynamic_cast<CPirMeasSheet&>(d).Page(kExternalPage);
        Record(d, true);
        lb.InjectClap(0, lb.Now() + 5000, 0.5);
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        lb.ClearInjections();
        EXPECT_TRUE(page.DataReady());
        EXPECT_NEAR(page.Result()[500], 0.5f, 1e-4f);
        Record(d, true);
        EXPECT_FALSE(page.DataReady());
        Press(d, wxID_CANCEL);
    });
    Command(sorv_id::kMeasureIr);
}

// Cancel of the sheet after the page has finished a record: nothing handed
// over, the document exactly as it was.
TEST_F(SigRecTest, PageCancelAfterARecordHandsOverNothing) {
    PirLastMeasurementMode() = kExternalPage;
    SorvPirMeasParamsGet()->closeAfterRecording = 0;
    const DocState before = MarkDocument();
    bool ready = false;
    testgui::OnNextModal([&](wxDialog& d) {
        CPirMeasPage& page = *dynamic_cast<CPirMeasSheet&>(d).Page(kExternalPage);
        Record(d, true);
        lb.InjectClap(0, lb.Now() + 5000, 0.5);
        RunFor(60000, [&] { return !audio::WaveIsInputOpen(); });
        ready = page.DataReady();
        Press(d, wxID_CANCEL);
    });
    Command(sorv_id::kMeasureIr);
    lb.ClearInjections();
    EXPECT_TRUE(ready);  // finished, yet Cancel takes nothing
    ExpectDocumentIs(before);
}

// Leaving the page during a run never refuses: the input is closed, Record
// released; Cancel of the sheet hands nothing over.
TEST_F(SigRecTest, LeavingThePageStopsTheRun) {
    PirLastMeasurementMode() = kExternalPage;
    Doc().impulseResponse[3] = 0.125f;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& sheet = dynamic_cast<CPirMeasSheet&>(d);
        Record(d, true);
        ASSERT_TRUE(audio::WaveIsInputOpen());
        EXPECT_TRUE(sheet.Page(kExternalPage)->OnKillActive());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_FALSE(dynamic_cast<wxToggleButton*>(d.FindWindow(kRecord))->GetValue());
        EXPECT_TRUE(d.FindWindow(kLength)->IsEnabled());
        Press(d, wxID_CANCEL);
    });
    Command(sorv_id::kMeasureIr);
    EXPECT_EQ(Doc().impulseResponse[3], 0.125f);
}

}  // namespace
