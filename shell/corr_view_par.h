// "Frequency Response Graph Setup" (dialog 134) of the frequency-response
// views, thin over FrViewParValues: the level axis, the frequency limits, the
// axis type, the smoothing and the pressure units. It works on a CorrModel
// and the settings record given to it, so the single-channel view opens it
// over theFour1ViewParams and the dual-channel view over theFour2ViewParams.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "analyzer/corr_model.h"
#include "analyzer/fr_view_par_values.h"

class wxChoice;
class wxTextCtrl;

class CCorrViewPar : public wxDialog {
public:
    static constexpr int kTemplateId = 134;
    enum Id { kTop = 1045, kRange = 1043, kFitTop = 1097, kHigh = 1049, kLow = 1047, kViewAll = 1052, kAxis = 1021,
              kFraction = 1023, kUnits = 1323, kDefault = 1054, kUpdate = 1057 };
    // view: the view's model (values come from it, Update writes into it);
    // record and defaults: the settings record and its defaults copy;
    // repaint: the view's repaint at once, returning the graph top the
    // repaint left (it may have fitted it).
    CCorrViewPar(wxWindow* parent, CorrModel& view, FrViewParams& record, const FrViewParams& defaults,
                 std::function<float()> repaint);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    FrViewParValues values;

private:
    CorrModel& view_;
    FrViewParams& record_;
    const FrViewParams& defaults_;
    std::function<float()> repaint_;
    wxTextCtrl* top_;
    wxTextCtrl* range_;
    wxTextCtrl* high_;
    wxTextCtrl* low_;
    wxChoice* axis_;
    wxChoice* fraction_;
    wxChoice* units_;
};

// The dual-channel view's graph setup: the same dialog over theFour2ViewParams.
using CCtfViewPar = CCorrViewPar;
