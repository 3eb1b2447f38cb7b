// The graph of the directivity window: draws the program's directivity data
// set in one of six plot types. The two polar diagrams show the selected
// third-octave band's level against angle with the legend and the Q / DI /
// −6 dB readout and the frozen overlay curves; the waterfalls show the whole
// set as stacked curves with hidden lines (directivity_waterfall_view.cpp);
// the sonogram and the contour plot say that they are not built yet. The view takes no input of its own: the window sets
// `display` and the palette and repaints. What it draws is computed by
// decay/directivity_plot.h.
#pragma once

#include <string>
#include <vector>

#include <wx/pen.h>

#include "decay/contour.h"
#include "decay/ui/decay_graph.h"
#include "decay/directivity_overlays.h"
#include "decay/directivity_map.h"
#include "decay/directivity_plot.h"

class CDirectivityData;

class CDirectivityView : public DecayGraph {
public:
    // The set it draws (null: the program's one); the display from DirectivityParams.
    explicit CDirectivityView(CDirectivityData* data = nullptr);

    CDirectivityData& Data() const { return *data_; }

    // The grid and sub-grid pens and the pen set (with the thick-line flag)
    // from the scheme SorvIsBWBkgColorGet names; 0 when a pen cannot be made.
    int CreatePens();
    // The palette of a type (outside 0 ... 3: Jet), reversed; smooth, or in 10 flat levels.
    void SetPalette(int type);
    void SetPaletteStepped(int type);
    // The dB range, held to 5 ... 80.
    void SetDbRange(float rangeDb);
    void SetSelectedBand(int band, float frequency);

    void Draw(wxDC& dc, const wxRect& area) override;
    bool ThickLines() const override { return display.thickLine; }

    // The diagrams; the view calls them from Draw after the background.
    void DrawPolar(wxDC& dc, const wxRect& area, bool full);
    // A plot type whose drawing is not built yet: its name and a note.
    void DrawNotBuilt(wxDC& dc, const wxRect& area, int plotType);

    // The sonogram and the contour plot (decay/directivity_map_view.cpp).
    // The contour grid of the set: x = lg f, y = the angle, one row per response.
    void BuildContourGrid();
    // The contour lines at 0, -R/10, ..., -9R/10 dB (B-spline output).
    void BuildContours(double rangeDb);
    const ContourGrid& ContourGridRows() const { return contourGrid_; }
    const ContourLines& Contours() const { return contours_; }
    // The labels the last sonogram or contour plot wrote.
    const std::vector<ContourLabelPlace>& LastLabels() const { return labels_; }
    void DrawMap(wxDC& dc, const wxRect& area, bool sonogram);

    DirectivityDisplay display;
    // Of the last polar drawing: its frame and the top value T.
    PolarFrame LastFrame() const { return frame_; }
    double LastTop() const { return top_; }
    // The overlays the legend lists (the overlay manager keeps them).
    virtual int OverlayCount() const { return static_cast<int>(overlays_->size()); }

    // ---- polar overlays and waterfalls ----
    // The frozen curves drawn over the polar diagrams (the process' list).
    PolarOverlayList& Overlays() const { return *overlays_; }
    // Appends the selected band's curve (nothing without band results); 0.
    int AddPolarOverlay();
    // The selected band's curve in place of overlay `index`, keeping its
    // colour; 1 when replaced, else 0.
    int ReplacePolarOverlay(int index);
    // "Waterfall-1" (kind 0) or "Waterfall-2" (kind 1).
    void DrawDirWaterfall(wxDC& dc, const wxRect& area, int kind);
    // Of the last waterfall: its plot and world-to-pixel mapping.
    DecayRect LastWaterfallPlot() const { return waterfallPlot_; }
    PixelMapping LastWaterfallMapping() const { return waterfallMap_; }

protected:
    bool PaintThroughMemDc() const override { return true; }

private:
    void DrawPolarGrid(wxDC& dc, const wxRect& area, bool full, const wxFont& tiny);
    void DrawPolarCurve(wxDC& dc, bool full);
    void DrawPolarOverlays(wxDC& dc, bool full);
    void DrawPolarPath(wxDC& dc, const std::vector<PolarStep>& path, const wxPen& pen);
    void DrawPolarLegend(wxDC& dc, const wxRect& area, bool full, const wxFont& tiny);
    void MakeGridPens();

    CDirectivityData* data_;
    wxPen gridPen_, subGridPen_;
    bool gridPensBw_ = false;
    PolarOverlayList* overlays_;
    DecayRect waterfallPlot_;
    PixelMapping waterfallMap_;
    PolarFrame frame_{0, 0, 0};
    double top_ = 0;
    ContourGrid contourGrid_;
    ContourLines contours_;
    std::vector<ContourLabelPlace> labels_;
};
