// What the three programs' application objects share: the recent-file list
// kept in the profile, the document manager that holds it, and the About box.
// The program's name and version are passed in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/docview.h>

namespace plat {
class Profile;
class TerminateWatcher;
}  // namespace plat

// The recent-file list of four entries, kept as "File1".."File4" (most recent
// first) in the profile section "Recent File List".
inline constexpr int kRecentFileCount = 4;
void LoadRecentFiles(const plat::Profile& profile, wxFileHistory& history);
void SaveRecentFiles(plat::Profile& profile, const wxFileHistory& history);

// A document manager whose recent-file list holds four entries. Call
// Initialize() after construction.
class RecentFilesDocManager : public wxDocManager {
public:
    RecentFilesDocManager() : wxDocManager(0, false) {}
    wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(kRecentFileCount); }
};

class wxFrame;

// The first steps of every program's start: the toolkit services, the watcher
// that turns a terminate signal into an orderly close, the application's
// names, the profile (loaded and made the program's), and the document
// manager (made by the caller, of its own type) initialised with its recent
// files and one document open at a time.
void BeginProgram(wxApp& app, const char* name, std::unique_ptr<plat::TerminateWatcher>& terminate,
                  std::unique_ptr<plat::Profile>& profile, wxDocManager& docManager);
// The last steps of every program's exit: the watcher stopped; with a profile,
// the settings (saveSettings), the recent files and the profile written; the
// profile no longer the program's.
void EndProgram(std::unique_ptr<plat::TerminateWatcher>& terminate, plat::Profile* profile, wxDocManager* docManager,
                const std::function<void()>& saveSettings);
// Stops the program's streams (stop) and closes both devices, giving a device
// that was open time to finish its last buffer first.
void CloseDevicesAtExit(const std::function<void()>& stop);
// "About <TITLE>": the program icon, "<name> Version <version>", and OK.
class CAboutDlg : public wxDialog {
public:
    CAboutDlg(wxWindow* parent, const std::string& title, const std::string& name, const std::string& version);
};
