// Message boxes with the program's fixed texts, as computation code sees them.
// The toolkit side installs the real box at start-up (platform/ui.h); without
// it the text goes to stderr. Tests replace every box by a recorder.
#pragma once

#include <functional>
#include <string>

class wxWindow;

namespace plat {

// Buttons and icons of a box; the same bits the toolkit's message box takes
// (wxOK, wxYES_NO, wxICON_ERROR ... may be passed as they are).
inline constexpr long kBoxYes = 0x2;
inline constexpr long kBoxOk = 0x4;
inline constexpr long kBoxNo = 0x8;
inline constexpr long kBoxYesNo = kBoxYes | kBoxNo;
inline constexpr long kBoxCancel = 0x10;
inline constexpr long kBoxIconWarning = 0x100;
inline constexpr long kBoxIconError = 0x200;
inline constexpr long kBoxIconQuestion = 0x400;
inline constexpr long kBoxIconInformation = 0x800;

// The running program's name ("Sorv", "Korvo", "Tumo"): box captions, help file.
void SetProgramName(std::string name);
std::string ProgramName();

// Shows a message box and returns the button pressed (kBoxOk, kBoxYes, kBoxNo,
// kBoxCancel). style 0 means kBoxOk | kBoxIconInformation; an empty caption is
// the program's name. Without an installed box the text goes to stderr and the
// answer is the most cautious button of the box: Cancel, else No, else OK.
int MessageBox(const std::string& text, long style = 0, wxWindow* parent = nullptr,
               const std::string& caption = {});

// The real box (installed by the toolkit side) and the tests' replacement,
// which wins while set. Both get the resolved caption and style.
using MessageBoxService =
    std::function<int(const std::string& text, const std::string& caption, long style, wxWindow* parent)>;
void SetMessageBoxService(MessageBoxService service);
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, long style)>;
// An empty function restores the installed box.
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace plat
