// The cumulative spectral decay graph: holds the slices computed from the
// CSD record when the view is made and draws them as a waterfall (draw mode 0)
// or a sonogram (draw mode 1).
#pragma once

#include <string>

#include "decay/csd_slices.h"
#include "decay/ui/decay_graph.h"

struct CsdParams;

class CsdView : public DecayGraph {
public:
    static constexpr const char* kWindowClass = "GraphCtrlClass";

    // Copies the record's settings (later changes of the record do not reach
    // the view); the slices are computed by Recompute.
    explicit CsdView(const CsdParams& params);

    // Computes the slices once and repaints.
    void Recompute();
    bool Computed() const { return computed_; }

    void Draw(wxDC& dc, const wxRect& area) override;
    void DrawWaterfall(wxDC& dc, const wxRect& area);
    void DrawSonogram(wxDC& dc, const wxRect& area);

    // The drawing's title: CSD or STF, with the smoothing on a smoothed log axis
    // (the waterfall's); the sonogram's never names the smoothing.
    std::string Title(bool withSmoothing) const;

    CsdSlices slices;
    bool shortGate = false;
    float gatedMs = 0.0f;

private:
    bool smooth_;
    bool computed_ = false;
};
