/*
 * Three modal dialogs for an impulse response: its analysis parameters, its file information with
 * an editable note, and a scale factor typed as an expression. The parameter dialog works on a
 * copy: Load fills the members from a parameter set, the Transfer methods move them to and from
 * the controls, and OK alone writes them back to the caller's struct. The info dialog writes
 * straight into the document on OK, and the scaling dialog leaves its result in a member for the
 * caller. The struct, the defaults and the document are held by pointer, so they must outlive the
 * dialog.
 */
#include "shell/pir_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/core/expr_parser.h"
#include "shell/core/pir_analysis.h"
#include "shell/vam_doc.h"

namespace {

// A float edit that must hold a number within [low, high]; a refusal shows the
// range, puts the focus on the edit and keeps the dialog open.
class RangeValidator : public wxValidator {
public:
    RangeValidator(float low, float high) : low_(low), high_(high) {}
    // wxWidgets keeps its own clone of a validator given to a control, so the temporary made in
    // AddEdit may die right after the call.
    wxObject* Clone() const override { return new RangeValidator(low_, high_); }
    // The dialog moves the values itself, so both transfers only report success.
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }
    // Both limits are allowed: with 5 to 60, an entry of 5 passes and 4.9 is refused with the
    // range message. The cast relies on the validator being attached to text controls only, as
    // AddEdit does.
    bool Validate(wxWindow*) override {
        auto* edit = static_cast<wxTextCtrl*>(GetWindow());
        float v = 0.0f;
        const bool number = plat::ParseFloat(edit->GetValue().utf8_string(), v);
        if (number && v >= low_ && v <= high_) return true;
        plat::MessageBox(number ? "Please enter a number between " + plat::FormatGeneral(low_) + " and " +
                                      plat::FormatGeneral(high_) + "."
                                : std::string("Please enter a number."));
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }

private:
    float low_, high_;
};

// Adds two cells, label and choice, so the grid must have two columns to stay aligned. The
// position of an item is the value the dialog stores, so reordering a list changes the meaning of
// saved parameters.
wxChoice* AddCombo(wxWindow* parent, wxSizer* grid, int id, const char* label,
                   std::initializer_list<const char*> items) {
    grid->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* c = new wxChoice(parent, id);
    for (const char* item : items) c->Append(wxString::FromUTF8(item));
    grid->Add(c, 0, wxEXPAND);
    return c;
}

wxTextCtrl* AddEdit(wxWindow* parent, wxSizer* grid, int id, const char* label, float low, float high) {
    grid->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new wxTextCtrl(parent, id, wxS(""), wxDefaultPosition, wxDefaultSize, 0, RangeValidator(low, high));
    grid->Add(e, 0, wxEXPAND);
    return e;
}

// The parse result is ignored here, because OnOK runs Validate before any edit is read.
float EditValue(wxTextCtrl* e) {
    float v = 0.0f;
    plat::ParseFloat(e->GetValue().utf8_string(), v);
    return v;
}

// With nothing selected wxChoice gives -1, which is turned into the first item.
int Selection(wxChoice* c) { return c->GetSelection() < 0 ? 0 : c->GetSelection(); }

// An index outside the list falls back to the first item: 4 in a list of four selects item 0. If
// the user then presses OK, that 0 replaces the stored value.
void Select(wxChoice* c, int index) {
    c->SetSelection(index >= 0 && index < static_cast<int>(c->GetCount()) ? index : 0);
}

}  // namespace

// ---- CPirAnalParDlg ----

CPirAnalParDlg::CPirAnalParDlg(wxWindow* parent, PirAnalysisParams* params, const PirAnalysisParams* defaults)
    : wxDialog(parent, wxID_ANY, wxS("Impulse Response and Spectrum Analysis Parameters")),
      params_(params),
      defaults_(defaults) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    // The order must agree with AnalysisFftLenToIndex and IndexToAnalysisFftLen, which convert
    // between the stored length and the position in this list.
    fft_ = AddCombo(this, grid, kIdAnalFftLength, "FFT length",
                    {"1024", "2048", "4096", "8192", "16384", "32768", "65536", "131072", "262144"});
    // Fills the label column, so that the check box lands under the choices and later rows keep
    // their columns.
    grid->AddSpacer(0);
    warning_ = new wxCheckBox(this, kIdAnalGateWarning, wxS("Warn if FFT length < gate"));
    grid->Add(warning_);
    gateWin_ = AddCombo(this, grid, kIdAnalGateWindow, "Window for frequency resp. estimation",
                        {"Uniform", "Hann 12.5%", "Hann 25.0%", "Hann 50.0%"});
    etcWin_ = AddCombo(this, grid, kIdAnalEtcWindow, "Window for ETC estimation",
                       {"Uniform", "Half-Hann", "Speech", "Causal"});
    specWin_ = AddCombo(this, grid, kIdAnalSpectrumWindow, "Window for spectrum estimation",
                        {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop", "Exponential"});
    gate1_ = AddEdit(this, grid, kIdAnalGate1, "Gate1 (ms) - for high frequeny part of FR", 5.0f, 60.0f);
    gate2_ = AddEdit(this, grid, kIdAnalGate2, "Gate2 (ms) - for low frequeny part of  FR", 70.0f, 300.0f);
    top->Add(grid, 0, wxALL | wxEXPAND, 10);
    auto* phase = new wxStaticBoxSizer(wxHORIZONTAL, this, wxS("FR phase adjustment"));
    auto* phaseGrid = new wxFlexGridSizer(2, 6, 10);
    // The edit is a child of the static box, not of the dialog, as wxStaticBoxSizer expects for
    // controls inside its frame.
    delay_ = AddEdit(phase->GetStaticBox(), phaseGrid, kIdAnalPhaseDelay, "Delay estimation (ms)", -5000.0f, 5000.0f);
    phase->Add(phaseGrid, 1, wxALL | wxEXPAND, 5);
    top->Add(phase, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdAnalDefault, wxS("Default")), 0, wxRIGHT, 20);
    buttons->AddStretchSpacer();
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL));
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CPirAnalParDlg::OnDefault, this, kIdAnalDefault);
    Bind(wxEVT_BUTTON, &CPirAnalParDlg::OnOK, this, wxID_OK);
    // Fills the members only; the controls get them when wxWidgets calls TransferDataToWindow as
    // the dialog is initialised.
    Load(*params_);
}

void CPirAnalParDlg::Load(const PirAnalysisParams& p) {
    fftIndex = AnalysisFftLenToIndex(p.fftLength);
    delayMs = p.phaseDelayMs;
    etcWindow = p.etcWindow;
    gateWarning = p.gateWarning != 0;
    gateWindow = p.gateWindow;
    gate1Ms = p.gate1Ms;
    gate2Ms = p.gate2Ms;
    spectrumWindow = p.spectrumWindow;
}

bool CPirAnalParDlg::TransferDataToWindow() {
    Select(fft_, fftIndex);
    warning_->SetValue(gateWarning);
    Select(gateWin_, gateWindow);
    Select(etcWin_, etcWindow);
    Select(specWin_, spectrumWindow);
    // ChangeValue, unlike SetValue, sends no text event.
    gate1_->ChangeValue(wxString::FromUTF8(plat::FormatGeneral(gate1Ms)));
    gate2_->ChangeValue(wxString::FromUTF8(plat::FormatGeneral(gate2Ms)));
    delay_->ChangeValue(wxString::FromUTF8(plat::FormatGeneral(delayMs)));
    return true;
}

bool CPirAnalParDlg::TransferDataFromWindow() {
    fftIndex = Selection(fft_);
    gateWarning = warning_->GetValue();
    gateWindow = Selection(gateWin_);
    etcWindow = Selection(etcWin_);
    spectrumWindow = Selection(specWin_);
    gate1Ms = EditValue(gate1_);
    gate2Ms = EditValue(gate2_);
    delayMs = EditValue(delay_);
    return true;
}

// Shows the defaults without touching the caller's parameters, so Cancel still drops them.
void CPirAnalParDlg::OnDefault(wxCommandEvent&) {
    Load(*defaults_);
    TransferDataToWindow();
}

// A refused entry returns before anything is written, so the parameters change all together or not
// at all. The event isn't skipped; the dialog ends through EndModal and so must be shown with
// ShowModal.
void CPirAnalParDlg::OnOK(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    params_->fftLength = IndexToAnalysisFftLen(fftIndex);
    params_->phaseDelayMs = delayMs;
    params_->etcWindow = etcWindow;
    params_->gateWarning = gateWarning ? 1 : 0;
    params_->gateWindow = gateWindow;
    params_->gate1Ms = gate1Ms;
    params_->gate2Ms = gate2Ms;
    params_->spectrumWindow = spectrumWindow;
    EndModal(wxID_OK);
}

// ---- CPirInfo ----

CPirInfo::CPirInfo(wxWindow* parent, CVamDoc* doc) : wxDialog(parent, wxID_ANY, wxS("File Info")), doc_(doc) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    text_ = new wxStaticText(this, kIdInfoText, wxString::FromUTF8(PirInfoText(doc->GetFilename().utf8_string(),
                                                                                  doc->params)));
    top->Add(text_, 0, wxALL | wxEXPAND, 10);
    note_ = new wxTextCtrl(this, kIdInfoNote, wxString::FromUTF8(doc->note), wxDefaultPosition, wxSize(420, 160),
                           wxTE_MULTILINE);
    top->Add(note_, 1, wxLEFT | wxRIGHT | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    // Escape and the close box leave without change (OK is the only button).
    SetEscapeId(wxID_NONE);
    // The hook sees a key before the focused control does, so Escape also works while the cursor
    // is in the note.
    Bind(wxEVT_CHAR_HOOK, &CPirInfo::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CPirInfo::OnOK, this, wxID_OK);
}

// Skip passes other keys on; without it nothing could be typed into the note.
void CPirInfo::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

void CPirInfo::OnOK(wxCommandEvent&) {
    // An untouched note leaves the document unmarked, so just looking at the information doesn't
    // cause a prompt to save.
    if (note_->IsModified()) {
        doc_->note = note_->GetValue().utf8_string();
        doc_->Modify(true);
    }
    EndModal(wxID_OK);
}

// ---- CScallingDlg ----

CScallingDlg::CScallingDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("Pir Scaling")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("Enter number or arithmetic expression to scale PIR:")), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    // Starts with the expression last accepted, which OnOK stores.
    edit_ = new wxTextCtrl(this, kIdScaleExpression, wxString::FromUTF8(SorvScaleExpression()));
    top->Add(edit_, 0, wxALL | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CScallingDlg::OnOK, this, wxID_OK);
}

// On a syntax error the dialog stays open, and both the factor and the remembered expression keep
// their values. On success the text is kept as typed, so 2*3 comes back next time as 2*3 and not
// as its result.
void CScallingDlg::OnOK(wxCommandEvent&) {
    const std::string text = edit_->GetValue().utf8_string();
    float f = 1.0f;
    if (!ScaleFactorFromText(text, f)) {
        plat::MessageBox("Syntax error in expression!");
        return;
    }
    factor = f;
    SorvScaleExpression() = text;
    EndModal(wxID_OK);
}
