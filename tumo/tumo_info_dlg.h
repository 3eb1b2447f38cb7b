// File > Info (dialog 158 "File Info"): the document's path, point count and
// frequency range, and its note, which OK takes when it was edited (the
// document is then marked modified).
#pragma once

#include <wx/dialog.h>

class CTumoDoc;
class wxTextCtrl;

inline constexpr int kIdInfoText = 1107, kIdInfoNote = 1108;

class CTumInfo : public wxDialog {
public:
    CTumInfo(wxWindow* parent, CTumoDoc& doc);
    wxTextCtrl* Note() const { return note_; }

private:
    void OnOK(wxCommandEvent&);
    CTumoDoc& doc_;
    wxTextCtrl* note_ = nullptr;
};
