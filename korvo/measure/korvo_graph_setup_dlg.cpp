/*
 * Carries settings between the controls and the caller's variables through tables of ids and
 * pointers. A derived dialog fills a Fields table, passes it to ShowFields or ReadFields, and
 * reports through Store whether its values were accepted; the button handlers act on that result.
 */
#include "korvo/measure/korvo_graph_setup_dlg.h"

#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "korvo/measure/korvo_graph_window.h"
#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"

KorvoGraphSetupDlg::KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title,
                                       KorvoGraphWindow* graph)
    : wxDialog(parent, templateId, title), graph_(graph) {
    // The handler does not call Skip, so wxDialog's own OK handling cannot close the dialog after
    // a refused Store.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Without a graph the settings are still stored; only Updated is left out, because it
        // dereferences graph_.
        if (Store() && graph_) Updated();
    }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDefaults(); }, kDefault);
}

wxSizer* KorvoGraphSetupDlg::MakeButtons() {
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (const auto& [id, text] : {std::pair<int, const char*>{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"},
                                   {kUpdate, "Update"}, {kDefault, "Default"}})
        buttons->Add(new wxButton(this, id, wxString::FromUTF8(text)), 0, wxEXPAND | wxBOTTOM, 4);
    return buttons;
}

void KorvoGraphSetupDlg::Updated() {
    graph_->Rescale();
    graph_->Refresh(false);
}

wxTextCtrl* KorvoGraphSetupDlg::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxCheckBox* KorvoGraphSetupDlg::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }
wxChoice* KorvoGraphSetupDlg::Choice(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }

bool KorvoGraphSetupDlg::Refused(const std::string& refusal) {
    if (refusal.empty()) return false;
    plat::MessageBox(refusal, plat::kBoxOk | plat::kBoxIconWarning, this);
    return true;
}

void KorvoGraphSetupDlg::ShowFields(const Fields& f) {
    for (const FloatEdit& e : f.edits) DlgShowFloat(Edit(e.id), *e.value);
    // The list counts from 0 and decades from 1, so 3 decades select entry 2.
    if (f.decadesId) DlgSelect(Choice(f.decadesId), *f.decades - 1);
    for (const Switch& c : f.checks) Check(c.id)->SetValue(*c.value != 0);
}

// Edits are read one by one into their targets, with no rollback of earlier ones when a later one
// fails.
bool KorvoGraphSetupDlg::ReadFields(const Fields& f) {
    for (const FloatEdit& e : f.edits)
        if (!DlgReadFloat(Edit(e.id), e.lo, e.hi, *e.value)) return false;
    // With nothing selected the old number of decades stays, instead of becoming wxNOT_FOUND + 1 =
    // 0.
    if (f.decadesId && Choice(f.decadesId)->GetSelection() != wxNOT_FOUND)
        *f.decades = Choice(f.decadesId)->GetSelection() + 1;
    for (const Switch& c : f.checks) *c.value = Check(c.id)->GetValue() ? 1 : 0;
    return true;
}
