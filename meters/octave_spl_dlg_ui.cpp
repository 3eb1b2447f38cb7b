/*
 * Runs the octave-band meter's dialog. The constructor builds the controls and copies the
 * process-wide settings into the engine and the dialog's indices, and OnInitDialog then shows
 * those values. StartMeter checks and reads the controls before it opens the stream; block
 * messages then arrive in OnInputBlock, where the engine fills the dialog's one record and the
 * read-outs, peak meter and graph follow. Opening, saving and averaging work on that same record.
 * CloseMeter stops the stream and writes the controls back to the settings.
 */
#include "meters/octave_spl_dlg_ui.h"

#include <algorithm>

#include <wx/button.h>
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

namespace {

FileChoice Oc1Choice(bool save, const std::string& proposed) {
    FileChoice c;
    c.save = save;
    c.defaultExt = "oc1";
    c.filterName = save ? "Octave SPL giles(*.oc1)" : "Octave SPL files(*.oc1)";
    c.filterPattern = "*.oc1";
    c.proposedName = proposed;
    return c;
}

}  // namespace

// The constructor binds an update handler to each id here that greys its menu entry. A command
// that gets a handler of its own has to leave this list too, or its entry stays disabled.
const std::vector<int>& COctaveSplDlg::PendingCommands() {
    static const std::vector<int> pending = {kFileInfo, kManageOverlays};
    return pending;
}

// Settings go into members only; the combos and the user time stay empty until OnInitDialog fills
// them from those members.
COctaveSplDlg::COctaveSplDlg(wxWindow* parent)
    : CMeterDlg(kTemplateId, parent, "Octave SPL and Noise Rating ", wxSize(760, 520), wxSize(640, 460)),
      graph(*SorvOctSplParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const OctSplParams& p = *SorvOctSplParamsGet();

    auto* file = new wxMenu;
    file->Append(CommandId(kOpen), "&Open");
    file->Append(CommandId(kSave), "&Save");
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportText), "Export &ASCII");
    exportMenu->Append(CommandId(kExportCsv), "Export &CSV");
    file->AppendSubMenu(exportMenu, "Export...");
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
    AddMenuButton("File", file, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton("Overlay", overlay, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton("Edit", edit, wxPoint(118, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(170, 0), wxSize(56, 24));

    // The meter's controls; the peak meter and the read-outs to their right.
    new wxButton(this, kStart, "Start/Reset", wxPoint(4, 30), wxSize(100, 28));
    new wxButton(this, kStop, "Stop", wxPoint(110, 30), wxSize(80, 28));
    // An entry's position is the index the rest of the code works with: "C" is 1, which selects
    // cFilter_ in ProcessBlock, and "Impulse" is 2, which gives 0.035 s in OctSplTimeConstant.
    // Reordering a list without its users would change what is measured.
    const wxString letters[] = {"A", "C", "Z (Lin)"}, times[] = {"Slow", "Fast", "Impulse", "User def"},
                   rates[] = {"44100", "48000"}, ratings[] = {"None", "NR", "NC", "PNC", "RC", "NCB"};
    new wxStaticText(this, wxID_ANY, "Weighting", wxPoint(200, 36));
    weighting_ = new wxComboBox(this, kWeighting, "", wxPoint(300, 30), wxSize(100, -1), 3, letters, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Time weighting", wxPoint(200, 70));
    time_ = new wxComboBox(this, kTimeWeighting, "", wxPoint(300, 64), wxSize(100, -1), 4, times, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Sampling rate (Hz)", wxPoint(4, 70));
    rate_ = new wxComboBox(this, kRate, "", wxPoint(110, 64), wxSize(80, -1), 2, rates, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "User defined integration time (s)", wxPoint(4, 104));
    userTime_ = new wxTextCtrl(this, kUserTime, "", wxPoint(230, 98), wxSize(60, 26), wxTE_PROCESS_ENTER);
    new wxStaticText(this, wxID_ANY, "Noise rating type", wxPoint(4, 136));
    rating_ = new wxComboBox(this, kRatingType, "", wxPoint(130, 130), wxSize(80, -1), 6, ratings, wxCB_READONLY);
    AddPeakMeter(wxPoint(410, 30), wxSize(24, 110));
    new wxStaticText(this, wxID_ANY, "dBFS", wxPoint(406, 142));
    AddReadout(kLevelReadout, "SPL", wxPoint(450, 40), true, kRightAligned);
    AddReadout(kRatingReadout, "NR", wxPoint(450, 90), true, kRightAligned);

    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnButton(kOverlayButton, "Overlay", row);
    AddColumnButton(kCopyButton, "Copy", row + 30);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 60);
    FindWindow(kOverlayButton)->Disable();  // the overlay manager comes with its own window

    // The meter's state from the settings.
    engine.timeIndex = std::clamp(p.avgMode, 0, 3);
    // Stored indices outside the list are pulled to its nearest end, so an nrType of 9 becomes 5.
    // The arrays and combos indexed later rely on this.
    ratingType = std::clamp(p.nrType, 0, 5);
    engine.userTime = p.usrIntgTime;
    engine.weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
    rateIndex = MeterRateIndex(p.sampleRate);
    engine.fs = MeterRateOfIndex(rateIndex);
    // The graph's model keeps its own copy of the rating type, so a change has to reach both, as
    // in OnRatingType.
    graph.model.ratingType = ratingType;

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartMeter(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    // The weighting reaches the engine at once but the settings only on closing. The rate has no
    // handler at all: its choice waits for the next ReadControls, at the latest in StartMeter or
    // CloseMeter.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, kWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        ReadControls();
        SorvOctSplParamsGet()->avgMode = engine.timeIndex;
    }, kTimeWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnRatingType(); }, kRatingType);
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, kUserTime);  // Enter in the edit does not close
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayAddCurrent(record);
        OnOverlaysChanged();
    }, CommandId(kSetAsOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayDeleteAll();
        OnOverlaysChanged();
    }, CommandId(kDeleteAll));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayDeleteLast();
        OnOverlaysChanged();
    }, CommandId(kDeleteLast));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnLoadOverlay(); }, CommandId(kLoadOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAverage(); }, CommandId(kAverage));
    for (int c : PendingCommands()) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, CommandId(c));
    // Cancel and the window's close box both end in CloseMeter. Neither handler calls Skip, so the
    // default closing does not run beside it and the stream is stopped and the settings stored
    // first.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseMeter(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseMeter(); });
}

COctaveSplDlg::~COctaveSplDlg() {
    // Covers a dialog destroyed without CloseMeter; after CloseMeter the stream is idle and
    // nothing happens. It calls the engine directly because StopMeter would also touch the
    // controls.
    if (stream.Running()) engine.Stop(stream);
}

bool COctaveSplDlg::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        // The graph works on the dialog's own record, so after a change to the record a Refresh is
        // enough and SetData is not needed again.
        graph.SetData(&record);
        graph.SetSourceFileName("Untitled.oc1");
    }
    ShowCaption("Untitled.oc1");
    weighting_->SetSelection(engine.weightingIndex);
    time_->SetSelection(engine.timeIndex);
    // A rate the list lacks (96000) shows no selection and is kept.
    rate_->SetSelection(rateIndex < 2 ? rateIndex : wxNOT_FOUND);
    rating_->SetSelection(ratingType);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    userTime_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", engine.userTime)));
    return true;
}

void COctaveSplDlg::ShowCaption(const std::string& fileName) {
    SetTitle(wxString::Format("Octave SPL (%s)", wxString::FromUTF8(fileName)));
}

// Takes over what is valid and silently leaves the rest: a user time of "0.5" or "abc" keeps the
// former one. Only StartMeter reports a bad entry. ToCDouble expects a decimal point whatever the
// locale.
void COctaveSplDlg::ReadControls() {
    const auto keep = [](wxComboBox* c, int& index) {
        const int s = c->GetSelection();
        // GetSelection gives -1 without a selection. That is how a 96000 Hz rate, which the list
        // cannot show, survives every call.
        if (s >= 0) index = s;
    };
    keep(weighting_, engine.weightingIndex);
    keep(time_, engine.timeIndex);
    keep(rate_, rateIndex);
    keep(rating_, ratingType);
    engine.fs = MeterRateOfIndex(rateIndex);
    double t = 0;
    if (userTime_->GetValue().ToCDouble(&t) && t >= 1 && t <= 10000) engine.userTime = t;
}

void COctaveSplDlg::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    double t = 0;
    // t serves the check alone; ReadControls reads the text again, with the same limits of 1 and
    // 10000, and sets engine.userTime.
    if (!DlgReadDouble(userTime_, 1, 10000, t)) return;
    ReadControls();
    OctSplParams& p = *SorvOctSplParamsGet();
    p.avgMode = engine.timeIndex;
    p.nrType = ratingType;
    p.usrIntgTime = engine.userTime;
    // The device setup is taken over once per start, and OnInputBlock passes this copy with every
    // block.
    input = MeterInputFrom(*SorvDeviceSetupGet());
    if (!engine.Start(stream, post_.Handle(), input, record)) {
        // Start/Reset also works during a run, when the controls are disabled, so a failed restart
        // has to enable them again.
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

// May be called while idle: the engine is then left alone and the controls are simply enabled.
// Averaging, an overrun and closing rely on that.
void COctaveSplDlg::StopMeter() {
    if (stream.Running()) engine.Stop(stream);
    EnableForRun(false);
}

// Locks what a run fixes at its start. The rating type stays free because it only chooses among
// values already in the record and the curves drawn with them.
void COctaveSplDlg::EnableForRun(bool running) {
    EnableCommands({kAudioDevices, kCalibrate}, !running);
    EnableControls({kWeighting, kRate, kUserTime, kTimeWeighting}, !running);
}

void COctaveSplDlg::OnInputBlock() {
    bool repaint = false;
    // The read-outs change only when a block was processed. Repainting is decided separately by
    // the engine, which asks for it after every other block to spare the graph.
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) {
        ShowLevel();
        ShowRating();
    }
    // Peaks are updated with each message of a running stream, even when no full block was ready,
    // so this does not depend on the result above.
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void COctaveSplDlg::OnInputOverrun() {
    // An overrun message still queued when the meter stops must not bring up the box. For the same
    // reason StopMeter comes before the box, which handles messages while it is open.
    if (!stream.Running()) return;
    StopMeter();
    plat::MessageBox("This computer is slow for realtime octave filtering", 0, this);
}

void COctaveSplDlg::ShowLevel() { SetReadout(kLevelReadout, wxString::FromUTF8(OctSplLevelReadout(record))); }

void COctaveSplDlg::ShowRating() {
    SetReadout(kRatingReadout, wxString::FromUTF8(OctSplRatingReadout(record, ratingType)));
}

// Needs no new measurement: the record holds the values of all five schemes, and ShowRating picks
// the one now chosen. This also works during a run.
void COctaveSplDlg::OnRatingType() {
    ReadControls();
    SorvOctSplParamsGet()->nrType = ratingType;
    ShowLevel();
    ShowRating();
    graph.model.ratingType = ratingType;
    graph.Refresh(false);
}

void COctaveSplDlg::OnSetup() {
    // The model holds its own top and bottom, so edited axis settings show only after
    // ApplyAxisSettings has copied them. The callback may capture this because ShowModal returns
    // before the dialog can go away.
    COctSplViewParams dlg(this, *SorvOctSplParamsGet(), [this] {
        graph.model.ApplyAxisSettings();
        graph.Refresh(false);
    });
    dlg.ShowModal();
}

void COctaveSplDlg::OnOverlaysChanged() { graph.Refresh(false); }

void COctaveSplDlg::OnOpen() {
    const auto path = ChooseFile(Oc1Choice(false, "*.oc1"), this);
    // A cancelled chooser or a failed read returns before the caption, the read-outs and the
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
    const auto path = ChooseFile(Oc1Choice(true, record.filePath.filename().string()), this);
    // The new name appears in the caption and the graph only once the file has been written.
    if (!path || !record.WriteFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(name);
    graph.SetSourceFileName(name);
}

void COctaveSplDlg::OnExport(bool csv) {
    FileChoice c;
    c.save = true;
    c.defaultExt = csv ? "csv" : "txt";
    c.filterName = csv ? "Octave SPL data (*.csv)" : "Octave SPL data (*.txt)";
    c.filterPattern = csv ? "*.csv" : "*.txt";
    c.proposedName = csv ? "oct-spl.csv" : "oct-spl.txt";
    const auto path = ChooseFile(c, this);
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) graph.ExportCsv(*path);
    else graph.ExportText(*path);
}

void COctaveSplDlg::OnLoadOverlay() {
    const auto path = ChooseFile(Oc1Choice(false, "*.oc1"), this);
    if (!path) return;
    OverlayLoadFile(*path);
    OnOverlaysChanged();
}

void COctaveSplDlg::OnAverage() {
    // Without a visible overlay there is nothing to average, and a running measurement goes on
    // undisturbed.
    if (OverlayCountVisible() == 0) return;
    // The stream has to stop first, as the next block would overwrite the averaged band levels and
    // level with measured ones.
    StopMeter();
    record.AverageWithOverlays(SorvOctSplOverlaysGet());
    graph.Refresh(false);
    ShowLevel();
    ShowRating();
}

void COctaveSplDlg::StoreSettings() {
    ReadControls();
    OctSplParams& p = *SorvOctSplParamsGet();
    // The inverse of the constructor's MeterLetterIndex: index 0 stores 'A', 1 'C' and 2 'Z'. The
    // string's order must stay the same in both places.
    p.weightChar = "ACZ"[std::clamp(engine.weightingIndex, 0, 2)];
    p.sampleRate = MeterRateOfIndex(rateIndex);
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    p.nrType = ratingType;
}

// The settings are stored while the controls still exist, since StoreSettings reads them. EndModal
// only ends the ShowModal loop and leaves the object to its owner, whereas Destroy deletes a
// dialog shown without a loop, which must therefore live on the heap.
void COctaveSplDlg::CloseMeter() {
    StopMeter();
    StoreSettings();
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}

void RunOctaveSplMeter(wxWindow* frame) {
    // The dialog lives on the stack for the length of ShowModal; what outlasts it are the
    // process-wide settings that CloseMeter stored.
    COctaveSplDlg dlg(frame);
    dlg.ShowModal();
}
