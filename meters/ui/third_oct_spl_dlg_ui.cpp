/*
 * Runs a level and loudness measurement from a dialog and keeps its results in one record.
 * StartMeter copies controls and device setup into the engine's input and starts the stream;
 * OnInputBlock then hands each block message to the engine, which updates the record. The graph is
 * attached to that same record, so opening a file or averaging overlays needs just a refresh to
 * show the new data. Settings travel from the stored parameters to the members in the constructor,
 * from there to the controls in OnInitDialog, and back through ReadControls and StoreSettings.
 */
#include "meters/ui/third_oct_spl_dlg_ui.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "audio/bridge.h"
#include "meters/ui/band_meter_info_ui.h"
#include "meters/ui/band_meter_ovr_mng_ui.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "res/sorv/sorv_resources.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/resizing_dialog.h"

namespace {
constexpr const char* kOc3Filter = "Third octave SPL files(*.oc3)";
}  // namespace

CThirdOctSplDlg::CThirdOctSplDlg(wxWindow* parent)
    : CBandMeterDlg(kTemplateId, parent, wxS("Third Octave Spl and Loudness"), wxSize(760, 580), wxSize(640, 480)),
      graph(*SorvOct3SplParamsGet()) {
    SetIcon(SorvProgramIcon());
    const Oct3SplParams& p = *SorvOct3SplParamsGet();
    AddBandMeterMenus(true);

    // The meter's controls; the peak meter and the read-outs to their right.
    AddBandMeterControls();
    new wxStaticText(this, wxID_ANY, wxS("Sound pressure level "), wxPoint(450, 8));
    new wxStaticText(this, wxID_ANY, wxS("Loudness"), wxPoint(4, 172));
    diffuse_ = new wxCheckBox(this, kDiffuseField, wxS("Diffuse field"), wxPoint(80, 170));
    specific_ = new wxCheckBox(this, kSpecific, wxS("Show Specific Loudness "), wxPoint(190, 170));
    runLocked.push_back(kDiffuseField);
    AddReadout(kSplReadout, "SPL", wxPoint(450, 30), true, CStaticFontColor::kCentre);
    AddReadout(kLoudnessReadout, "Sone", wxPoint(450, 66), true, CStaticFontColor::kCentre)->SetSize(wxSize(190, 60));
    AddBandGraph(&graph);

    // The meter's state from the settings.
    engine.timeIndex = std::clamp(p.avgMode, 0, 3);
    engine.userTime = p.usrIntgTime;
    engine.diffuseField = p.diffuseField != 0 ? 1 : 0;
    engine.weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
    rateIndex = MeterRateIndex(p.sampleRate);
    // The rate goes through the index instead of being copied from the settings, so engine.fs and
    // rateIndex agree from the start.
    engine.fs = MeterRateOfIndex(rateIndex);
    specificLoudness = p.showSpecLoudness != 0;
    // The record starts far below real sound levels, because 0 dB would look like a possible
    // reading.
    record.spl = -200;

    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSpecific(); }, kSpecific);
}

bool CThirdOctSplDlg::OnInitDialog() {
    // The base class goes first; the code below fills controls and a graph that must already
    // exist.
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        // The graph gets the dialog's own record, not a separate one. Later changes to the record
        // therefore need a Refresh but no new AttachData.
        graph.AttachData(&record);
        graph.SetSourceFileName("Untitled.oc3");
    }
    SetTitle(wxS("Third Octave SPL and Loudness (Untitled.oc3)"));
    ShowSettingsControls(engine.weightingIndex, engine.timeIndex, engine.userTime);
    diffuse_->SetValue(engine.diffuseField != 0);
    specific_->SetValue(specificLoudness);
    return true;
}

void CThirdOctSplDlg::ShowFileName(const std::string& fileName) {
    SetTitle(wxString::Format(wxS("Third octave SPL and Loudness (%s)"), wxString::FromUTF8(fileName)));
    graph.SetSourceFileName(fileName);
}

void CThirdOctSplDlg::ReadControls() {
    ReadSettingsControls(engine.weightingIndex, engine.timeIndex, engine.userTime);
    // engine.fs is derived from rateIndex each time, so a value written straight to engine.fs is
    // lost at the next call.
    engine.fs = MeterRateOfIndex(rateIndex);
    engine.diffuseField = diffuse_->GetValue() ? 1 : 0;
    specificLoudness = specific_->GetValue();
}

void CThirdOctSplDlg::OnSettingsChanged(bool timeWeighting) {
    ReadControls();
    // The time weighting goes to the stored parameters at once; the other controls wait for
    // StartMeter, OnSpecific or StoreSettings.
    if (timeWeighting) SorvOct3SplParamsGet()->avgMode = engine.timeIndex;
}

void CThirdOctSplDlg::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    if (!UserTimeAccepted()) return;
    ReadControls();
    Oct3SplParams& p = *SorvOct3SplParamsGet();
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    // The device setup is read anew for each run, so a change made between two runs takes effect
    // at the next start.
    input = MeterInputFrom(*SorvDeviceSetupGet());
    // The parameters above are already stored at this point, so a failed start still keeps them.
    // The controls then go back to their idle state, and the peaks are reset only after a
    // successful start.
    if (!engine.Start(stream, post_.Handle(), input, record)) {
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

void CThirdOctSplDlg::OnInputBlock() {
    bool repaint = false;
    // The engine answers two separate questions: its return value says whether the read-outs are
    // due, and repaint says whether the graph is.
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) ShowReadouts();
    // Tested after the engine has handled the message, so the peak meter gets no new levels once
    // the stream has stopped.
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void CThirdOctSplDlg::ShowReadouts() {
    SetReadout(kSplReadout, wxString::FromUTF8(ThirdOctSplReadout(record)));
    SetReadout(kLoudnessReadout, wxString::FromUTF8(ThirdOctLoudnessReadout(record)));
}

void CThirdOctSplDlg::OnSpecific() {
    ReadControls();
    // The flag must be in the parameters before ApplyParams, because the graph takes its mode from
    // there and not from this dialog.
    SorvOct3SplParamsGet()->showSpecLoudness = specificLoudness ? 1 : 0;
    graph.ApplyParams();
}

void CThirdOctSplDlg::OnSetup() {
    // Runs on each successful Update or OK while the setup dialog is still open, not once after it
    // closes.
    CThirdOctSplViewParams dlg(this, *SorvOct3SplParamsGet(), *SorvOct3SplParamsDefaultsGet(), [this] {
        graph.ApplyParams();
        // The check box follows the graph's mode.
        specificLoudness = graph.model.specificLoudness;
        specific_->SetValue(specificLoudness);
    });
    dlg.ShowModal();
}

void CThirdOctSplDlg::OnOpen() {
    const auto path = ChooseRecordFile(false, "oc3", kOc3Filter, "*.oc3");
    // A cancelled choice or a failed read returns here, so the title keeps the previous file name.
    if (!path || !record.ReadFile(*path)) return;
    ShowFileName(path->filename().string());
    ShowReadouts();
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnSave() {
    const auto path = ChooseRecordFile(true, "oc3", kOc3Filter, record.filePath.filename().string());
    if (!path || !record.WriteFile(*path)) return;
    ShowFileName(path->filename().string());
}

void CThirdOctSplDlg::OnExport(bool csv) {
    const auto path = ChooseExport(csv, "Third Octave SPL data (*.txt)", "Third octave SPL data (*.csv)",
                                   "third-oct-spl.txt", "third-oct-spl.csv");
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) graph.ExportCsv(*path);
    else graph.ExportText(*path);
}

void CThirdOctSplDlg::OnSetAsOverlay() {
    SorvThirdOctSplOverlaysGet().AddCopy(record);
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnDeleteAllOverlays() {
    SorvThirdOctSplOverlaysGet().DeleteAll();
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnDeleteLastOverlay() {
    SorvThirdOctSplOverlaysGet().DeleteLast();
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnLoadOverlay() {
    const auto path = ChooseRecordFile(false, "oc3", kOc3Filter, "*.oc3");
    if (!path) return;
    SorvThirdOctSplOverlaysGet().AddFromFile(*path);
    graph.Refresh(false);
}

void CThirdOctSplDlg::OnAverage() {
    // Checked before StopMeter, so with no visible overlay a running measurement simply goes on.
    if (CountVisibleThirdOctSplOverlays() == 0) return;
    // The run must end first, or the next input block would write into the record that is about to
    // receive the average. ReadControls follows so that the averaging uses the diffuse-field
    // choice now on screen.
    StopMeter();
    ReadControls();
    record.PowerAverageOverlays(SorvThirdOctSplOverlaysGet(), engine.diffuseField);
    graph.Refresh(false);
    ShowReadouts();
}

void CThirdOctSplDlg::OnFileInfo() {
    CThirdOctSplInfo dlg(this, record);
    dlg.ShowModal();
}

void CThirdOctSplDlg::OnManageOverlays() {
    CThirdOctSplOvrMngDlg dlg(this, graph, record);
    dlg.ShowModal();
}

void CThirdOctSplDlg::StoreSettings() {
    ReadControls();
    Oct3SplParams& p = *SorvOct3SplParamsGet();
    // Turns the combo position back into its letter, the reverse of MeterLetterIndex in the
    // constructor: 1 gives C. The clamp keeps an index of -1 from reading outside the string; it
    // gives A.
    p.weightChar = "ACZ"[std::clamp(engine.weightingIndex, 0, 2)];
    p.sampleRate = MeterRateOfIndex(rateIndex);
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    p.diffuseField = engine.diffuseField;
    p.showSpecLoudness = specificLoudness ? 1 : 0;
}

void RunThirdOctSplMeter(wxWindow* frame) {
    // The dialog lives on the stack, so its record ends with it; results that were neither saved
    // nor made an overlay are gone after closing.
    CThirdOctSplDlg dlg(frame);
    dlg.ShowModal();
}
