/*
 * Runs the third-octave SPL and loudness meter as a dialog built around one record. The controls
 * set up the engine, the engine is handed the record with each input block, and the graph,
 * read-outs, file commands and overlay average all work on that same record. Starting checks and
 * reads the controls, then locks those that define the measurement until the run stops. Settings
 * are loaded in the constructor, a few are written back as they change, and StoreSettings writes
 * the full set when the meter closes.
 */
#include "meters/third_oct_spl_dlg_ui.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "shell/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/resizing_dialog.h"

namespace {

FileChoice Oc3Choice(bool save, const std::string& proposed) {
    FileChoice c;
    c.save = save;
    c.defaultExt = "oc3";
    c.filterName = "Third octave SPL files(*.oc3)";
    c.filterPattern = "*.oc3";
    c.proposedName = proposed;
    return c;
}

}  // namespace

const std::vector<int>& CThirdOctSplDlg::PendingCommands() {
    // Being a static local, the list outlives the call, so returning a reference to it is valid.
    static const std::vector<int> pending = {kFileInfo, kManageOverlays};
    return pending;
}

CThirdOctSplDlg::CThirdOctSplDlg(wxWindow* parent)
    : CMeterDlg(kTemplateId, parent, "Third Octave Spl and Loudness", wxSize(760, 540), wxSize(640, 480)),
      graph(*SorvOct3SplParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const Oct3SplParams& p = *SorvOct3SplParamsGet();

    // Most ids pass through CommandId, while kCopy and kBlackWhite are used directly. A handler
    // must be bound with the same form of id as its menu item, or the event never reaches it.
    auto* file = new wxMenu;
    file->Append(CommandId(kOpen), "&Open");
    file->Append(CommandId(kSave), "&Save");
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportText), "Export &ASCII");
    exportMenu->Append(CommandId(kExportCsv), "Export &CSV");
    file->AppendSubMenu(exportMenu, "&Export...");
    file->Append(CommandId(kFileInfo), "&File and user info");
    auto* overlay = new wxMenu;
    overlay->Append(CommandId(kSetAsOverlay), "&Set as overlay\tCtrl+A");
    overlay->Append(CommandId(kManageOverlays), "&Manage overlays\tCtrl+M");
    overlay->Append(CommandId(kDeleteAll), "Delete &all overlays");
    overlay->Append(CommandId(kDeleteLast), "Delete last &overlay");
    overlay->Append(CommandId(kLoadOverlay), "&Load as overlay");
    auto* edit = new wxMenu;
    edit->Append(kCopy, "&Copy\tCtrl+C");
    edit->Append(kBlackWhite, "&B/W background color\tCtrl+B ");
    edit->Append(CommandId(kAverage), "&Average with overlays");
    AddMenuButton("&File", file, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton("&Overlay", overlay, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton("&Edit", edit, wxPoint(118, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(170, 0), wxSize(56, 24));

    // The meter's controls; the peak meter and the read-outs to their right.
    new wxButton(this, kStart, "Start/Reset", wxPoint(4, 30), wxSize(100, 28));
    new wxButton(this, kStop, "Stop", wxPoint(110, 30), wxSize(80, 28));
    // A position in these lists is the index the engine works with. The weightings must stay in
    // the order of the "ACZ" strings used to load and store the setting, and the four times must
    // match avgMode 0 to 3.
    const wxString letters[] = {"A", "C", "Z (Lin)"}, times[] = {"Slow", "Fast", "Impulse", "User def"},
                   rates[] = {"44100", "48000"};
    new wxStaticText(this, wxID_ANY, "Sound pressure level ", wxPoint(200, 14));
    new wxStaticText(this, wxID_ANY, "Weighting", wxPoint(200, 36));
    weighting_ = new wxComboBox(this, kWeighting, "", wxPoint(300, 30), wxSize(100, -1), 3, letters, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Time weighting", wxPoint(200, 70));
    time_ = new wxComboBox(this, kTimeWeighting, "", wxPoint(300, 64), wxSize(100, -1), 4, times, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Sampling rate (Hz)", wxPoint(4, 70));
    rate_ = new wxComboBox(this, kRate, "", wxPoint(110, 64), wxSize(80, -1), 2, rates, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "User defined integration time (s)", wxPoint(4, 104));
    // Without wxTE_PROCESS_ENTER the edit would not send the Enter event that the empty handler
    // below takes.
    userTime_ = new wxTextCtrl(this, kUserTime, "", wxPoint(230, 98), wxSize(60, 26), wxTE_PROCESS_ENTER);
    new wxStaticText(this, wxID_ANY, "Loudness", wxPoint(4, 134));
    diffuse_ = new wxCheckBox(this, kDiffuseField, "Diffuse field", wxPoint(80, 132));
    specific_ = new wxCheckBox(this, kSpecific, "Show Specific Loudness ", wxPoint(190, 132));
    AddPeakMeter(wxPoint(410, 30), wxSize(24, 110));
    new wxStaticText(this, wxID_ANY, "dBFS", wxPoint(406, 142));
    AddReadout(kSplReadout, "SPL", wxPoint(450, 30), true, CStaticFontColor::kCentre);
    AddReadout(kLoudnessReadout, "Sone", wxPoint(450, 66), true, CStaticFontColor::kCentre)->SetSize(wxSize(190, 60));

    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnButton(kOverlayButton, "Overlay", row);
    AddColumnButton(kCopyButton, "Copy", row + 30);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 60);
    FindWindow(kOverlayButton)->Disable();  // the overlay manager comes with its own window

    // The meter's state from the settings.
    engine.timeIndex = std::clamp(p.avgMode, 0, 3);
    engine.userTime = p.usrIntgTime;
    engine.diffuseField = p.diffuseField != 0 ? 1 : 0;
    engine.weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
    rateIndex = MeterRateIndex(p.sampleRate);
    engine.fs = MeterRateOfIndex(rateIndex);
    specificLoudness = p.showSpecLoudness != 0;
    // The field's default of 0 dB would look like a measured level, so the record starts at the
    // value used for no signal.
    record.spl = -200;

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartMeter(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, kWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        ReadControls();
        // The time weighting is written to the settings at once, while the frequency weighting
        // stays in the engine until StoreSettings.
        SorvOct3SplParamsGet()->avgMode = engine.timeIndex;
    }, kTimeWeighting);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSpecific(); }, kSpecific);
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, kUserTime);  // Enter in the edit does not close
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        SorvThirdOctSplOverlaysGet().AddCopy(record);
        graph.Refresh(false);
    }, CommandId(kSetAsOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        SorvThirdOctSplOverlaysGet().DeleteAll();
        graph.Refresh(false);
    }, CommandId(kDeleteAll));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        SorvThirdOctSplOverlaysGet().DeleteLast();
        graph.Refresh(false);
    }, CommandId(kDeleteLast));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnLoadOverlay(); }, CommandId(kLoadOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAverage(); }, CommandId(kAverage));
    // wxWidgets sends update-UI events repeatedly, so these items stay grey without other code
    // having to track them.
    for (int c : PendingCommands()) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, CommandId(c));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseMeter(); }, wxID_CANCEL);
    // The event is not skipped, so the default close handling does not run and CloseMeter has to
    // end the dialog itself.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseMeter(); });
}

CThirdOctSplDlg::~CThirdOctSplDlg() {
    // Covers a dialog destroyed without CloseMeter. The stream has to stop here, in the body,
    // while the members used by the run still exist.
    if (stream.Running()) engine.Stop(stream);
}

bool CThirdOctSplDlg::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        // The graph is given the address of the record, which is afterwards refilled in place.
        // That is why opening a file or averaging needs only a Refresh and no second AttachData.
        graph.AttachData(&record);
        graph.SetSourceFileName("Untitled.oc3");
    }
    SetTitle("Third Octave SPL and Loudness (Untitled.oc3)");
    // The constructor put the settings into the engine; from here the controls show the engine's
    // values. This has to happen before the first ReadControls, which copies the controls back
    // over the engine.
    weighting_->SetSelection(engine.weightingIndex);
    time_->SetSelection(engine.timeIndex);
    // A rate the list lacks (96000) shows no selection and is kept.
    rate_->SetSelection(rateIndex < 2 ? rateIndex : wxNOT_FOUND);
    userTime_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", engine.userTime)));
    diffuse_->SetValue(engine.diffuseField != 0);
    specific_->SetValue(specificLoudness);
    return true;
}

void CThirdOctSplDlg::ShowFileName(const std::string& fileName) {
    SetTitle(wxString::Format("Third octave SPL and Loudness (%s)", wxString::FromUTF8(fileName)));
    graph.SetSourceFileName(fileName);
}

void CThirdOctSplDlg::ReadControls() {
    const auto keep = [](wxComboBox* c, int& index) {
        const int s = c->GetSelection();
        // With no selection the index is −1 and the old value stays. A rate the list lacks
        // therefore survives ReadControls, and engine.fs is worked out from the kept index.
        if (s >= 0) index = s;
    };
    keep(weighting_, engine.weightingIndex);
    keep(time_, engine.timeIndex);
    keep(rate_, rateIndex);
    engine.fs = MeterRateOfIndex(rateIndex);
    double t = 0;
    // ToCDouble expects a decimal point whatever the locale. Text that is not a number, or a time
    // outside 1 to 10000 s such as 0.5, is passed over without a message and the previous time
    // stays.
    if (userTime_->GetValue().ToCDouble(&t) && t >= 1 && t <= 10000) engine.userTime = t;
    engine.diffuseField = diffuse_->GetValue() ? 1 : 0;
    specificLoudness = specific_->GetValue();
}

void CThirdOctSplDlg::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    double t = 0;
    if (!DlgReadDouble(userTime_, 1, 10000, t)) return;
    // t served only for the check above; ReadControls parses the field again and puts the time
    // into the engine.
    ReadControls();
    Oct3SplParams& p = *SorvOct3SplParamsGet();
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    // The device setup is read afresh at each start, so a change made between runs takes effect
    // here. The result is kept in a member because OnInputBlock hands it to the engine with each
    // block.
    input = MeterInputFrom(*SorvDeviceSetupGet());
    if (!engine.Start(stream, post_.Handle(), input, record)) {
        // After a failed start the controls are left open for another try.
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

void CThirdOctSplDlg::StopMeter() {
    if (stream.Running()) engine.Stop(stream);
    EnableForRun(false);
}

void CThirdOctSplDlg::EnableForRun(bool running) {
    EnableCommands({kAudioDevices, kCalibrate}, !running);
    // The specific loudness box is not in the list because it changes only what the graph shows.
    // Using it during a run calls ReadControls, which is harmless to the measurement: the locked
    // controls still hold what was read at the start.
    EnableControls({kWeighting, kRate, kUserTime, kTimeWeighting, kDiffuseField}, !running);
}

void CThirdOctSplDlg::OnInputBlock() {
    bool repaint = false;
    // The return value and the repaint flag are separate answers, so the read-outs can be updated
    // by a block that does not redraw the graph.
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) ShowReadouts();
    // Tested after the engine call, so a block handled once the stream has stopped does not move
    // the peak meter.
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void CThirdOctSplDlg::OnInputOverrun() {
    // An overrun notice that arrives after the stream has stopped ends here, so it does not open
    // another message box.
    if (!stream.Running()) return;
    // Stops before the message, because a modal box goes on handling events while it is open.
    StopMeter();
    plat::MessageBox("This computer is slow for realtime octave filtering", 0, this);
}

void CThirdOctSplDlg::ShowReadouts() {
    SetReadout(kSplReadout, wxString::FromUTF8(ThirdOctSplReadout(record)));
    SetReadout(kLoudnessReadout, wxString::FromUTF8(ThirdOctLoudnessReadout(record)));
}

void CThirdOctSplDlg::OnSpecific() {
    ReadControls();
    // ApplyParams takes no arguments and the graph was built on this settings object, so the flag
    // has to be stored before the call.
    SorvOct3SplParamsGet()->showSpecLoudness = specificLoudness ? 1 : 0;
    graph.ApplyParams();
}

void CThirdOctSplDlg::OnSetup() {
    // The callback runs when the setup dialog applies its values. The graph takes them in first,
    // and only then is its mode copied to the flag and the check box; the other way round they
    // would show the old mode. SetValue sends no check box event, so OnSpecific is not triggered.
    CThirdOctSplViewParams dlg(this, *SorvOct3SplParamsGet(), *SorvOct3SplParamsDefaultsGet(), [this] {
        graph.ApplyParams();
        // The check box follows the graph's mode.
        specificLoudness = graph.model.specificLoudness;
        specific_->SetValue(specificLoudness);
    });
    dlg.ShowModal();
}

void CThirdOctSplDlg::OnOpen() {
    const auto path = ChooseFile(Oc3Choice(false, "*.oc3"), this);
    // A failed read leaves the record unchanged, so returning here keeps the title, read-outs and
    // graph in step with it.
    if (!path || !record.ReadFile(*path)) return;
    ShowFileName(path->filename().string());
    ShowReadouts();
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnSave() {
    // The name proposed is that of the record's current file, which is "Untitled.oc3" for a new
    // record.
    const auto path = ChooseFile(Oc3Choice(true, record.filePath.filename().string()), this);
    if (!path || !record.WriteFile(*path)) return;
    ShowFileName(path->filename().string());
}

void CThirdOctSplDlg::OnExport(bool csv) {
    FileChoice c;
    c.save = true;
    c.defaultExt = csv ? "csv" : "txt";
    c.filterName = csv ? "Third octave SPL data (*.csv)" : "Third Octave SPL data (*.txt)";
    c.filterPattern = csv ? "*.csv" : "*.txt";
    c.proposedName = csv ? "third-oct-spl.csv" : "third-oct-spl.txt";
    const auto path = ChooseFile(c, this);
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) graph.ExportCsv(*path);
    else graph.ExportText(*path);
}

void CThirdOctSplDlg::OnLoadOverlay() {
    const auto path = ChooseFile(Oc3Choice(false, "*.oc3"), this);
    if (!path) return;
    SorvThirdOctSplOverlaysGet().AddFromFile(*path);
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnAverage() {
    // Tested before StopMeter, so that choosing the command with no visible overlay does not
    // interrupt a run.
    if (CountVisibleThirdOctSplOverlays() == 0) return;
    // The run has to end first, or the next input block could replace the average in the record.
    StopMeter();
    // Brings the diffuse field box into the engine, since that flag decides how the loudness of
    // the average is computed.
    ReadControls();
    record.PowerAverageOverlays(SorvThirdOctSplOverlaysGet(), engine.diffuseField);
    graph.Refresh(false);
    ShowReadouts();
}

void CThirdOctSplDlg::StoreSettings() {
    ReadControls();
    Oct3SplParams& p = *SorvOct3SplParamsGet();
    // Turns the index back into its letter, the reverse of MeterLetterIndex in the constructor: 0
    // gives A and 2 gives Z. The clamp keeps the index inside the string.
    p.weightChar = "ACZ"[std::clamp(engine.weightingIndex, 0, 2)];
    p.sampleRate = MeterRateOfIndex(rateIndex);
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    p.diffuseField = engine.diffuseField;
    p.showSpecLoudness = specificLoudness ? 1 : 0;
}

void CThirdOctSplDlg::CloseMeter() {
    // The stream stops before the dialog goes away; the controls still exist at this point, so
    // StoreSettings can read them.
    StopMeter();
    StoreSettings();
    // EndModal is valid only for a modal dialog. It makes ShowModal return and leaves the object
    // to its owner, which matters for the dialog that RunThirdOctSplMeter keeps on the stack.
    // Destroy is for a modeless dialog made with new.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}

void RunThirdOctSplMeter(wxWindow* frame) {
    // The dialog lives on the stack, so its destructor runs as soon as the modal loop has ended.
    CThirdOctSplDlg dlg(frame);
    dlg.ShowModal();
}
