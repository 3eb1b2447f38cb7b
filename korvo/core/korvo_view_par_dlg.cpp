/*
 * Builds the dialog in code and moves a KorvoViewParValues between its controls and the settings
 * record. Default and Fit change just the fields. Update and OK share one path: take the view's
 * values, lay the typed ones over them with Read, stop if a field is refused, else store into the
 * record. Update then has the model reread the record and repaints, while OK ends the modal loop.
 * The dialog keeps a reference to the view, so the view must outlive it.
 */
#include "korvo/core/korvo_view_par_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_view.h"
#include "shell/ui/dialog_range.h"

using namespace korvoid;

namespace {
// The order must match the flags arrays in ShowValues and Read, which pair with this table by
// index.
const struct {
    int id;
    const char* label;
} kChecks[] = {{kParThd, "THD"}, {kParD2, "D2"}, {kParD3, "D3"}, {kParD4, "D4"}, {kParD5, "D5"}, {kParD6, "D6+"}};
}  // namespace

CKorvoViewPar::CKorvoViewPar(CKorvoView& view)
    : wxDialog(view.Canvas(), kParDialog, wxS("Graph Setup")), view_(view) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    // Adds two cells, label then edit, which makes one row of a two-column grid.
    auto field = [&](wxWindow* parent, wxSizer* s, const wxString& label, int id) {
        s->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        s->Add(new wxTextCtrl(parent, id, wxS(""), wxDefaultPosition, wxSize(90, -1)), 0);
    };
    field(this, grid, wxS("Graph top"), kParTop);
    field(this, grid, wxS("Graph range"), kParRange);
    auto* freqBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Freq. range (Hz)"));
    auto* freq = new wxFlexGridSizer(2, 4, 8);
    // Controls inside a static box are its children, not the dialog's; FindWindow searches down
    // the tree and still finds them by id.
    field(freqBox->GetStaticBox(), freq, wxS("High"), kParHigh);
    field(freqBox->GetStaticBox(), freq, wxS("Low"), kParLow);
    freqBox->Add(freq, 0, wxALL, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Pressure units")), 0, wxALIGN_CENTER_VERTICAL);
    auto* units = new wxChoice(this, kParUnits);
    // The position in the list is the stored plotSPLunits value, so the order is fixed. The plot
    // type list below works the same way with plotViewType.
    for (const wxChar* u : {wxS("dB re 20uPa / V"), wxS("dB re 20uPa / 2.83V"), wxS("dB re 1Pa / V")}) units->Append(u);
    grid->Add(units);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Plot type")), 0, wxALIGN_CENTER_VERTICAL);
    auto* type = new wxChoice(this, kParPlotType);
    for (const wxChar* t : {wxS("Magnitude"), wxS("Phase"), wxS("Magn + Phase"), wxS("Magn + Distortion")}) type->Append(t);
    grid->Add(type);
    auto* distBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxS("Harmonic distortion  levels"));
    for (const auto& c : kChecks) distBox->Add(new wxCheckBox(distBox->GetStaticBox(), c.id, wxString::FromUTF8(c.label)), 0, wxALL, 3);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // Cancel gets no handler below: wxDialog's own handling ends the dialog without writing to the
    // record.
    for (auto [id, text] : {std::pair<int, const char*>{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}, {kParUpdate, "Update"},
                            {kParDefault, "Default"}, {kParFit, "Fit to graph top"}})
        buttons->Add(new wxButton(this, id, wxString::FromUTF8(text)), 0, wxEXPAND | wxBOTTOM, 4);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(grid, 0, wxALL, 8);
    left->Add(freqBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    left->Add(distBox, 0, wxEXPAND | wxALL, 8);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &CKorvoViewPar::OnFit, this, kParFit);
    Bind(wxEVT_BUTTON, &CKorvoViewPar::OnDefault, this, kParDefault);
    Bind(wxEVT_BUTTON, &CKorvoViewPar::OnUpdate, this, kParUpdate);
    // OnOK does not skip the event, so wxDialog's default OK does not run and a refused field
    // leaves the dialog open.
    Bind(wxEVT_BUTTON, &CKorvoViewPar::OnOK, this, wxID_OK);
    ShowValues(KorvoViewParOpen(view.model, *view.model.settings));
}

// The lookup gives null when the id is absent or belongs to another kind of control.
wxTextCtrl* CKorvoViewPar::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* CKorvoViewPar::Choice(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }
wxCheckBox* CKorvoViewPar::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }

void CKorvoViewPar::ShowValues(const KorvoViewParValues& v) {
    DlgShowFloat(Edit(kParTop), v.top);
    DlgShowFloat(Edit(kParRange), v.range);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    Edit(kParHigh)->ChangeValue(wxString::Format(wxS("%d"), v.high));
    Edit(kParLow)->ChangeValue(wxString::Format(wxS("%d"), v.low));
    DlgSelect(Choice(kParUnits), v.units);
    DlgSelect(Choice(kParPlotType), v.plotType);
    const int flags[] = {v.showThd, v.showD2, v.showD3, v.showD4, v.showD5, v.showD6};
    for (std::size_t i = 0; i < std::size(kChecks); ++i) Check(kChecks[i].id)->SetValue(flags[i] != 0);
}

// The fields are read in order and the first refused one ends the reading. Fields before it may
// already be in v, so callers drop v on false.
bool CKorvoViewPar::Read(KorvoViewParValues& v) {
    if (!DlgReadFloat(Edit(kParTop), kKorvoParTopMin, kKorvoParTopMax, v.top) ||
        !DlgReadFloat(Edit(kParRange), kKorvoParRangeMin, kKorvoParRangeMax, v.range) ||
        !DlgReadInt(Edit(kParHigh), kKorvoParHighMin, kKorvoParHighMax, v.high) ||
        !DlgReadInt(Edit(kParLow), kKorvoParLowMin, kKorvoParLowMax, v.low))
        return false;
    // A choice with nothing selected gives -1; v then keeps the value it came in with.
    if (Choice(kParUnits)->GetSelection() >= 0) v.units = Choice(kParUnits)->GetSelection();
    if (Choice(kParPlotType)->GetSelection() >= 0) v.plotType = Choice(kParPlotType)->GetSelection();
    int* flags[] = {&v.showThd, &v.showD2, &v.showD3, &v.showD4, &v.showD5, &v.showD6};
    for (std::size_t i = 0; i < std::size(kChecks); ++i) *flags[i] = Check(kChecks[i].id)->GetValue() ? 1 : 0;
    return true;
}

// Writes the field alone; the record gets the fitted top with the next Update or OK.
void CKorvoViewPar::OnFit(wxCommandEvent&) { DlgShowFloat(Edit(kParTop), view_.FitTop()); }

// Fills the fields from the default copy and leaves the record as it is, so Cancel still discards
// the defaults.
void CKorvoViewPar::OnDefault(wxCommandEvent&) { ShowValues(KorvoViewParDefault(*KorvoViewSetupDefault())); }

void CKorvoViewPar::OnUpdate(wxCommandEvent&) {
    // Starting from the view's values gives Read something to keep for a choice without a
    // selection.
    KorvoViewParValues v = KorvoViewParOpen(view_.model, *view_.model.settings);
    if (!Read(v)) return;
    KorvoViewSetup& record = *view_.model.settings;
    KorvoViewParStore(v, record);
    // The model draws from its own copy, so it must take the record before the repaint or the old
    // limits would be drawn.
    view_.model.ReadSettings();
    view_.Repaint(true);
    // The drawing may have fitted the top: the dialog and the record take it back.
    record.magTop = view_.model.top;
    DlgShowFloat(Edit(kParTop), view_.model.top);
}

void CKorvoViewPar::OnOK(wxCommandEvent&) {
    KorvoViewParValues v = KorvoViewParOpen(view_.model, *view_.model.settings);
    if (!Read(v)) return;
    KorvoViewParStore(v, *view_.model.settings);
    EndModal(wxID_OK);
}
