// The setup dialog of a graph of Korvo's measuring windows: the member's
// fields at the left, the buttons OK, Cancel, Update (1148) and Default
// (1147) at the right. OK stores the fields and closes (the graph's owner
// then rescales it); Update stores, rescales and repaints the graph and stays
// open; Default shows the default copy's values in the fields only; Cancel
// stores nothing. A Store that refuses (after its message) keeps the dialog
// open.
#pragma once

#include <string>

#include <wx/dialog.h>

class KorvoGraphWindow;
class wxCheckBox;
class wxSizer;
class wxTextCtrl;

class KorvoGraphSetupDlg : public wxDialog {
public:
    static constexpr int kUpdate = 1148, kDefault = 1147;

    KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title, KorvoGraphWindow* graph);

    wxTextCtrl* Edit(int id) const;
    wxCheckBox* Check(int id) const;

protected:
    // The derived constructor's last step: its fields beside the buttons, the
    // dialog sized to fit.
    void Finish(wxSizer* fields);
    // The fields into the settings record; false after a message.
    virtual bool Store() = 0;
    // The default copy's values into the fields.
    virtual void ShowDefaults() = 0;
    // After Update stored: the graph reads its settings and repaints.
    virtual void RedrawGraph();
    // The check of the values read: true for "", else false after the
    // refusal was shown.
    bool Accepted(const std::string& refusal);

    KorvoGraphWindow* graph_;
};
