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

#include "korvo/core/korvo_settings.h"
#include "shell/ui/fr_comp_dlg.h"

namespace plat {
class Profile;
class TerminateWatcher;
}  // namespace plat
class wxDocManager;
class wxCommandEvent;

inline constexpr const char* kKorvoNotEnoughMemoryText = "Not enough memory to run program";
inline constexpr const char* kKorvoProgramName = "KORVO";
inline constexpr const char* kKorvoVersion = "0.1";

// Korvo's compensation dialog: its template, control and command numbers and texts.
FrCompDlgLayout KorvoFrCompLayout();

// Start-up steps that need no window, in order: the buffers (on failure the
// memory message and false), the record defaults with the generator's dither
// on at 1/65534, the settings. `allocate` replaces the buffer allocation (tests).
bool KorvoStartUpState(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services,
                       const std::function<int()>& allocate = {});

// Korvo's main window with its Help menu (User manual, About), made the
// application's top window and shown.
void KorvoShowMainFrame(wxApp& app, plat::Profile& profile);

class CKorvoApp : public wxApp {
public:
    CKorvoApp();
    ~CKorvoApp() override;

    bool OnInit() override;  // start-up
    int OnExit() override;   // settings saved, devices closed, buffers freed

    void SetMeasuring(int on) { measuring_.store(on); }
    int IsMeasuring() const { return measuring_.load(); }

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
    std::atomic<int> measuring_{0};
    KorvoAppSettings settings_;
    SettingsServices services_;
    std::unique_ptr<plat::Profile> profile_;
    std::unique_ptr<plat::TerminateWatcher> terminate_;
    std::unique_ptr<wxDocManager> docManager_;
};

wxDECLARE_APP(CKorvoApp);
