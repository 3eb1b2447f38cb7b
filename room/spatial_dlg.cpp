/*
 * Runs a modal dialog that estimates spatial parameters from a document's current and overlay
 * responses and shows them in a grid. The radio buttons choose which of two estimators the next
 * press of the estimate button uses. Estimate points that estimator at the document's data, writes
 * its results into the text cells and redraws the grid from them. Copy and Save work from those
 * cells and never recompute. RunSpatialWindow opens the dialog only for a document that has an
 * overlay.
 */
#include "room/spatial_dlg.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "room/grid_cells_view.h"
#include "room/spatial_table.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

CSpatialAcParDlg::CSpatialAcParDlg(const CVamDoc& doc, wxWindow* parent)
    : wxDialog(parent, kTemplateId, "Spatial acoustical parameters", wxDefaultPosition, wxSize(720, 400)),
      doc_(doc),
      cells_(SpatialCellsEmpty()) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "A table will show IACC or LF (LFC)  parameters, estimated using current PIR and "
                              "overlay PIR"),
             0, wxALL, 6);
    // wxRB_GROUP opens a new group that the next radio button joins, which makes the two
    // exclusive.
    iaccRadio_ = new wxRadioButton(this, kIacc,
                                   "Estimate IACC - both PIRs have to be recorded with omnidirectional "
                                   "microphones in binaural positions.",
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    lfRadio_ = new wxRadioButton(this, kLf,
                                 "Estimate LF (LFC) - overlay PIR has to be recorded with bidirectional (figure of "
                                 "eight) microphone \n while current PIR has to be recorded with omnidirectional "
                                 "microphone.");
    top->Add(iaccRadio_, 0, wxLEFT | wxRIGHT, 6);
    top->Add(lfRadio_, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    grid_ = new wxGrid(this, kGrid, wxDefaultPosition, wxSize(700, 160));
    top->Add(grid_, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kSaveText, "Save (ASCII)"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveCsv, "Save (.csv)"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kCopy, "Copy"), 0, wxRIGHT, 6);
    estimate_ = new wxButton(this, kEstimate, "Estimate IACC");
    buttons->Add(estimate_, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizer(top);
    Layout();
    // There is no Cancel button, so Escape is mapped to OK.
    SetEscapeId(wxID_OK);
    // SetValue sends no event, so SetIaccMode does not run here; the button was already created
    // with the matching caption.
    iaccRadio_->SetValue(true);
    GridShowCells(grid_, cells_);
    GridSizeCells(grid_);
    // The handlers are bound on the dialog and selected by control id, so the captured this lives
    // as long as the bindings do.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(true); }, kIacc);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(false); }, kLf);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Estimate(); }, kEstimate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Copy(); }, kCopy);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(true); }, kSaveCsv);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(false); }, kSaveText);
}

// The mode and the caption only; the table keeps the last estimate.
void CSpatialAcParDlg::SetIaccMode(bool iacc) {
    iacc_ = iacc;
    // Both buttons are set explicitly so that they agree with iacc_ even when the call does not
    // come from a click. No event follows, so the handlers are not re-entered.
    iaccRadio_->SetValue(iacc);
    lfRadio_->SetValue(!iacc);
    estimate_->SetLabel(iacc ? "Estimate IACC" : "Estimate LF");
}

void CSpatialAcParDlg::Estimate() {
    // The document may have changed since the last press.
    if (!doc_.HasOverlay()) return;
    const std::string refusal = SpatialPairRefusal(doc_.params, doc_.overlayParams);
    if (!refusal.empty()) {
        plat::MessageBox(refusal, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // The two estimator types are siblings, so one branch is cast to the base to give the
    // conditional a common type. The result is a reference to the member, and the estimates stay
    // in it.
    CSpatialParameters& est = iacc_ ? static_cast<CSpatialParameters&>(iaccData_) : lfData_;
    // The pointers are taken anew on each press, because the vectors may have been reallocated
    // since the last one.
    est.first = doc_.impulseResponse.data();
    est.second = doc_.overlay.data();
    est.firstHeader = &doc_.params;
    est.secondHeader = &doc_.overlayParams;
    // The estimator checks the headers but cannot see how many samples the vectors hold. Both
    // sizes are therefore compared with their header's count first, and short-circuiting keeps
    // Estimate from running on a short buffer.
    if (int(doc_.impulseResponse.size()) < doc_.params.sampleCount ||
        int(doc_.overlay.size()) < doc_.overlayParams.sampleCount || !est.Estimate())
        return;  // a refused estimate leaves the table as it was
    if (iacc_)
        SpatialFillIacc(cells_, iaccData_);
    else
        SpatialFillLf(cells_, lfData_);
    GridShowCells(grid_, cells_);
}

void CSpatialAcParDlg::Copy() { GridCopyText(SpatialClipboardText(cells_, iacc_), this); }

void CSpatialAcParDlg::Save(bool csv) {
    // The name is built from mode and format, for example IACC.csv or LF.txt. The mode also goes
    // to the text export for its heading line; the CSV has none.
    GridSaveChosen(csv, std::string(iacc_ ? "IACC" : "LF") + (csv ? ".csv" : ".txt"), this,
                   [&](const std::filesystem::path& path) {
                       return csv ? SpatialExportCsv(cells_, path) : SpatialExportText(cells_, iacc_, path);
                   });
}

bool SpatialWindowEnabled(CPirView& view, int) {
    // The cast gives null for no document as well as for one of another type, and both disable the
    // command.
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    return doc && doc->HasOverlay();
}

bool RunSpatialWindow(CPirView& view, int command) {
    if (!SpatialWindowEnabled(view, command)) return false;
    // The cast result can be dereferenced without a test only because SpatialWindowEnabled has
    // just succeeded on the same view.
    CSpatialAcParDlg dlg(*dynamic_cast<const CVamDoc*>(view.GetDocument()), view.Canvas());
    dlg.ShowModal();
    // True means the dialog was shown, whether or not an estimate was made; ShowModal returns only
    // after it closes.
    return true;
}
