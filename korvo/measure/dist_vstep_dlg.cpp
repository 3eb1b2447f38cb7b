/*
 * Runs the window that records, shows, opens, saves and exports a curve of distortion against
 * drive voltage. The controls are exchanged with values, StoreSettings writes values to the
 * process-wide setup, and Plan builds the voltage plan from that setup, so an edit reaches a plan
 * only after both steps. The curve is not held here: the file, caption and export methods work on
 * the record that KorvoDistortionData returns, which view_ draws as well.
 */
#include "korvo/measure/dist_vstep_dlg.h"

#include <array>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "korvo/measure/dist_overlay.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"

namespace {

const std::string kFilter = "Distortion vs. amplitude files (*.vsd)";

}  // namespace

CDistortionVStepDlg::CDistortionVStepDlg(wxWindow* parent)
    : KorvoMeasureDlg(kTemplateId, parent, wxS("Distortions vs. amplitude"), wxSize(760, 560), view_, kGraph,
                      DistVStepCrest(DistVStepSetupGet()->VStepDistortionMode)),
      values(DistVStepValuesFrom(*DistVStepSetupGet())) {
    // The graph's place; the graph takes it over when the window opens.
    new wxWindow(this, kGraph, wxPoint(6, 28), wxSize(540, 480));
    // Entries are appended in mode order, so the selected position is the mode itself: the third
    // entry, SMPTE, gives mode 2.
    auto* mode = new wxChoice(Column(), kMode);
    for (const char* name : kDistVStepModeNames) mode->Append(wxString::FromUTF8(name));
    AddRow(nullptr, mode);
    auto* ch = new wxChoice(Column(), kRespCh);
    ch->Append(wxArrayString(2, std::array<wxString, 2>{wxS("Left"), wxS("Right")}.data()));
    AddRow(Label(wxS("Response channel")), ch);
    auto* rate = new wxChoice(Column(), kRate);
    for (int r : kKorvoRates) rate->Append(wxString::Format(wxS("%d"), r));
    AddRow(Label(wxS("Sampling\nrate (Hz)")), rate);
    AddVoltageFields(Fields(), kStop, kLogSteps, kSteps);
    AddButtonsAndAnchors(kOverlay);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnMode(); }, kMode);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!HasGraph()) return;
        CDistOverlay dlg(view_);
        dlg.ShowModal();
    }, kOverlay);
}

std::vector<KorvoMeasureDlg::FloatField> CDistortionVStepDlg::Fields() {
    return ToneFields(values.fo, values.start, values.stop, values.intgMs, values.transMs);
}

bool CDistortionVStepDlg::DataExchange(bool in) {
    if (!in) {
        DlgSelect(Combo(kMode), values.mode);
        DlgSelect(Combo(kRespCh), values.respCh);
        DlgSelect(Combo(kRate), values.rateIndex);
        ShowMode();
    } else {
        // A combo with nothing selected returns wxNOT_FOUND (-1); skipping it keeps the old index
        // instead of storing -1.
        for (auto [id, field] : {std::pair<int, int*>{kMode, &values.mode}, {kRespCh, &values.respCh},
                                 {kRate, &values.rateIndex}})
            if (Combo(id)->GetSelection() != wxNOT_FOUND) *field = Combo(id)->GetSelection();
    }
    return ExchangeVoltageFields(Fields(), kLogSteps, values.logSteps, kSteps, values.numSteps, in);
}

void CDistortionVStepDlg::ShowMode() {
    Edit(kFrequency)->Enable(values.mode == 0);
    // The crest factor goes in before the limit is shown, so that the limit belongs to the new
    // mode.
    SetStopLimitCrest(DistVStepCrest(values.mode));
    ShowStopLimit();
}

void CDistortionVStepDlg::OnMode() {
    // Only the mode is taken: a field being typed is read when it counts.
    if (Combo(kMode)->GetSelection() != wxNOT_FOUND) values.mode = Combo(kMode)->GetSelection();
    ShowMode();
}

void CDistortionVStepDlg::StoreSettings() { DistVStepValuesStore(values, *DistVStepSetupGet()); }

bool CDistortionVStepDlg::Plan(KorvoVoltagePlan& plan, std::string& message) {
    return KorvoPlanDistortion(*DistVStepSetupGet(), *KorvoDeviceSetupGet(), plan, message);
}

bool CDistortionVStepDlg::HasPoints() const { return KorvoDistortionData().count > 0; }

void CDistortionVStepDlg::UpdateCaption() {
    SetTitle(wxString::Format(wxS("Distortion vs. amplitude (%s)"),
                              wxString::FromUTF8(KorvoDistortionData().path.GetFileName())));
}

void CDistortionVStepDlg::OpenFile() {
    const auto file = ChooseFile(FileChoice{false, "vsd", kFilter, "*.vsd", "*.vsd", true}, this);
    if (!file) return;
    // A file without points, or one refused, leaves the curve, caption and graph as they were.
    DistortionKorvoData read;
    // Load fills a local record, and the shared one is overwritten only after both tests, so a
    // load that fails half way leaves the curve on show intact.
    if (!read.Load(*file) || read.count <= 0) return;
    DistortionKorvoData& data = KorvoDistortionData();
    data = read;
    UpdateCaption();
    // The fit comes after the copy because the view reads the shared record, and before the
    // repaint so that the new axis is drawn.
    view_.FitToData();
    RepaintGraph();
}

void CDistortionVStepDlg::SaveFile() {
    DistortionKorvoData& data = KorvoDistortionData();
    const auto file = ChooseFile(FileChoice{true, "vsd", kFilter, "*.vsd", data.path.GetFileName(), false}, this);
    if (!file) return;
    if (data.Save(*file)) UpdateCaption();
}

std::string CDistortionVStepDlg::ExportTitle() const { return KorvoDistortionData().path.GetFileTitle(); }

void CDistortionVStepDlg::ExportText(const std::filesystem::path& file) {
    // XMeasured reads the axis switch from the settings at this moment, so the export gets the
    // same choice of measured or drive voltages as the graph.
    KorvoDistortionData().ExportText(file, view_.XMeasured());
}

void CDistortionVStepDlg::ExportCsv(const std::filesystem::path& file) {
    KorvoDistortionData().ExportCsv(file, view_.XMeasured());
}

void CDistortionVStepDlg::Info() { KorvoDistortionData().Info(); }

void KorvoRunDistortionVStep(wxWindow* parent) {
    // The dialog is a local object, so its values and graph end with it when ShowModal returns;
    // the curve stays in the shared record.
    CDistortionVStepDlg dlg(parent);
    dlg.ShowModal();
}
