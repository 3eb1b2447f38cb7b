#include "korvo/core/korvo_app.h"


#include <wx/docview.h>
#include <wx/menu.h>

#include "audio/fr_comp.h"
#include "audio/generator.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "shell/ui/app_helpers.h"

namespace {
// The profile's and help file's name.
constexpr const char* kProfileName = "Korvo";
}  // namespace

bool KorvoStartUpState(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services,
                       const std::function<int()>& allocate) {
    if (!(allocate ? allocate() : KorvoBuffersAlloc())) {
        plat::MessageBox(kKorvoNotEnoughMemoryText, wxOK | wxICON_ERROR);
        return false;
    }
    KorvoSetRecordDefaults();
    // Every tone Korvo makes carries dither of this amount; no command changes it.
    GenSetDither(1);
    GenSetDitherAmount(1.0f / 65534.0f);
    KorvoLoadSettings(profile, app, services);
    theFrComp.useComp = app.useMicComp;
    return true;
}

CKorvoApp::CKorvoApp() : services_(KorvoDefaultServices()) { plat::InstallTerminateHandler(); }
CKorvoApp::~CKorvoApp() = default;

bool CKorvoApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    docManager_ = std::make_unique<RecentFilesDocManager>();
    BeginProgram(*this, kProfileName, terminate_, profile_, *docManager_);
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    services_.isXpOrLater = isXpOrLater != 0;
    if (!KorvoStartUpState(*profile_, settings_, services_)) return false;
    KorvoShowMainFrame(*this, *profile_);
    return true;
}

int CKorvoApp::OnExit() {
    EndProgram(terminate_, profile_.get(), docManager_.get(), [this] { SaveSettings(); });
    CloseDevicesAtExit([] {
        KorvoPlayStop();
        KorvoRecStop();
    });
    KorvoBuffersFree();
    docManager_.reset();
    return wxApp::OnExit();
}

float CKorvoApp::GetProfileFloat(const char* section, const char* key, float def) const {
    return profile_ ? KorvoGetProfileFloat(*profile_, section, key, def) : def;
}

void CKorvoApp::WriteProfileFloat(const char* section, const char* key, float value) {
    if (profile_) KorvoWriteProfileFloat(*profile_, section, key, value);
}

void CKorvoApp::LoadSettings() {
    if (profile_) KorvoLoadSettings(*profile_, settings_, services_);
    theFrComp.useComp = settings_.useMicComp;
}

void CKorvoApp::SaveSettings() {
    // The switch and, once a curve is loaded, its file.
    settings_.useMicComp = theFrComp.useComp;
    if (!theFrComp.fileName.empty()) settings_.micCompPath = theFrComp.fileName;
    if (profile_) KorvoSaveSettings(*profile_, settings_, services_);
}

FrCompDlgLayout KorvoFrCompLayout() {
    FrCompDlgLayout l;
    l.templateId = 144;
    l.title = "Frequency Response for Compensation";
    l.load = 1036;
    l.useComp = 1033;
    l.path = 1034;
    l.range = 1049;
    l.graph = 1047;
    l.interpolated = 1071;
    l.interpolatedLabel = "data";
    l.showLabel = "Show spline";
    l.copy = 1043;
    l.windowBitmapCommand = CommandId(32849);
    l.blackWhiteCommand = CommandId(32782);
    return l;
}

void KorvoShowMainFrame(wxApp& app, plat::Profile& profile) {
    ShowSkeletonMainFrame(
        app, "Korvo", profile, "&User manual",
        [&app](wxCommandEvent&) {
            CAboutDlg dlg(app.GetTopWindow(), kKorvoProgramName, kKorvoProgramName, kKorvoVersion);
            dlg.ShowModal();
        },
        [&app](wxCommandEvent&) { plat::OpenHelp(kProfileName, app.GetTopWindow()); });
}
