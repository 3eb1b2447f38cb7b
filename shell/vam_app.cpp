#include "shell/vam_app.h"

#include <wx/artprov.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "audio/generator.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "shell/sorv_records.h"
#include "shell/ui/graph_style.h"

namespace {
constexpr const char* kProgram = "Sorv";
constexpr const char* kVersion = "0.1";
}  // namespace

void SorvSetRecordDefaults() {
    SorvGenParamsAttachBuffer();
    SorvGraphColorsSetDefaults();
    SorvSpectrumSetupSetDefaults();
    SorvTfSetupSetDefaults();
    SorvFrViewParamsSetDefaults();
    SorvFour2ViewParamsSetDefaults();
    SorvFour1ViewParamsSetDefaults();
}

bool SorvStartUpState(const plat::Profile& profile, AppSettings& app, const SettingsServices& services,
                      const std::function<float*(std::size_t)>& allocate) {
    const int ok = allocate ? SorvBuffersAlloc(allocate) : SorvBuffersAlloc();
    if (!ok) {
        plat::MessageBox(kNotEnoughMemoryText, wxOK | wxICON_ERROR);
        return false;
    }
    SorvSetRecordDefaults();
    LoadSettings(profile, app, services);
    return true;
}

SettingsServices SorvDefaultServices() {
    SettingsServices s;
    s.setDoublePrecisionFft = [](bool on) { FftSetDoublePrecision(on ? 1 : 0, 262144); };
    s.isDoublePrecisionFft = [] { return FftIsDoublePrecision() != 0; };
    s.inputDeviceCount = [] { return audio::WaveInGetNumDevs(); };
    s.outputDeviceCount = [] { return audio::WaveOutGetNumDevs(); };
    s.setInputDevice = [](int n) { audio::WaveSetInDevice(n); };
    s.setOutputDevice = [](int n) { audio::WaveSetOutDevice(n); };
    s.setExtensible = [](int on) { audio::WaveSetExtensible(on); };
    s.setDitherType = [](int type) { GenSetDitherType(type); };
    s.setLevelDb = [](float dB) { GenSetLevelDb(dB); };
    return s;
}

namespace {
constexpr const char* kRecentSection = "Recent File List";

// A document manager whose recent-file list holds four entries.
class SorvDocManager : public wxDocManager {
public:
    // Initialize() runs after construction so that the override below is used.
    SorvDocManager() : wxDocManager(0, false) {}
    wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(kRecentFileCount); }
};
}  // namespace

void LoadRecentFiles(const plat::Profile& profile, wxFileHistory& history) {
    // Added oldest first, so the most recent ends on top.
    for (int i = kRecentFileCount; i >= 1; --i) {
        const std::string file = profile.GetString(kRecentSection, "File" + std::to_string(i));
        if (!file.empty()) history.AddFileToHistory(wxString::FromUTF8(file));
    }
}

void SaveRecentFiles(plat::Profile& profile, const wxFileHistory& history) {
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::string key = "File" + std::to_string(i + 1);
        if (static_cast<size_t>(i) < history.GetCount())
            profile.SetString(kRecentSection, key, history.GetHistoryFile(static_cast<size_t>(i)).utf8_string());
        else
            profile.Remove(kRecentSection, key);
    }
}

CVamApp::CVamApp() : services_(SorvDefaultServices()) {}
CVamApp::~CVamApp() = default;

void CVamApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam("document", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CVamApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    if (parser.GetParamCount() > 0) commandLineDocument_ = parser.GetParam(0).utf8_string();
    return true;
}

bool CVamApp::OnInit() {
    // The command line is parsed here; a line that does not parse ends start-up.
    if (!wxApp::OnInit()) return false;
    terminate_ = std::make_unique<plat::TerminateWatcher>();
    SetAppName(kProgram);
    SetVendorName(plat::kCompanyKey);
    plat::SetProgramName(kProgram);

    profile_ = std::make_unique<plat::Profile>(plat::kCompanyKey, kProgram);
    profile_->Load();
    plat::SetAppProfile(profile_.get());
    docManager_ = std::make_unique<SorvDocManager>();
    docManager_->Initialize();
    docManager_->SetMaxDocsOpen(1);
    if (wxFileHistory* history = docManager_->GetFileHistory()) LoadRecentFiles(*profile_, *history);

    SetHelpPath();
    if (!SorvStartUpState(*profile_, settings_, services_)) return false;

    auto* frame = new plat::SkeletonFrame(kProgram, *profile_);
    if (wxMenuBar* bar = frame->GetMenuBar()) {
        auto* help = new wxMenu;
        help->Append(wxID_HELP, "&Help Topics");
        help->Append(kIdAppAbout, "&About ...");
        bar->Append(help, "&Help");
    }
    frame->Bind(wxEVT_MENU, &CVamApp::OnAppAbout, this, kIdAppAbout);
    frame->Bind(wxEVT_MENU, &CVamApp::OnHelp, this, wxID_HELP);
    SetTopWindow(frame);
    frame->Show();
    frame->Update();
    // Buffers complete through the callback function with a worker queue.
    audio::WaveSetCallbackMode(4);
    return true;
}

int CVamApp::OnExit() {
    terminate_.reset();
    if (profile_) {
        SaveSettings();
        if (docManager_ && docManager_->GetFileHistory()) SaveRecentFiles(*profile_, *docManager_->GetFileHistory());
        profile_->Save();
    }
    plat::SetAppProfile(nullptr);
    docManager_.reset();
    return wxApp::OnExit();
}

void CVamApp::LoadSettings() {
    if (profile_) ::LoadSettings(*profile_, settings_, services_);
}

void CVamApp::SaveSettings() {
    if (profile_) ::SaveSettings(*profile_, settings_, services_);
}

void CVamApp::SetHelpPath() {
    std::string name(kProgram);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    helpPath_ = plat::FindHelpFile(kProgram).value_or(plat::ExecutableDir() / (name + ".html"));
}

void CVamApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dlg(GetTopWindow());
    dlg.ShowModal();
}

void CVamApp::OnHelp(wxCommandEvent&) { plat::OpenHelp(kProgram, GetTopWindow()); }

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, "About SORV") {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL, 10);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%s Version %s", kProgram, kVersion)), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxEXPAND);
    top->Add(CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
}
