// Sorv as the program starts it, with every window library registered: the
// main frame over a loaded response, from which each window opens by its menu
// item. Header-only.
#pragma once

#include <gtest/gtest.h>

#include "decay/ui/decay_register.h"
#include "frwin/frwin_register.h"
#include "meters/ui/meters_register.h"
#include "meters/spl_history.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "shell/core/settings.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_app.h"
#include "tests/shell/menu_walk_fixture.h"

struct SorvWindows : FrameFixture {
    void SetUp() override {
        FrwinRegisterWindows();
        RoomRegisterWindows();
        DecayRegisterWindows();
        MetersRegisterWindows();
        FrameFixture::SetUp();
        AppSettings app;
        ASSERT_TRUE(SorvStartUpState(*profile, app, SorvDefaultServices()));
        // Every file dialog is cancelled.
        SetFileChooser([](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(); });
        menuwalk::LoadResponse(*this);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SetFileChooser({});
        SorvClearAnalysisWindows();
        SplHistoryFree();
    }
    // The frame's menu item, as choosing it sends it.
    void Command(int number) {
        wxCommandEvent e(wxEVT_MENU, CommandId(number));
        frame->GetEventHandler()->ProcessEvent(e);
    }
};
