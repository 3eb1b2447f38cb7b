// A graph copied as a user who wants it as it is answers the caption dialog
// (the window's size, no caption, no file line), and what another program
// pastes of it. Header-only; for the GUI tests of programs with the shared
// copy dialog.
#pragma once

#include <functional>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "shell/ui/copy_options.h"
#include "tests/support/gui_harness.h"

namespace testgui {

inline void AnswerCopyAsShown() {
    OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CUserInpStr&>(d);
        dlg.CaptionCtrl()->ChangeValue(wxS(""));
        dlg.SizeCtrl()->SetSelection(0);  // the current screen size
        dlg.AddCtrl()->SetValue(false);
        Press(dlg, wxID_OK);
    });
}

// Runs the user's copy command with that answer; another program then pastes
// the picture `render` draws, which has the window's size.
inline ::testing::AssertionResult CopyAsShownIsPasted(const std::function<void()>& copy,
                                                      const std::function<wxBitmap()>& render, wxSize window) {
    AnswerCopyAsShown();
    copy();
    const wxBitmap drawn = render();
    if (drawn.GetSize() != window)
        return ::testing::AssertionFailure() << "the copy is " << drawn.GetWidth() << " x " << drawn.GetHeight()
                                             << ", the window " << window.x << " x " << window.y;
    return AnotherProgramPastes(drawn);
}

}  // namespace testgui
