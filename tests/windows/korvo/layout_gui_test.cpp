// Every window and dialog of Korvo a user opens from the main frame's menus,
// and the graph setup the measuring windows' Setup button opens, keeps its
// controls whole and apart at its default, minimum and a larger size.
// Disabled while windows it names are still to be mended: run it with
// --gtest_also_run_disabled_tests for their list.
#include <gtest/gtest.h>

#include "korvo/measure/korvo_measure_dlg.h"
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

TEST_F(KorvoLayout, DISABLED_EveryWindowKeepsItsControlsWholeAndApart) {
    ASSERT_TRUE(Start(File("walk.hsw", korvotest::HswOf(12, 80)).string()));
    windowwalk::Walk walk;
    walk.more = [](wxDialog& d) {
        if (dynamic_cast<KorvoMeasureDlg*>(&d)) testgui::Press(d, KorvoMeasureDlg::kSetup);
    };
    walk.Check(*frame, "main frame");
    walk.RunCommands(*frame);
    walk.Report();
}

}  // namespace
