// Small GUI services every program uses: message boxes with fixed texts, the
// program's name and folders, and the user manual.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class wxWindow;

namespace plat {

// The running program's name ("Sorv", "Korvo", "Tumo"): box captions, help file.
void SetProgramName(std::string name);
const std::string& ProgramName();

// Shows a message box and returns the button pressed (wxOK, wxYES, wxNO,
// wxCANCEL). style takes wx message-box flags; 0 means wxOK | wxICON_INFORMATION.
int MessageBox(const std::string& text, long style = 0, wxWindow* parent = nullptr,
               const std::string& caption = {});

// Replaces every message box by a function (tests); an empty function restores
// the real box. The hook returns the button to report.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, long style)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Folder of the running executable.
std::filesystem::path ExecutableDir();

// The user manual "<program>.html": beside the executable, in ../share/<program>/
// or in ../share/doc/<program>/; lower-case program name.
std::optional<std::filesystem::path> FindHelpFile(const std::string& program);

// Opens the user manual with the desktop's browser (no shell is involved).
// When it is absent, says so in a message box. False when nothing was opened.
bool OpenHelp(const std::string& program, wxWindow* parent = nullptr);

}  // namespace plat
