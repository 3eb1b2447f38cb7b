// Input through the display server, as the user's keyboard gives it: the key
// reaches the focused window by the toolkit's whole key path (char hook, key
// down, accelerators, char), never a handler called directly.
#pragma once

class wxWindow;

namespace testgui {

// Makes `window` the focus of its top-level window, with the pointer over
// that window, and presses and releases the key (wx key code, wxMOD_* flags).
// Returns after the toolkit has had the key events.
void RealKey(wxWindow& window, int keyCode, int modifiers = 0);

}  // namespace testgui
