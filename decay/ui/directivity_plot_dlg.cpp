/*
 * Builds and runs the window around one directivity data set, which the view and the dialog share
 * by reference. The constructor copies the stored DirectivityParams into members and makes the
 * controls; OnInitDialog then hands those values to the view and the controls. After that, the
 * setters for mode, palette and check boxes update member, control, stored parameter and view
 * together and repaint. New data goes through a fixed order: snap the frequency, rebuild the
 * contour grid, rebuild the lines, repaint. The overlay manager runs modeless beside the window,
 * while the file information dialog is modal and edits the set's note.
 */
#include "decay/ui/directivity_plot_dlg.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "decay/directivity_data.h"
#include "decay/ui/directivity_make_dlg.h"
#include "decay/ui/polar_ovr_mng_dlg.h"
#include "platform/numbers.h"
#include "res/sorv/sorv_resources.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/path.h"

namespace {

// The spinners are as wide as the toolkit makes them (two buttons side by side
// here): the column right of the graph leaves room for an edit and a spinner.
constexpr int kWidth = 730, kHeight = 474, kGraphWidth = 520, kGraphHeight = 352, kRow0 = 382, kRow1 = 416,
              kRow2 = 450, kColumn = 528;
// The limits passed to DlgReadFloat wherever the frequency field is read, in SnapFrequency and
// StepFrequency.
constexpr float kMinFrequency = 1.0f, kMaxFrequency = 100000.0f;

std::string FileNameOf(const std::filesystem::path& path) { return CPath(path.string()).GetFileName(); }

// One row per export command: the file chooser's texts and the member function that writes the
// file. The member pointer lets ExportData serve all formats with one body.
struct ExportChoice {
    const char* ext;
    const char* name;
    const char* filter;
    const char* pattern;
    int (CDirectivityData::*write)(const std::filesystem::path&) const;
};
// In the order of CDlgDirectivityPlot::Export.
const ExportChoice kExports[] = {
    {"txt", "polar1.txt", "ASCII 1/1 Octave Polar Data (*.txt)", "*.txt", &CDirectivityData::ExportPolar1Text},
    {"csv", "polar1.csv", "CSV 1/1 Octave Polar Data (*.csv)", "*.csv", &CDirectivityData::ExportPolar1Csv},
    {"txt", "polar3.txt", "ASCII 1/3 Octave Polar Data (*.txt)", "*.txt", &CDirectivityData::ExportPolar3Text},
    {"csv", "polar3.csv", "CSV 1/3 Octave Polar Data (*.csv)", "*.csv", &CDirectivityData::ExportPolar3Csv},
    {"txt", "DI.txt", "Directivity index data (*.txt)", "*.txt", &CDirectivityData::ExportDiText},
    {"csv", "DI.csv", "CSV Directivity index data (*.csv)", "*.csv", &CDirectivityData::ExportDiCsv},
};

}  // namespace

// graph is declared before data_, so it is constructed first and graph.Data() can be bound here.
// Swapping the two declarations would read the view before it exists. With a null data pointer the
// reference comes from the view, so both still work on the same set.
CDlgDirectivityPlot::CDlgDirectivityPlot(wxWindow* parent, CDirectivityData* data)
    : GraphDialog(kTemplateId, parent, wxS("Directivity pattern"), wxSize(kWidth, kHeight), wxSize(kMinWidth, kMinHeight)),
      graph(data),
      data_(graph.Data()) {
    using namespace graphcmd;
    // Only the members are filled here; the view and the controls get these values in
    // OnInitDialog.
    const DirectivityParams& p = *SorvDirectivityParamsGet();
    plotType_ = p.drawMode;
    paletteType_ = p.palette;
    range_ = DirectivityHeldRange(p.dbRange);
    contoured_ = p.contouredColors != 0;
    colored_ = p.colouredWaterfall != 0;
    frequency_ = p.polarFrequency;
    thick_ = p.polarThickLine != 0;
    normalise_ = p.polarNormalizeZeroDeg != 0;
    showDi_ = p.showDi != 0;
    grid_ = p.showSonogramGrid != 0;
    SetIcon(SorvProgramIcon());

    file_ = new wxMenu;
    file_->Append(dircmd::kCreate, wxS("&Create directivity pattern file"));
    file_->Append(dircmd::kLoad, wxS("&Load directivity  pattern file"));
    file_->Append(dircmd::kSave, wxS("&Save directivity pattern file"));
    file_->AppendSeparator();
    auto* octave = new wxMenu;
    octave->Append(dircmd::kExportPolar1Text, wxS("ASCII  file"));
    octave->Append(dircmd::kExportPolar1Csv, wxS("CSV file"));
    file_->AppendSubMenu(octave, wxS("Export 1/&1 octave data"));
    auto* third = new wxMenu;
    third->Append(dircmd::kExportPolar3Text, wxS("ASCII file"));
    third->Append(dircmd::kExportPolar3Csv, wxS("CSV file"));
    file_->AppendSubMenu(third, wxS("Export 1/&3 octave data"));
    auto* di = new wxMenu;
    di->Append(dircmd::kExportDiText, wxS("&ASCII file"));
    di->Append(dircmd::kExportDiCsv, wxS("&CSV file"));
    file_->AppendSubMenu(di, wxS("Export &Directivity Index and Angle(-6dB)"));
    file_->AppendSeparator();
    file_->Append(dircmd::kFileInfo, wxS("File &Info"));
    AddMenuButton(wxS("File"), file_, wxPoint(0, 0), wxSize(50, 24));
    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B"));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(52, 0), wxSize(50, 24));

    // An empty window that marks the graph's place; SetGraph below ties the view to its id. It
    // starts under the 24 pixel menu buttons and ends at 26 + 352 = 378, just above the first
    // control row at 382.
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(kGraphWidth, kGraphHeight));

    // The polar plot's controls right of the graph.
    new wxStaticText(this, kFrequencyLabel, wxS("Frequency (Hz)"), wxPoint(kColumn, 30));
    frequencyEdit_ = new wxTextCtrl(this, kFrequencyEdit, wxS(""), wxPoint(kColumn, 50), wxSize(84, -1));
    AddSpin(kFrequencySpin, wxPoint(kColumn + 88, 50), wxSize(-1, 28));
    new wxButton(this, kOverlay, wxS("Overlay"), wxPoint(kColumn, 88), wxSize(110, 28));
    // The box ends at 124 + 140 = 264. At the smallest height the window is 474 - 360 = 114 lower,
    // which moves the first row from 382 to 268, still below the box. A taller box or a smaller
    // minimum height would make them overlap.
    new wxStaticBox(this, kPolarGroup, wxS("Polar plot"), wxPoint(kColumn - 4, 124), wxSize(kWidth - kColumn - 2, 140));
    new wxStaticText(this, kTopLabel, wxS("Top div."), wxPoint(kColumn + 6, 152));
    AddSpin(kTopSpin, wxPoint(kColumn + 80, 146), wxSize(-1, 28));
    normaliseCheck_ = new wxCheckBox(this, kNormalise, wxString::FromUTF8("0\xC2\xB0 => 0dB"), wxPoint(kColumn + 6, 182));
    showDiCheck_ = new wxCheckBox(this, kShowDi, wxS("Show DI"), wxPoint(kColumn + 6, 208));
    thickCheck_ = new wxCheckBox(this, kThickLine, wxS("Thick line"), wxPoint(kColumn + 6, 234));

    // The display choices under the graph.
    // Three rows under the graph, each narrower than the smallest window and
    // below the polar group at the smallest height: the choices, the range
    // with the buttons, the check boxes.
    new wxStaticText(this, kModeLabel, wxS("Mode"), wxPoint(4, kRow0 + 4));
    mode_ = new wxChoice(this, kMode, wxPoint(46, kRow0), wxSize(124, -1));
    // Entries are appended in plot type order, so the selection index is the plot type itself,
    // with no table between them.
    for (int t = 0; t < kDirPlotTypeCount; ++t) mode_->Append(wxString::FromUTF8(DirectivityPlotTypeName(t)));
    new wxStaticText(this, kPaletteLabel, wxS("Palette"), wxPoint(180, kRow0 + 4));
    palette_ = new wxChoice(this, kPalette, wxPoint(230, kRow0), wxSize(96, -1));
    // The position in this list is the palette number stored in DirectivityParams. SetPaletteType
    // and OnInitDialog accept 0 to 3, so a further entry needs those bounds changed too.
    for (const char* s : {"Jet", "Grey", "Copper", "Cool"}) palette_->Append(wxString::FromUTF8(s));
    new wxStaticText(this, kRangeLabel, wxS("Range (dB)"), wxPoint(4, kRow1 + 4));
    rangeEdit_ = new wxTextCtrl(this, kRangeEdit, wxS(""), wxPoint(82, kRow1), wxSize(50, -1));
    AddSpin(kRangeSpin, wxPoint(134, kRow1), wxSize(-1, 28));
    new wxButton(this, kCopyButton, wxS("Copy"), wxPoint(kWidth - 156, kRow1), wxSize(70, 28));
    new wxButton(this, kBlackWhiteButton, wxS("B/W"), wxPoint(kWidth - 80, kRow1), wxSize(70, 28));
    coloredCheck_ = new wxCheckBox(this, kColored, wxS("Colored curves"), wxPoint(4, kRow2));
    contouredCheck_ = new wxCheckBox(this, kContoured, wxS("Contoured"), wxPoint(180, kRow2));
    gridCheck_ = new wxCheckBox(this, kGrid, wxS("Grid"), wxPoint(300, kRow2));

    // The graph takes up any change of the window's size. The rows below it follow the bottom edge
    // and the polar controls the right edge, so the gaps around the graph stay the same.
    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : {int(kModeLabel), int(kMode), int(kPaletteLabel), int(kPalette), int(kColored), int(kContoured),
                   int(kGrid), int(kRangeLabel), int(kRangeEdit), int(kRangeSpin)})
        AddControl(id, kAnchorMoveDown);
    // These two follow both edges. At the smallest width, 280 less than 730, Copy moves from x =
    // 574 to 294, still right of the range spinner at 134.
    for (int id : {kCopyButton, kBlackWhiteButton}) AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    for (int id : {int(kFrequencyLabel), int(kFrequencyEdit), int(kFrequencySpin), int(kOverlay), int(kTopLabel),
                   int(kTopSpin), int(kNormalise), int(kShowDi), int(kThickLine), int(kPolarGroup)})
        AddControl(id, kAnchorMoveRight);
    SetGraph(&graph, kGraph);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CreateData(); }, dircmd::kCreate);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveData(); }, dircmd::kSave);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { LoadData(); }, dircmd::kLoad);
    const std::pair<int, Export> exports[] = {{dircmd::kExportPolar1Text, kPolar1Text},
                                              {dircmd::kExportPolar1Csv, kPolar1Csv},
                                              {dircmd::kExportPolar3Text, kPolar3Text},
                                              {dircmd::kExportPolar3Csv, kPolar3Csv},
                                              {dircmd::kExportDiText, kDiText},
                                              {dircmd::kExportDiCsv, kDiCsv}};
    // The init capture copies the loop's value into each handler. A structured binding cannot be
    // captured by its plain name before C++20, and a reference would outlive the loop.
    for (const auto& [id, which] : exports)
        Bind(wxEVT_MENU, [this, which = which](wxCommandEvent&) { ExportData(which); }, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { FileInfo(); }, dircmd::kFileInfo);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Overlay(); }, kOverlay);
    // The setters write the selection or check mark back to the control. In wxWidgets SetSelection
    // on a choice and SetValue on a check box send no command event, so this does not call the
    // handler again.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetPlotType(mode_->GetSelection()); }, kMode);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetPaletteType(palette_->GetSelection()); }, kPalette);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetColored(coloredCheck_->GetValue()); }, kColored);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetContoured(contouredCheck_->GetValue()); }, kContoured);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetGrid(gridCheck_->GetValue()); }, kGrid);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetThickLine(thickCheck_->GetValue()); }, kThickLine);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetNormalise(normaliseCheck_->GetValue()); }, kNormalise);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetShowDi(showDiCheck_->GetValue()); }, kShowDi);
    // The upper arrow moves to the next band and raises the range; the lower
    // arrow raises the top division.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepFrequency(true); }, kFrequencySpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepFrequency(false); }, kFrequencySpin);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(true); }, kRangeSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(false); }, kRangeSpin);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepTopDivision(false); }, kTopSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepTopDivision(true); }, kTopSpin);
}

// Takes the constructor's values to the view and the controls. The order matters in several
// places: the display settings come before what is built from them, and the frequency field is
// filled before SnapFrequency reads it.
bool CDlgDirectivityPlot::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        graph.CreatePens();
        graph.SetSourceFileName(FileNameOf(data_.GetFilePath()));
        ShowTitle("Directivity pattern (%s)");
        DirectivityDisplay& d = graph.display;
        // Set before the colours are chosen, because SetBlackWhite and SetColor make the pens with
        // the current line width.
        d.thickLine = thick_;
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetDbRange(range_);
        d.normalise = normalise_;
        d.showDi = showDi_;
        d.colouredCurves = colored_;
        d.sonogramGrid = grid_;
        d.plotType = plotType_;
        ApplyPalette();
        // A stored choice outside its list shows the first entry (the view draws its own rule).
        DlgSelect(mode_, plotType_ >= 0 && plotType_ < kDirPlotTypeCount ? plotType_ : 0);
        // Only the shown entry falls back: a stored palette of 5 shows Jet, while paletteType_
        // stays 5 and has already gone to the view through ApplyPalette.
        DlgSelect(palette_, paletteType_ >= 0 && paletteType_ <= 3 ? paletteType_ : 0);
        coloredCheck_->SetValue(colored_);
        contouredCheck_->SetValue(contoured_);
        gridCheck_->SetValue(grid_);
        thickCheck_->SetValue(thick_);
        normaliseCheck_->SetValue(normalise_);
        showDiCheck_->SetValue(showDi_);
        DlgShowFloat(rangeEdit_, range_);
        DlgShowFloat(frequencyEdit_, frequency_);
        // Starts with no band, so an empty set still has the stored frequency in the view. With
        // responses present, SnapFrequency replaces it.
        graph.SetSelectedBand(-1, frequency_);
        if (data_.responseCount > 0) {
            SnapFrequency();
            // SnapFrequency leaves DirectivityParams alone, so the snapped frequency is stored
            // here.
            SorvDirectivityParamsGet()->polarFrequency = frequency_;
            // The grid has to come first, since BuildContours does nothing while it is empty.
            graph.BuildContourGrid();
            graph.BuildContours(range_);
        }
    }
    ready_ = true;
    return true;
}

std::string CDlgDirectivityPlot::FrequencyText() const { return frequencyEdit_->GetValue().utf8_string(); }
std::string CDlgDirectivityPlot::RangeText() const { return rangeEdit_->GetValue().utf8_string(); }

// form is a printf pattern with one %s, filled with the view's source file name. Callers with a
// new file must therefore call SetSourceFileName first.
void CDlgDirectivityPlot::ShowTitle(const char* form) {
    SetTitle(wxString::FromUTF8(plat::FormatPrintf(form, graph.GetSourceFileName().c_str())));
}

void CDlgDirectivityPlot::Repaint() {
    if (HasGraph()) graph.Redraw();
}

// Works from the field's text, not from frequency_. If the text can't be read as a frequency, the
// member, the field and the view's band all stay as they were.
void CDlgDirectivityPlot::SnapFrequency() {
    float typed = frequency_;
    if (!DlgReadFloat(frequencyEdit_, kMinFrequency, kMaxFrequency, typed)) return;
    frequency_ = typed;
    const DirectivityBandChoice c = DirectivitySnapFrequency(data_, frequency_);
    // The field is rewritten only when the band's frequency differs: with a nearest band at 1000,
    // a typed 990 becomes 1000. When no band is found the typed value stays and the view is given
    // the negative band.
    if (c.band >= 0 && c.frequency != frequency_) {
        frequency_ = c.frequency;
        DlgShowFloat(frequencyEdit_, frequency_);
    }
    graph.SetSelectedBand(c.band, frequency_);
}

// The dialog works on the shared set through the pointer. The view is rebuilt only after OK and
// only if the set then holds responses.
void CDlgDirectivityPlot::CreateData() {
    CDlgMakeDirectivity dlg(this, &data_);
    if (dlg.ShowModal() != wxID_OK || data_.responseCount <= 0) return;
    SnapFrequency();
    graph.BuildContourGrid();
    graph.BuildContours(range_);
    Repaint();
}

void CDlgDirectivityPlot::LoadData() {
    FileChoice choice;
    choice.defaultExt = "dpf";
    choice.proposedName = "*.dpf";
    choice.mustExist = true;
    choice.filterName = "Directivity pattern Files (*.dpf)";
    choice.filterPattern = "*.dpf";
    const auto path = ChooseFile(choice, this);
    // The checks run from left to right, so nothing is read when the chooser is cancelled. The
    // title, the contours and the view change only after a successful read that brought responses.
    if (!path || !data_.ReadFile(*path) || data_.responseCount <= 0) return;
    SnapFrequency();
    graph.SetSourceFileName(FileNameOf(*path));
    ShowTitle("Directivity Pattern  (%s)");
    graph.BuildContourGrid();
    graph.BuildContours(range_);
    Repaint();
}

void CDlgDirectivityPlot::SaveData() {
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = "dpf";
    // Proposes the set's present file name, so saving again defaults to the same name.
    choice.proposedName = FileNameOf(data_.GetFilePath());
    choice.filterName = "Directivity Pattern Files (*.dpf)";
    choice.filterPattern = "*.dpf";
    const auto path = ChooseFile(choice, this);
    // The title takes the new name only once the file has been written; a cancelled or failed save
    // leaves it unchanged.
    if (!path || !data_.WriteFile(*path)) return;
    graph.SetSourceFileName(FileNameOf(*path));
    ShowTitle("Directivity pattern (%s)");
}

// which is the index into kExports, so the enum and the table must keep the same order and length.
// The range check guards that index, and an empty set opens no chooser.
void CDlgDirectivityPlot::ExportData(Export which) {
    if (data_.responseCount <= 0 || which < kPolar1Text || which > kDiCsv) return;
    const ExportChoice& e = kExports[which];
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = e.ext;
    choice.proposedName = e.name;
    choice.filterName = e.filter;
    choice.filterPattern = e.pattern;
    // Calls the chosen writer on the set through its member pointer, and only when the user has
    // picked a path.
    if (const auto path = ChooseFile(choice, this)) (data_.*e.write)(*path);
}

void CDlgDirectivityPlot::FileInfo() {
    CDifInfo dlg(this, data_);
    dlg.ShowModal();
}

// Reads both contoured_ and paletteType_, so a setter has to update its member before calling
// this.
void CDlgDirectivityPlot::ApplyPalette() {
    if (contoured_) graph.SetPaletteStepped(paletteType_);
    else graph.SetPalette(paletteType_);
}

void CDlgDirectivityPlot::SetPlotType(int type) {
    // Also turns away -1, which a wxChoice returns when nothing is selected.
    if (type < 0 || type >= kDirPlotTypeCount) return;
    plotType_ = type;
    mode_->SetSelection(type);
    SorvDirectivityParamsGet()->drawMode = type;
    graph.display.plotType = type;
    Repaint();
}

void CDlgDirectivityPlot::SetPaletteType(int type) {
    if (type < 0 || type > 3) return;
    paletteType_ = type;
    palette_->SetSelection(type);
    DirectivityParams& p = *SorvDirectivityParamsGet();
    p.palette = type;
    // The stepped flag is stored along with the palette, because the two together decide what
    // ApplyPalette sets.
    p.contouredColors = contoured_ ? 1 : 0;
    ApplyPalette();
    Repaint();
}

void CDlgDirectivityPlot::SetContoured(bool on) {
    contoured_ = on;
    contouredCheck_->SetValue(on);
    SorvDirectivityParamsGet()->contouredColors = on ? 1 : 0;
    ApplyPalette();
    Repaint();
}

// The contour plot reads this switch in DrawMap: on, its lines take the colour of their level and
// the colour bar appears; off, they are drawn in the grid pen without a bar.
void CDlgDirectivityPlot::SetColored(bool on) {
    colored_ = on;
    coloredCheck_->SetValue(on);
    SorvDirectivityParamsGet()->colouredWaterfall = on ? 1 : 0;
    graph.display.colouredCurves = on;
    Repaint();
}

void CDlgDirectivityPlot::SetThickLine(bool on) {
    thick_ = on;
    thickCheck_->SetValue(on);
    SorvDirectivityParamsGet()->polarThickLine = on ? 1 : 0;
    // Must come before the colour call below, which makes the pens from this setting.
    graph.display.thickLine = on;
    // The pens are made again with the new width.
    if (graph.IsBlackWhite()) graph.SetBlackWhite();
    else graph.SetColor();
    Repaint();
}

void CDlgDirectivityPlot::SetNormalise(bool on) {
    normalise_ = on;
    normaliseCheck_->SetValue(on);
    SorvDirectivityParamsGet()->polarNormalizeZeroDeg = on ? 1 : 0;
    graph.display.normalise = on;
    // A top division of 0 is moved to 1 whichever way the switch goes; other values are kept.
    if (graph.display.topDivision == 0) graph.display.topDivision = 1;
    Repaint();
}

void CDlgDirectivityPlot::SetShowDi(bool on) {
    showDi_ = on;
    showDiCheck_->SetValue(on);
    SorvDirectivityParamsGet()->showDi = on ? 1 : 0;
    graph.display.showDi = on;
    Repaint();
}

void CDlgDirectivityPlot::SetGrid(bool on) {
    grid_ = on;
    gridCheck_->SetValue(on);
    SorvDirectivityParamsGet()->showSonogramGrid = on ? 1 : 0;
    graph.display.sonogramGrid = on;
    Repaint();
}

// Steps from the number in the field, so a frequency just typed counts even though frequency_ does
// not hold it yet. An unreadable text or a step that finds no band changes nothing.
void CDlgDirectivityPlot::StepFrequency(bool up) {
    if (data_.responseCount <= 0) return;
    float typed = frequency_;
    if (!DlgReadFloat(frequencyEdit_, kMinFrequency, kMaxFrequency, typed)) return;
    const DirectivityBandChoice c = DirectivityFrequencyStep(data_, typed, up);
    if (c.band < 0) return;
    frequency_ = c.frequency;
    DlgShowFloat(frequencyEdit_, frequency_);
    graph.SetSelectedBand(c.band, frequency_);
    SorvDirectivityParamsGet()->polarFrequency = frequency_;
    Repaint();
}

void CDlgDirectivityPlot::StepRange(bool up) {
    float typed = range_;
    // A text that is no number steps from the range shown.
    if (!plat::ParseFloat(rangeEdit_->GetValue().utf8_string(), typed)) typed = range_;
    range_ = DirectivityRangeStep(typed, up);
    DlgShowFloat(rangeEdit_, range_);
    SorvDirectivityParamsGet()->dbRange = range_;
    graph.SetDbRange(range_);
    // The grid holds the levels themselves and does not depend on the range, so only the lines are
    // made again. Going from 50 to 60 dB, for instance, would widen their spacing from 5 to 6 dB.
    graph.BuildContours(range_);
    Repaint();
}

// The division is kept in graph.display and, unlike the range and the frequency, is not written to
// DirectivityParams here.
void CDlgDirectivityPlot::StepTopDivision(bool up) {
    graph.display.topDivision = DirectivityTopDivisionStep(graph.display.topDivision, up);
    Repaint();
}

void CDlgDirectivityPlot::Overlay() {
    if (data_.responseCount <= 0) return;
    // Activate brings an open manager forward and returns true; a new one is made only when it
    // returns false, so there is one at a time. The manager is shown modeless and gets the
    // tracker, through which OverlayManager finds it later.
    if (!overlayTracker_.Activate()) {
        auto* manager = new CPolarOvrMng(&overlayTracker_, graph, this);
        manager->Show();
    }
}

CPolarOvrMng* CDlgDirectivityPlot::OverlayManager() const {
    // The tracker hands out a general dialog pointer. The cast gives null both for no dialog and
    // for one of another type, so callers need just one test.
    return dynamic_cast<CPolarOvrMng*>(overlayTracker_.Dialog());
}

// Runs when the graph switches between colour and black and white, so that an open overlay manager
// shows the same colours as the graph.
void CDlgDirectivityPlot::OnBlackWhiteSwitched() {
    if (CPolarOvrMng* manager = OverlayManager()) manager->UpdateColors();
}

// ---- File Info ----

CDifInfo::CDifInfo(wxWindow* parent, CDirectivityData& data)
    : wxDialog(parent, kTemplateId, wxS("File Info")), data_(data), text_(DirectivityInfoText(data)) {
    // The summary in text_ was made once in the initialiser list, so it shows the set as it was
    // when the dialog opened.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, kText, wxString::FromUTF8(text_)), 0, wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("User supplied additional information:")), 0, wxLEFT | wxRIGHT, 8);
    note_ = new wxTextCtrl(this, kNote, wxS(""), wxDefaultPosition, wxSize(320, 80), wxTE_MULTILINE);
    // ChangeValue fills the field without sending a text event and leaves it marked as unmodified,
    // which TransferDataFromWindow relies on.
    note_->ChangeValue(wxString::FromUTF8(data.note));
    top->Add(note_, 1, wxEXPAND | wxALL, 8);
    top->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
}

std::string CDifInfo::Text() const { return text_; }

// wxDialog calls this when OK is pressed. The note is written into the shared set only if the user
// edited the field, so an untouched note keeps its exact text. Returning true lets the dialog
// close.
bool CDifInfo::TransferDataFromWindow() {
    if (note_->IsModified()) data_.note = note_->GetValue().utf8_string();
    return true;
}

// The frame argument is not used. With no data pointer the window works on the program's own set,
// so what is created or loaded there outlasts the window.
void RunDirectivityWindow(wxWindow*) {
    CDlgDirectivityPlot dlg(nullptr);
    dlg.ShowModal();
}
