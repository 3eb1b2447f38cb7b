// The document's small dialogs: File Info (142: the curve's summary and the
// note, which OK takes when it was edited), Scale Magnitude Level (143: a
// level of -100..100 dB and whether the harmonics follow), and Korvo's
// layouts of the shared LF box diffraction (153) and CSV format (178) dialogs.
#pragma once

#include <wx/dialog.h>

#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/diffr_eq_dlg.h"

class CKorvoDoc;
class wxCheckBox;
class wxTextCtrl;

class CFileInfo : public wxDialog {
public:
    CFileInfo(wxWindow* parent, CKorvoDoc& doc);
    wxTextCtrl* Note() const { return note_; }

private:
    void OnOK(wxCommandEvent&);
    CKorvoDoc& doc_;
    wxTextCtrl* note_ = nullptr;
};

class ScaleMagnDlg : public wxDialog {
public:
    ScaleMagnDlg(wxWindow* parent, CKorvoDoc& doc);
    float level = 0.0f;     // dB
    int alsoDistortion = 0;  // the harmonics are scaled too
    wxTextCtrl* Level() const { return level_; }
    wxCheckBox* AlsoDistortion() const { return also_; }

private:
    void OnOK(wxCommandEvent&);
    CKorvoDoc& doc_;
    wxTextCtrl* level_ = nullptr;
    wxCheckBox* also_ = nullptr;
};

// "LF Box Diffraction" with Korvo's template and ids (combo 1204, edits 1266, 1099).
DiffrEqLayout KorvoDiffrEqLayout();
// "CSV decimal format" (178) with the separator combo 1228 over KorvoDecimalSep.
CsvFormatLayout KorvoCsvFormatLayout();
