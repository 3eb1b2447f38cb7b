#include "tumo/tumo_app.h"

#include <chrono>
#include <thread>

#include <wx/docview.h>
#include <wx/menu.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "shell/ui/app_helpers.h"
#include "shell/ui/graph_style.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_settings.h"

namespace {
// The profile's and help file's name.
constexpr const char* kProfileName = "Tumo";
}  // namespace

bool TumoStartUpState(const plat::Profile& profile, const SettingsServices& services,
                      const std::function<int()>& allocate) {
    if (!(allocate ? allocate() : TumoBuffersAlloc())) return false;
    TumoSetRecordDefaults();
    audio::WaveSetExtensible(0);
    TumoLoadSettings(profile, services);
    return true;
}

int TumoCopyWindowBitmap(wxWindow* window) { return CopyBitmapToClipboard(window); }

void TumoClipSizePreset(int index, wxRect* rect) { GetGraphSizeRect(index, rect); }

CTumoApp::CTumoApp() : services_(KorvoDefaultServices()) { plat::InstallTerminateHandler(); }
CTumoApp::~CTumoApp() = default;

bool CTumoApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    plat::InstallToolkitServices();
    terminate_ = std::make_unique<plat::TerminateWatcher>();
    SetAppName(kProfileName);
    SetVendorName(plat::kCompanyKey);
    plat::SetProgramName(kProfileName);
    // The normal scheme's area and text colours follow the desktop's.
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);

    profile_ = std::make_unique<plat::Profile>(plat::kCompanyKey, kProfileName);
    profile_->Load();
    plat::SetAppProfile(profile_.get());
    docManager_ = std::make_unique<RecentFilesDocManager>();
    docManager_->Initialize();
    docManager_->SetMaxDocsOpen(1);
    if (wxFileHistory* history = docManager_->GetFileHistory()) LoadRecentFiles(*profile_, *history);
    if (!TumoStartUpState(*profile_, services_)) return false;

    auto* frame = new plat::SkeletonFrame("Tumo", *profile_);
    AddHelpMenu(*frame, "&User manual");
    frame->Bind(wxEVT_MENU, &CTumoApp::OnAppAbout, this, wxID_ABOUT);
    frame->Bind(wxEVT_MENU, &CTumoApp::OnHelp, this, wxID_HELP);
    SetTopWindow(frame);
    frame->Show();
    frame->Update();
    return true;
}

int CTumoApp::OnExit() {
    terminate_.reset();
    if (profile_) {
        SaveSettings();
        if (docManager_ && docManager_->GetFileHistory()) SaveRecentFiles(*profile_, *docManager_->GetFileHistory());
        profile_->SaveOrWarn();
    }
    // No device outlives the program: their worker threads write the buffers.
    const bool open = audio::WaveIsOutputOpen() || audio::WaveIsInputOpen();
    TumoPlayStop();
    TumoRecStop();
    if (open) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio::WaveOutClose();
    audio::WaveInClose();
    TumoBuffersFree();
    plat::SetAppProfile(nullptr);
    docManager_.reset();
    return wxApp::OnExit();
}

void CTumoApp::LoadSettings() {
    if (profile_) TumoLoadSettings(*profile_, services_);
}

void CTumoApp::SaveSettings() {
    if (profile_) TumoSaveSettings(*profile_, services_);
}

void CTumoApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dlg(GetTopWindow(), kTumoProgramName, kTumoProgramName, kTumoVersion);
    dlg.ShowModal();
}

void CTumoApp::OnHelp(wxCommandEvent&) { plat::OpenHelp(kProfileName, GetTopWindow()); }
