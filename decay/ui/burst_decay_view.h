// The burst decay graph: computes the burst decay of the gated response once
// (behind the platform's progress dialog) and draws it as "Waterfall_F"
// (curves of time over frequency), "Waterfall_P" (curves of frequency over
// time in periods) or "Sonogram".
#pragma once

#include <string>

#include "decay/burst_decay.h"
#include "decay/ui/decay_graph.h"

struct BurstDecayParams;

class CBurstDecayView : public DecayGraph {
public:
    static constexpr const char* kWindowClass = "BurstDecayView";
    enum Mode { kWaterfallF = 0, kWaterfallP = 1, kSonogram = 2 };

    // Copies the record's inputs; the data set is computed by Recompute.
    explicit CBurstDecayView(const BurstDecayParams& params);

    // BurstDecayCompute behind a progress dialog (over `progressParent`, else
    // the view), normalised; keeps the grid's first and last frequency.
    void Compute(wxWindow* progressParent = nullptr);
    void Recompute(wxWindow* progressParent = nullptr);

    void Draw(wxDC& dc, const wxRect& area) override { DrawInto(dc, area); }
    void DrawInto(wxDC& dc, const wxRect& area);
    void DrawWaterfallByFrequency(wxDC& dc, const wxRect& area);
    void DrawWaterfallByPeriods(wxDC& dc, const wxRect& area);
    void DrawSonogram(wxDC& dc, const wxRect& area);

    // Fewer than two frequencies: nothing but the background and the title.
    bool TooFewFrequencies() const { return data.frequencyCount < 2; }

    BurstDecayData data;
    float firstFrequency = 0.0f, lastFrequency = 0.0f;
    bool gated = false;
    // What the last computation's progress display was given.
    int progressSteps = 0, progressRange = 0;

private:
    const float* samples_;
    int length_;
    float fs_, low_, high_;
    int periods_, points_, resolution_, axisResolution_, useFrComp_;
    bool computing_ = false;
};
