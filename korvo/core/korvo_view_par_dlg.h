// "Graph Setup" (dialog 135) of Korvo's frequency-response view over
// KorvoViewParValues: top, range, the frequency limits, the pressure unit, the
// plot type and the distortion curves shown; Fit to graph top, Default,
// Update (written and drawn at once) and OK (into the record; the view takes
// it after the dialog closed).
#pragma once

#include <wx/dialog.h>

#include "korvo/core/korvo_view_par.h"

class CKorvoView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace korvoid {
inline constexpr int kParDialog = 135, kParTop = 1037, kParRange = 1035, kParHigh = 1039, kParLow = 1038,
                     kParUnits = 1203, kParPlotType = 1020, kParThd = 1069, kParD2 = 1074, kParD3 = 1080,
                     kParD4 = 1081, kParD5 = 1093, kParD6 = 1101, kParFit = 1135, kParDefault = 1046,
                     kParUpdate = 1048;
}  // namespace korvoid

class CKorvoViewPar : public wxDialog {
public:
    explicit CKorvoViewPar(CKorvoView& view);

    wxTextCtrl* Edit(int id) const;
    wxChoice* Choice(int id) const;
    wxCheckBox* Check(int id) const;

    // The fields shown and read back; Read shows the range message and keeps
    // the dialog open on a bad field.
    void ShowValues(const KorvoViewParValues& v);
    bool Read(KorvoViewParValues& v);

private:
    void OnFit(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnUpdate(wxCommandEvent&);
    void OnOK(wxCommandEvent&);

    CKorvoView& view_;
};
