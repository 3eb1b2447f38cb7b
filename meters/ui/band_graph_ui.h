// What the band meters' graphs share: their window base (margins, the band
// cursor's keys, the overlay footer), and their drawing: the titles above and
// below the plot, the level axis with its sub-grid, grid lines and labels, polylines in
// world units, the cursor line with its read-out, and the frame with the
// program's name. Each graph calls them from its Draw after its layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "meters/meter_overlays.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/plot_mapper.h"

// A band graph: margins of three text lines above and below the plot, Left
// and Right step the cursor within 0 … CursorCount() − 1 and repaint at once,
// Up, Down and the wheel do nothing (the axes move by their spins), no setup
// on the right click, the visible overlays listed in the copy's footer.
class BandGraphWindow : public GraphWindow {
public:
    explicit BandGraphWindow(const char* windowClassName);

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void StepCursorByKey(int direction) override;
    void OnSetupRequest() override {}
    bool UsesOverlayFooter() const override { return true; }

protected:
    // After a key moved the cursor, before the repaint.
    virtual void CursorMoved() {}
    // The footer's names and colours of the visible overlays.
    template <class Record>
    std::vector<FooterOverlay> VisibleOverlays(const MeterOverlays<Record>& overlays) const {
        std::vector<FooterOverlay> list;
        for (const auto& r : overlays.records)
            if (r->visible) list.push_back({r->name, OverlayColour(r->colorIndex)});
        return list;
    }

private:
    wxColour OverlayColour(int colorIndex) const;
    void OnKey(wxKeyEvent& e);
};

// The unit at the top left and the title centred above the plot (large font),
// the axis title right-aligned in the bottom margin (small font).
void DrawBandGraphTitles(GraphWindow& g, wxDC& dc, const wxRect& area, const char* title, const char* unit,
                         const char* axisTitle);
// The level axis bottom … top of ten divisions: with grid style 0 each
// division split into `parts` with the sub-grid pen, then the eleven grid
// lines labelled "%.2f" left of the plot; the mapper already maps the plot.
void DrawBandLevelGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m, double bottom, double top, int parts);
// The frequency axis' ends, Hz.
inline constexpr double kBandGraphLowHz = 16, kBandGraphHighHz = 20000;
// The frequency axis 16 Hz … 20 kHz (world x = log10 f): the third-octave
// centres between the octaves with the sub-grid pen, then the octaves 16,
// 31.5 … 16000 Hz with the grid pen, labelled below the plot.
void DrawBandFrequencyGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m);
// A polyline in world units with the current pen.
void DrawWorldPolyline(CPlotMapper& m, const std::vector<std::pair<double, double>>& points);
// The cursor's vertical line at world x over the plot's height (cursor pen)
// and its read-out in the bottom margin at the plot's left edge + 2.
void DrawBandCursor(GraphWindow& g, wxDC& dc, CPlotMapper& m, const wxRect& area, double x,
                    const std::string& readout);
// The plot's frame (tick pen) and the program's name; pens, brush and font
// deselected.
void FinishBandGraph(GraphWindow& g, wxDC& dc);
