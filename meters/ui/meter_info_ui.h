// The meters' file information dialog (256): a statistics text in "Courier
// New" 9 pt with its Copy button, and the user's note, stored on OK when it
// was edited. Each meter gives its caption, its text and the note it keeps.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/text_copy.h"

class CMeterInfoDlg : public wxDialog {
public:
    static constexpr int kDialogId = 256;
    static constexpr int kIdStatistics = 1207;
    static constexpr int kIdNote = 1206;
    static constexpr int kIdCopy = 1148;

    // statistics: lines ending in CR LF; note: shown when not empty, replaced on
    // OK when edited.
    CMeterInfoDlg(wxWindow* parent, const wxString& caption, const std::string& statistics, std::string& note);

    wxTextCtrl* Statistics() const { return statistics_; }
    wxTextCtrl* Note() const { return note_; }

private:
    void OnOk(wxCommandEvent& event);

    std::string& noteField_;
    wxTextCtrl* statistics_ = nullptr;
    wxTextCtrl* note_ = nullptr;
};
