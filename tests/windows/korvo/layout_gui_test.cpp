// Every window and dialog of Korvo a user opens from the main frame's menus,
// and the graph setup the measuring windows' Setup button opens, keeps its
// controls whole and apart at its default, minimum and a larger size.
#include <gtest/gtest.h>

#include "korvo/measure/dist_vstep_dlg.h"
#include "korvo/measure/korvo_measure_dlg.h"
#include "korvo/measure/linearity_dlg.h"
#include "korvo/measure/korvo_ovr_mng_dlg.h"
#include "tests/korvo/core/korvo_frame_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/windows/window_walk.h"

namespace {

struct KorvoLayout : korvotest::KorvoFrame {
    void SetUp() override {
        KorvoMeasureRegisterWindows();
        KorvoFrame::SetUp();
    }
};

TEST_F(KorvoLayout, EveryWindowKeepsItsControlsWholeAndApart) {
    ASSERT_TRUE(Start(File("walk.hsw", korvotest::HswOf(12, 80)).string()));
    windowwalk::Walk walk;
    // The graph setup and the overlay dialog open while the walk is still
    // answering the measuring window, from inside its timer: a timer of
    // their own answers them.
    walk.more = [&walk](wxDialog& d) {
        if (!dynamic_cast<KorvoMeasureDlg*>(&d)) return;
        static_assert(int(CLinearityDlg::kOverlay) == int(CDistortionVStepDlg::kOverlay));
        for (int button : {int(KorvoMeasureDlg::kSetup), int(CLinearityDlg::kOverlay)})
            if (d.FindWindow(button))
                testgui::VisitModals([&] { testgui::Press(d, button); }, [&](wxDialog& shown) {
                    walk.Check(shown, d.GetTitle().utf8_string() + " / " + shown.GetTitle().utf8_string());
                });
    };
    walk.Check(*frame, "main frame");
    walk.RunCommands(*frame);
    walk.Report();
}

}  // namespace
