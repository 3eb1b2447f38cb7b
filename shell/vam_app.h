// Sorv's application object: start-up (buffers, record defaults, settings,
// main window), the settings written at exit, the help path and the About box.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/defs.h>
#include <wx/dialog.h>

#include "shell/core/settings.h"
#include "shell/ui/app_helpers.h"

namespace plat {
class Profile;
class TerminateWatcher;
}  // namespace plat
class wxDocManager;
class wxFrame;

inline constexpr const char* kNotEnoughMemoryText = "Not enough memory to run the program";
// Command id of "&About ..." (menu ids stay below 0x7FFF here, so the
// toolkit's own About id stands in for 57664).
inline constexpr int kIdAppAbout = wxID_ABOUT;

// Start-up steps that need no window: allocates the buffers (on failure shows
// the memory message and returns false), gives the records their defaults in
// start-up order and loads the settings. `allocate` replaces the buffer
// allocation (tests).
bool SorvStartUpState(const plat::Profile& profile, AppSettings& app, const SettingsServices& services,
                      const std::function<float*(std::size_t)>& allocate = {});
// The .mic path to save: the curve's file when the user loaded one since
// start-up (`loadedAtStart`: the curve's file then), else the saved path.
void SorvKeepMicCompPath(AppSettings& app, const std::string& loadedAtStart);
// Hands the decay analyses the program's compensation curve (theFrComp) and
// its switch.
void SorvInstallCompensation();
// The services the settings reach: the wave device layer and the FFT precision.
SettingsServices SorvDefaultServices();
// The record defaults of start-up, in their order.
void SorvSetRecordDefaults();

class CVamApp : public wxApp {
public:
    CVamApp();
    ~CVamApp() override;

    bool OnInit() override;  // start-up
    int OnExit() override;   // saves the settings
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    void LoadSettings();
    void SaveSettings();
    void SetHelpPath();

    AppSettings& Settings() { return settings_; }
    SettingsServices& Services() { return services_; }
    const std::filesystem::path& HelpPath() const { return helpPath_; }
    // A document named on the command line (empty for a new document).
    const std::string& CommandLineDocument() const { return commandLineDocument_; }
    wxDocManager* DocManager() { return docManager_.get(); }

    int isXpOrLater = 1;

private:
    AppSettings settings_;
    SettingsServices services_;
    std::filesystem::path helpPath_;
    std::string commandLineDocument_;
    std::string loadedMicFile_;  // theFrComp's file after the settings were loaded
    std::unique_ptr<plat::Profile> profile_;
    std::unique_ptr<plat::TerminateWatcher> terminate_;
    std::unique_ptr<wxDocManager> docManager_;
};

wxDECLARE_APP(CVamApp);

// "About SORV": the program icon, its name and version, and OK.
class SorvAboutDlg : public CAboutDlg {
public:
    explicit SorvAboutDlg(wxWindow* parent);
};
