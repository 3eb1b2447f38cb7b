// The drawing the band meters' graphs share: the titles above and below the
// plot, the level axis with its sub-grid, grid lines and labels, polylines in
// world units, the cursor line with its read-out, and the frame with the
// program's name. Each graph calls them from its Draw after its layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/ui/graph_window.h"
#include "shell/ui/plot_mapper.h"

// The unit at the top left and the title centred above the plot (large font),
// the axis title right-aligned in the bottom margin (small font).
void DrawBandGraphTitles(GraphWindow& g, wxDC& dc, const wxRect& area, const char* title, const char* unit,
                         const char* axisTitle);
// The level axis bottom … top of ten divisions: with grid style 0 each
// division split into `parts` with the sub-grid pen, then the eleven grid
// lines labelled "%.2f" left of the plot; the mapper already maps the plot.
void DrawBandLevelGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m, double bottom, double top, int parts);
// A polyline in world units with the current pen.
void DrawWorldPolyline(CPlotMapper& m, const std::vector<std::pair<double, double>>& points);
// The cursor's vertical line at world x over the plot's height (cursor pen)
// and its read-out in the bottom margin at the plot's left edge + 2.
void DrawBandCursor(GraphWindow& g, wxDC& dc, CPlotMapper& m, const wxRect& area, double x,
                    const std::string& readout);
// The plot's frame (tick pen) and the program's name; pens, brush and font
// deselected.
void FinishBandGraph(GraphWindow& g, wxDC& dc);
