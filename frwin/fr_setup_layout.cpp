/*
 * Builds the shared pieces of the setup dialogs from wxWidgets sizers. A caller makes a group,
 * passes the returned box to AddSetupField for each edit, and adds the button row last, because
 * pieces stack in call order. Parent windows and sizers own what is created, so callers must not
 * delete the returned pointers.
 */
#include "frwin/fr_setup_layout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxStaticBoxSizer* AddSetupGroup(wxWindow* dialog, wxSizer* column, const char* title) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, dialog, wxString::FromUTF8(title));
    column->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    return box;
}

wxTextCtrl* AddSetupField(wxStaticBoxSizer* group, int id, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The label takes the spare width, which lines the edits up at the right. Label and edit are
    // children of the static box, as wxWidgets advises for controls inside one.
    row->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* edit = new wxTextCtrl(group->GetStaticBox(), id, wxS(""), wxDefaultPosition, wxSize(100, -1));
    row->Add(edit, 0);
    group->Add(row, 0, wxEXPAND | wxALL, 2);
    return edit;
}

// Binds no handlers: the dialog handles its three ids, while OK and Cancel use the stock ids that
// wxDialog knows. The spacer pushes those two to the right, which needs the row to expand.
void AddSetupButtons(wxWindow* dialog, wxSizer* column, int viewAllId, int defaultId, int updateId) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog, viewAllId, wxS("View all")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dialog, defaultId, wxS("Default")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dialog, updateId, wxS("Update")), 0, wxRIGHT, 12);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(dialog, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, wxS("Cancel")));
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
}
