/*
 * Takes the program from command line to exit. wxWidgets calls OnInit, which parses the arguments,
 * sets up the profile and start-up state, builds the main window and opens the first document. The
 * application object holds the profile, settings and device services that loading and saving
 * share. OnExit works back: the settings save is handed over first, then the devices are closed,
 * and only then are the buffers freed.
 */
#include "korvo/core/korvo_app.h"


#include <wx/cmdline.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include "audio/fr_comp.h"
#include "audio/generator.h"
#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_main_frame.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_view.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/app_helpers.h"

namespace {
// The profile's and help file's name.
constexpr const char* kProfileName = "Korvo";
}  // namespace

CKorvoApp::CKorvoApp() : services_(KorvoDefaultServices()) { plat::InstallTerminateHandler(); }
CKorvoApp::~CKorvoApp() = default;

void CKorvoApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    // Optional, so a start without a document parses too.
    parser.AddParam(wxS("document"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CKorvoApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    // Kept as UTF-8, which KorvoOpenStartDocument converts back; an empty string there means a new
    // document.
    if (parser.GetParamCount() > 0) commandLineDocument_ = parser.GetParam(0).utf8_string();
    return true;
}

bool CKorvoApp::OnInit() {
    // The command line is parsed here; a line that does not parse ends start-up.
    if (!wxApp::OnInit()) return false;
    // Made first, because BeginProgram and the main window both take the manager by reference.
    docManager_ = std::make_unique<CKorvoDocManager>();
    BeginProgram(*this, kProfileName, terminate_, profile_, *docManager_);
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    // Set before KorvoStartUpState, which is handed these services.
    services_.isXpOrLater = isXpOrLater != 0;
    if (!KorvoStartUpState(*profile_, settings_, services_)) return false;
    korvo::CMainFrame* frame = KorvoMakeMainWindow(*this, *docManager_, profile_.get());
    // A document named on the command line opens (one that is refused has
    // shown its message and ends start-up); otherwise a new document.
    if (!KorvoOpenStartDocument(*docManager_, commandLineDocument_)) {
        // wxWidgets skips OnExit when OnInit returns false, so the settings save there does not
        // run after a refused document.
        frame->Destroy();
        return false;
    }
    frame->UpdateTitle();
    frame->Show();
    frame->Update();
    return true;
}

int CKorvoApp::OnExit() {
    EndProgram(terminate_, profile_.get(), docManager_.get(), [this] { SaveSettings(); });
    CloseDevicesAtExit([] {
        KorvoPlayStop();
        KorvoRecStop();
    });
    // Comes after the play and record stops above, so neither is left running on freed buffers.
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
    // Copied even without a profile; the switch then follows whatever settings_ already holds.
    theFrComp.useComp = settings_.useMicComp;
}

void CKorvoApp::SaveSettings() {
    // The switch and, once a curve is loaded, its file.
    settings_.useMicComp = theFrComp.useComp;
    // With no curve loaded the name is empty, and the path already in the settings is kept rather
    // than blanked.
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

korvo::CMainFrame* KorvoMakeMainWindow(wxApp& app, wxDocManager& manager, plat::Profile* profile) {
    // Not leaked: the template registers itself with the manager, which deletes it. The class
    // infos let the manager create the document and its view.
    new wxDocTemplate(&manager, wxS("Korvo Files (*.hsw)"), wxS("*.hsw"), wxS(""), wxS("hsw"), wxS("Korvo.Document"), wxS("Korvo.Document"),
                      CLASSINFO(CKorvoDoc), CLASSINFO(CKorvoView));
    auto* frame = new korvo::CMainFrame(&manager, profile);
    // Help and About belong to the window, so every frame made here has them.
    frame->Bind(
        wxEVT_MENU,
        [frame](wxCommandEvent&) {
            CAboutDlg dlg(frame, kKorvoProgramName, kKorvoProgramName, kKorvoVersion);
            dlg.ShowModal();
        },
        wxID_ABOUT);
    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) { plat::OpenHelp(kProfileName, frame); }, wxID_HELP);
    app.SetTopWindow(frame);
    return frame;
}

bool KorvoOpenStartDocument(wxDocManager& manager, const std::string& path) {
    // The new-document flag matters for an empty path: without it wxWidgets would ask the user for
    // a file. A null result means nothing was opened.
    return (path.empty() ? manager.CreateDocument(wxString(), wxDOC_NEW)
                         : manager.CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT)) != nullptr;
}
