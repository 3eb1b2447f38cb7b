#include "korvo/measure/korvo_graph_setup_dlg.h"

#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "korvo/measure/korvo_graph_window.h"
#include "platform/message_box.h"

KorvoGraphSetupDlg::KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title,
                                       KorvoGraphWindow* graph)
    : wxDialog(parent, templateId, title), graph_(graph) {}

void KorvoGraphSetupDlg::Finish(wxSizer* fields) {
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (auto [id, text] : {std::pair<int, const char*>{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}, {kUpdate, "Update"},
                            {kDefault, "Default"}})
        buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fields, 0, wxALL, 8);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store() && graph_) RedrawGraph();
    }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDefaults(); }, kDefault);
}

void KorvoGraphSetupDlg::RedrawGraph() {
    graph_->Rescale();
    graph_->Refresh(false);
}

wxTextCtrl* KorvoGraphSetupDlg::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxCheckBox* KorvoGraphSetupDlg::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }

bool KorvoGraphSetupDlg::Accepted(const std::string& refusal) {
    if (refusal.empty()) return true;
    plat::MessageBox(refusal, plat::kBoxOk | plat::kBoxIconWarning, this);
    return false;
}
