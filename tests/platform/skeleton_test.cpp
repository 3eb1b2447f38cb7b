/*
 * Opens a frame for each program name on a fresh temporary directory, resizes it, closes it
 * through its exit command and saves the profile. A second profile on that directory must then
 * load and give a new frame the same size. The first profile's scope ends before that, so the size
 * has to come from the file.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <wx/menu.h>

#include "platform/profile.h"
#include "platform/skeleton.h"
#include "tests/support/gui_harness.h"

namespace {

TEST(Skeleton, EachProgramShowsItsFrameAndKeepsItsPlacement) {
    for (const char* program : {"Sorv", "Korvo", "Tumo"}) {
        SCOPED_TRACE(program);
        testgui::TempDir dir;
        {
            plat::Profile profile(plat::kCompanyKey, program, dir.Path());
            profile.Load();
            auto* frame = new plat::SkeletonFrame(program, profile);
            frame->Show();
            testgui::Pump(50);
            EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(program));
            ASSERT_NE(frame->GetMenuBar(), nullptr);
            EXPECT_NE(frame->GetStatusBar(), nullptr);
            frame->SetSize(wxRect(40, 50, 640, 480));
            testgui::Pump(50);
            // File > Exit closes the frame, which saves its placement.
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            frame->GetEventHandler()->ProcessEvent(exit);
            testgui::Pump(50);
            ASSERT_TRUE(profile.Save());
        }
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "SorvSoftware" / (std::string(program) + ".conf")));
        plat::Profile again(plat::kCompanyKey, program, dir.Path());
        ASSERT_TRUE(again.Load());
        // The four values are two corners, so the size is read from differences; the position 40,
        // 50 is not compared.
        std::int32_t r[4] = {};
        ASSERT_TRUE(again.GetBinary("Settings", "MainFrmPos", r, sizeof r));
        EXPECT_EQ(r[2] - r[0], 640);
        EXPECT_EQ(r[3] - r[1], 480);
        auto* frame = new plat::SkeletonFrame(program, again);
        EXPECT_EQ(frame->GetSize(), wxSize(640, 480));
        // Destroy defers a top-level window's deletion, so the events are pumped before the
        // profile leaves scope.
        frame->Destroy();
        testgui::Pump();
    }
}

}  // namespace
