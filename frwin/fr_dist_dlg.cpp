/*
 * Runs the modal window that shows a response and its harmonic curves. The constructor builds
 * menus and controls, binds the handlers and attaches the graph; OnInitDialog then hands the
 * document's samples to it. A handler changes graph.model, and for lasting choices the shared
 * settings record, then redraws. The check marks of units, smoothing and pen are not stored here
 * but read back from the model or the record by update handlers, so they follow a change from
 * whichever control it came.
 */
#include "frwin/fr_dist_dlg.h"

#include <algorithm>
#include <array>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "frwin/axis_column.h"
#include "frwin/fr_dist_par_dlg.h"
#include "platform/ui.h"
#include "res/sorv/sorv_resources.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_helpers.h"
#include "shell/vam_doc.h"

namespace {

// The position in this table is also the combo index, and it pairs with kSmoothingCommands and the
// two text lists in Build, so all of them must keep the same order. 1/6 octave, for example, is
// index 3 throughout.
constexpr std::array<int, 7> kSmoothings = {1, 2, 3, 6, 9, 12, 24};
constexpr std::array<int, 7> kSmoothingCommands = {CFrDistDlg::kSmooth1, CFrDistDlg::kSmooth2,  CFrDistDlg::kSmooth3,
                                                   CFrDistDlg::kSmooth6, CFrDistDlg::kSmooth9,  CFrDistDlg::kSmooth12,
                                                   CFrDistDlg::kSmooth24};
// The position is the unit number kept in apLevelUnits and graph.model.unit: 0, 1 or 2.
constexpr std::array<int, 3> kUnitCommands = {CFrDistDlg::kSpl20uPa, CFrDistDlg::kSpl283V, CFrDistDlg::kSpl1Pa};

FrViewParams& Settings() { return *SorvFrViewParamsGet(); }

// Gives -1 for a fraction outside the table; SetSmoothing then keeps the old one, and OnInitDialog
// falls back to index 0.
int IndexOfSmoothing(int n) {
    const auto it = std::find(kSmoothings.begin(), kSmoothings.end(), n);
    return it == kSmoothings.end() ? -1 : static_cast<int>(it - kSmoothings.begin());
}

}  // namespace

CFrDistDlg::CFrDistDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Frequency Response and Distortions"), wxSize(700, 450),
                  wxSize(500, 350)),
      view_(view) {
    SetIcon(SorvProgramIcon());
    Build();
    BindCommands();
    // Comes after Build, which creates the kGraph window named here.
    SetGraph(&graph, kGraph);
}

CVamDoc* CFrDistDlg::Doc() const { return dynamic_cast<CVamDoc*>(view_.GetDocument()); }

void CFrDistDlg::Build() {
    using namespace graphcmd;
    // These two lambdas translate a command number through CommandId; the graphcmd identifiers
    // below are passed as they are and get no handler in BindCommands.
    auto item = [](wxMenu* m, int command, const char* text) { m->Append(CommandId(command), wxString::FromUTF8(text)); };
    auto check = [](wxMenu* m, int command, const char* text) { m->AppendCheckItem(CommandId(command), wxString::FromUTF8(text)); };

    auto* file = new wxMenu;
    auto* exportMenu = new wxMenu;
    item(exportMenu, kExportAscii, "&ASCII file");
    item(exportMenu, kExportCsv, "&CSV file");
    file->AppendSubMenu(exportMenu, wxS("Export..."));

    auto* edit = new wxMenu;
    edit->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit->Append(kColors, wxS("C&olors and grid style "));
    edit->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    check(edit, kThickPen, "&Use thick pen");

    auto* viewMenu = new wxMenu;
    auto* units = new wxMenu;
    check(units, kSpl20uPa, "dB re &20uPa/V");
    check(units, kSpl283V, "dB re 20uPa/2.8&3V");
    check(units, kSpl1Pa, "dB re &1Pa/V");
    viewMenu->AppendSubMenu(units, wxS("Sound pressure units"));
    viewMenu->Append(kSetup, wxS("&Setup"));
    // The time-bandwidth flag of this window is set in its setup dialog.
    check(viewMenu, kTimeBandwidth, "Time-Bandwith &Requirement");

    auto* smoothing = new wxMenu;
    const char* smoothingTexts[] = {"1/&1 octave", "1/&2 octave",  "1/&3 octave",  "1/&6 octave",
                                    "1/&9 octave", "1/12 oc&tave", "1/24 octa&ve"};
    for (std::size_t i = 0; i < kSmoothings.size(); ++i) check(smoothing, kSmoothingCommands[i], smoothingTexts[i]);

    menus_ = {file, edit, viewMenu, smoothing};
    AddMenuButton(wxS("&File"), file, wxPoint(0, 0), wxSize(60, 24));
    AddMenuButton(wxS("&Edit"), edit, wxPoint(62, 0), wxSize(60, 24));
    AddMenuButton(wxS("&View"), viewMenu, wxPoint(124, 0), wxSize(60, 24));
    AddMenuButton(wxS("&Smoothing"), smoothing, wxPoint(186, 0), wxSize(90, 24));

    new wxWindow(this, kGraph, wxPoint(0, 28), wxSize(600, 420));
    // The right column: the axis group, the smoothing, then a lower group low
    // enough to stay apart from it at the smallest size.
    const int rx = 606;
    // The returned height is where the axis group ends, so the smoothing controls follow it if
    // that group grows.
    const int below = AddAxisColumn(*this, rx, 88);
    new wxStaticText(this, kSmoothingLabel, wxS("Smoothing"), wxPoint(rx, below));
    wxString choices[] = {wxS("1/1"), wxS("1/2"), wxS("1/3"), wxS("1/6"), wxS("1/9"), wxS("1/12"), wxS("1/24")};
    combo_ = new wxChoice(this, kSmoothingCombo, wxPoint(rx, below + 18), wxSize(88, -1), 7, choices);
    new wxButton(this, kBlackWhiteButton, wxS("&B/W"), wxPoint(rx, 330), wxSize(88, 26));
    new wxButton(this, kCopyButton, wxS("&Copy"), wxPoint(rx, 358), wxSize(88, 26));
    new wxStaticText(this, kLowLabel, wxS("Low Fr"), wxPoint(rx, 392));
    AddSpin(kLowSpin, wxPoint(rx + 60, 388), wxDefaultSize);
    new wxStaticText(this, kHighLabel, wxS("High Fr"), wxPoint(rx, 420));
    AddSpin(kHighSpin, wxPoint(rx + 60, 416), wxDefaultSize);

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : std::initializer_list<int>{kTopLabel, kTopSpin, kRangeLabel, kRangeSpin, kFitButton, kSetButton,
                                             kSmoothingLabel, kSmoothingCombo})
        AddControl(id, kAnchorMoveRight);
    // This group also follows the bottom edge, while the one above keeps its height from the top.
    for (int id : std::initializer_list<int>{kBlackWhiteButton, kCopyButton, kLowLabel, kLowSpin, kHighLabel, kHighSpin})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
}

void CFrDistDlg::BindCommands() {
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };

    onMenu(kExportAscii, [this](wxCommandEvent&) { Export(false); });
    onMenu(kExportCsv, [this](wxCommandEvent&) { Export(true); });
    onMenu(kThickPen, [this](wxCommandEvent&) { ToggleThickPen(); });
    onUpdate(kThickPen, [](wxUpdateUIEvent& u) { u.Check(Settings().thickLine != 0); });
    // unit is captured by value, as is n below, because the handlers run long after the loop
    // variable is gone.
    for (int unit = 0; unit < 3; ++unit) {
        const auto i = static_cast<std::size_t>(unit);
        onMenu(kUnitCommands[i], [this, unit](wxCommandEvent&) { SetUnit(unit); });
        onUpdate(kUnitCommands[i], [this, unit](wxUpdateUIEvent& u) { u.Check(graph.model.unit == unit); });
    }
    onUpdate(kTimeBandwidth, [](wxUpdateUIEvent& u) { u.Enable(false); });
    for (std::size_t i = 0; i < kSmoothings.size(); ++i) {
        const int n = kSmoothings[i];
        onMenu(kSmoothingCommands[i], [this, n](wxCommandEvent&) { SetSmoothing(n); });
        onUpdate(kSmoothingCommands[i], [this, n](wxUpdateUIEvent& u) { u.Check(graph.model.Resolution() == n); });
    }
    Bind(wxEVT_CHOICE,
         [this](wxCommandEvent& e) {
             const int index = e.GetSelection();
             // With no selection the index is -1; the 0 passed then is no valid fraction, so
             // SetSmoothing leaves the model alone and merely redraws.
             SetSmoothing(index >= 0 && index < 7 ? kSmoothings[static_cast<std::size_t>(index)] : 0);
         },
         kSmoothingCombo);
}

bool CFrDistDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    const CVamDoc* doc = Doc();
    const wxString title = doc ? doc->GetTitle() : wxString();
    if (HasGraph()) {
        // Calling the setter of the mode already in force rebuilds the pens without switching the
        // mode.
        if (graph.IsBlackWhite())
            graph.SetBlackWhite();
        else
            graph.SetColor();
        if (doc) graph.SetSpectrum(doc->params, doc->impulseResponse.data(), *SorvFrDistParamsGet());
        graph.SetSourceFileName(title.utf8_string());
    }
    SetTitle(wxString::Format(wxS("Frequency Response and Distortions (%s)"), title));
    smoothingIndex = std::max(IndexOfSmoothing(graph.model.Resolution()), 0);
    combo_->SetSelection(smoothingIndex);
    return true;
}

// Menu and combo box both end here. The model just marks its curves as outdated; the computing
// waits for the next drawing.
void CFrDistDlg::SetSmoothing(int n) {
    const int index = IndexOfSmoothing(n);
    if (index >= 0) {
        graph.model.SetResolution(n);
        smoothingIndex = index;
        // SetSelection on a wxChoice sends no wxEVT_CHOICE, so this does not call back into
        // SetSmoothing.
        combo_->SetSelection(index);
    }
    if (HasGraph()) graph.Redraw();
}

// The unit shifts the level of the curves, so they are recomputed and the axis top is fitted
// again; otherwise the curves could leave the visible range. The value is not checked here and
// must be 0 to 2.
void CFrDistDlg::SetUnit(int unit) {
    Settings().apLevelUnits = unit;
    graph.model.unit = unit;
    graph.model.recomputePending = true;
    graph.model.fitPending = true;
    if (HasGraph()) graph.Redraw();
}

void CFrDistDlg::RenewPens() {
    if (graph.IsBlackWhite())
        graph.SetBlackWhite();
    else
        graph.SetColor();
    if (HasGraph()) graph.Redraw();
}

void CFrDistDlg::ToggleThickPen() {
    // The flag by itself leaves the existing pens as they are, hence the rebuild.
    Settings().thickLine = Settings().thickLine ? 0 : 1;
    RenewPens();
}

void CFrDistDlg::OnSetup() {
    // The callback lets the dialog refresh the graph while it is still open.
    CFrDistParamsDlg dlg(this, graph, [this] { RenewPens(); });
    if (dlg.ShowModal() == wxID_OK) FrDistParApply(dlg.values, graph.model);
    // Update may have changed the settings even when the dialog was cancelled.
    RenewPens();
}

void CFrDistDlg::Export(bool csv) {
    FileChoice choice;
    choice.save = true;
    choice.mustExist = false;
    choice.defaultExt = csv ? "csv" : "txt";
    choice.filterName = csv ? "Magnitude + distortion .csv Files (*.csv)" : "Magnitude + distortion Files (*.txt)";
    choice.filterPattern = csv ? "*.csv" : "*.txt";
    choice.proposedName = csv ? "mag-dist.csv" : "mag-dist.txt";
    const auto path = ChooseFile(choice, this);
    // Cancelling ends here, before curves are computed or a file is touched.
    if (!path) return;
    // The file holds the curves the graph shows.
    if (graph.model.recomputePending) graph.model.ComputeCurves();
    const bool written = csv ? graph.model.ExportCsv(*path) : graph.model.ExportText(*path);
    if (!written) plat::MessageBox("Cant create file", wxOK | wxICON_EXCLAMATION, this);
}

bool CFrDistDlg::ItemEnabled(int command) {
    const wxMenuItem* item = UpdatedMenuItem(menus_, CommandId(command), this);
    return item && item->IsEnabled();
}

bool CFrDistDlg::ItemChecked(int command) {
    const wxMenuItem* item = UpdatedMenuItem(menus_, CommandId(command), this);
    // Plain items such as the exports are not checkable and count as unchecked, as does a command
    // with no item.
    return item && item->IsCheckable() && item->IsChecked();
}

bool RunFrDistWindow(CPirView& view, int command) {
    // The order matters: the view prepares the analysis only once a document is known to exist.
    if (!FrDistWindowEnabled(view, command) || !view.PrepareAnalysis(command)) return false;
    // The dialog keeps a reference to the view, which must therefore outlive the modal loop.
    CFrDistDlg dlg(view);
    dlg.ShowModal();
    return true;
}

bool FrDistWindowEnabled(CPirView& view, int) { return view.GetDocument() != nullptr; }
