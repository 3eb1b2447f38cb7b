// The main frame with the meters registered and the two-channel meter's
// settings and overlays cleared, and the meter opened from Tools > Levels of
// two input channels with an action run inside its modal loop. Header-only.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "meters/ui/ch_levels_dlg_ui.h"
#include "meters/meter_overlays.h"
#include "meters/ui/meters_register.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/ui/file_chooser.h"
#include "tests/shell/frame_fixture.h"

struct ChLevelsWindow : FrameFixture {
    void SetUp() override {
        MetersRegisterWindows();
        *SorvChLevelsParamsGet() = ChLevelsParams{};
        SorvThirdOct2ChOverlaysGet().DeleteAll();
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SorvThirdOct2ChOverlaysGet().DeleteAll();
        SetFileChooser({});
    }
    // The meter from its Tools item; `action` runs inside its modal loop, and
    // the meter is ended after it when the action left it open.
    void Open(const std::function<void(CDlgChLevels&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CDlgChLevels*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kChannelLevels));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the meter did not open";
    }
};
