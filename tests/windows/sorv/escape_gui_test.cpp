// Escape, pressed on the keyboard, in Sorv's child windows: it does what the
// window's Cancel or closing does. The meters stop and close, the band meters
// and the two-channel meter storing their settings, the integrating meter
// (whose Cancel stores nothing) not; an information dialog closes without
// taking the edited note; the analysis windows close.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/ctrlsub.h>
#include <wx/textctrl.h>

#include "decay/ui/directivity_make_dlg.h"
#include "meters/ui/meter_info_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/resizing_dialog.h"
#include "tests/support/menu_walk.h"
#include "tests/support/gui_harness.h"
#include "tests/windows/sorv/sorv_windows_fixture.h"

namespace {

struct EscapeCase {
    const char* window;
    int command;                                  // the frame's item that opens it; 0: `open` does
    std::function<void(wxDialog&)> arrange;       // before Escape, in the window
    std::function<void()> check;                  // after the window has gone
};

// The meters' sample-rate combo on its first entry, 44100 Hz.
void FirstRate(wxDialog& d) {
    auto* rate = dynamic_cast<wxItemContainer*>(d.FindWindow(1000));
    ASSERT_NE(rate, nullptr);
    rate->SetSelection(0);
}

struct EscapeInWindows : SorvWindows {
    void SetUp() override {
        SorvWindows::SetUp();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        *SorvOctSplParamsGet() = OctSplParams{};
        *SorvOct3SplParamsGet() = Oct3SplParams{};
        *SorvChLevelsParamsGet() = ChLevelsParams{};
    }

    // Opens the window (a setup dialog before it is answered with OK), presses
    // Escape in it and tells whether that ended it.
    void PressEscapeIn(const std::function<void()>& open, const std::function<bool(wxDialog&)>& isWindow,
                       const std::function<void(wxDialog&)>& arrange, const std::string& name) {
        bool reached = false, ended = false;
        testgui::VisitModals(open, [&](wxDialog& d) {
            if (reached || !isWindow(d)) return;
            reached = true;
            if (arrange) arrange(d);
            testgui::RealKey(&d, WXK_ESCAPE);
            ended = !d.IsModal();
        });
        EXPECT_TRUE(reached) << name << " did not open";
        EXPECT_TRUE(ended) << "Escape left " << name << " open";
    }
};

TEST_F(EscapeInWindows, EscapeDoesWhatCancelOrClosingDoes) {
    const EscapeCase cases[] = {
        {"cumulative spectrum", sorv_id::kCsd, {}, {}},
        {"burst decay", sorv_id::kBurstDecay, {}, {}},
        {"energy decay", sorv_id::kEnergyDecay, {}, {}},
        {"ETC", sorv_id::kEtc, {}, {}},
        {"step response", sorv_id::kStepResponse, {}, {}},
        {"unsmoothed DFT response", sorv_id::kDftResponse, {}, {}},
        {"smoothed frequency response", sorv_id::kFreqResponse, {}, {}},
        {"directivity patterns", sorv_id::kDirectivity, {}, {}},
        {"integrating SPL meter", sorv_id::kSplMeter, FirstRate,
         [] { EXPECT_EQ(SorvSplMeterParamsGet()->sampleRate, 48000); }},
        {"octave SPL meter", sorv_id::kOctaveSpl, FirstRate,
         [] { EXPECT_EQ(SorvOctSplParamsGet()->sampleRate, 44100); }},
        {"third-octave SPL meter", sorv_id::kThirdOctaveSpl, FirstRate,
         [] { EXPECT_EQ(SorvOct3SplParamsGet()->sampleRate, 44100); }},
        {"two-channel levels meter", sorv_id::kChannelLevels, FirstRate,
         [] { EXPECT_EQ(SorvChLevelsParamsGet()->sampleRate, 44100); }},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.window);
        PressEscapeIn([&] { Command(c.command); },
                      [](wxDialog& d) { return dynamic_cast<CResizingDialog*>(&d) != nullptr; }, c.arrange,
                      c.window);
        if (c.check) c.check();
    }
}

TEST_F(EscapeInWindows, EscapeLeavesTheMeterInformationWithoutTheEditedNote) {
    std::string note = "kept";
    CMeterInfoDlg info(frame, wxS("File and User Info"), "Leq 60.0 dB\r\n", note);
    PressEscapeIn([&] { EXPECT_EQ(info.ShowModal(), wxID_CANCEL); },
                  [&](wxDialog& d) { return &d == &info; },
                  [&](wxDialog&) {
                      info.Note()->SetValue(wxS("changed"));
                      info.Note()->MarkDirty();
                  },
                  "the meter information");
    EXPECT_EQ(note, "kept");
}

TEST_F(EscapeInWindows, EscapeClosesTheDirectivityDefinition) {
    CDlgMakeDirectivity make(frame);
    PressEscapeIn([&] { EXPECT_EQ(make.ShowModal(), wxID_CANCEL); }, [&](wxDialog& d) { return &d == &make; }, {},
                  "the directivity definition");
}

}  // namespace
