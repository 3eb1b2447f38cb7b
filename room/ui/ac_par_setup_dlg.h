// "Acoustic Parameters Graph Setup" of the parameter graph: the three axis
// pairs and the stepped flag over AcParSetupValues. Update and OK store them
// in the settings and the graph and redraw it; a refused entry keeps the
// dialog open and stores nothing; Cancel keeps what Update stored.
#pragma once

#include <wx/dialog.h>

#include "room/ac_par_graph_model.h"

class CAcParamsView;
class wxCheckBox;
class wxTextCtrl;

class CAcoParGraphSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 265;
    enum Id {
        kRangeSec = 1482, kMinSec = 1483, kRangeMs = 1484, kMinMs = 1485, kRangeDb = 1043, kMinDb = 1487,
        kStepped = 1504, kUpdate = 1204, kDefault = 1111
    };

    CAcoParGraphSetup(wxWindow* parent, CAcParamsView& graph);

    AcParSetupValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    bool Store();

    CAcParamsView& graph_;
    wxTextCtrl *rangeSec_, *minSec_, *rangeMs_, *minMs_, *rangeDb_, *minDb_;
    wxCheckBox* stepped_;
};
