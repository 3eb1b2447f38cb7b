#include "platform/ui.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace plat {

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
std::string gProgramName = "Sorv";
MessageBoxHook gHook;
}  // namespace

void SetProgramName(std::string name) {
    std::lock_guard lock(gMutex);
    gProgramName = std::move(name);
}

const std::string& ProgramName() {
    std::lock_guard lock(gMutex);
    return gProgramName;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

int MessageBox(const std::string& text, long style, wxWindow* parent, const std::string& caption) {
    if (style == 0) style = wxOK | wxICON_INFORMATION;
    std::string cap = caption.empty() ? ProgramName() : caption;
    MessageBoxHook hook;
    {
        std::lock_guard lock(gMutex);
        hook = gHook;
    }
    if (hook) return hook(text, cap, style);
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(cap), style, parent);
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

std::optional<fs::path> FindHelpFile(const std::string& program) {
    std::string lower = program;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string file = lower + ".html";
    const fs::path dir = ExecutableDir();
    for (const fs::path& p : {dir / file, dir / ".." / "share" / lower / file,
                              dir / ".." / "share" / "doc" / lower / file}) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return fs::weakly_canonical(p, ec);
    }
    return std::nullopt;
}

bool OpenHelp(const std::string& program, wxWindow* parent) {
    auto file = FindHelpFile(program);
    if (!file) {
        std::string lower = program;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        MessageBox("The user manual (" + lower + ".html) was not found beside the program.",
                   wxOK | wxICON_EXCLAMATION, parent);
        return false;
    }
    // A file URL made from the path, handed to the desktop's browser launcher.
    const wxString url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(file->string())));
    return wxLaunchDefaultBrowser(url);
}

}  // namespace plat
