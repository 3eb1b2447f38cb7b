// The toolkit side of the small services every program uses: the real message
// box, the posted-message delivery, the clipboard's picture format and opening
// the user manual. The interfaces themselves need no toolkit
// (platform/message_box.h, platform/post.h, platform/help.h).
#pragma once

#include <string>

#include "platform/help.h"
#include "platform/message_box.h"

class wxWindow;

namespace plat {

// Installs the toolkit's message box, posted-message delivery, the PNG
// image handler (graph copies reach the clipboard as PNG) and the release
// of every mouse capture held inside a window that goes
// (InstallCaptureRelease, platform/mouse_capture.h). Every
// program calls it at start-up (and the GUI test harness); calling it again
// does nothing.
void InstallToolkitServices();

// Opens the user manual with the desktop's browser (no shell is involved).
// When it is absent, says so in a message box. False when nothing was opened.
bool OpenHelp(const std::string& program, wxWindow* parent = nullptr);

}  // namespace plat
