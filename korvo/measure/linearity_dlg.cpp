/*
 * Fills the measuring base with the linearity window's controls, settings and file commands. Edits
 * travel from the controls into `values` by DataExchange, from there into the shared setup by
 * StoreSettings, and Plan builds the voltage steps from that setup. The curve lives in the
 * process-wide record, which the caption, Open, Save and the exports all use, so it outlasts the
 * dialog.
 */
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

}  // namespace

// view_ is a member and is constructed after the base, so the base constructor may bind the
// reference but must not use the graph yet.
CLinearityDlg::CLinearityDlg(wxWindow* parent)
    : KorvoMeasureDlg(kTemplateId, parent, wxS("Linearity Function "), wxSize(760, 520), view_, kGraph, kKorvoCrestSine),
      values(LinearityValuesFrom(*LinearitySetupGet())) {
    // The graph's place; the graph takes it over when the window opens.
    new wxWindow(this, kGraph, wxPoint(6, 28), wxSize(540, 440));
    // Rows are laid down the column in the order of the AddRow calls; a control created earlier or
    // later moves only with its AddRow.
    auto* y = new wxChoice(Column(), kRespY);
    AddRow(Label(wxS("Y - channel")), y);
    auto* xc = new wxChoice(Column(), kRespX);
    AddRow(Label(wxS("X - channel")), xc);
    // The position is what gets stored: "Left" is 0 and "Right" is 1 in respY and respX, so the
    // order of the two texts matters.
    for (wxChoice* c : {y, xc}) c->Append(wxArrayString(2, std::array<wxString, 2>{wxS("Left"), wxS("Right")}.data()));
    auto* rate = new wxChoice(Column(), kRate);
    // rateIndex is the position in this list, not the rate in Hz, so the entries have to follow
    // the order of kKorvoRates.
    for (int r : kKorvoRates) rate->Append(wxString::Format(wxS("%d"), r));
    AddRow(Label(wxS("Sampling\nrate (Hz)")), rate);
    AddVoltageFields(Fields(), kStop, kLogSteps, kSteps);
    AddButtonsAndAnchors(kOverlay);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannel(true); }, kRespY);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChannel(false); }, kRespX);
    // Does nothing while the graph has no native window.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!HasGraph()) return;
        CLinearityOverlay dlg(view_);
        dlg.ShowModal();
    }, kOverlay);
}

// Passes the members of `values` by reference, so an exchange works on them directly and the list
// must not outlive the dialog.
std::vector<KorvoMeasureDlg::FloatField> CLinearityDlg::Fields() {
    return ToneFields(values.fo, values.start, values.stop, values.intgMs, values.transMs);
}

bool CLinearityDlg::DataExchange(bool in) {
    if (!in) {
        DlgSelect(Combo(kRespY), values.respY);
        DlgSelect(Combo(kRespX), values.respX);
        DlgSelect(Combo(kRate), values.rateIndex);
    } else {
        // A choice with nothing selected keeps the field's old value, so wxNOT_FOUND (-1) never
        // gets in as an index.
        for (auto [id, field] : {std::pair<int, int*>{kRespY, &values.respY}, {kRespX, &values.respX},
                                 {kRate, &values.rateIndex}})
            if (Combo(id)->GetSelection() != wxNOT_FOUND) *field = Combo(id)->GetSelection();
    }
    return ExchangeVoltageFields(Fields(), kLogSteps, values.logSteps, kSteps, values.numSteps, in);
}

// The controls are read first so that the tie works on the new selection; yChanged tells which
// channel the user moved. Both choices are then written back, since the tie may alter either
// value.
void CLinearityDlg::OnChannel(bool yChanged) {
    DataExchange(true);
    LinearityTieChannels(values, yChanged);
    DlgSelect(Combo(kRespY), values.respY);
    DlgSelect(Combo(kRespX), values.respX);
}

void CLinearityDlg::StoreSettings() { LinearityValuesStore(values, *LinearitySetupGet()); }

// Plans from the stored setup and not from `values`, so edits count only once StoreSettings has
// run.
bool CLinearityDlg::Plan(KorvoVoltagePlan& plan, std::string& message) {
    return KorvoPlanLinearity(*LinearitySetupGet(), *KorvoDeviceSetupGet(), plan, message);
}

bool CLinearityDlg::HasPoints() const { return KorvoLinearityData().count > 0; }

void CLinearityDlg::UpdateCaption() {
    SetTitle(wxString::Format(wxS("Linearity Function (%s)"), wxString::FromUTF8(KorvoLinearityData().path.GetFileName())));
}

void CLinearityDlg::OpenFile() {
    const auto file = ChooseFile(FileChoice{false, "vsl", kOpenFilter, "*.vsl", "*.vsl", true}, this);
    if (!file) return;
    LinearityKorvoData& data = KorvoLinearityData();
    // A load that fails leaves the record as it was.
    if (!data.Load(*file) || data.count <= 0) return;
    UpdateCaption();
    // The range is fitted to the loaded points before the repaint, which would otherwise draw them
    // on the old axis.
    view_.FitExcitationRange();
    RepaintGraph();
}

// Proposes the record's present file name; a cancelled or failed save leaves the caption alone.
void CLinearityDlg::SaveFile() {
    LinearityKorvoData& data = KorvoLinearityData();
    const auto file = ChooseFile(FileChoice{true, "vsl", kSaveFilter, "*.vsl", data.path.GetFileName(), false}, this);
    if (!file) return;
    if (data.Save(*file)) UpdateCaption();
}

std::string CLinearityDlg::ExportTitle() const { return KorvoLinearityData().path.GetFileTitle(); }

void CLinearityDlg::ExportText(const std::filesystem::path& file) { KorvoLinearityData().ExportText(file); }

void CLinearityDlg::ExportCsv(const std::filesystem::path& file) { KorvoLinearityData().ExportCsv(file); }

void CLinearityDlg::Info() { KorvoLinearityData().Info(); }

void KorvoRunLinearity(wxWindow* parent) {
    CLinearityDlg dlg(parent);
    dlg.ShowModal();
}
