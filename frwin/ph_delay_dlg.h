// "Delay for phase estimation": sets the delay the frequency-response windows
// remove from phase and group delay. The spin and Update store the value at
// once and invalidate the graph (which recomputes on its next paint); OK
// stores and closes; Cancel closes and keeps what the spin or Update stored.
#pragma once

#include <wx/dialog.h>

#include "frwin/ph_delay_model.h"

class wxSpinEvent;
class wxTextCtrl;

class CDlgPhDelay : public wxDialog {
public:
    static constexpr int kTemplateId = 260;
    enum Id { kDelayEdit = 1470, kDelaySpin = 1508, kUpdate = 1204 };

    // graph: the window repainted when the delay changes (may be null);
    // params: where the delay is read at opening and stored.
    CDlgPhDelay(wxWindow* parent, wxWindow* graph, PirAnalysisParams* params = nullptr);

    PhDelayValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

    wxTextCtrl* DelayEdit() const { return edit_; }

private:
    void Store();
    void OnSpin(wxSpinEvent& event);
    void OnUpdate(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    wxWindow* graph_;
    PirAnalysisParams* params_;
    wxTextCtrl* edit_ = nullptr;
};
