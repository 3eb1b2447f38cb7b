// "Magnitude/Distortion Graph Setup" of the distortion window: the magnitude
// axis, the frequency limits, the time-bandwidth flag, the thick pen and the
// three harmonics shown, over FrDistParValues. Update stores them in the
// settings and the graph, renews the pens and redraws (the dialog stays open);
// OK stores them in the settings and closes (the window then hands them to
// the graph).
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "frwin/fr_dist_model.h"

class CFrDistView;
class wxCheckBox;
class wxTextCtrl;

class CFrDistParamsDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 1312;
    enum Id {
        kHigh = 1049, kLow = 1047, kMagRange = 1043, kMagTop = 1045, kTimeBandwidth = 1290, kThickLine = 1320,
        kShowD2 = 1382, kShowD3 = 1383, kShowD4 = 1384, kViewAll = 1052, kDefault = 1300, kUpdate = 1079
    };

    // afterUpdate: what the window does after Update (check mark, pens, redraw).
    CFrDistParamsDlg(wxWindow* parent, CFrDistView& graph, std::function<void()> afterUpdate = {});

    FrDistParValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    void OnViewAll(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnUpdate(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    CFrDistView& graph_;
    std::function<void()> afterUpdate_;
    wxTextCtrl *high_, *low_, *magRange_, *magTop_;
    wxCheckBox *timeBandwidth_, *thickLine_, *showD2_, *showD3_, *showD4_;
};
