/*
 * Runs the octave-band meter's window: settings go from the stored parameters to the controls,
 * from there to the engine, and back to the parameters. Input arrives as block messages; the
 * engine turns them into the record, and the read-outs and graph are then drawn from that same
 * record. Opened files and averages fill the same record, so they take the same display path.
 * ReadControls has to run before the engine or parameters are given values, since the controls
 * hold the latest choice.
 */
#include "meters/ui/octave_spl_dlg_ui.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "audio/bridge.h"
#include "meters/ui/band_meter_info_ui.h"
#include "meters/ui/band_meter_ovr_mng_ui.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "res/sorv/sorv_resources.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/peak_meter.h"

COctaveSplDlg::COctaveSplDlg(wxWindow* parent)
    : CBandMeterDlg(kTemplateId, parent, wxS("Octave SPL and Noise Rating "), wxSize(760, 560), wxSize(640, 460)),
      graph(*SorvOctSplParamsGet()) {
    SetIcon(SorvProgramIcon());
    const OctSplParams& p = *SorvOctSplParamsGet();
    AddBandMeterMenus(false);

    // The meter's controls; the peak meter and the read-outs to their right.
    AddBandMeterControls();
    const wxString ratings[] = {wxS("None"), wxS("NR"), wxS("NC"), wxS("PNC"), wxS("RC"), wxS("NCB")};
    rating_ = AddLabelledCombo(kRatingType, "Noise rating type", 166, ratings, 6, 4);
    AddReadout(kLevelReadout, "SPL", wxPoint(450, 40), true, kRightAligned);
    AddReadout(kRatingReadout, "NR", wxPoint(450, 90), true, kRightAligned);
    AddBandGraph(&graph);

    // The meter's state from the settings.
    engine.timeIndex = std::clamp(p.avgMode, 0, 3);
    ratingType = std::clamp(p.nrType, 0, 5);
    engine.userTime = p.usrIntgTime;
    engine.weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
    rateIndex = MeterRateIndex(p.sampleRate);
    engine.fs = MeterRateOfIndex(rateIndex);
    // The graph's model keeps its own rating type, so each change here has to be passed on to it.
    graph.model.ratingType = ratingType;

    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnRatingType(); }, kRatingType);
}

bool COctaveSplDlg::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetData(&record);
        graph.SetSourceFileName("Untitled.oc1");
    }
    ShowCaption("Untitled.oc1");
    ShowSettingsControls(engine.weightingIndex, engine.timeIndex, engine.userTime);
    rating_->SetSelection(ratingType);
    return true;
}

void COctaveSplDlg::ShowCaption(const std::string& fileName) {
    SetTitle(wxString::Format(wxS("Octave SPL (%s)"), wxString::FromUTF8(fileName)));
}

void COctaveSplDlg::ReadControls() {
    ReadSettingsControls(engine.weightingIndex, engine.timeIndex, engine.userTime);
    const int s = rating_->GetSelection();
    // A combo without a selection gives -1, and then the former rating stays.
    if (s >= 0) ratingType = s;
    engine.fs = MeterRateOfIndex(rateIndex);
}

void COctaveSplDlg::OnSettingsChanged(bool timeWeighting) {
    ReadControls();
    // Of the settings, only the time weighting is stored at once here; the letter and the rate
    // wait for StoreSettings.
    if (timeWeighting) SorvOctSplParamsGet()->avgMode = engine.timeIndex;
}

void COctaveSplDlg::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    if (!UserTimeAccepted()) return;
    ReadControls();
    OctSplParams& p = *SorvOctSplParamsGet();
    p.avgMode = engine.timeIndex;
    p.nrType = ratingType;
    p.usrIntgTime = engine.userTime;
    // The device setup is read anew for each run, and OnInputBlock uses this same input for the
    // blocks that follow, so it must be filled before Start.
    input = MeterInputFrom(*SorvDeviceSetupGet());
    // On failure the controls are unlocked again and the peak meter keeps its peaks.
    if (!engine.Start(stream, post_.Handle(), input, record)) {
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

void COctaveSplDlg::OnInputBlock() {
    bool repaint = false;
    // The result and repaint are separate answers: true means the read-outs have new values, while
    // repaint asks for the graph to be drawn.
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) {
        ShowLevel();
        ShowRating();
    }
    // Tested after the engine's call, so the peak meter gets no levels once the stream has ended.
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void COctaveSplDlg::ShowLevel() { SetReadout(kLevelReadout, wxString::FromUTF8(OctSplLevelReadout(record))); }

void COctaveSplDlg::ShowRating() {
    SetReadout(kRatingReadout, wxString::FromUTF8(OctSplRatingReadout(record, ratingType)));
}

void COctaveSplDlg::OnRatingType() {
    // Takes all the controls over, so the new rating is in ratingType before it is stored, shown
    // and passed to the graph.
    ReadControls();
    SorvOctSplParamsGet()->nrType = ratingType;
    ShowLevel();
    ShowRating();
    graph.model.ratingType = ratingType;
    graph.Refresh(false);
}

void COctaveSplDlg::OnSetup() {
    // The callback runs while the setup dialog is still open, which lets the graph behind it
    // follow Update and Default.
    COctSplViewParams dlg(this, *SorvOctSplParamsGet(), [this] {
        graph.model.ApplyAxisSettings();
        graph.Refresh(false);
    });
    dlg.ShowModal();
}

void COctaveSplDlg::OnSetAsOverlay() {
    OverlayAddCurrent(record);
    graph.Refresh(false);
}

void COctaveSplDlg::OnDeleteAllOverlays() {
    OverlayDeleteAll();
    graph.Refresh(false);
}

void COctaveSplDlg::OnDeleteLastOverlay() {
    OverlayDeleteLast();
    graph.Refresh(false);
}

void COctaveSplDlg::OnOpen() {
    const auto path = ChooseRecordFile(false, "oc1", "Octave SPL files(*.oc1)", "*.oc1");
    // A cancelled choice or a failed read ends here, before the caption, the read-outs and the
    // graph's file name change.
    if (!path || !record.ReadFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(name);
    ShowLevel();
    ShowRating();
    graph.SetSourceFileName(name);
    graph.Refresh(false);
}

void COctaveSplDlg::OnSave() {
    const auto path = ChooseRecordFile(true, "oc1", "Octave SPL giles(*.oc1)", record.filePath.filename().string());
    // The names change only after the file was written, so they don't show a file that failed.
    if (!path || !record.WriteFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(name);
    graph.SetSourceFileName(name);
}

void COctaveSplDlg::OnExport(bool csv) {
    const auto path = ChooseExport(csv, "Octave SPL data (*.txt)", "Octave SPL data (*.csv)", "oct-spl.txt",
                                   "oct-spl.csv");
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) graph.ExportCsv(*path);
    else graph.ExportText(*path);
}

void COctaveSplDlg::OnLoadOverlay() {
    const auto path = ChooseRecordFile(false, "oc1", "Octave SPL files(*.oc1)", "*.oc1");
    if (!path) return;
    OverlayLoadFile(*path);
    graph.Refresh(false);
}

void COctaveSplDlg::OnAverage() {
    // Without a visible overlay there is nothing to average, and a running meter goes on
    // undisturbed.
    if (OverlayCountVisible() == 0) return;
    // The input stops first; otherwise the next block would write into the record that now holds
    // the average.
    StopMeter();
    record.AverageWithOverlays(SorvOctSplOverlaysGet());
    graph.Refresh(false);
    ShowLevel();
    ShowRating();
}

void COctaveSplDlg::OnFileInfo() {
    COctSplInfo dlg(this, record);
    dlg.ShowModal();
}

void COctaveSplDlg::OnManageOverlays() {
    // The overlay manager gets the graph and the record themselves, not copies, and both outlive
    // it because ShowModal returns first.
    COctSplOvrMngDlg dlg(this, graph, record);
    dlg.ShowModal();
}

void COctaveSplDlg::StoreSettings() {
    ReadControls();
    OctSplParams& p = *SorvOctSplParamsGet();
    // The index becomes the letter the constructor looks up again, 2 giving 'Z'; the clamp keeps
    // it off the string's terminating zero.
    p.weightChar = "ACZ"[std::clamp(engine.weightingIndex, 0, 2)];
    p.sampleRate = MeterRateOfIndex(rateIndex);
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    p.nrType = ratingType;
}

// The dialog lives on the stack and returns only when closed, so its engine and record end with
// it.
void RunOctaveSplMeter(wxWindow* frame) {
    COctaveSplDlg dlg(frame);
    dlg.ShowModal();
}
