// What the GUI tests of a program's main frame do again and again: send a
// menu command through the frame, ask whether a menu item is enabled after
// the update pass, read the last message box, and read and write whole
// files. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/frame.h>
#include <wx/menu.h>

#include "tests/support/gui_harness.h"

namespace testgui {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A menu command as the menu sends it to the frame.
inline void SendMenu(wxFrame* frame, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame);
    frame->ProcessWindowEvent(e);
}

// Whether the menu item is there and enabled after the menus' update pass.
inline bool MenuEnabled(wxFrame* frame, int id) {
    frame->GetMenuBar()->UpdateMenus();
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    return item && item->IsEnabled();
}

// The text of the last message box, "" when none was shown.
inline std::string LastBox() { return RecordedBoxes().empty() ? "" : RecordedBoxes().back().text; }

}  // namespace testgui
