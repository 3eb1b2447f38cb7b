/*
 * Builds and runs the display controls common to the decay windows. The constructor copies the
 * record's display fields into members and keeps the pointers for writing back. A derived window
 * then calls InitGraphDisplay to pass the members to the graph and FillControls to show them. From
 * then on each control event goes through a setter that updates the member, the control and the
 * graph, and redraws if the graph exists.
 */
#include "decay/ui/decay_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/numbers.h"
#include "res/sorv/sorv_resources.h"
#include "shell/pir_view.h"
#include "shell/ui/dialog_range.h"
#include "shell/vam_doc.h"

// The standard OK and Cancel ids get wxDialog's own handling, while the caller must bind a handler
// for defaultId.
void AddDecaySetupButtons(wxWindow* dialog, wxSizer* top, int defaultId) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog, wxID_OK, wxS("OK")), 0, wxALL, 4);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, wxS("Cancel")), 0, wxALL, 4);
    buttons->Add(new wxButton(dialog, defaultId, wxS("&Default")), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
}

namespace {
// Three rows of controls under the graph, each narrower than the smallest
// window: the choices, the range with the buttons, the check boxes.
constexpr int kWidth = 660, kGraphHeight = 338, kRow0 = 370, kRow1 = 404, kRow2 = 438;
}  // namespace

// All five field pointers are read here and written later by the setters, so none may be null and
// the record must outlive the dialog. The view and the graph are held by reference under the same
// condition.
DecayDlg::DecayDlg(unsigned templateId, CPirView& view, DecayGraph& graph, int placeholderId, const wxSize& minTrack,
                   const std::vector<const char*>& modes, const DecayDisplayFields& fields)
    : GraphDialog(templateId, view.Canvas(), wxS(""), wxSize(kWidth, kRow2 + 30), minTrack),
      pirView_(view),
      decayGraph_(graph),
      fields_(fields),
      drawMode_(*fields.drawMode),
      paletteType_(*fields.palette),
      colored_(*fields.coloredWaterfall != 0),
      contoured_(*fields.contoured != 0),
      grid_(*fields.grid != 0),
      range_(DecayHeldRange(fields.dbRange)) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B"));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(0, 0), wxSize(50, 24));

    // Marks the graph's place. It is created first because the anchoring and SetGraph below refer
    // to it by its id.
    new wxWindow(this, placeholderId, wxPoint(0, 26), wxSize(kWidth, kGraphHeight));
    new wxStaticText(this, kModeLabel, wxS("Mode"), wxPoint(4, kRow0 + 4));
    mode_ = new wxChoice(this, kMode, wxPoint(46, kRow0), wxSize(124, -1));
    // The position in the list is the draw mode, so the derived window must pass the names in the
    // order its graph numbers them.
    for (const char* m : modes) mode_->Append(wxString::FromUTF8(m));
    new wxStaticText(this, kPaletteLabel, wxS("Palette"), wxPoint(180, kRow0 + 4));
    palette_ = new wxChoice(this, kPalette, wxPoint(230, kRow0), wxSize(96, -1));
    // The position is the palette type, 0 to 3. FillControls and SetPaletteType have that limit
    // written in, so a new entry needs both changed.
    for (const char* p : {"Jet", "Grey", "Copper", "Cool"}) palette_->Append(wxString::FromUTF8(p));
    new wxStaticText(this, kRangeLabel, wxS("Range(dB)"), wxPoint(4, kRow1 + 4));
    rangeEdit_ = new wxTextCtrl(this, kRangeEdit, wxS(""), wxPoint(80, kRow1), wxSize(50, -1));
    AddSpin(kRangeSpin, wxPoint(132, kRow1), wxSize(-1, 28));
    new wxButton(this, kCopyButton, wxS("Copy"), wxPoint(180, kRow1), wxSize(70, 28));
    new wxButton(this, kBlackWhiteButton, wxS("B/W"), wxPoint(258, kRow1), wxSize(70, 28));
    coloredCheck_ = new wxCheckBox(this, kColored, wxS("Colored Waterfall"), wxPoint(4, kRow2));
    contouredCheck_ = new wxCheckBox(this, kContoured, wxS("Contoured"), wxPoint(180, kRow2));
    gridCheck_ = new wxCheckBox(this, kGrid, wxS("Grid"), wxPoint(300, kRow2));

    // When the window grows the graph takes up the extra space, and the controls keep their size
    // and move down with the bottom edge.
    AddControl(placeholderId, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : {int(kModeLabel), int(kMode), int(kPaletteLabel), int(kPalette), int(kRangeLabel), int(kRangeEdit),
                   int(kRangeSpin), kCopyButton, kBlackWhiteButton, int(kColored), int(kContoured), int(kGrid)})
        AddControl(id, kAnchorMoveDown);
    SetGraph(&graph, placeholderId);

    // The handlers only forward to the setters, so code that calls a setter directly gets the same
    // result. Setting a wxChoice or wxCheckBox from code sends no event, so the setters do not
    // trigger themselves again.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetMode(mode_->GetSelection()); }, kMode);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetPaletteType(palette_->GetSelection()); }, kPalette);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetColored(coloredCheck_->GetValue()); }, kColored);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetContoured(contouredCheck_->GetValue()); }, kContoured);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetGrid(gridCheck_->GetValue()); }, kGrid);
    // The upper arrow raises the range.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(true); }, kRangeSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(false); }, kRangeSpin);
}

// Null when the view's document is not a CVamDoc; DocumentPath then returns an empty string.
CVamDoc* DecayDlg::Doc() const { return dynamic_cast<CVamDoc*>(pirView_.GetDocument()); }

std::string DecayDlg::DocumentPath() const {
    const CVamDoc* doc = Doc();
    if (!doc) return {};
    const wxString path = doc->GetFilename();
    return (path.empty() ? doc->GetTitle() : path).utf8_string();
}

// The draw mode is not passed on here: the derived window sets it on the graph itself, as CsdDlg
// does in its constructor. Nothing is redrawn either.
void DecayDlg::InitGraphDisplay() {
    // Applies again the scheme the graph already reports, so its colours are set without switching
    // it.
    if (decayGraph_.IsBlackWhite()) decayGraph_.SetBlackWhite();
    else decayGraph_.SetColor();
    decayGraph_.SetRange(range_);
    decayGraph_.coloredWaterfall = colored_;
    decayGraph_.grid = grid_;
    decayGraph_.ApplyPalette(paletteType_, contoured_);
    decayGraph_.SetSourceFileName(DocumentPath());
}

void DecayDlg::FillControls() {
    // A stored mode or palette outside its list shows the first entry.
    const int modes = static_cast<int>(mode_->GetCount());
    // Only the shown selection falls back: a stored mode 2 in a two-entry list shows entry 0,
    // while drawMode_ and the record keep 2 until the user chooses.
    mode_->SetSelection(drawMode_ >= 0 && drawMode_ < modes ? drawMode_ : 0);
    palette_->SetSelection(paletteType_ >= 0 && paletteType_ < 4 ? paletteType_ : 0);
    coloredCheck_->SetValue(colored_);
    contouredCheck_->SetValue(contoured_);
    gridCheck_->SetValue(grid_);
    DlgShowFloat(rangeEdit_, range_);
    ready_ = true;
}

void DecayDlg::SetMode(int mode) {
    // Also turns away -1, which the list reports when nothing is selected, before it can reach the
    // record.
    if (mode < 0 || mode >= static_cast<int>(mode_->GetCount())) return;
    drawMode_ = mode;
    *fields_.drawMode = mode;
    mode_->SetSelection(mode);
    decayGraph_.drawMode = mode;
    if (HasGraph()) decayGraph_.Redraw();
}

void DecayDlg::SetPaletteType(int type) {
    if (type < 0 || type > 3) return;
    paletteType_ = type;
    *fields_.palette = type;
    palette_->SetSelection(type);
    // ApplyPalette takes the palette and the contour setting together, so the current contour
    // choice is passed along to keep it.
    decayGraph_.ApplyPalette(type, contoured_);
    if (HasGraph()) decayGraph_.Redraw();
}

void DecayDlg::SetColored(bool on) {
    colored_ = on;
    *fields_.coloredWaterfall = on ? 1 : 0;
    coloredCheck_->SetValue(on);
    decayGraph_.coloredWaterfall = on;
    if (HasGraph()) decayGraph_.Redraw();
}

void DecayDlg::SetContoured(bool on) {
    contoured_ = on;
    *fields_.contoured = on ? 1 : 0;
    contouredCheck_->SetValue(on);
    // The counterpart of SetPaletteType: the contour setting changes and the palette the graph now
    // uses is passed back unchanged.
    decayGraph_.ApplyPalette(decayGraph_.PaletteType(), on);
    if (HasGraph()) decayGraph_.Redraw();
}

void DecayDlg::SetGrid(bool on) {
    grid_ = on;
    *fields_.grid = on ? 1 : 0;
    gridCheck_->SetValue(on);
    decayGraph_.grid = on;
    if (HasGraph()) decayGraph_.Redraw();
}

// Steps from the number in the edit, not from the last range applied: with 40 in use and 50 typed,
// the up arrow steps from 50. The new range goes to the member, the edit and the graph, but not to
// the record, whose dbRange is held here only as a copy.
void DecayDlg::StepRange(bool up) {
    float typed = range_;
    // A text that is no number steps from the range shown.
    if (!plat::ParseFloat(rangeEdit_->GetValue().utf8_string(), typed)) typed = range_;
    range_ = DecayRangeStep(typed, up);
    DlgShowFloat(rangeEdit_, range_);
    decayGraph_.SetRange(range_);
    if (HasGraph()) decayGraph_.Redraw();
}
