/*
 * Builds the shared body of the setup dialogs from sizers. A caller passes one vertical sizer to
 * AddAxisSetupFields, may add controls of its own to it, and ends with AddAxisSetupButtons, which
 * hands the sizer to the dialog and fits it. The returned AxisSetupEdits holds plain pointers to
 * the edits, which EnableAxisSetupGroups later uses to grey out groups.
 */
#include "frwin/axis_setup_layout.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

AxisSetupEdits AddAxisSetupFields(wxDialog* dlg, wxBoxSizer* top, const char* magTopLabel, const char* magRangeLabel) {
    auto group = [&](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, dlg, wxString::FromUTF8(title));
        top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
        return box;
    };
    // The label takes all spare width (proportion 1) and the edit keeps its 100 pixels, so the
    // edits line up at the right. Both are children of the static box, not of the dialog, as
    // wxWidgets recommends for a wxStaticBoxSizer.
    auto field = [](wxStaticBoxSizer* box, int id, const char* label) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        auto* edit = new wxTextCtrl(box->GetStaticBox(), id, wxS(""), wxDefaultPosition, wxSize(100, -1));
        row->Add(edit, 0);
        box->Add(row, 0, wxEXPAND | wxALL, 2);
        return edit;
    };
    AxisSetupEdits e{};
    auto* magnitude = group("Magnitude (dB)");
    e.magTop = field(magnitude, 1045, magTopLabel);
    e.magRange = field(magnitude, 1043, magRangeLabel);
    auto* phase = group("Phase (deg)");
    e.phaseTop = field(phase, 1269, "Ph top");
    e.phaseRange = field(phase, 1270, "Ph range");
    auto* gd = group("Group delay (ms)");
    e.gdTop = field(gd, 1266, "Gd top");
    e.gdRange = field(gd, 1267, "Gd range");
    auto* freq = group("Frequency range (Hz)");
    e.low = field(freq, 1047, "Low freq");
    e.high = field(freq, 1049, "High freq");
    return e;
}

void AddAxisSetupButtons(wxDialog* dlg, wxBoxSizer* top) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dlg, 1052, wxS("View all")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dlg, 1300, wxS("Default")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dlg, 1079, wxS("Update")), 0, wxRIGHT, 12);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(dlg, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(dlg, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // This has to come last: the fit counts only what `top` holds by now. The dialog owns the
    // sizer from here on.
    dlg->SetSizerAndFit(top);
}

// The low and high frequency edits are left alone, as their range applies to every quantity.
void EnableAxisSetupGroups(const AxisSetupEdits& e, bool magnitude, bool phase, bool groupDelay) {
    for (wxTextCtrl* w : {e.magTop, e.magRange}) w->Enable(magnitude);
    for (wxTextCtrl* w : {e.phaseTop, e.phaseRange}) w->Enable(phase);
    for (wxTextCtrl* w : {e.gdTop, e.gdRange}) w->Enable(groupDelay);
}
