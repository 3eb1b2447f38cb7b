// The mouse held by a window for a drag (a cursor dragged over a graph, an
// arrow button held down). Every window of ours that captures the mouse
// takes and gives it back through these calls. A capture must never outlive
// its window: a window destroyed while still in the toolkit's capture stack
// (its dialog closed by the window manager, File > Exit by its key, the
// program ended by a signal, all in the middle of a drag) trips the
// toolkit's window destructor and leaves a dangling pointer that the next
// capture or release reads. InstallCaptureRelease() sees to that for every
// window, ours and the toolkit's own, however it goes. The same calls serve
// a window class of one's own and a plain canvas whose handlers live in
// another object.
#pragma once

#include <functional>

class wxWindow;

namespace plat {

// From now on, whenever a window goes (closed by the window manager or its
// own code, ended as a modal dialog and then destroyed, destroyed on its own
// or with its parent), every capture held inside it (by the window itself
// or any window within it, a list header whose column divider is held
// included) is released first, before the toolkit checks its capture
// stack, and its holder gets its capture-lost event, as at an end request
// (a toolkit window that keeps its own record of the drag, a grid whose
// cells are dragged over, ends it and releases nothing again when
// destroyed); a capture held outside it stays. A capture an outside window took
// over one inside it hides the inner one, which is then left as it is; a
// user's drag never stacks them so, the held pointer reaching its holder
// alone. Installed once
// for the process by InstallToolkitServices() (platform/ui.h), which every
// program calls at start-up; calling it again does nothing.
void InstallCaptureRelease();

// Readies `window` for drags, once, where its other handlers are bound: its
// wxEVT_MOUSE_CAPTURE_LOST (which the toolkit requires of every window that
// captures the mouse) runs `lost`, the end of a drag that gets no button-up;
// the capture is gone by then. Not while the window goes (it or a window
// around it being destroyed): the drag goes with it, and what `lost`
// reaches may be gone already. Binding it again on a window that already
// has a handler puts the new one first; it ends the event.
void PrepareMouseCapture(wxWindow& window, std::function<void()> lost);

// Captures the mouse for `window` unless it holds it already. A capture the
// window still holds when it goes is released (InstallCaptureRelease).
void TakeMouseCapture(wxWindow& window);

// Releases the mouse when `window` holds it.
void ReleaseMouseCapture(wxWindow& window);

// Releases the mouse from whatever window holds it, down the toolkit's whole
// capture stack: ours, and the windows that capture it inside the toolkit,
// which go through none of these calls (a list header whose column divider
// is held). Each holder then gets its capture-lost event, as when the system
// takes the mouse away, and ends its drag. An end request does this before
// it ends or destroys any window.
void ReleaseEveryMouseCapture();

}  // namespace plat
