// "Burst Decay": the window over CBurstDecayView that the impulse-response
// view opens for Analysis > Burst decay after its setup. The data set is
// computed once as the window opens (with a progress display); a grid of
// fewer than two frequencies is said once and draws only the title.
#pragma once

#include "decay/ui/burst_decay_view.h"
#include "decay/ui/decay_dlg.h"

class CBurstDecayDlg : public DecayDlg {
public:
    static constexpr int kTemplateId = 238;
    static constexpr int kGraph = 1373;

    explicit CBurstDecayDlg(CPirView& view);

    bool OnInitDialog() override;

    CBurstDecayView graph;

protected:
    wxString CreateFailureText() const override { return wxS("Can't create CsdView object...\n"); }
};

inline constexpr const char* kBurstTooFewFrequencies = "Too few frequencies between the low and high limits!";

// Analysis > Burst decay: the impulse-response check, the setup, on OK the
// gate, then the window modally. True when the window ran.
bool RunBurstDecayWindow(CPirView& view, int command);
