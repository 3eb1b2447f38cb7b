#include "tests/support/real_input.h"

#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "tests/support/gui_harness.h"

namespace testgui {

void RealKey(wxWindow& window, int keyCode, int modifiers) {
    wxWindow* top = wxGetTopLevelParent(&window);
    if (!top) top = &window;
    top->Raise();
    window.SetFocus();
    // Without a window manager the display's keyboard focus follows the pointer.
    wxUIActionSimulator sim;
    const wxRect r = top->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    Pump(30);
    sim.Char(keyCode, modifiers);
    Pump(30);
}

}  // namespace testgui
