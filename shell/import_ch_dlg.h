// "Import .wav channel": which channel of a stereo WAV file an import keeps.
#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>

inline constexpr int kIdImportChDlg = 215;
inline constexpr int kIdImportChCombo = 1326;

class CImportChDlg : public wxDialog {
public:
    explicit CImportChDlg(wxWindow* parent);

    int m_channel = 0;  // 0 left, 1 right

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxChoice* Combo() { return combo_; }

private:
    wxChoice* combo_ = nullptr;
};
