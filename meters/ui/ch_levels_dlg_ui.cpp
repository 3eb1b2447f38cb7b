/*
 * Runs the two-channel level meter's window, from its controls and stored settings to the engine,
 * the graph and the files. Input block messages reach OnInputBlock, where the engine updates the
 * one record that the read-outs, graph, save, export and overlays share. Control values pass to
 * the engine through ReadControls, which also runs before a start and at closing. The time
 * weighting and display mode are stored when they change, while the weighting and rate wait for
 * StoreSettings.
 */
#include "meters/ui/ch_levels_dlg_ui.h"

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
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"

namespace {

// Opening, saving and loading an overlay share this choice. The two opening calls propose the
// pattern "*.VL3" as the name, saving proposes the record's current file name.
FileChoice Vl3Choice(bool save, const std::string& proposed) {
    FileChoice c;
    c.save = save;
    c.defaultExt = "VL3";
    c.filterName = "Third octave voltage levels(*.VL3)";
    c.filterPattern = "*.VL3";
    c.proposedName = proposed;
    return c;
}

}  // namespace

CDlgChLevels::CDlgChLevels(wxWindow* parent)
    : CMeterDlg(kTemplateId, parent, wxS("Input channels levels"), wxSize(760, 560), wxSize(640, 460)),
      graph(*SorvChLevelsParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const ChLevelsParams& p = *SorvChLevelsParamsGet();

    auto* file = new wxMenu;
    file->Append(CommandId(kOpen), wxS("&Open"));
    file->Append(CommandId(kSave), wxS("&Save"));
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportText), wxS("Export &ASCII"));
    exportMenu->Append(CommandId(kExportCsv), wxS("Export &CSV"));
    file->AppendSubMenu(exportMenu, wxS("Export..."));
    file->Append(CommandId(kFileInfo), wxS("&File and user info"));
    auto* overlay = new wxMenu;
    overlay->Append(CommandId(kSetAsOverlay), wxS("&Set as overlay\tCtrl+A"));
    overlay->Append(CommandId(kDeleteAll), wxS("Delete &all overlays"));
    overlay->Append(CommandId(kDeleteLast), wxS("Delete last &overlay"));
    overlay->Append(CommandId(kLoadOverlay), wxS("&Load as overlay"));
    auto* edit = new wxMenu;
    // Copy and B/W carry the graph's own command numbers from graphcmd, without CommandId, and get
    // no handler in this constructor.
    edit->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit->Append(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("File"), file, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(wxS("Overlay"), overlay, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton(wxS("Edit"), edit, wxPoint(118, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(170, 0), wxSize(56, 24));

    // The meter's controls; the peak meter and the two read-outs to their right.
    new wxButton(this, kStart, wxS("Start/Reset"), wxPoint(4, 30), wxSize(100, 28));
    new wxButton(this, kStop, wxS("Stop"), wxPoint(110, 30), wxSize(80, 28));
    // The order of the items is the meaning of the indices: A, C, Z are 0, 1, 2, the same order as
    // the "ACZ" string used to load and store the weighting. Reordering one without the other
    // would select a wrong weighting.
    const wxString letters[] = {wxS("A"), wxS("C"), wxS("Z (Lin)")}, times[] = {wxS("Slow"), wxS("Fast"), wxS("Impulse"), wxS("User def")},
                   rates[] = {wxS("44100"), wxS("48000")};
    wxString modes[5];
    for (int i = 0; i < 5; ++i) modes[i] = wxString::FromUTF8(kChLevelsDisplayModes[i]);
    weighting_ = AddLabelledCombo(kWeighting, "Weighting", 30, letters, 3, 200);
    time_ = AddLabelledCombo(kTimeWeighting, "Time weighting", 64, times, 4, 200);
    rate_ = AddLabelledCombo(kRate, "Sampling rate (Hz)", 98, rates, 2, 4);
    new wxStaticText(this, wxID_ANY, wxS("User defined integration time (s)"), wxPoint(4, 138));
    userTime_ = new wxTextCtrl(this, kUserTime, wxS(""), wxPoint(230, 132), wxSize(60, 26), wxTE_PROCESS_ENTER);
    mode_ = AddLabelledCombo(kDisplayMode, "Display", 166, modes, 5, 4);
    AddPeakMeter(wxPoint(450, 132), wxSize(190, 30));
    new wxStaticText(this, wxID_ANY, wxS("dBFS"), wxPoint(450, 166));
    AddReadout(kLeftReadout, "Left Level", wxPoint(450, 40), true, kRightAligned);
    AddReadout(kRightReadout, "Right Level", wxPoint(450, 90), true, kRightAligned);

    // The returned value is the first free row below the graph column's own controls, so Copy goes
    // there and B/W 30 pixels lower.
    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnButton(kCopyButton, "Copy", row);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 30);

    // The meter's state from the settings.
    engine.timeIndex = std::clamp<int>(p.avgMode, 0, 3);
    engine.userTime = p.usrIntgTime;
    // The list has five modes, so a stored 7 becomes 4 and the selection made in OnInitDialog
    // stays inside it.
    displayMode = std::clamp<int>(p.displayMode, 0, 4);
    engine.weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
    rateIndex = MeterRateIndex(p.sampleRate);
    engine.fs = MeterRateOfIndex(rateIndex);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartMeter(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, kWeighting);
    // ReadControls must come first, since it moves the new selection into engine.timeIndex, which
    // is then stored.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        ReadControls();
        SorvChLevelsParamsGet()->avgMode = engine.timeIndex;
    }, kTimeWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnDisplayMode(); }, kDisplayMode);
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, kUserTime);  // Enter in the edit does not close
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        CThirdOct2ChInfo info(this, record);
        info.ShowModal();
    }, CommandId(kFileInfo));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        AddOverlayFromRecord(record);
        graph.Refresh(false);
    }, CommandId(kSetAsOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        DeleteAllOverlays();
        graph.Refresh(false);
    }, CommandId(kDeleteAll));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        DeleteLastOverlay();
        graph.Refresh(false);
    }, CommandId(kDeleteLast));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnLoadOverlay(); }, CommandId(kLoadOverlay));
    // Escape arrives as wxID_CANCEL, which the base sets as the escape id, and passes true;
    // closing the window itself passes false. Only true stores the display mode in CloseMeter.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseMeter(true); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseMeter(false); });
}

CDlgChLevels::~CDlgChLevels() {
    // A window destroyed without CloseMeter still ends its run here, while the engine and the
    // record exist.
    if (stream.Running()) engine.Stop(stream);
}

// The graph's setup is skipped when there is no graph, but the caption and controls are filled
// either way.
bool CDlgChLevels::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetData(&record);
        graph.SetSourceFileName("Untitled.VL3");
    }
    ShowCaption("Level Meter and Third Octave Analyser (Untitled.VL3)");
    weighting_->SetSelection(engine.weightingIndex);
    time_->SetSelection(engine.timeIndex);
    // A rate the list lacks (96000) shows no selection and is kept.
    rate_->SetSelection(rateIndex < 2 ? rateIndex : wxNOT_FOUND);
    mode_->SetSelection(displayMode);
    userTime_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", engine.userTime)));
    return true;
}

void CDlgChLevels::ShowCaption(const std::string& caption) { SetTitle(wxString::FromUTF8(caption)); }

// GetSelection gives -1 when nothing is selected, so that member is kept. With a stored 96000 the
// rate index is 2, the combo shows nothing, the index stays 2 and engine.fs is derived from it
// again.
void CDlgChLevels::ReadControls() {
    const auto keep = [](wxComboBox* c, int& index) {
        const int s = c->GetSelection();
        if (s >= 0) index = s;
    };
    keep(weighting_, engine.weightingIndex);
    keep(time_, engine.timeIndex);
    keep(rate_, rateIndex);
    keep(mode_, displayMode);
    engine.fs = MeterRateOfIndex(rateIndex);
    double t = 0;
    // ToCDouble expects a decimal point whatever the locale. Text such as "abc" or "0.5" leaves
    // the earlier user time without a message; the message belongs to StartMeter.
    if (userTime_->GetValue().ToCDouble(&t) && t >= 1 && t <= 10000) engine.userTime = t;
}

void CDlgChLevels::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    double t = 0;
    // The user time is checked whichever time weighting is selected, and before anything is read
    // or stored.
    if (!DlgReadDouble(userTime_, 1, 10000, t)) return;
    ReadControls();
    ChLevelsParams& p = *SorvChLevelsParamsGet();
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
    // The device setup is read again for each start, so the run uses the current one.
    input = MeterInputFrom(*SorvDeviceSetupGet());
    // Start may be pressed during a run, when the controls are already locked, so a failed start
    // has to unlock them.
    if (!engine.Start(stream, post_.Handle(), input, record)) {
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

// May be called with no run active: the stream is stopped only if it runs, and the controls are
// unlocked in both cases. Closing and the Setup commands rely on this.
void CDlgChLevels::StopMeter() {
    if (stream.Running()) engine.Stop(stream);
    EnableForRun(false);
}

// The display mode is left enabled, because it changes how the record is drawn and not how it is
// measured.
void CDlgChLevels::EnableForRun(bool running) {
    EnableCommands({kAudioDevices, kCalibrate}, !running);
    EnableControls({kWeighting, kRate, kUserTime, kTimeWeighting}, !running);
}

void CDlgChLevels::OnInputBlock() {
    bool repaint = false;
    // The engine reports two things separately: its result says that the read-outs need new text,
    // and repaint that the graph does. The stream is tested after this call, so a block message
    // handled with the stream stopped leaves the peak meter alone.
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) ShowReadouts();
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void CDlgChLevels::OnInputOverrun() {
    if (!stream.Running()) return;
    // The run stops before the message box opens, because the box keeps handling messages. A
    // further overrun message then returns at the test above instead of opening a second box.
    StopMeter();
    plat::MessageBox("This computer is too slow for realtime 1/3-octave filtering", 0, this);
}

void CDlgChLevels::ShowReadouts() {
    SetReadout(kLeftReadout, wxString::FromUTF8(ChLevelsReadout(record, 0)));
    SetReadout(kRightReadout, wxString::FromUTF8(ChLevelsReadout(record, 1)));
}

// During a run the other controls that ReadControls reads are locked, so a change of mode does not
// alter the measurement.
void CDlgChLevels::OnDisplayMode() {
    ReadControls();
    SorvChLevelsParamsGet()->displayMode = displayMode;
    graph.ApplySettings();
}

void CDlgChLevels::OnSetup() {
    // The callback takes the mode back from the graph's model after the settings are applied, so
    // the combo follows a mode chosen in the setup dialog. SetSelection sends no combo event, so
    // OnDisplayMode is not called in turn.
    CDlgChLevelsPar dlg(this, *SorvChLevelsParamsGet(), *SorvChLevelsParamsDefaultsGet(), [this] {
        graph.ApplySettings();
        displayMode = graph.model.displayMode;
        mode_->SetSelection(displayMode);
    });
    dlg.ShowModal();
}

void CDlgChLevels::OnOpen() {
    const auto path = ChooseFile(Vl3Choice(false, "*.VL3"), this);
    // On Cancel or a failed read the caption, read-outs and file name stay as they were. The file
    // is read into the same record the graph was given in OnInitDialog, so a repaint is enough to
    // show it.
    if (!path || !record.ReadFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(MeterFormat("Third octave voltage levels (%s)", name.c_str()));
    ShowReadouts();
    graph.SetSourceFileName(name);
    graph.Refresh(false);
}

// The caption and the graph's file name change only after the file was written. The measured data
// stay the same, so no repaint is asked for.
void CDlgChLevels::OnSave() {
    const auto path = ChooseFile(Vl3Choice(true, record.filePath.filename().string()), this);
    if (!path || !record.WriteFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(MeterFormat("Third octave voltage levels (%s)", name.c_str()));
    graph.SetSourceFileName(name);
}

// An export leaves the caption and the graph's file name alone, unlike OnSave.
void CDlgChLevels::OnExport(bool csv) {
    FileChoice c;
    c.save = true;
    c.defaultExt = csv ? "csv" : "txt";
    c.filterName = csv ? "Third octave voltage levels (*.csv)" : "Third octave voltage levels  (*.txt)";
    c.filterPattern = csv ? "*.csv" : "*.txt";
    c.proposedName = csv ? "volt-level.csv" : "volt-level.txt";
    const auto path = ChooseFile(c, this);
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) record.ExportCsv(*path);
    else record.ExportText(*path);
}

// The current record is not touched; the file goes to the overlays.
void CDlgChLevels::OnLoadOverlay() {
    const auto path = ChooseFile(Vl3Choice(false, "*.VL3"), this);
    if (!path) return;
    AddOverlayFromFile(*path);
    graph.Refresh(false);
}

void CDlgChLevels::StoreSettings() {
    ReadControls();
    ChLevelsParams& p = *SorvChLevelsParamsGet();
    // Reverses the letter lookup of the constructor: index 1 stores 'C'. The clamp keeps the index
    // within the three letters.
    p.weightChar = "ACZ"[std::clamp(engine.weightingIndex, 0, 2)];
    p.sampleRate = MeterRateOfIndex(rateIndex);
    p.avgMode = engine.timeIndex;
    p.usrIntgTime = engine.userTime;
}

// The run ends before the settings are stored. A modal window only leaves its loop, since
// RunChLevelsMeter holds it on the stack and Destroy would delete it a second time; a modeless one
// deletes itself.
void CDlgChLevels::CloseMeter(bool escape) {
    StopMeter();
    StoreSettings();
    if (escape) SorvChLevelsParamsGet()->displayMode = displayMode;
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}

CThirdOct2ChInfo::CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData& record)
    : CMeterInfoDlg(parent, wxS("File and User Info"), ChLevelsInfoText(record), record.note) {}

void RunChLevelsMeter(wxWindow* frame) {
    CDlgChLevels dlg(frame);
    dlg.ShowModal();
}
