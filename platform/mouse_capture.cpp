#include "platform/mouse_capture.h"

#include <utility>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

namespace plat {

namespace {

// Most holders released in one go: bounded should a holder capture again
// from a handler the release runs.
constexpr int kMostHolders = 64;

// Whether `window` is `outer` or lies inside it.
bool Inside(const wxWindow* window, const wxWindow* outer) {
    for (; window; window = window->GetParent())
        if (window == outer) return true;
    return false;
}

// Releases the mouse from `holder` and sends it the capture-lost event the
// toolkit sends when the system takes the mouse away (it sends none for a
// release it was asked for): the holder ends its drag, and one that keeps a
// record of its own that it holds the mouse (the toolkit's grid) drops it
// and never releases the mouse a second time. One sent by hand that no
// handler takes asserts nothing.
void ReleaseAndTell(wxWindow& holder) {
    holder.ReleaseMouse();
    wxMouseCaptureLostEvent lost(holder.GetId());
    lost.SetEventObject(&holder);
    holder.GetEventHandler()->ProcessEvent(lost);
}

// Whether `window` goes: it or a window around it is being destroyed.
bool Going(const wxWindow& window) {
    for (const wxWindow* w = &window; w; w = w->GetParent())
        if (w->IsBeingDeleted()) return true;
    return false;
}

// Every window's destroy event, seen once before any handler of its own:
// the toolkit sends it first thing when a window goes (from Destroy, from
// the deferred deletion of a top-level window, from its destructor when it
// is deleted or goes with its parent), before its children go and before
// the toolkit's window destructor checks its capture stack. A window that
// goes takes its whole inside with it, so every capture held there is
// released at the outermost window's event, while its inside is still
// whole: ours, and the toolkit's own taken past our calls (a list header
// whose column divider is held). Each holder gets its capture-lost event
// there, so that a toolkit window keeping its own record of the capture (a
// grid whose cells are dragged over) drops it before its destructor would
// release the mouse again; our own windows' drags go with them unended
// (PrepareMouseCapture). The capture returns to a holder below, outside the
// window, as it would at a button-up.
class ReleaseInsideGoingWindow : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_DESTROY)
            if (const wxWindow* going = static_cast<wxWindowDestroyEvent&>(event).GetWindow())
                for (int i = 0; i < kMostHolders; ++i) {
                    wxWindow* holder = wxWindow::GetCapture();
                    if (!holder || !Inside(holder, going)) break;
                    ReleaseAndTell(*holder);
                }
        return Event_Skip;
    }
};

}  // namespace

void InstallCaptureRelease() {
    // Stays for the rest of the process: a window may go as late as the
    // toolkit's own clean-up.
    static const bool installed = [] {
        wxEvtHandler::AddFilter(new ReleaseInsideGoingWindow);
        return true;
    }();
    (void)installed;
}

void PrepareMouseCapture(wxWindow& window, std::function<void()> lost) {
    window.Bind(wxEVT_MOUSE_CAPTURE_LOST, [&window, lost = std::move(lost)](wxMouseCaptureLostEvent&) {
        // A window that goes ends no drag: what `lost` reaches may be gone
        // already (the dialog around it destroyed before its children).
        if (lost && !Going(window)) lost();
    });
}

void TakeMouseCapture(wxWindow& window) {
    if (!window.HasCapture()) window.CaptureMouse();
}

void ReleaseMouseCapture(wxWindow& window) {
    if (window.HasCapture()) window.ReleaseMouse();
}

void ReleaseEveryMouseCapture() {
    // Only the top of the stack is reachable: each release hands the capture
    // back to the window below, released in turn.
    for (int i = 0; i < kMostHolders; ++i) {
        wxWindow* holder = wxWindow::GetCapture();
        if (!holder) return;
        ReleaseAndTell(*holder);
    }
}

}  // namespace plat
