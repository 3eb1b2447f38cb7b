// "SPL statistics and user info" (dialog 256): the statistics head of the
// level history as text, Copy, and the user's note, stored on OK.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/text_copy.h"

class CSplHistory;

class CSplFileInfo : public wxDialog {
public:
    static constexpr int kDialogId = 256;
    static constexpr int kIdStatistics = 1207;
    static constexpr int kIdNote = 1206;
    static constexpr int kIdCopy = 1148;

    CSplFileInfo(wxWindow* parent, CSplHistory& history);

    wxTextCtrl* Statistics() const { return statistics_; }
    wxTextCtrl* Note() const { return note_; }

private:
    void OnCopy(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    CSplHistory& history_;
    wxTextCtrl* statistics_ = nullptr;
    wxTextCtrl* note_ = nullptr;
};
