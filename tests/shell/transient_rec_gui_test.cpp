// "Signal Recording" from the impulse-response view, on the virtual loopback
// with a pumped clock: a clap injected at a known frame is caught by the
// trigger and lands at the pre-delay index of the document; Cancel and an OK
// without a finished record hand over nothing; a bad value starts nothing.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "res/sorv/sorv_ids.h"
#include "shell/transient_rec.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_pump.h"

namespace {

using namespace transient_id;

struct SigRecTest : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        FrameFixture::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p = PirMeasParams{};
        p.trAcqLength = 16384;
        p.sampleRate = 48000;
        p.triggerValFs = 0.1f;
        p.triggerPreDelaySamples = 500;
        p.triggerWaitTime = 1000.0f;
        p.option4 = 1;
        p.closeAfterRecording = 1;
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        FrameFixture::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    static void Press(wxDialog& d, int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        d.GetEventHandler()->ProcessEvent(e);
    }
    static void Record(wxDialog& d, bool on) {
        auto* t = dynamic_cast<wxToggleButton*>(d.FindWindow(kRecord));
        t->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, kRecord);
        e.SetEventObject(t);
        t->GetEventHandler()->ProcessEvent(e);
    }
    static void SetText(wxDialog& d, int id, const char* text) {
        dynamic_cast<wxTextCtrl*>(d.FindWindow(id))->ChangeValue(text);
    }
    // Pumps until `done` or about `frames` frames.
    void RunFor(std::int64_t frames, const std::function<bool()>& done = {}) {
        for (std::int64_t t = 0; t < frames && !(done && done()); t += 1024) testgui::PumpLoopback(lb, 1024);
    }
    void Signal() {
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSignalRecording));
        frame->GetEventHandler()->ProcessEvent(e);
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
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
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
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
    std::vector<float> before(Doc().impulseResponse);
    for (std::size_t i = 0; i < 1000; ++i) before[i] = Doc().impulseResponse[i] = float(i) * 1e-3f;
    const PirParams paramsBefore = Doc().params;
    const wxString titleBefore = Doc().GetTitle();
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
    EXPECT_EQ(Doc().impulseResponse, before);
    EXPECT_EQ(std::memcmp(&Doc().params, &paramsBefore, sizeof(PirParams)), 0);
    EXPECT_EQ(Doc().GetTitle(), titleBefore);
    EXPECT_EQ(*SorvPirMeasParamsGet(), stored);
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

}  // namespace
