// Korvo's application object: start-up (buffers, record defaults, profile,
// settings, recent files, main window), the measurement-running flag, the
// settings written at exit with both devices closed and the buffers freed,
// Help > User manual and Help > About.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "shell/ui/fr_comp_dlg.h"

namespace plat {
class Profile;
class TerminateWatcher;
}  // namespace plat
class wxDocManager;
class wxCommandEvent;
class wxCmdLineParser;
namespace korvo {
class CMainFrame;
}

inline constexpr const char* kKorvoProgramName = "KORVO";
inline constexpr const char* kKorvoVersion = "0.1";

// Korvo's compensation dialog: its template, control and command numbers and texts.
FrCompDlgLayout KorvoFrCompLayout();

// The single-document template (CKorvoDoc, CMainFrame and the view, "Korvo
// Files (*.hsw)") and the main frame over the manager with Help > User manual
// and About, made the top window.
korvo::CMainFrame* KorvoMakeMainWindow(wxApp& app, wxDocManager& manager, plat::Profile* profile);
// The first document: the file named on the command line (false when it is
// refused: its message has been shown) or a new "Untitled" one.
bool KorvoOpenStartDocument(wxDocManager& manager, const std::string& path);

class CKorvoApp : public wxApp {
public:
    CKorvoApp();
    ~CKorvoApp() override;

    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnInit() override;  // start-up
    int OnExit() override;   // settings saved, devices closed, buffers freed

    void SetMeasuring(int on) { KorvoSetMeasuring(on); }
    int IsMeasuring() const { return KorvoIsMeasuring(); }

    // Floats of the profile: 4-byte binary values; another size reads as def.
    float GetProfileFloat(const char* section, const char* key, float def) const;
    void WriteProfileFloat(const char* section, const char* key, float value);

    void LoadSettings();
    void SaveSettings();

    const std::string& ProgramName() const { return programName_; }
    KorvoAppSettings& Settings() { return settings_; }
    wxDocManager* DocManager() { return docManager_.get(); }

    int isXpOrLater = 1;

private:
    std::string programName_ = kKorvoProgramName;
    KorvoAppSettings settings_;
    SettingsServices services_;
    std::unique_ptr<plat::Profile> profile_;
    std::unique_ptr<plat::TerminateWatcher> terminate_;
    std::unique_ptr<wxDocManager> docManager_;
    std::string commandLineDocument_;
};

wxDECLARE_APP(CKorvoApp);
