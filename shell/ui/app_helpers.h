// What the three programs' application objects share: the recent-file list
// kept in the profile, the document manager that holds it, and the About box.
// The program's name and version are passed in.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/docview.h>

namespace plat {
class Profile;
}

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

// Appends "&Help" with the user manual (wxID_HELP, labelled helpLabel) and
// "&About ..." (wxID_ABOUT) to the frame's menu bar.
void AddHelpMenu(wxFrame& frame, const char* helpLabel);

// "About <TITLE>": the program icon, "<name> Version <version>", and OK.
class CAboutDlg : public wxDialog {
public:
    CAboutDlg(wxWindow* parent, const std::string& title, const std::string& name, const std::string& version);
};
