#include "platform/mouse_capture.h"

#include <utility>

#include <wx/event.h>
#include <wx/window.h>

namespace plat {

namespace {

// The destroy event reaches a window's own handlers before its toolkit
// destructor runs (from Destroy, or first thing in that destructor when the
// window goes with its parent), and it travels on to the parents' handlers:
// whichever window it names is released if it still holds the mouse.
void ReleaseOnDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    wxWindow* window = event.GetWindow();
    if (window && window->HasCapture()) window->ReleaseMouse();
}

}  // namespace

void PrepareMouseCapture(wxWindow& window, std::function<void()> lost) {
    window.Bind(wxEVT_MOUSE_CAPTURE_LOST, [lost = std::move(lost)](wxMouseCaptureLostEvent&) {
        if (lost) lost();
    });
}

void TakeMouseCapture(wxWindow& window) {
    if (window.HasCapture()) return;
    // Bound once however many drags the window sees.
    window.Unbind(wxEVT_DESTROY, &ReleaseOnDestroy);
    window.Bind(wxEVT_DESTROY, &ReleaseOnDestroy);
    window.CaptureMouse();
}

void ReleaseMouseCapture(wxWindow& window) {
    if (window.HasCapture()) window.ReleaseMouse();
}

void ReleaseEveryMouseCapture() {
    // Only the top of the stack is reachable: each release hands the capture
    // back to the window below, released in turn. Bounded should a holder
    // capture again from its capture-lost handler.
    constexpr int kMostHolders = 64;
    for (int i = 0; i < kMostHolders; ++i) {
        wxWindow* holder = wxWindow::GetCapture();
        if (!holder) return;
        holder->ReleaseMouse();
        // Sent by hand: the toolkit sends none for a release it was asked for.
        wxMouseCaptureLostEvent lost(holder->GetId());
        lost.SetEventObject(holder);
        holder->GetEventHandler()->ProcessEvent(lost);
    }
}

}  // namespace plat
