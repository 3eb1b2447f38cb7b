// Every window and dialog of Sorv a user opens from the main frame's menus, in
// each mode, keeps its controls whole and apart at its default, minimum and a
// larger size; the main frame, whose fixed smallest size is narrower than its
// bars, at the size it opens with. Disabled while a window it names is still
// to be mended: run it with --gtest_also_run_disabled_tests for the list.
#include <gtest/gtest.h>

#include "shell/core/frame_modes.h"
#include "tests/windows/sorv/sorv_windows_fixture.h"
#include "tests/windows/window_walk.h"

namespace {

using SorvLayout = SorvWindows;

TEST_F(SorvLayout, DISABLED_EveryWindowKeepsItsControlsWholeAndApart) {
    windowwalk::Walk walk;
    for (int mode : kModes) {
        frame->SwitchMode(mode);
        testgui::Pump(20);
        walk.CheckAsShown(*frame, std::string("main frame, ") + ModeLayoutOf(mode)->name);
        walk.RunCommands(*frame, [&] {
            if (frame->Mode() != mode) frame->SwitchMode(mode);
        });
    }
    // The distortion analyses open on a response centred in 64k samples.
    frame->SwitchMode(kModeImpulseResponse);
    menuwalk::LoadResponse(*this, 65536, 32768);
    walk.RunCommands(*frame);
    walk.Report();
}

}  // namespace
