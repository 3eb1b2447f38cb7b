/*
 * Runs the two-channel level meter's window on top of the shared band meter dialog. One record
 * holds the measurement: the engine updates it as blocks arrive, a file can replace it, and the
 * graph and read-outs show it. The constructor takes the choices from the settings and builds the
 * controls, and OnInitDialog then fills them and connects the graph to the record. The display
 * mode passes through the settings to the graph, so the settings are written before the graph
 * applies them.
 */
#include "meters/ch_levels_dlg_ui.h"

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
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"

namespace {

// One description serves opening, saving and loading an overlay; only the save flag and the
// proposed name differ.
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
    : CBandMeterDlg(kTemplateId, parent, "Input channels levels", wxSize(760, 520), wxSize(640, 460)),
      graph(*SorvChLevelsParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    AddBandMeterMenus();

    // The run's controls and the display mode; the peak meter and the two
    // read-outs to their right.
    AddRunControls();
    wxString modes[5];
    for (int i = 0; i < 5; ++i) modes[i] = kChLevelsDisplayModes[i];
    new wxStaticText(this, wxID_ANY, "Display", wxPoint(4, 136));
    mode_ = new wxComboBox(this, kDisplayMode, "", wxPoint(110, 130), wxSize(190, -1), 5, modes, wxCB_READONLY);
    AddPeakMeter(wxPoint(410, 30), wxSize(24, 110));
    new wxStaticText(this, wxID_ANY, "dBFS", wxPoint(406, 142));
    AddReadout(kLeftReadout, "Left Level", wxPoint(450, 40), true, kRightAligned);
    AddReadout(kRightReadout, "Right Level", wxPoint(450, 90), true, kRightAligned);

    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnButton(kCopyButton, "Copy", row);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 30);

    // The meter's state from the settings.
    const ChLevelsParams& p = *SorvChLevelsParamsGet();
    TakeChoices(p);
    // The clamp matches the five entries of the mode list: a stored 7 becomes 4, the last one.
    displayMode = std::clamp<int>(p.displayMode, 0, 4);

    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnDisplayMode(); }, kDisplayMode);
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
}

bool CDlgChLevels::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        // Sets the colours again for the mode the graph is already in; it does not toggle the
        // mode.
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        // The graph gets the record's address once. Later handlers change the record in place and
        // only call Refresh, so the record must stay the same object for the window's life.
        graph.SetData(&record);
        graph.SetSourceFileName("Untitled.VL3");
    }
    ShowCaption("Level Meter and Third Octave Analyser (Untitled.VL3)");
    ShowChoices();
    mode_->SetSelection(displayMode);
    return true;
}

void CDlgChLevels::ShowCaption(const std::string& caption) { SetTitle(wxString::FromUTF8(caption)); }

void CDlgChLevels::ReadOwnControls() {
    // Without a selection the mode stays as it was, the same rule ReadControls applies to the
    // shared combos.
    const int s = mode_->GetSelection();
    if (s >= 0) displayMode = s;
}

// Only the time weighting and the user time are stored at a start; the weighting letter and the
// rate wait for StoreSettings on close. GiveChoices must run before engine.Start so that the
// engine starts with the current values.
bool CDlgChLevels::StartRun() {
    ChLevelsParams& p = *SorvChLevelsParamsGet();
    p.avgMode = timeIndex;
    p.usrIntgTime = userTime;
    GiveChoices(engine);
    return engine.Start(stream, post_.Handle(), input, record);
}

void CDlgChLevels::StoreTimeChoice() { SorvChLevelsParamsGet()->avgMode = timeIndex; }

// Read-outs and graph are updated separately: the return value of OnBlockMessage governs the
// numbers, `repaint` the curves.
void CDlgChLevels::OnInputBlock() {
    bool repaint = false;
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) ShowReadouts();
    // A block handled after the stop no longer moves the peak meter.
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void CDlgChLevels::OnInputOverrun() {
    // Further overrun messages may still arrive after the first has stopped the run; this drops
    // them, so the user sees one message per run.
    if (!stream.Running()) return;
    // The stop comes before the message box, whose own event loop could otherwise deliver more
    // overruns while it is open.
    StopMeter();
    plat::MessageBox("This computer is too slow for realtime 1/3-octave filtering", 0, this);
}

void CDlgChLevels::ShowReadouts() {
    // Channel 0 is the left input and channel 1 the right.
    SetReadout(kLeftReadout, wxString::FromUTF8(ChLevelsReadout(record, 0)));
    SetReadout(kRightReadout, wxString::FromUTF8(ChLevelsReadout(record, 1)));
}

void CDlgChLevels::OnDisplayMode() {
    ReadControls();
    // ApplySettings takes no argument and works from the settings, so the new mode has to be
    // stored first.
    SorvChLevelsParamsGet()->displayMode = displayMode;
    graph.ApplySettings();
}

void CDlgChLevels::OnSetup() {
    // The callback applies the settings to the graph first and then copies the mode back from its
    // model, so that the combo and displayMode follow a change made in the setup dialog. Capturing
    // `this` holds because the setup dialog is local and modal.
    CDlgChLevelsPar dlg(this, *SorvChLevelsParamsGet(), *SorvChLevelsParamsDefaultsGet(), [this] {
        graph.ApplySettings();
        displayMode = graph.model.displayMode;
        mode_->SetSelection(displayMode);
    });
    dlg.ShowModal();
}

void CDlgChLevels::OnOpen() {
    const auto path = ChooseFile(Vl3Choice(false, "*.VL3"), this);
    // A cancelled choice or a failed read returns before the caption, read-outs and graph name are
    // touched.
    if (!path || !record.ReadFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(MeterFormat("Third octave voltage levels (%s)", name.c_str()));
    ShowReadouts();
    graph.SetSourceFileName(name);
    graph.Refresh(false);
}

void CDlgChLevels::OnSave() {
    // The name of the record's current file is proposed, without its folder.
    const auto path = ChooseFile(Vl3Choice(true, record.filePath.filename().string()), this);
    if (!path || !record.WriteFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(MeterFormat("Third octave voltage levels (%s)", name.c_str()));
    graph.SetSourceFileName(name);
}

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

// The file goes to the overlays and leaves the record, the caption and the read-outs alone.
void CDlgChLevels::OnLoadOverlay() {
    const auto path = ChooseFile(Vl3Choice(false, "*.VL3"), this);
    if (!path) return;
    AddOverlayFromFile(*path);
    graph.Refresh(false);
}

// Called by CloseMeter after ReadControls, so the members already hold what the controls show.
void CDlgChLevels::StoreSettings() {
    ChLevelsParams& p = *SorvChLevelsParamsGet();
    StoreChoices(p);
    p.displayMode = displayMode;
}

CThirdOct2ChInfo::CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData& record)
    : CMeterInfoDlg(parent, "File and User Info", ChLevelsInfoText(record), record.note) {}

// Blocks until the window closes. The dialog is on the stack and modal, so CloseMeter ends it with
// EndModal and the destructor runs here.
void RunChLevelsMeter(wxWindow* frame) {
    CDlgChLevels dlg(frame);
    dlg.ShowModal();
}
