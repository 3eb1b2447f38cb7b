// The mouse held by a window for a drag (a cursor dragged over a graph, an
// arrow button held down). Every window that captures the mouse takes and
// gives it back through these calls, so that the capture never outlives the
// window: a window destroyed while the button is still down (File > Exit by
// its key, or the program ended by a signal, in the middle of a drag) would
// stay in the toolkit's capture stack, which the toolkit's window destructor
// asserts against and a later capture or release reads through a dangling
// pointer. The same calls serve a window class of one's own and a plain
// canvas whose handlers live in another object.
#pragma once

#include <functional>

class wxWindow;

namespace plat {

// Readies `window` for drags, once, where its other handlers are bound: its
// wxEVT_MOUSE_CAPTURE_LOST (which the toolkit requires of every window that
// captures the mouse) runs `lost`, the end of a drag that gets no button-up;
// the capture is gone by then. Binding it again on a window that already
// has a handler puts the new one first; it ends the event.
void PrepareMouseCapture(wxWindow& window, std::function<void()> lost);

// Captures the mouse for `window` unless it holds it already. A capture the
// window still holds when it is destroyed (on its own or with its parent) is
// released by the window's destroy event, which the toolkit sends before its
// window destructor checks the capture stack.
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
