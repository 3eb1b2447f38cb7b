/*
 * Runs the modal dialog that turns an impedance curve into loudspeaker parameters with one of two
 * methods. The constructor fills three edits from the stored setup and hands the curves to the
 * model. Calculate reads the edits, passes them to the model and keeps the estimate, which the CSV
 * export later writes out. Only OK writes the inputs back to the stored setup, so leaving by
 * Cancel drops them.
 */
#include "tumo/tumo_tsp_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/message_box.h"
#include "platform/text_copy.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "tumo/tumo_exports.h"
#include "tumo/tumo_records.h"

namespace {

struct Range {
    float lo, hi;
};
constexpr Range kReRange{0.01f, 10000}, kDiameterRange{0.1f, 10000}, kVolumeRange{0.001f, 10000},
    kMassRange{0.01f, 1000};

}  // namespace

CDlgEstTsp::CDlgEstTsp(wxWindow* parent, TspMethod method, const TumoCurve& measured, const TumoCurve* overlay)
    : wxDialog(parent, method == TspMethod::AddedMass ? 155 : 157,
               method == TspMethod::AddedMass ? wxS("Loudspeaker Parameters - Added Mass Method")
                                              : wxS("Loudspeaker Parameters - Closed Box Method")),
      method_(method),
      model_(method, measured, overlay) {
    const bool box = method == TspMethod::ClosedBox;
    const TumoTspSetup& setup = *TumoTspSetupGet();
    inputs_ = {setup.TspResistor, setup.TspDiameter, box ? setup.boxVolume : setup.TspMass};

    auto* grid = new wxFlexGridSizer(2, 5, 10);
    auto edit = [&](int id, const wxString& label, float value) {
        auto* e = new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
        DlgShowFloat(e, value);
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(e, 0, wxEXPAND);
        return e;
    };
    re_ = edit(kRe, wxS("Re (ohms)"), inputs_.re);
    diameter_ = edit(kDiameter, wxS("Diameter (cm)"), inputs_.diameterCm);
    third_ = box ? edit(kVolume, wxS("Box volume (liters)"), inputs_.third) : edit(kMass, wxS("Added mass (grams)"), inputs_.third);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(grid, 0, wxALL, 10);
    for (auto [id, label] : {std::pair{int(kCalculate), "Calculate TSP"}, std::pair{int(kCopy), "Copy to Clipboard"},
                             std::pair{int(kExportCsv), "Export in .CSV file"}})
        left->Add(new wxButton(this, id, wxString::FromUTF8(label)), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    left->AddStretchSpacer();
    left->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    left->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    text_ = new wxTextCtrl(this, kText, wxS(""), wxDefaultPosition, wxSize(260, 380), wxTE_MULTILINE | wxTE_READONLY);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 0, wxEXPAND);
    top->Add(text_, 1, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    // ChangeValue sets the text without sending a text event, unlike SetValue.
    text_->ChangeValue(wxString::FromUTF8(model_.SummaryText()));
    // The third input can be edited only when there is an overlay curve; without one it still
    // shows the stored value, and ReadInputs still reads it.
    third_->Enable(model_.HasOverlay());

    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnCalculate, this, kCalculate);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnCopyText, this, kCopy);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnExportCsv, this, kExportCsv);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnOk, this, wxID_OK);
    CentreOnParent();
}

bool CDlgEstTsp::ReadInputs(TspInputs& in) {
    const Range third = method_ == TspMethod::ClosedBox ? kVolumeRange : kMassRange;
    // Reading stops at the first field that fails, when earlier members of the struct may already
    // hold new values. Callers therefore pass a copy of inputs_ and use it only on success.
    return DlgReadFloat(re_, kReRange.lo, kReRange.hi, in.re) &&
           DlgReadFloat(diameter_, kDiameterRange.lo, kDiameterRange.hi, in.diameterCm) &&
           DlgReadFloat(third_, third.lo, third.hi, in.third);
}

void CDlgEstTsp::OnCalculate(wxCommandEvent&) {
    TspInputs in = inputs_;
    if (!ReadInputs(in)) return;
    inputs_ = in;
    const TspEstimate e = model_.Calculate(in);
    // Message and state are tested separately, so a message can come with a result or without one.
    if (!e.message.empty()) plat::MessageBox(e.message, plat::kBoxOk, this);
    if (e.state == 0) return;  // nothing computed: the text stays
    // Reached only with a nonzero state. After a failed calculation the previous estimate is kept
    // together with its text, so an export still matches what is shown.
    estimate_ = e;
    text_->ChangeValue(wxString::FromUTF8(model_.ResultText(e, in)));
}

void CDlgEstTsp::OnCopyText(wxCommandEvent&) { CopyInfoText(text_); }

void CDlgEstTsp::OnExportCsv(wxCommandEvent&) {
    if (estimate_.state == 0) {
        plat::MessageBox(kTspNotCalculated, plat::kBoxOk, this);
        return;
    }
    const auto path = ChooseFile(FileChoice{true, "csv", "CSV Files (*.csv)", "*.csv", "tsp.csv", false}, this);
    // No path means no file was chosen, and the export ends without a message.
    if (!path) return;
    if (!TumoWriteExport(*path, model_.CsvText(estimate_, TumoDecimalSep())))
        plat::MessageBox("Cant create file", plat::kBoxOk, this);
}

void CDlgEstTsp::OnOk(wxCommandEvent&) {
    // The edits are read again here, so values typed after the last Calculate are stored too. If a
    // field is refused, EndModal is not reached and the dialog stays open.
    TspInputs in = inputs_;
    if (!ReadInputs(in)) return;
    TumoTspSetup& setup = *TumoTspSetupGet();
    setup.TspResistor = in.re;
    setup.TspDiameter = in.diameterCm;
    (method_ == TspMethod::ClosedBox ? setup.boxVolume : setup.TspMass) = in.third;
    EndModal(wxID_OK);
}
