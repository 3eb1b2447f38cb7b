// Tumo's application object: start-up (buffers, record defaults, plain wave
// formats, profile, settings, recent files, the document template, the main
// window and the document of the command line), the settings and recent files
// written at exit, Help > User manual and Help > About, and the window copy to
// the clipboard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>

#include "shell/ui/settings_walk.h"
#include "tumo/tumo_settings.h"

namespace plat {
class Profile;
class TerminateWatcher;
}  // namespace plat
class wxDocManager;
class wxCommandEvent;
class wxRect;
class wxWindow;
class wxCmdLineParser;
namespace tumo {
class CMainFrame;
}

inline constexpr const char* kTumoProgramName = "TUMO";
inline constexpr const char* kTumoVersion = "0.1";

// The window's image to the clipboard as a bitmap; 0 for no window, else 1.
int TumoCopyWindowBitmap(wxWindow* window);
// The bitmap size of a copy's preset index (0 and 1 the smallest, up to 6).
void TumoClipSizePreset(int index, wxRect* rect);

// The single-document template (CTumoDoc and the impedance view, "Tumo Files
// (*.tum)") and the main frame over the manager, made the top window.
tumo::CMainFrame* TumoMakeMainWindow(wxApp& app, wxDocManager& manager, plat::Profile* profile);
// The first document: the file named on the command line (false when it is
// refused: its message has been shown) or a new "Untitled" one.
bool TumoOpenStartDocument(wxDocManager& manager, const std::string& path);

class CTumoApp : public wxApp {
public:
    CTumoApp();
    ~CTumoApp() override;

    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnInit() override;  // start-up
    int OnExit() override;   // settings and recent files saved

    void LoadSettings();
    void SaveSettings();

    wxDocManager* DocManager() { return docManager_.get(); }

private:
    SettingsServices services_;
    std::unique_ptr<plat::Profile> profile_;
    std::unique_ptr<plat::TerminateWatcher> terminate_;
    std::unique_ptr<wxDocManager> docManager_;
    std::string commandLineDocument_;
};

wxDECLARE_APP(CTumoApp);
