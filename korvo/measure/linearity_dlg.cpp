#include "korvo/measure/linearity_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "korvo/measure/linearity_overlay.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"

namespace {

const std::string kOpenFilter = "Linearity voltage sweep files (*.vsl)";
const std::string kSaveFilter = "Linearity - voltage sweep files (*.vsl)";

// The edits of the table: control, label, range and field.
struct Field {
    int id;
    const char* label;
    float lo, hi;
    float LinearityDlgValues::*value;
};
const Field kFields[] = {
    {CLinearityDlg::kFrequency, "Frequency (Hz)", 10.0f, 100000.0f, &LinearityDlgValues::fo},
    {CLinearityDlg::kStart, "Start value (V rms)", 1e-10f, 1000.0f, &LinearityDlgValues::start},
    {CLinearityDlg::kStop, "Stop value (V rms)", 1e-10f, 1000.0f, &LinearityDlgValues::stop},
    {CLinearityDlg::kIntgTime, "Intg.time (ms)", 0.0f, 2000.0f, &LinearityDlgValues::intgMs},
    {CLinearityDlg::kTransTime, "Transient time (ms)", 0.0f, 2000.0f, &LinearityDlgValues::transMs},
};

}  // namespace

CLinearityDlg::CLinearityDlg(wxWindow* parent)
    : KorvoMeasureDlg(kTemplateId, parent, "Linearity Function ", wxSize(760, 520), view_, kGraph, kKorvoCrestSine),
      values(LinearityValuesFrom(*LinearitySetupGet())) {
    // The graph's place; the graph takes it over when the window opens.
    new wxWindow(this, kGraph, wxPoint(6, 28), wxSize(540, 440));
    const int x = 556, w = 196;
    auto label = [&](const char* text, int y, int id = wxID_ANY) { new wxStaticText(this, id, text, wxPoint(x, y)); };
    label("Y - channel", 32);
    auto* y = new wxChoice(this, kRespY, wxPoint(x + 100, 28), wxSize(w - 100, -1));
    label("X - channel", 64);
    auto* xc = new wxChoice(this, kRespX, wxPoint(x + 100, 60), wxSize(w - 100, -1));
    for (wxChoice* c : {y, xc}) c->Append(wxArrayString(2, std::array<wxString, 2>{"Left", "Right"}.data()));
    label("Sampling\nrate (Hz)", 92);
    auto* rate = new wxChoice(this, kRate, wxPoint(x + 100, 94), wxSize(w - 100, -1));
    for (int r : kKorvoRates) rate->Append(wxString::Format("%d", r));
    int top = 134;
    for (const Field& f : kFields) {
        if (f.id == kStop) new wxStaticText(this, kStopText, "Stop value (V rms)", wxPoint(x, top));
        else label(f.label, top + 4);
        new wxTextCtrl(this, f.id, "", wxPoint(x + 120, top), wxSize(w - 120, -1));
        top += f.id == kStop ? 44 : 34;
        if (f.id == kStop) {
            new wxCheckBox(this, kLogSteps, "Use logarithmic steps", wxPoint(x, top));
            label("Number of steps", top + 34);
            new wxTextCtrl(this, kSteps, "", wxPoint(x + 120, top + 30), wxSize(w - 120, -1));
            top += 64;
        }
    }
    new wxToggleButton(this, kRecord, "Record", wxPoint(6, 478), wxSize(80, 30));
    new wxToggleButton(this, kBlackWhite, "B/W", wxPoint(92, 478), wxSize(60, 30));
    new wxButton(this, kCopy, "Copy", wxPoint(158, 478), wxSize(70, 30));
    new wxButton(this, kSetup, "Setup", wxPoint(234, 478), wxSize(70, 30));
    new wxButton(this, kOverlay, "Overlay", wxPoint(310, 478), wxSize(80, 30));
    new wxButton(this, wxID_OK, "OK", wxPoint(600, 478), wxSize(70, 30));
    new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(680, 478), wxSize(70, 30));

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : {int(kRecord), int(kBlackWhite), int(kCopy), int(kSetup), int(kOverlay)})
        AddControl(id, kAnchorMoveDown);
    AddControl(wxID_OK, kAnchorMoveRight | kAnchorMoveDown);
    AddControl(wxID_CANCEL, kAnchorMoveRight | kAnchorMoveDown);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannel(true); }, kRespY);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannel(false); }, kRespX);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!HasGraph()) return;
        CLinearityOverlay dlg(view_);
        dlg.ShowModal();
    }, kOverlay);
}

wxTextCtrl* CLinearityDlg::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* CLinearityDlg::Combo(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }

bool CLinearityDlg::DataExchange(bool in) {
    if (!in) {
        DlgSelect(Combo(kRespY), values.respY);
        DlgSelect(Combo(kRespX), values.respX);
        DlgSelect(Combo(kRate), values.rateIndex);
        for (const Field& f : kFields) DlgShowFloat(Edit(f.id), values.*f.value);
        dynamic_cast<wxCheckBox*>(FindWindow(kLogSteps))->SetValue(values.logSteps != 0);
        Edit(kSteps)->ChangeValue(wxString::Format("%d", values.numSteps));
        return true;
    }
    for (auto [id, field] : {std::pair<int, int*>{kRespY, &values.respY}, {kRespX, &values.respX},
                             {kRate, &values.rateIndex}})
        if (Combo(id)->GetSelection() != wxNOT_FOUND) *field = Combo(id)->GetSelection();
    values.logSteps = dynamic_cast<wxCheckBox*>(FindWindow(kLogSteps))->GetValue() ? 1 : 0;
    for (const Field& f : kFields)
        if (!DlgReadFloat(Edit(f.id), f.lo, f.hi, values.*f.value)) return false;
    return DlgReadInt(Edit(kSteps), 2, 200, values.numSteps);
}

void CLinearityDlg::OnChannel(bool yChanged) {
    DataExchange(true);
    LinearityTieChannels(values, yChanged);
    DlgSelect(Combo(kRespY), values.respY);
    DlgSelect(Combo(kRespX), values.respX);
}

void CLinearityDlg::StoreSettings() { LinearityValuesStore(values, *LinearitySetupGet()); }

bool CLinearityDlg::Plan(KorvoVoltagePlan& plan, std::string& message) {
    return KorvoPlanLinearity(*LinearitySetupGet(), *KorvoDeviceSetupGet(), plan, message);
}

bool CLinearityDlg::HasPoints() const { return KorvoLinearityData().count > 0; }

void CLinearityDlg::UpdateCaption() {
    SetTitle(wxString::Format("Linearity Function (%s)", wxString::FromUTF8(KorvoLinearityData().path.GetFileName())));
}

void CLinearityDlg::OpenFile() {
    const auto file = ChooseFile(FileChoice{false, "vsl", kOpenFilter, "*.vsl", "*.vsl", true}, this);
    if (!file) return;
    LinearityKorvoData& data = KorvoLinearityData();
    // A load that fails leaves the record as it was.
    if (!data.Load(*file) || data.count <= 0) return;
    UpdateCaption();
    view_.FitExcitationRange();
    RepaintGraph();
}

void CLinearityDlg::SaveFile() {
    LinearityKorvoData& data = KorvoLinearityData();
    const auto file = ChooseFile(FileChoice{true, "vsl", kSaveFilter, "*.vsl", data.path.GetFileName(), false}, this);
    if (!file) return;
    if (data.Save(*file)) UpdateCaption();
}

void CLinearityDlg::ExportText() {
    const LinearityKorvoData& data = KorvoLinearityData();
    const auto file = ChooseFile(
        FileChoice{true, "txt", "Txt Files (*.txt)", "*.txt", data.path.GetFileTitle() + ".txt", false}, this);
    if (file) data.ExportText(*file);
}

void CLinearityDlg::ExportCsv() {
    const LinearityKorvoData& data = KorvoLinearityData();
    const auto file = ChooseFile(
        FileChoice{true, "csv", "CSV Files (*.csv)", "*.csv", data.path.GetFileTitle() + ".csv", false}, this);
    if (file) data.ExportCsv(*file);
}

void CLinearityDlg::Info() { KorvoLinearityData().Info(); }

void KorvoRunLinearity(wxWindow* parent) {
    CLinearityDlg dlg(parent);
    dlg.ShowModal();
}
