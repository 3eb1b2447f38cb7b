/*
 * Carries a program from start to exit around one profile. The start loads it, hands its bare
 * pointer to the platform layer and fills the document manager's recent files from it; the exit
 * writes the list back before the profile is saved. The caller owns the profile and the watcher,
 * so the exit withdraws the pointer. Closing the audio devices is a separate call, and the About
 * box shares no state with the rest.
 */
#include "shell/ui/app_helpers.h"

#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <chrono>
#include <thread>

#include <wx/app.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"

namespace {
constexpr const char* kRecentSection = "Recent File List";
}  // namespace

void LoadRecentFiles(const plat::Profile& profile, wxFileHistory& history) {
    // Added oldest first, so the most recent ends on top.
    for (int i = kRecentFileCount; i >= 1; --i) {
        const std::string file = profile.GetString(kRecentSection, "File" + std::to_string(i));
        if (!file.empty()) history.AddFileToHistory(wxString::FromUTF8(file));
    }
}

// Slots beyond the current list are removed, not left alone: with two files in the history, File3
// and File4 go, so old entries cannot return at the next load.
void SaveRecentFiles(plat::Profile& profile, const wxFileHistory& history) {
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::string key = "File" + std::to_string(i + 1);
        if (static_cast<size_t>(i) < history.GetCount())
            profile.SetString(kRecentSection, key, history.GetHistoryFile(static_cast<size_t>(i)).utf8_string());
        else
            profile.Remove(kRecentSection, key);
    }
}

void BeginProgram(wxApp& app, const char* name, std::unique_ptr<plat::TerminateWatcher>& terminate,
                  std::unique_ptr<plat::Profile>& profile, wxDocManager& docManager) {
    plat::InstallToolkitServices();
    terminate = std::make_unique<plat::TerminateWatcher>();
    app.SetAppName(wxString::FromUTF8(name));
    app.SetVendorName(wxString::FromUTF8(plat::kCompanyKey));
    plat::SetProgramName(name);
    profile = std::make_unique<plat::Profile>(plat::kCompanyKey, name);
    profile->Load();
    // The virtual loopback's section is edited by hand while a program runs:
    // the save at exit leaves it as the file then has it.
    profile->KeepFileSection(audio::kLoopbackSection);
    plat::SetAppProfile(profile.get());
    // Initialize creates the file history through the virtual OnCreateFileHistory, so the recent
    // files can only be loaded after it.
    docManager.Initialize();
    docManager.SetMaxDocsOpen(1);
    if (wxFileHistory* history = docManager.GetFileHistory()) LoadRecentFiles(*profile, *history);
}

void EndProgram(std::unique_ptr<plat::TerminateWatcher>& terminate, plat::Profile* profile, wxDocManager* docManager,
                const std::function<void()>& saveSettings) {
    terminate.reset();
    if (profile) {
        // The settings and recent files only change the profile in memory; SaveOrWarn has to come
        // after both to write them out.
        if (saveSettings) saveSettings();
        if (docManager && docManager->GetFileHistory()) SaveRecentFiles(*profile, *docManager->GetFileHistory());
        profile->SaveOrWarn();
    }
    plat::SetAppProfile(nullptr);
}

void CloseDevicesAtExit(const std::function<void()>& stop) {
    // Read before stop runs, because stop may close the devices itself and the wait would then be
    // skipped.
    const bool open = audio::WaveIsOutputOpen() || audio::WaveIsInputOpen();
    if (stop) stop();
    if (open) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // No device plays or records into the buffers past this point.
    audio::WaveOutClose();
    audio::WaveInClose();
}

CAboutDlg::CAboutDlg(wxWindow* parent, const std::string& title, const std::string& name, const std::string& version)
    : wxDialog(parent, 100, wxString::FromUTF8("About " + title)) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxString::FromAscii(wxART_INFORMATION), wxString::FromAscii(wxART_MESSAGE_BOX))),
             0, wxALL, 10);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(name + " Version " + version)), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxEXPAND);
    top->Add(CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
}
