/*
 * Runs the DFT frequency response window as a layer between its controls and the graph. A command
 * handler writes the chosen value to the stored view settings, brings the menu ticks and radio
 * buttons in line, changes graph.model and redraws. The model computes nothing at that moment:
 * handlers set its flags, and PrepareDrawing does the work later. Spectra come from the shared
 * half-2 buffer, which the gate must have filled first; RunDftFrWindow sees to that before opening
 * the window, RegateSpectrum while it is open.
 */
#include "frwin/dft_fr_dlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "frwin/axis_column.h"
#include "frwin/dft_fr_par_dlg.h"
#include "frwin/fr_commands.h"
#include "frwin/ph_delay_dlg.h"
#include "frwin/transient_fft_dlg.h"
#include "platform/ui.h"
#include "res/sorv/sorv_resources.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"

namespace {

// Quantity 1 … 4 against its View item and radio button.
struct QuantityItem {
    int quantity, command, radio;
};
// Both the event bindings in the constructor and the ticks in CheckQuantity run over this table,
// so a quantity added here gets both.
constexpr QuantityItem kQuantities[] = {
    {DftFrModel::kMagnitude, CDftFrDlg::kMagnitude, CDftFrDlg::kMagRadio},
    {DftFrModel::kPhase, CDftFrDlg::kPhase, CDftFrDlg::kPhaseRadio},
    {DftFrModel::kMagnitudeAndPhase, CDftFrDlg::kMagnPhase, CDftFrDlg::kMagnPhaseRadio},
    {DftFrModel::kGroupDelay, CDftFrDlg::kGroupDelay, CDftFrDlg::kGdRadio},
};
// The index is the unit number, so the order must match the cases of FrLevelOffsetDb: 0 per volt,
// 1 per 2.83 V, 2 re 1 Pa.
constexpr int kUnitCommands[] = {CDftFrDlg::kSplPerV, CDftFrDlg::kSplPer283V, CDftFrDlg::kPaPerV};

}  // namespace

// Builds menus, controls, anchors and bindings in that order; no data is read until OnInitDialog.
// The dialog keeps a reference to the view, which must therefore outlive it.
CDftFrDlg::CDftFrDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Frequency Response"), wxSize(636, 428), wxSize(550, 330)),
      pirView_(view) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());

    file_ = new wxMenu;
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportAscii), wxS("&ASCII file"));
    exportMenu->Append(CommandId(kExportCsv), wxS("&CSV file"));
    file_->AppendSubMenu(exportMenu, wxS("Export..."));
    file_->Append(CommandId(kRepeat), wxS("&Repeat PIR measurement"));
    file_->Append(CommandId(kSavePir), wxS("&Save PIR as.."));
    edit_ = new wxMenu;
    // Copy, colours, B/W and Setup are not in this class's Command enum and get no Bind below:
    // GraphDialog serves them, with OnSetup as the override for the last.
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->Append(kColors, wxS("C&olors and grid style"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    edit_->Append(CommandId(kPhaseDelay), wxS("&Delay for phase estimation"));
    view_ = new wxMenu;
    view_->AppendCheckItem(CommandId(kMagnitude), wxS("&Magnitude"));
    view_->AppendCheckItem(CommandId(kMagnPhase), wxS("M&agn+Phase"));
    view_->AppendCheckItem(CommandId(kPhase), wxS("&Phase"));
    view_->AppendCheckItem(CommandId(kGroupDelay), wxS("&Group delay"));
    auto* units = new wxMenu;
    units->AppendCheckItem(CommandId(kSplPerV), wxS("dB re &20uPa/V"));
    units->AppendCheckItem(CommandId(kSplPer283V), wxS("dB re 20uPa/2.8&3V"));
    units->AppendCheckItem(CommandId(kPaPerV), wxS("dB re &1Pa/V"));
    view_->AppendSubMenu(units, wxS("Sound pressure units"));
    view_->Append(kSetup, wxS("&Setup"));
    view_->AppendCheckItem(CommandId(kTimeBandwidth), wxS("Time-Bandwith &Requirement"));
    AddMenuButton(wxS("File"), file_, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(52, 0), wxSize(50, 24));
    AddMenuButton(wxS("View"), view_, wxPoint(104, 0), wxSize(50, 24));

    // The right column: labels above their spins (a spin here is two buttons side by side).
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(520, 364));
    // Each spin beside its label, so that the column's upper and lower groups
    // stay apart down to the smallest size.
    AddAxisColumn(*this, 528, 96);
    const char* radioLabels[] = {"&Mag", "M&+P", "&Ph", "&Gd"};
    // The ids are counted up from kMagRadio, so the labels must follow the order of 1244 to 1247.
    // Only the first button opens a group, which makes the four exclude one another.
    for (int i = 0; i < 4; ++i)
        new wxRadioButton(this, kMagRadio + i, wxString::FromUTF8(radioLabels[i]), wxPoint(4 + 70 * i, 398), wxDefaultSize,
                          i == 0 ? wxRB_GROUP : 0);
    new wxButton(this, kRecordButton, wxS("&Record"), wxPoint(528, 284), wxSize(96, 26));
    new wxButton(this, kBlackWhiteButton, wxS("&B/W"), wxPoint(528, 312), wxSize(96, 26));
    new wxButton(this, kCopyButton, wxS("&Copy"), wxPoint(528, 340), wxSize(96, 26));
    new wxStaticText(this, kLowLabel, wxS("Low Fr"), wxPoint(528, 372));
    AddSpin(kLowSpin, wxPoint(588, 368), wxDefaultSize);
    new wxStaticText(this, kHighLabel, wxS("High Fr"), wxPoint(528, 402));
    AddSpin(kHighSpin, wxPoint(588, 398), wxDefaultSize);

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    // The element type is spelled out because the list mixes ids from this class's enum with those
    // of graphcmd, and a bare braced list of different types cannot be deduced. The radio ids
    // below share one enum and need no such help.
    for (int id : std::initializer_list<int>{kTopLabel, kTopSpin, kRangeLabel, kRangeSpin, kFitButton, kSetButton})
        AddControl(id, kAnchorMoveRight);
    for (int id : {kMagRadio, kMagnPhaseRadio, kPhaseRadio, kGdRadio}) AddControl(id, kAnchorMoveDown);
    for (int id : std::initializer_list<int>{kRecordButton, kBlackWhiteButton, kCopyButton, kLowLabel, kLowSpin, kHighLabel, kHighSpin})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    SetGraph(&graph, kGraph);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportAscii));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRepeat(); }, CommandId(kRepeat));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRepeat(); }, kRecordButton);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSavePir(); }, CommandId(kSavePir));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnPhaseDelay(); }, CommandId(kPhaseDelay));
    // Menu item and radio button lead to the same SetQuantity, which then brings the other one in
    // line.
    for (const QuantityItem& q : kQuantities) {
        const int quantity = q.quantity;
        Bind(wxEVT_MENU, [this, quantity](wxCommandEvent&) { SetQuantity(quantity); }, CommandId(q.command));
        Bind(wxEVT_RADIOBUTTON, [this, quantity](wxCommandEvent&) { SetQuantity(quantity); }, q.radio);
    }
    for (int unit = 0; unit < 3; ++unit)
        Bind(wxEVT_MENU, [this, unit](wxCommandEvent&) { SetUnit(unit); }, CommandId(kUnitCommands[unit]));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleTimeBandwidth(); }, CommandId(kTimeBandwidth));
}

// Null when the view has no document or one of another class; callers test for it.
CVamDoc* CDftFrDlg::Doc() const { return dynamic_cast<CVamDoc*>(pirView_.GetDocument()); }

wxString CDftFrDlg::Caption() const {
    const CVamDoc* doc = Doc();
    return wxString::Format(wxS("DFT frequency response (%s)"), doc ? doc->GetTitle() : wxString());
}

// The graph gets its spectrum here, before the first drawing. Without a CVamDoc it receives none,
// and the window still opens with an empty name in its caption.
bool CDftFrDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        if (const CVamDoc* doc = Doc()) {
            graph.SetSpectrum(doc->params, SorvSignalBufferHalf2Get(), *SorvPirAnalysisParamsGet());
            graph.SetSourceFileName(doc->GetTitle().utf8_string());
        }
    }
    SetTitle(Caption());
    // The ticks follow the model and not the raw settings, since the model's constructor replaces
    // an unknown quantity or unit by a valid one.
    CheckQuantity(graph.model.quantity);
    CheckUnit(graph.model.unit);
    view_->Check(CommandId(kTimeBandwidth), graph.model.timeBandwidth);
    return true;
}

void CDftFrDlg::CheckQuantity(int quantity) {
    for (const QuantityItem& q : kQuantities) {
        view_->Check(CommandId(q.command), q.quantity == quantity);
        // Only the chosen button is set; its group clears the others. SetValue sends no
        // wxEVT_RADIOBUTTON, so this does not lead back into SetQuantity.
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(q.radio)); radio && q.quantity == quantity)
            radio->SetValue(true);
    }
}

void CDftFrDlg::CheckUnit(int unit) {
    for (int u = 0; u < 3; ++u) view_->Check(CommandId(kUnitCommands[u]), u == unit);
}

void CDftFrDlg::SetQuantity(int quantity) {
    SorvFrViewParamsGet()->displayMode = quantity;
    CheckQuantity(quantity);
    graph.model.quantity = quantity;
    // PrepareDrawing fills only the arrays that the current quantity needs, so those of the new
    // one may be stale or still zero.
    graph.model.recompute = true;
    if (HasGraph()) graph.Redraw();
}

void CDftFrDlg::SetUnit(int unit) {
    SorvFrViewParamsGet()->apLevelUnits = unit;
    CheckUnit(unit);
    graph.model.unit = unit;
    graph.model.recompute = true;
    // The unit shifts the whole curve, for instance by about 94 dB between 20 µPa and 1 Pa per
    // volt, which would carry it off the present axis; the next drawing therefore fits the top
    // again.
    graph.model.magnitudeFitPending = true;
    if (HasGraph()) graph.Redraw();
}

// Needs no recompute: the flag only moves the first bin shown (FirstBin and PhaseOverlayFirstBin),
// not any value.
void CDftFrDlg::ToggleTimeBandwidth() {
    FrViewParams& s = *SorvFrViewParamsGet();
    s.timeBandwidth = s.timeBandwidth ? 0 : 1;
    view_->Check(CommandId(kTimeBandwidth), s.timeBandwidth != 0);
    graph.model.timeBandwidth = s.timeBandwidth != 0;
    if (HasGraph()) graph.Redraw();
}

void CDftFrDlg::OnSetup() {
    CDftFrPar dlg(this, graph);
    const bool ok = dlg.ShowModal() == wxID_OK;
    // Only axes, frequency limits and the time-bandwidth flag change here, so the computed curves
    // stay valid and a redraw is enough.
    if (ok) DftFrParApply(dlg.values, graph.model);
    // Update may have changed the flag even when the dialog was cancelled.
    view_->Check(CommandId(kTimeBandwidth), graph.model.timeBandwidth);
    if (ok && HasGraph()) graph.Redraw();
}

void CDftFrDlg::OnPhaseDelay() {
    CDlgPhDelay dlg(this, &graph);
    // No recompute flag is needed for a new delay: PrepareDrawing compares the stored delay with
    // the one it last used and recomputes when they differ.
    if (dlg.ShowModal() == wxID_OK && HasGraph()) graph.Refresh(true);
}

void CDftFrDlg::OnExport(bool csv) {
    FileChoice choice;
    choice.save = true;
    choice.mustExist = false;
    choice.defaultExt = csv ? "csv" : "txt";
    choice.filterName = csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)";
    choice.filterPattern = csv ? "*.csv" : "*.txt";
    choice.proposedName = csv ? "dft.csv" : "dtf.txt";
    const auto path = ChooseFile(choice, this);
    // No path means that the user cancelled, which ends the export without a message.
    if (!path) return;
    // The file holds what the graph shows, computed as for drawing.
    graph.model.PrepareDrawing(SorvPirAnalysisParamsGet()->phaseDelayMs);
    const bool written = csv ? graph.model.ExportCsv(*path) : graph.model.ExportText(*path);
    if (!written) plat::MessageBox("Can't create the file", wxOK | wxICON_EXCLAMATION, this);
}

void CDftFrDlg::OnSavePir() {
    CVamDoc* doc = Doc();
    // The caption contains the document's title, so it is built again after a successful save.
    if (doc && FrSavePirAs(*doc, this)) SetTitle(Caption());
}

void CDftFrDlg::OnRepeat() {
    // The sheet hands a new response to the document; OK without one still
    // gates the document again.
    if (!RunPirMeasurement(pirView_, PirMeasPages::Repeat, wxString::FromUTF8(kPirMeasRecordCaption))) return;
    RegateSpectrum();
}

bool CDftFrDlg::RegateSpectrum() {
    const CVamDoc* doc = Doc();
    // The buffer is read only after the gate has succeeded; on failure the graph is not touched.
    if (!doc || !FrGateAgain(pirView_, false, this)) return false;
    graph.UpdateSpectrum(doc->params, SorvSignalBufferHalf2Get(), *SorvPirAnalysisParamsGet());
    return true;
}

// The kind of record is tested first, so a time record never reaches PrepareAnalysis. For an
// impulse response a false result there means that no window opens. ShowModal blocks, so true is
// returned only after the window has closed.
bool RunDftFrWindow(CPirView& view, int command) {
    // A time record's spectrum has a window of its own.
    if (HoldsTimeRecord(view)) return RunTranSpectrumWindow(view, command);
    if (!view.PrepareAnalysis(command)) return false;
    CDftFrDlg dlg(view);
    dlg.ShowModal();
    return true;
}

bool DftFrWindowEnabled(CPirView& view, int) { return view.GetDocument() != nullptr; }
