// The smoothed frequency-response window opened from the main frame's
// impulse-response view, as registered at start-up: a loaded two-tap FIR
// [1, 0.5] at kOnset and a way to run a test inside the modal window.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "frwin/fr_dlg.h"
#include "frwin/frwin_register.h"
#include "shell/analysis_windows.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "tests/shell/frame_fixture.h"

constexpr int kOnset = 1000;

struct FrWindowTest : FrameFixture {
    void SetUp() override {
        FrwinRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvFrViewParamsSetDefaults();
        FrameFixture::SetUp();
        Fill(32768);
    }
    void TearDown() override {
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
    // The two-tap FIR [1, 0.5] at kOnset, with the cursor 10 samples before it.
    void Fill(int count, int contentKind = 1) {
        CVamDoc& d = Doc();
        d.params.sampleRate = 48000;
        d.params.sampleRateKhz = 48.0f;
        d.params.sampleCount = count;
        d.params.contentKind = contentKind;
        d.params.micUsed = 0;
        std::fill(d.impulseResponse.begin(), d.impulseResponse.end(), 0.0f);
        d.impulseResponse[kOnset] = 1.0f;
        d.impulseResponse[kOnset + 1] = 0.5f;
        View().LoadFromDocument();
        View().nav.cursor = kOnset - 10;
        View().nav.marker = -1;
    }
    CPirView& View() { return *frame->PirView(); }
    // Opens the window through the view's command and runs `inside` in it.
    bool Open(int command, const std::function<void(CFrDlg&)>& inside) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto& dlg = dynamic_cast<CFrDlg&>(d);
            testgui::Pump(30);
            inside(dlg);
            ran = true;
            dlg.EndModal(wxID_OK);
        });
        const bool opened = View().RunAnalysisWindow(command);
        EXPECT_EQ(opened, ran);
        return ran;
    }
};
