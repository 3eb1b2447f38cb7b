// Graph setup (dialog 131 "Graph  Setup"): the frequency range, the magnitude
// axis and the phase; "View all" takes the curve's range, "Update" applies the
// axis at once (after OK's check), OK checks and hands the values back.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "tumo/tumo_view_model.h"

class wxTextCtrl;
class wxCheckBox;

inline constexpr int kIdParHigh = 1034, kIdParLow = 1033, kIdParMax = 1031, kIdParMin = 1032, kIdParPhase = 1074,
                     kIdParViewAll = 1036, kIdParUpdate = 1038;

class CTumoViewPar : public wxDialog {
public:
    // update: Update's application of the values to the view.
    CTumoViewPar(wxWindow* parent, const TumoViewRanges& ranges, const TumoCurve& curve,
                 std::function<void(const TumoViewRanges&)> update);
    // The ranges after OK: top, bottom and phase always, the frequencies when low < high.
    TumoViewRanges result;
    wxTextCtrl* Edit(int id) const;

private:
    // Reads the fields; false (message shown, dialog open) when one is out of range or the axis is refused.
    bool Read(TumoViewRanges& r, bool withPhase);
    void OnViewAll(wxCommandEvent&);
    void OnUpdate(wxCommandEvent&);
    void OnOK(wxCommandEvent&);

    const TumoCurve& curve_;
    std::function<void(const TumoViewRanges&)> update_;
    wxCheckBox* phase_ = nullptr;
};
