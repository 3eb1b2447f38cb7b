// "Cumulative Spectral Decay": the window over CsdView that the impulse-
// response view opens for Analysis > Cumulative spectrum after its setup. The
// slices are computed once as the window opens; the display choices are the
// shared decay window's.
#pragma once

#include "decay/ui/csd_view.h"
#include "decay/ui/decay_dlg.h"

class CsdDlg : public DecayDlg {
public:
    static constexpr int kTemplateId = 136;
    static constexpr int kGraph = 1297;

    explicit CsdDlg(CPirView& view);

    bool OnInitDialog() override;

    CsdView graph;

protected:
    wxString CreateFailureText() const override { return wxS("Can't create CsdView object...\n"); }
};

// Analysis > Cumulative spectrum: the setup (STF preset for a time record), on
// OK the gate, then the window modally. True when the window ran.
bool RunCsdWindow(CPirView& view, int command);
