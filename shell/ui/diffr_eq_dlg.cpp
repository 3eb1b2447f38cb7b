/*
 * Edits a box's form and front size on a working copy, edited_, and writes the caller's values
 * through the reference values_ in OnOk. TransferDataToWindow shows the copy and
 * TransferDataFromWindow reads the controls back into it. OnForm keeps the copy's form and the
 * height field's state in step with the list.
 */
#include "shell/ui/diffr_eq_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/ui/dialog_range.h"

// values is held by reference, so it must outlive the dialog.
CDlgDiffrEq::CDlgDiffrEq(wxWindow* parent, BoxDiffrValues& values, const DiffrEqLayout& layout)
    : wxDialog(parent, layout.templateId, wxString::FromUTF8(layout.title)), values_(values), edited_(values) {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)), 0, wxALIGN_CENTER_VERTICAL);
    };
    label("Box form");
    const wxString forms[] = {wxS("Spherical"), wxS("Squared"), wxS("Rectangular")};
    form_ = new wxChoice(this, layout.formCombo, wxDefaultPosition, wxSize(130, -1), 3, forms);
    grid->Add(form_);
    label("Baffle width (cm)");
    width_ = new wxTextCtrl(this, layout.widthEdit, wxS(""), wxDefaultPosition, wxSize(130, -1));
    grid->Add(width_);
    label("Baffle height (cm)");
    height_ = new wxTextCtrl(this, layout.heightEdit, wxS(""), wxDefaultPosition, wxSize(130, -1));
    grid->Add(height_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_CHOICE, &CDlgDiffrEq::OnForm, this, layout.formCombo);
    Bind(wxEVT_BUTTON, &CDlgDiffrEq::OnOk, this, wxID_OK);
    TransferDataToWindow();
}

bool CDlgDiffrEq::TransferDataToWindow() {
    // A form outside 0 to 2 is shown as entry 0, Spherical.
    form_->SetSelection(edited_.boxForm >= 0 && edited_.boxForm <= 2 ? edited_.boxForm : 0);
    DlgShowFloat(width_, edited_.widthCm);
    DlgShowFloat(height_, edited_.heightCm);
    height_->Enable(form_->GetSelection() == 2);
    return true;
}

bool CDlgDiffrEq::TransferDataFromWindow() {
    // Reading goes into a local copy, so a good width followed by a refused height leaves edited_
    // as it was.
    BoxDiffrValues v = edited_;
    v.boxForm = form_->GetSelection() == wxNOT_FOUND ? 0 : form_->GetSelection();
    if (!DlgReadFloat(width_, kBoxDiffrMinCm, kBoxDiffrMaxCm, v.widthCm) ||
        !DlgReadFloat(height_, kBoxDiffrMinCm, kBoxDiffrMaxCm, v.heightCm))
        return false;
    edited_ = v;
    return true;
}

void CDlgDiffrEq::OnForm(wxCommandEvent&) {
    // The fields keep what was typed; only the height's state follows the form.
    edited_.boxForm = form_->GetSelection();
    height_->Enable(edited_.boxForm == 2);
}

void CDlgDiffrEq::OnOk(wxCommandEvent&) {
    // A refused field returns before EndModal, which keeps the dialog open and the caller's values
    // untouched.
    if (!TransferDataFromWindow()) return;
    values_ = edited_;
    // The size is worked out before EndModal, so SizeMetres is ready once the modal loop ends.
    size_ = BoxDiffrEquivalentSize(values_);
    EndModal(wxID_OK);
}
