// How the room-acoustics computations tell the user of a failure. The
// default writes the text to stderr; the program installs its message box
// (and tests a recorder) with RoomSetMessageHook.
#pragma once

#include <functional>
#include <string>

using RoomMessageHook = std::function<void(const std::string& text)>;

// Installs the hook; an empty hook restores the default.
void RoomSetMessageHook(RoomMessageHook hook);
// Shows text through the hook.
void RoomShowMessage(const std::string& text);
