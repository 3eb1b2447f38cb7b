#include "shell/vam_app.h"

#include <wx/docview.h>
#include <wx/menu.h>

#include "audio/bridge.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "decay/compensation.h"
#include "dsp/fft.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "audio/fr_comp.h"
#include "meters/spl_history.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/app_helpers.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_doc.h"
#include "shell/main_frame.h"
#include "shell/pir_view.h"

namespace {
constexpr const char* kProgram = "Sorv";
constexpr const char* kVersion = "0.1";
}  // namespace

void SorvSetRecordDefaults() {
    SorvSetRecordDefaults(DesktopButtonFace(), DesktopButtonText());
}

bool SorvStartUpState(const plat::Profile& profile, AppSettings& app, const SettingsServices& services,
                      const std::function<float*(std::size_t)>& allocate) {
    const int ok = (allocate ? SorvBuffersAlloc(allocate) : SorvBuffersAlloc()) &&
                   AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet());
    if (!ok) {
        plat::MessageBox(kNotEnoughMemoryText, wxOK | wxICON_ERROR);
        return false;
    }
    SplHistoryCreate();
    SorvSetRecordDefaults();
    LoadSettings(profile, app, services);
    theFrComp.useComp = app.useMicComp;
    SorvInstallCompensation();
    // The generator plays in the format the device setup chose.
    SorvGenParamsGet()->sampleFormat = SorvDeviceSetupGet()->pcmFormat;
    return true;
}

void SorvKeepMicCompPath(AppSettings& app, const std::string& loadedAtStart) {
    // A saved path that did not load at start-up is kept, so a curve on a
    // missing drive is not forgotten; a load in the dialog replaces it.
    if (theFrComp.fileName != loadedAtStart) app.micCompPath = theFrComp.fileName;
}

void SorvInstallCompensation() {
    DecayCompensation seam;
    seam.active = [] { return theFrComp.useComp != 0 && theFrComp.Loaded(); };
    seam.subtractFromCurve = [](const float* freqs, float* values, int count) {
        theFrComp.SubtractFromCurve(freqs, values, count);
    };
    seam.dbAt = [](float f) { return theFrComp.DbAt(f); };
    DecaySetCompensation(std::move(seam));
}

SettingsServices SorvDefaultServices() {
    SettingsServices s;
    s.setDoublePrecisionFft = [](bool on) { FftSetDoublePrecision(on ? 1 : 0, 262144); };
    s.isDoublePrecisionFft = [] { return FftIsDoublePrecision() != 0; };
    s.inputDeviceCount = [] { return audio::WaveInGetNumDevs(); };
    s.outputDeviceCount = [] { return audio::WaveOutGetNumDevs(); };
    s.inputDeviceName = [](int n) { return audio::WaveInDeviceName(n); };
    s.outputDeviceName = [](int n) { return audio::WaveOutDeviceName(n); };
    s.setInputDevice = [](int n) { audio::WaveSetInDevice(n); };
    s.setOutputDevice = [](int n) { audio::WaveSetOutDevice(n); };
    s.setExtensible = [](int on) { audio::WaveSetExtensible(on); };
    s.setDitherType = [](int type) { GenSetDitherType(type); };
    s.setLevelDb = [](float dB) { GenSetLevelDb(dB); };
    s.loadMicComp = [](const std::string& path) { return theFrComp.LoadMic(path) != 0; };
    return s;
}

CVamApp::CVamApp() : services_(SorvDefaultServices()) { plat::InstallTerminateHandler(); }
CVamApp::~CVamApp() = default;

void CVamApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(wxS("document"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CVamApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    if (parser.GetParamCount() > 0) commandLineDocument_ = parser.GetParam(0).utf8_string();
    return true;
}

bool CVamApp::OnInit() {
    // The command line is parsed here; a line that does not parse ends start-up.
    if (!wxApp::OnInit()) return false;
    // Initialize() runs in BeginProgram, after construction, so that the file-history override is used.
    docManager_ = std::make_unique<CVamDocManager>();
    BeginProgram(*this, kProgram, terminate_, profile_, *docManager_);

    SetHelpPath();
    if (!SorvStartUpState(*profile_, settings_, services_)) return false;
    loadedMicFile_ = theFrComp.fileName;

    // The single-document template: the impulse-response document and its view.
    new wxDocTemplate(docManager_.get(), wxS("Sorv Files (*.pir)"), wxS("*.pir"), wxS(""), wxS("pir"), wxS("Sorv.Document"),
                      wxS("Sorv.Document"), CLASSINFO(CVamDoc), CLASSINFO(CPirView));
    auto* frame = new CMainFrame(docManager_.get(), profile_.get());
    SetTopWindow(frame);
    // A document named on the command line opens (one that is refused has
    // shown its message and ends start-up); otherwise a new document.
    wxDocument* doc = commandLineDocument_.empty()
                          ? docManager_->CreateDocument(wxString(), wxDOC_NEW)
                          : docManager_->CreateDocument(wxString::FromUTF8(commandLineDocument_), wxDOC_SILENT);
    if (!doc) {
        frame->Destroy();
        return false;
    }
    frame->UpdateTitle();
    frame->Show();
    frame->FocusView();
    frame->Update();
    // Buffers complete through the callback function with a worker queue.
    audio::WaveSetCallbackMode(4);
    return true;
}

int CVamApp::OnExit() {
    // No device plays or records past the program's end.
    audio::WaveOutClose();
    audio::WaveInClose();
    EndProgram(terminate_, profile_.get(), docManager_.get(), [this] { SaveSettings(); });
    docManager_.reset();
    SplHistoryFree();
    return wxApp::OnExit();
}

void CVamApp::LoadSettings() {
    if (profile_) ::LoadSettings(*profile_, settings_, services_);
    theFrComp.useComp = settings_.useMicComp;
    loadedMicFile_ = theFrComp.fileName;
}

void CVamApp::SaveSettings() {
    settings_.useMicComp = theFrComp.useComp;
    SorvKeepMicCompPath(settings_, loadedMicFile_);
    if (profile_) ::SaveSettings(*profile_, settings_, services_);
}

void CVamApp::SetHelpPath() {
    helpPath_ = plat::FindHelpFile(kProgram).value_or(plat::ExecutableDir() / plat::HelpFileName(kProgram));
}

SorvAboutDlg::SorvAboutDlg(wxWindow* parent) : CAboutDlg(parent, "SORV", kProgram, kVersion) {}
