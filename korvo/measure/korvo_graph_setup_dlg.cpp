#include "korvo/measure/korvo_graph_setup_dlg.h"

#include <utility>

#include <wx/button.h>
#include <wx/sizer.h>

#include "korvo/measure/korvo_graph_window.h"

KorvoGraphSetupDlg::KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title,
                                       KorvoGraphWindow* graph)
    : wxDialog(parent, templateId, title), graph_(graph) {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store() && graph_) Updated();
    }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDefaults(); }, kDefault);
}

wxSizer* KorvoGraphSetupDlg::MakeButtons() {
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (const auto& [id, text] : {std::pair<int, const char*>{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"},
                                   {kUpdate, "Update"}, {kDefault, "Default"}})
        buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
    return buttons;
}

void KorvoGraphSetupDlg::Updated() {
    graph_->Rescale();
    graph_->Refresh(false);
}
