/*
 * Runs the smoothed frequency response window, from its menus and controls to the commands that
 * act on the graph. OpenFrWindow has the view prepare the analysis, and OnInitDialog then passes
 * the shared signal buffer to the graph as the first spectrum. After that, commands change the
 * graph's model, often together with the shared settings record, and ask for a redraw or a
 * recomputation. A repeated measurement goes through ComputeSpectrum, which gates the response
 * again before reading the same buffer.
 */
#include "frwin/fr_dlg.h"

#include <algorithm>
#include <array>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "frwin/axis_column.h"
#include "frwin/fr_commands.h"
#include "frwin/ph_delay_dlg.h"
#include "frwin/transient_fft_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/vam_doc.h"

namespace {

// One index runs through this table, the command table below, and the menu texts and combo choices
// in Build. Index 3, for instance, is 1/6 octave in all four, so a new smoothing must be added to
// each at the same place.
constexpr std::array<int, 7> kSmoothings = {1, 2, 3, 6, 9, 12, 24};
constexpr std::array<int, 7> kSmoothingCommands = {CFrDlg::kSmooth1, CFrDlg::kSmooth2,  CFrDlg::kSmooth3,
                                                   CFrDlg::kSmooth6, CFrDlg::kSmooth9,  CFrDlg::kSmooth12,
                                                   CFrDlg::kSmooth24};
// The plot type is the index plus one, and the radio table follows the same order. This isn't the
// order on screen: magnitude with phase is type 3 but comes second in the menu and among the radio
// buttons.
constexpr std::array<int, 4> kPlotCommands = {CFrDlg::kViewMagnitude, CFrDlg::kViewPhase, CFrDlg::kViewMagPhase,
                                              CFrDlg::kViewGroupDelay};  // types 1 … 4
constexpr std::array<int, 4> kPlotRadios = {CFrDlg::kMagRadio, CFrDlg::kPhaseRadio, CFrDlg::kMagPhaseRadio,
                                            CFrDlg::kGroupDelayRadio};
// The index is the value kept as the model's splReference and in the settings, so reordering the
// table would change what stored settings mean.
constexpr std::array<int, 3> kSplCommands = {CFrDlg::kSpl20uPa, CFrDlg::kSpl283V, CFrDlg::kSpl1Pa};

FrViewParams& Settings() { return *SorvFrViewParamsGet(); }

}  // namespace

// BindCommands greys every command listed here. The list is empty, so none is disabled this way.
const std::vector<int>& CFrDlg::PendingCommands() {
    static const std::vector<int> pending;
    return pending;
}

wxString CFrDlg::Caption(const wxString& title) { return wxS("Smoothed frequency response (") + title + wxS(")"); }

// An index outside the table is clamped: -1, which wxChoice gives for no selection, becomes 1/1
// octave, and 7 becomes 1/24.
int CFrDlg::SmoothingOfIndex(int index) { return kSmoothings[static_cast<std::size_t>(std::clamp(index, 0, 6))]; }

// A smoothing that isn't in the table falls back to index 2, which is 1/3 octave. A known one
// gives its place: 12 gives 5.
int CFrDlg::IndexOfSmoothing(int n) {
    const auto it = std::find(kSmoothings.begin(), kSmoothings.end(), n);
    return it == kSmoothings.end() ? 2 : static_cast<int>(it - kSmoothings.begin());
}

CFrDlg::CFrDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Smoothed Frequency Response"), wxSize(700, 430), wxSize(550, 330)),
      view_(view) {
    // Build comes first because it creates the kGraph window whose id is passed to SetGraph.
    Build();
    BindCommands();
    SetGraph(&graph, kGraph);
}

// Null when the view has no document or one of another type, so callers test the result before
// using it.
CVamDoc* CFrDlg::Doc() const { return dynamic_cast<CVamDoc*>(view_.GetDocument()); }

void CFrDlg::Build() {
    // Items are added under CommandId(command). BindCommands, MenuOf and the item tests use the
    // same mapping, and an item added with the bare number wouldn't meet its handler unless the
    // two were equal.
    auto item = [](wxMenu* m, int command, const char* text) { m->Append(CommandId(command), wxString::FromUTF8(text)); };
    auto check = [](wxMenu* m, int command, const char* text) { m->AppendCheckItem(CommandId(command), wxString::FromUTF8(text)); };

    auto* file = new wxMenu;
    auto* exportMenu = new wxMenu;
    item(exportMenu, kExportAscii, "&ASCII file");
    item(exportMenu, kExportCsv, "&CSV file");
    file->AppendSubMenu(exportMenu, wxS("Export..."));
    item(file, kRepeat, "&Repeat PIR measurment");
    item(file, kSavePirAs, "&Save PIR as..");

    auto* overlay = new wxMenu;
    item(overlay, kSetAsOverlay, "Set as overl&ay\tCtrl+A");
    item(overlay, kOverlayBelow, "Set as overlay &Below cursor");
    item(overlay, kOverlayAbove, "Set as overlay Abo&ve cursor");
    overlay->AppendSeparator();
    item(overlay, kLoadOverlays, "&Load  overlays");
    item(overlay, kSaveOverlays, "&Save overlays");
    item(overlay, kManageOverlays, "&Manage overlays\tCtrl+M");
    item(overlay, kDeleteLastOverlay, "Delete last &overlay");
    item(overlay, kDeleteAllOverlays, "&Delete all overlays");
    overlay->AppendSeparator();
    item(overlay, kGenerateTarget, "&Generate target response");
    item(overlay, kLoadTarget, "Load &target response");
    item(overlay, kDeleteTarget, "Delete tar&get response");

    auto* edit = new wxMenu;
    item(edit, 57634, "&Copy\tCtrl+C");
    item(edit, 37690, "C&olors and grid style ");
    check(edit, 37545, "&B/W background color\tCtrl+B ");
    check(edit, kThickPen, "&Use thick pen");
    edit->AppendSeparator();
    item(edit, kCutBelow, "Cut &below cursor");
    item(edit, kCutAbove, "Cut &above cursor");
    item(edit, kScaleLevel, "&Scale level");
    item(edit, kLfDiffraction, "&LF box  diffraction");
    edit->AppendSeparator();
    item(edit, kSubtractOverlay, "Subtract overla&y ");
    item(edit, kSubtractFromOverlay, "Subtract from o&verlay");
    item(edit, kPowerAverage, "&Power average with overlays");
    item(edit, kMergeBelow, "&Merge overlay below cursor");
    item(edit, kMergeAbove, "Mer&ge overlay above cursor");
    edit->AppendSeparator();
    item(edit, kPhaseDelay, "&Delay for phase estimation");

    auto* viewMenu = new wxMenu;
    check(viewMenu, kViewMagnitude, "&Magnitude");
    check(viewMenu, kViewMagPhase, "M&agn+Phase");
    check(viewMenu, kViewPhase, "&Phase");
    check(viewMenu, kViewGroupDelay, "&Group delay");
    viewMenu->AppendSeparator();
    check(viewMenu, kUnwrap, "&Unwrap Phase");
    check(viewMenu, kMinimumPhase, "M&inimum phase");
    check(viewMenu, kExcessPhase, "&Excess phase");
    check(viewMenu, kExcessGroupDelay, "E&xcess group delay");
    auto* units = new wxMenu;
    check(units, kSpl20uPa, "dB re &20uPa/V");
    check(units, kSpl283V, "dB re 20uPa/2.8&3V");
    check(units, kSpl1Pa, "dB re &1Pa/V");
    viewMenu->AppendSubMenu(units, wxS("Sound pressure units"));
    viewMenu->AppendSeparator();
    item(viewMenu, 37555, "&Setup");
    check(viewMenu, kTimeBandwidth, "Time-Bandwith &Requirement");

    auto* smoothing = new wxMenu;
    const char* smoothingTexts[] = {"1/&1 octave", "1/&2 octave",  "1/&3 octave",     "1/&6 octave",
                                    "1/&9 octave", "1/1&2 octave", "1/24 octa&ve"};
    for (std::size_t i = 0; i < kSmoothings.size(); ++i) check(smoothing, kSmoothingCommands[i], smoothingTexts[i]);

    // MenuOf searches this list, so a new top menu has to be added here as well as to the button
    // row. The two submenus are reached through their parents.
    menus_ = {file, overlay, edit, viewMenu, smoothing};
    AddMenuButton(wxS("&File"), file, wxPoint(0, 0), wxSize(60, 24));
    AddMenuButton(wxS("&Overlay"), overlay, wxPoint(62, 0), wxSize(70, 24));
    AddMenuButton(wxS("&Edit"), edit, wxPoint(134, 0), wxSize(60, 24));
    AddMenuButton(wxS("&View"), viewMenu, wxPoint(196, 0), wxSize(60, 24));
    AddMenuButton(wxS("&Smoothing"), smoothing, wxPoint(258, 0), wxSize(90, 24));

    using namespace graphcmd;
    new wxWindow(this, kGraph, wxPoint(0, 28), wxSize(600, 340));
    // Each spin beside its label; the column's upper group stays apart from
    // the frequency spins beneath it down to the smallest size.
    const int rx = 606;
    // AddAxisColumn returns the height at which the column goes on, so the smoothing label and
    // combo move with whatever it places above them.
    const int below = AddAxisColumn(*this, rx, 88);
    new wxStaticText(this, kSmoothingLabel, wxS("Smoothing"), wxPoint(rx, below));
    // The selection is passed on as an index, not as text, so these must stay in the order of
    // kSmoothings.
    wxString choices[] = {wxS("1/1"), wxS("1/2"), wxS("1/3"), wxS("1/6"), wxS("1/9"), wxS("1/12"), wxS("1/24")};
    combo_ = new wxChoice(this, kSmoothingCombo, wxPoint(rx, below + 18), wxSize(88, -1), 7, choices);

    const int by = 388;
    // wxRB_GROUP starts the group, and the three buttons created next without it join it. A radio
    // button meant to be separate would need the flag itself.
    new wxRadioButton(this, kMagRadio, wxS("&Mag"), wxPoint(4, by + 4), wxDefaultSize, wxRB_GROUP);
    new wxRadioButton(this, kMagPhaseRadio, wxS("M&+P"), wxPoint(62, by + 4));
    new wxRadioButton(this, kPhaseRadio, wxS("&Ph"), wxPoint(122, by + 4));
    new wxRadioButton(this, kGroupDelayRadio, wxS("&Gd"), wxPoint(170, by + 4));
    // The buttons far enough right to clear the radio buttons at the smallest
    // size; the frequency spins at the foot of the right column.
    new wxButton(this, kRecordButton, wxS("&Record"), wxPoint(372, by), wxSize(70, 28));
    new wxButton(this, kOverlayButton, wxS("Overla&y"), wxPoint(444, by), wxSize(70, 28));
    new wxButton(this, kBlackWhiteButton, wxS("&B/W"), wxPoint(516, by), wxSize(50, 28));
    new wxButton(this, kCopyButton, wxS("&Copy"), wxPoint(568, by), wxSize(56, 28));
    // These two rows stand at fixed heights rather than following `below`, so a taller upper
    // column would run into them.
    new wxStaticText(this, kLowLabel, wxS("Low Fr"), wxPoint(rx, 334));
    AddSpin(kLowSpin, wxPoint(rx + 60, 330), wxDefaultSize);
    new wxStaticText(this, kHighLabel, wxS("High Fr"), wxPoint(rx, 362));
    AddSpin(kHighSpin, wxPoint(rx + 60, 358), wxDefaultSize);

    AddControl(kGraph, 12);
    for (int id : std::initializer_list<int>{kTopLabel, kTopSpin, kRangeLabel, kRangeSpin, kFitButton, kSetButton,
                                             kSmoothingLabel, kSmoothingCombo})
        AddControl(id, 1);
    for (int id : {kMagRadio, kMagPhaseRadio, kPhaseRadio, kGroupDelayRadio}) AddControl(id, 2);
    for (int id : std::initializer_list<int>{kRecordButton, kOverlayButton, kBlackWhiteButton, kCopyButton, kLowLabel,
                                             kLowSpin, kHighLabel, kHighSpin})
        AddControl(id, 3);
}

// Menu items get a command handler and, where they show a state, an update handler that reads it
// back from the model or the settings. Check marks are therefore derived whenever wxWidgets asks
// for them, and the commands needn't set them.
void CFrDlg::BindCommands() {
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    for (int c : PendingCommands()) onUpdate(c, [](wxUpdateUIEvent& u) { u.Enable(false); });

    onMenu(kSavePirAs, [this](wxCommandEvent&) { SavePirAs(); });
    onMenu(kPhaseDelay, [this](wxCommandEvent&) {
        CDlgPhDelay dlg(this, &graph);
        // The delay dialog is given the graph itself, so only a repaint is left to do here, and
        // only after OK.
        if (dlg.ShowModal() == wxID_OK && HasGraph()) graph.Refresh(true);
    });
    onMenu(kRepeat, [this](wxCommandEvent&) { Repeat(); });
    BindOverlayCommands();
    BindSetupCommands();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Repeat(); }, kRecordButton);
    onMenu(kThickPen, [this](wxCommandEvent&) { ToggleThickPen(); });
    onUpdate(kThickPen, [](wxUpdateUIEvent& u) { u.Check(Settings().thickLine != 0); });
    onMenu(kCutBelow, [this](wxCommandEvent&) {
        // The window holds the live cursor, so the model gets it before cutting. It is taken back
        // only when the cut reports success.
        graph.model.cursor = graph.cursor;
        if (graph.model.CutBelowCursor()) graph.cursor = graph.model.cursor;
        graph.Redraw();
    });
    onMenu(kCutAbove, [this](wxCommandEvent&) {
        graph.model.cursor = graph.cursor;
        graph.model.CutAboveCursor();
        graph.Redraw();
    });
    // One pass ties a menu item, its check mark and a radio button to each type: type 3 uses index
    // 2 of both tables. `type` is captured by value, since the handlers run long after the loop
    // has ended.
    for (int type = 1; type <= 4; ++type) {
        const auto i = static_cast<std::size_t>(type - 1);
        onMenu(kPlotCommands[i], [this, type](wxCommandEvent&) { SetPlotType(type); });
        onUpdate(kPlotCommands[i], [this, type](wxUpdateUIEvent& u) { u.Check(graph.model.plotType == type); });
        Bind(wxEVT_RADIOBUTTON, [this, type](wxCommandEvent&) { SetPlotType(type); }, kPlotRadios[i]);
    }
    onMenu(kUnwrap, [this](wxCommandEvent&) { ToggleUnwrap(); });
    onUpdate(kUnwrap, [this](wxUpdateUIEvent& u) { u.Check(graph.model.unwrap); });
    onMenu(kMinimumPhase, [this](wxCommandEvent&) { ToggleMinimumPhase(); });
    onUpdate(kMinimumPhase, [this](wxUpdateUIEvent& u) { u.Check(graph.model.phaseKind == 1); });
    onMenu(kExcessPhase, [this](wxCommandEvent&) { ToggleExcessPhase(); });
    onUpdate(kExcessPhase, [this](wxUpdateUIEvent& u) { u.Check(graph.model.phaseKind == 2); });
    onMenu(kExcessGroupDelay, [this](wxCommandEvent&) { ToggleExcessGroupDelay(); });
    onUpdate(kExcessGroupDelay, [this](wxUpdateUIEvent& u) { u.Check(graph.model.excessGroupDelay); });
    for (int r = 0; r < 3; ++r) {
        const auto i = static_cast<std::size_t>(r);
        onMenu(kSplCommands[i], [this, r](wxCommandEvent&) { SetSplReference(r); });
        onUpdate(kSplCommands[i], [this, r](wxUpdateUIEvent& u) { u.Check(graph.model.splReference == r); });
    }
    onMenu(kTimeBandwidth, [this](wxCommandEvent&) { ToggleTimeBandwidth(); });
    onUpdate(kTimeBandwidth, [this](wxUpdateUIEvent& u) { u.Check(graph.model.timeBandwidth); });
    for (std::size_t i = 0; i < kSmoothings.size(); ++i) {
        const int n = kSmoothings[i];
        onMenu(kSmoothingCommands[i], [this, n](wxCommandEvent&) { SetSmoothing(n); });
        onUpdate(kSmoothingCommands[i], [this, n](wxUpdateUIEvent& u) { u.Check(graph.model.Smoothing() == n); });
    }
    // The event carries a position in the list, which has to be turned into an octave fraction
    // before SetSmoothing: position 4 means 9.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SetSmoothing(SmoothingOfIndex(e.GetSelection())); },
         kSmoothingCombo);
}

bool CFrDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        // A stored mode outside 1 to 4 becomes 1, and SetPlotType writes that back to the
        // settings. It also loads the phase options into the model before the spectrum arrives.
        SetPlotType(Settings().displayMode >= 1 && Settings().displayMode <= 4 ? Settings().displayMode : 1);
        // Setting the colour mode already in force looks idle, but RebuildPens relies on the same
        // calls to renew the pens.
        if (graph.IsBlackWhite())
            graph.SetBlackWhite();
        else
            graph.SetColor();
        const PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
        const CVamDoc* doc = Doc();
        // The length has to match the gating in use, because the buffer is passed as a bare
        // pointer and `n` is all that tells the graph how much to read.
        const int n = p.dualGate ? p.dualFftLength : p.fftLength;
        if (doc) {
            graph.SetSpectrum(SorvSignalBufferHalf2Get(), n, static_cast<float>(doc->params.sampleRate),
                              p.gatedLength, p.phaseDelayMs, doc->params.micUsed == 1, doc->params.micSensVPa);
        }
        ShowCaption();
    }
    // Read back from the model, so the combo starts on the smoothing in force. SetSelection sends
    // no choice event, so this doesn't call SetSmoothing.
    smoothingIndex = IndexOfSmoothing(graph.model.Smoothing());
    combo_->SetSelection(smoothingIndex);
    return true;
}

// The title goes to the graph, the model and the caption together, which keeps them in agreement
// after a save under a new name. Without a document all three get an empty name.
void CFrDlg::ShowCaption() {
    const wxString title = Doc() ? Doc()->GetUserReadableName() : wxString();
    graph.SetSourceFileName(title.utf8_string());
    graph.model.sourceName = title.utf8_string();
    SetTitle(Caption(title));
}

// Only marks the curves as out of date and redraws. Commands that change what is plotted call
// this, while those that change just the look call Redraw alone.
void CFrDlg::Recompute() {
    graph.model.recomputePending = true;
    graph.Redraw();
}

// Besides the type, this reloads the phase options from the settings, so a toggle that changed
// only the model would be lost at the next change of plot. That is why the toggles below write to
// both.
void CFrDlg::SetPlotType(int type) {
    FrViewParams& s = Settings();
    s.displayMode = type;
    FrModel& m = graph.model;
    // A stored kind outside 0 to 2 is treated as 0, with neither minimum nor excess phase chosen.
    m.phaseKind = s.phaseKind >= 0 && s.phaseKind <= 2 ? s.phaseKind : 0;
    m.unwrap = s.unwrapPhase != 0;
    m.excessGroupDelay = s.excessGroupDelay != 0;
    m.TakePhaseAxis(s);
    // Choosing from the menu has to move the radio buttons too. SetValue sends no radio event, so
    // this doesn't call SetPlotType again.
    for (std::size_t i = 0; i < kPlotRadios.size(); ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kPlotRadios[i]))) r->SetValue(int(i) + 1 == type);
    m.plotType = type;
    // During start-up there may be no graph yet, and then only the model and the settings are set.
    if (HasGraph()) Recompute();
}

// Both the menu and the combo end up here, so the combo is set again even when it was the source.
// For n = 12 it shows index 5, "1/12".
void CFrDlg::SetSmoothing(int n) {
    graph.SetSmoothing(n);
    smoothingIndex = IndexOfSmoothing(n);
    if (combo_) combo_->SetSelection(smoothingIndex);
    graph.Redraw();
}

void CFrDlg::ToggleUnwrap() {
    FrModel& m = graph.model;
    m.unwrap = !m.unwrap;
    // The setting must be written before TakePhaseAxis, which is given the settings record and not
    // the model's flag.
    Settings().unwrapPhase = m.unwrap ? 1 : 0;
    m.TakePhaseAxis(Settings());
    Recompute();
}

void CFrDlg::ToggleMinimumPhase() {
    FrModel& m = graph.model;
    // Minimum and excess phase share one field, so they exclude each other: from 2 this goes to 1,
    // and from 1 back to 0.
    m.phaseKind = m.phaseKind == 1 ? 0 : 1;
    Settings().phaseKind = m.phaseKind;
    Recompute();
}

void CFrDlg::ToggleExcessPhase() {
    FrModel& m = graph.model;
    // The counterpart for excess phase: from 1 it goes straight to 2, which clears the minimum
    // phase check mark as well.
    m.phaseKind = m.phaseKind == 2 ? 0 : 2;
    Settings().phaseKind = m.phaseKind;
    Recompute();
}

void CFrDlg::ToggleExcessGroupDelay() {
    FrModel& m = graph.model;
    m.excessGroupDelay = !m.excessGroupDelay;
    Settings().excessGroupDelay = m.excessGroupDelay ? 1 : 0;
    Recompute();
}

void CFrDlg::SetSplReference(int reference) {
    Settings().apLevelUnits = reference;
    graph.model.splReference = reference;
    // A new reference shifts the levels, so the axis is fitted again. A level of 94 dB re 20 uPa
    // is about 0 dB re 1 Pa, and the old limits could leave such a curve outside the plot.
    graph.model.fitMagnitudePending = true;
    Recompute();
}

void CFrDlg::ToggleTimeBandwidth() {
    // The setting is flipped first and the model copies it, so the two agree afterwards even if
    // they differed before.
    FrViewParams& s = Settings();
    s.timeBandwidth = s.timeBandwidth ? 0 : 1;
    graph.model.timeBandwidth = s.timeBandwidth != 0;
    graph.Redraw();
}

void CFrDlg::ToggleThickPen() {
    Settings().thickLine = Settings().thickLine ? 0 : 1;
    RebuildPens();
}

// Applies the current colour mode again, which renews the pens without changing the mode.
// ToggleThickPen must change the setting before calling this for the new width to be seen.
void CFrDlg::RebuildPens() {
    if (graph.IsBlackWhite())
        graph.SetBlackWhite();
    else
        graph.SetColor();
    graph.Redraw();
}

// Gates the response again and hands the result to the graph. It returns false without touching
// the graph when there is no document or the gating fails.
bool CFrDlg::ComputeSpectrum() {
    const CVamDoc* doc = Doc();
    const PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
    if (!doc || !FrGateAgain(view_, p.dualGate != 0, this)) return false;
    float* scratch = SorvSignalBufferHalf2Get();
    // Read after the gating, which may change the length.
    const int n = p.dualGate ? p.dualFftLength : p.fftLength;
    const auto fs = static_cast<float>(doc->params.sampleRate);
    // With an unchanged length only the values and the rate are replaced. Otherwise the graph is
    // set up anew, keeping the model's own Spl() choice where OnInitDialog takes it from the
    // microphone setting.
    if (n == graph.model.FftLength()) {
        graph.UpdateSpectrum(scratch, fs);
    } else {
        // A new rate can change the dual gate's FFT length: the copy takes
        // the new length rather than reading the old one's worth of values.
        graph.SetSpectrum(scratch, n, fs, p.gatedLength, p.phaseDelayMs, graph.model.Spl(), doc->params.micSensVPa);
    }
    graph.Redraw();
    return true;
}

void CFrDlg::Repeat() {
    // OK recomputes in every case, with or without a new response.
    if (RunPirMeasurement(view_, PirMeasPages::Repeat, wxS("Impulse response measurement"))) ComputeSpectrum();
}

void CFrDlg::SavePirAs() {
    CVamDoc* doc = Doc();
    // The caption is renewed only after a successful save, when the document's name may have
    // changed.
    if (doc && FrSavePirAs(*doc, this)) ShowCaption();
}

// wxMenu::FindItem also looks in submenus, so the export and pressure unit commands are found
// through File and View. An unknown command gives null.
wxMenu* CFrDlg::MenuOf(int command) const {
    for (wxMenu* m : menus_)
        if (m->FindItem(CommandId(command))) return m;
    return nullptr;
}

bool CFrDlg::ItemEnabled(int command) {
    wxMenu* m = MenuOf(command);
    if (!m) return false;
    // The enabled state is set by the update handlers, so they are run first; otherwise the answer
    // could date from the last time the menu was open.
    PopupUpdateCmdUI(m, this);
    wxMenuItem* item = m->FindItem(CommandId(command));
    return item && item->IsEnabled();
}

bool CFrDlg::ItemChecked(int command) {
    wxMenu* m = MenuOf(command);
    if (!m) return false;
    PopupUpdateCmdUI(m, this);
    wxMenuItem* item = m->FindItem(CommandId(command));
    // IsCheckable is tested first because IsChecked is meant only for checkable items. A plain
    // item therefore counts as not checked.
    return item && item->IsCheckable() && item->IsChecked();
}

// Returns true once the window has been shown and closed, whatever was done in it, and false if
// the preparation fails.
bool OpenFrWindow(CPirView& view, int command) {
    // A time record's spectrum has a window of its own.
    if (command == sorv_id::kFreqResponse && HoldsTimeRecord(view)) return RunTranSpectrumWindow(view, command);
    // This must succeed before the dialog is created, because OnInitDialog reads the signal buffer
    // straight away.
    if (!view.PrepareAnalysis(command)) return false;
    CFrDlg dlg(view);
    dlg.ShowModal();
    return true;
}

// The command isn't looked at: having a document is enough, and the finer checks are left to
// OpenFrWindow.
bool FrWindowEnabled(CPirView& view, int) { return view.GetDocument() != nullptr; }
