// A modeless window opened from a modal one: the modal window's input grab
// would keep the mouse and the keys from it. Exempting it gives it input of
// its own while the modal window stays modal for every other window.
#pragma once

class wxWindow;

namespace plat {

// Takes the top-level window out of the grab of the modal windows opened
// before it. False when the toolkit offers no way (the window is left as it is).
bool ExemptFromModalGrab(wxWindow* topLevel);

}  // namespace plat
