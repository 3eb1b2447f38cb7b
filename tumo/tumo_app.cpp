#include "tumo/tumo_app.h"


#include <wx/cmdline.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/app_helpers.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_style.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_main_frame.h"
#include "tumo/tumo_view.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_settings.h"

namespace {
// The profile's and help file's name.
constexpr const char* kProfileName = "Tumo";
}  // namespace

int TumoCopyWindowBitmap(wxWindow* window) { return CopyBitmapToClipboard(window); }

void TumoClipSizePreset(int index, wxRect* rect) { GetGraphSizeRect(index, rect); }

tumo::CMainFrame* TumoMakeMainWindow(wxApp& app, wxDocManager& manager, plat::Profile* profile) {
    new wxDocTemplate(&manager, wxS("Tumo Files (*.tum)"), wxS("*.tum"), wxS(""), wxS("tum"), wxS("Tumo.Document"), wxS("Tumo Document"),
                      CLASSINFO(CTumoDoc), CLASSINFO(CTumoView));
    auto* frame = new tumo::CMainFrame(&manager, profile);
    // Help and About belong to the window, so every frame made here has them.
    frame->Bind(
        wxEVT_MENU,
        [frame](wxCommandEvent&) {
            CAboutDlg dlg(frame, kTumoProgramName, kTumoProgramName, kTumoVersion);
            dlg.ShowModal();
        },
        wxID_ABOUT);
    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) { plat::OpenHelp(kProfileName, frame); },
                CommandId(tumo_id::kHelpManual));
    app.SetTopWindow(frame);
    return frame;
}

bool TumoOpenStartDocument(wxDocManager& manager, const std::string& path) {
    return (path.empty() ? manager.CreateDocument(wxString(), wxDOC_NEW)
                         : manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT)) != nullptr;
}

CTumoApp::CTumoApp() : services_(KorvoDefaultServices()) { plat::InstallTerminateHandler(); }
CTumoApp::~CTumoApp() = default;

void CTumoApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(wxS("document"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CTumoApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    if (parser.GetParamCount() > 0) commandLineDocument_ = parser.GetParam(0).utf8_string();
    return true;
}

bool CTumoApp::OnInit() {
    // The command line is parsed here; a line that does not parse ends start-up.
    if (!wxApp::OnInit()) return false;
    docManager_ = std::make_unique<CTumoDocManager>();
    BeginProgram(*this, kProfileName, terminate_, profile_, *docManager_);
    // The normal scheme's area and text colours follow the desktop's.
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    if (!TumoStartUpState(*profile_, services_)) return false;
    tumo::CMainFrame* frame = TumoMakeMainWindow(*this, *docManager_, profile_.get());
    // A document named on the command line opens (one that is refused has
    // shown its message and ends start-up); otherwise a new document.
    if (!TumoOpenStartDocument(*docManager_, commandLineDocument_)) {
        frame->Destroy();
        return false;
    }
    frame->UpdateTitle();
    frame->Show();
    frame->Update();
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
