#include "tumo/tumo_app.h"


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
    docManager_ = std::make_unique<RecentFilesDocManager>();
    BeginProgram(*this, kProfileName, terminate_, profile_, *docManager_);
    // The normal scheme's area and text colours follow the desktop's.
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    if (!TumoStartUpState(*profile_, services_)) return false;
    TumoShowMainFrame(*this, *profile_);
    return true;
}

int CTumoApp::OnExit() {
    EndProgram(terminate_, profile_.get(), docManager_.get(), [this] { SaveSettings(); });
    // No device outlives the program: their worker threads write the buffers.
    CloseDevicesAtExit([] {
        TumoPlayStop();
        TumoRecStop();
    });
    TumoBuffersFree();
    docManager_.reset();
    return wxApp::OnExit();
}

void CTumoApp::LoadSettings() {
    if (profile_) TumoLoadSettings(*profile_, services_);
}

void CTumoApp::SaveSettings() {
    if (profile_) TumoSaveSettings(*profile_, services_);
}

void TumoShowMainFrame(wxApp& app, plat::Profile& profile) {
    ShowSkeletonMainFrame(
        app, "Tumo", profile, "&User manual",
        [&app](wxCommandEvent&) {
            CAboutDlg dlg(app.GetTopWindow(), kTumoProgramName, kTumoProgramName, kTumoVersion);
            dlg.ShowModal();
        },
        [&app](wxCommandEvent&) { plat::OpenHelp(kProfileName, app.GetTopWindow()); });
}
