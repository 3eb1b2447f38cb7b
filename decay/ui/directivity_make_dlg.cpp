/*
 * Lets the user assemble a directivity data set from a series of files and the options for
 * analysing them. The constructor loads values from the stored settings and builds the controls,
 * and the two Transfer methods move values to and from them. Load Files fills the list through
 * ListSeries. OK reads the controls, collects the list's rows and hands both to DirectivityBuild,
 * and the dialog closes only if that returns no message. busy_ blocks OK and Cancel while the list
 * is being refilled.
 */
#include "decay/ui/directivity_make_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "decay/directivity_data.h"
#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/report_ctrl.h"

namespace {

// Column numbers, matching the order of insertion. ListSeries writes the cells and Rows reads them
// back by these numbers, so the three places must agree.
enum Column { kAngle, kName, kSize, kFolder };

}  // namespace

CDlgMakeDirectivity::CDlgMakeDirectivity(wxWindow* parent, CDirectivityData* data)
    : wxDialog(parent, kTemplateId, wxS("Directivity data definition")),
      data_(data ? data : SorvDirectivityDataGet()) {
    // Only values is filled here. The controls get their contents from TransferDataToWindow, which
    // wxWidgets calls when the dialog is initialised for showing.
    values = DirectivityDefinitionFromSettings(*SorvDirectivityParamsGet());
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, wxID_ANY, wxS("To define directivity data load \".pir\" files with names in form:")));
    texts->Add(new wxStaticText(this, wxID_ANY, wxS(" <name>_deg[+|-]<num>.pir")));
    head->Add(texts, 1, wxALIGN_CENTER_VERTICAL);
    head->Add(new wxButton(this, kLoadFiles, wxS("Load Files")), 0, wxLEFT, 8);
    top->Add(head, 0, wxEXPAND | wxALL, 8);

    list_ = new CReportCtrl(this, kList, wxDefaultPosition, wxSize(480, 200));
    list_->SetCheckboxStyle(0);
    list_->SetGridLines(true);
    list_->SetSortable(false);
    list_->InsertColumn(kAngle, "Angle", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(kName, "Name", wxLIST_FORMAT_LEFT, 150);
    list_->InsertColumn(kSize, "Size", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(kFolder, "Folder", wxLIST_FORMAT_LEFT, 200);
    top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // Adds a label and its edit as two neighbouring cells, which make one row of the two-column
    // grid.
    auto edit = [this](wxSizer* grid, int id, const wxString& label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(80, -1));
        grid->Add(e, 0);
        return e;
    };
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Frequency range"));
    auto* rangeGrid = new wxFlexGridSizer(2, 4, 8);
    low_ = edit(rangeGrid, kLow, wxS("Low (Hz)"));
    high_ = edit(rangeGrid, kHigh, wxS("High (Hz)"));
    range->Add(rangeGrid, 0, wxALL, 4);
    left->Add(range, 0, wxEXPAND);
    auto* magnitude = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Magnitude"));
    auto* magnitudeRow = new wxBoxSizer(wxHORIZONTAL);
    magnitudeRow->Add(new wxStaticText(this, wxID_ANY, wxS("Smoothing")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    smoothing_ = new wxChoice(this, kSmoothing);
    // The position in this list is what smoothingChoice stores, so the order of the entries must
    // not change on its own.
    for (const wxChar* s : {wxS("1/1 oct"), wxS("1/3 oct"), wxS("1/6 oct"), wxS("1/9 oct"), wxS("1/12 oct")}) smoothing_->Append(s);
    magnitudeRow->Add(smoothing_, 0);
    magnitude->Add(magnitudeRow, 0, wxALL, 4);
    normalise_ = new wxCheckBox(this, kNormalise, wxS("Normalize to zero degree response"));
    magnitude->Add(normalise_, 0, wxALL, 4);
    symmetric_ = new wxCheckBox(this, kSymmetric, wxS("Symetrical for negative angles "));
    magnitude->Add(symmetric_, 0, wxALL, 4);
    left->Add(magnitude, 0, wxEXPAND | wxTOP, 6);
    options->Add(left, 1, wxEXPAND | wxRIGHT, 8);

    auto* fft = new wxStaticBoxSizer(wxVERTICAL, this, wxS("FFT analysis"));
    const char* modeTexts[3] = {"Ungated from estimated  PIR maximum  position", "Ungated from PIR start position",
                                "Gated"};
    for (int m = 0; m < 3; ++m) {
        // The ids must stay consecutive from kModePeak, and m is also the number stored in
        // values.mode. wxRB_GROUP on the first button joins the three into one exclusive group.
        modes_[m] = new wxRadioButton(this, kModePeak + m, wxString::FromUTF8(modeTexts[m]), wxDefaultPosition, wxDefaultSize,
                                      m == 0 ? wxRB_GROUP : 0);
        fft->Add(modes_[m], 0, wxALL, 3);
    }
    auto* gateGrid = new wxFlexGridSizer(2, 4, 8);
    gateStart_ = edit(gateGrid, kGateStart, wxS("Start position (ms)"));
    gateLength_ = edit(gateGrid, kGateLength, wxS("Length (ms)"));
    fft->Add(gateGrid, 0, wxALL, 4);
    options->Add(fft, 1, wxEXPAND);
    top->Add(options, 0, wxEXPAND | wxALL, 8);

    auto* info = new wxStaticBoxSizer(wxVERTICAL, this, wxS("User Info"));
    userInfo_ = new wxTextCtrl(this, kUserInfo, wxS(""));
    info->Add(userInfo_, 0, wxEXPAND | wxALL, 4);
    top->Add(info, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadFiles(); }, kLoadFiles);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); }, kDefault);
    // The handler does not skip the event, so the default OK handling of wxDialog does not run and
    // OnOk alone decides whether the dialog closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!busy_) EndModal(wxID_CANCEL);
    }, wxID_CANCEL);
}

bool CDlgMakeDirectivity::TransferDataToWindow() {
    DlgSelect(smoothing_, values.smoothingChoice);
    DlgShowFloat(low_, values.low);
    DlgShowFloat(high_, values.high);
    DlgShowFloat(gateLength_, values.gateLength);
    DlgShowFloat(gateStart_, values.gateStart);
    normalise_->SetValue(values.normalise != 0);
    symmetric_->SetValue(values.symmetric != 0);
    for (int m = 0; m < 3; ++m) modes_[m]->SetValue(values.mode == m);
    // ChangeValue sets the text without sending a text event, as SetValue would.
    userInfo_->ChangeValue(wxString::FromUTF8(values.userInfo));
    return true;
}

bool CDlgMakeDirectivity::TransferDataFromWindow() {
    // The controls are read into a copy. When a number is refused, values keeps its former
    // contents in full rather than a mix of old and new fields.
    DirectivityDefinition v = values;
    // Reading stops at the first refused field. The limits of low and high meet at 1000 Hz, so low
    // cannot exceed high, though both may be 1000.
    if (!DlgReadFloat(low_, kLowMin, kLowMax, v.low) || !DlgReadFloat(high_, kHighMin, kHighMax, v.high) ||
        !DlgReadFloat(gateLength_, 0, kGateMax, v.gateLength) || !DlgReadFloat(gateStart_, 0, kGateMax, v.gateStart))
        return false;
    // With nothing selected GetSelection returns wxNOT_FOUND, which is -1; that becomes the first
    // entry.
    v.smoothingChoice = std::max(smoothing_->GetSelection(), 0);
    v.normalise = normalise_->GetValue() ? 1 : 0;
    v.symmetric = symmetric_->GetValue() ? 1 : 0;
    for (int m = 0; m < 3; ++m)
        if (modes_[m]->GetValue()) v.mode = m;
    v.userInfo = userInfo_->GetValue().utf8_string();
    values = v;
    return true;
}

void CDlgMakeDirectivity::ListSeries(const std::string& picked) {
    std::vector<DirectivitySeriesRow> rows;
    // A name that does not fit the pattern ends here, before the list is touched, so a series
    // loaded earlier stays.
    if (!DirectivityListSeries(picked, rows)) {
        plat::MessageBox("Files name must have form: <name>_deg[+|-]<num>.pir", plat::kBoxOk, this);
        return;
    }
    busy_ = true;
    list_->DeleteAllItems();
    for (const DirectivitySeriesRow& r : rows) {
        // InsertItem sets the first column, the angle, and returns the row that the other cells
        // are written to.
        const int row = list_->InsertItem(list_->GetItemCount(), r.angle);
        list_->SetItemText(row, kName, r.name);
        list_->SetItemText(row, kSize, r.size);
        list_->SetItemText(row, kFolder, r.folder);
    }
    busy_ = false;
}

// The list itself is the store for the series: the build gets the cell texts as shown, and an
// empty list gives an empty vector.
std::vector<DirectivitySeriesRow> CDlgMakeDirectivity::Rows() const {
    std::vector<DirectivitySeriesRow> rows;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        rows.push_back({list_->GetItemText(i, kAngle), list_->GetItemText(i, kName), list_->GetItemText(i, kSize),
                        list_->GetItemText(i, kFolder)});
    return rows;
}

// One file is enough, as ListSeries finds the rest of its series. If the chooser is cancelled, the
// list stays as it is.
void CDlgMakeDirectivity::OnLoadFiles() {
    FileChoice choice;
    choice.defaultExt = "pir";
    choice.filterName = "Pir Files (*.pir)";
    choice.filterPattern = "*.pir";
    choice.proposedName = "*.pir";
    choice.mustExist = true;
    const auto picked = ChooseFile(choice, this);
    if (picked) ListSeries(picked->string());
}

// Reads the settings again and overwrites what was typed in the controls. The listed files are not
// affected.
void CDlgMakeDirectivity::OnDefault() {
    values = DirectivityDefinitionFromSettings(*SorvDirectivityParamsGet());
    TransferDataToWindow();
}

void CDlgMakeDirectivity::OnOk() {
    if (busy_ || !TransferDataFromWindow()) return;
    // Builds straight into the set given to the constructor, or the program's own one. A returned
    // text means failure: it is shown and the dialog stays open, with the options and list still
    // there for another try.
    const std::string message = DirectivityBuild(values, Rows(), *data_);
    if (!message.empty()) {
        plat::MessageBox(message, plat::kBoxOk, this);
        return;
    }
    EndModal(wxID_OK);
}
