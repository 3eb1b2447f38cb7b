// The axes of the frequency-response family's graphs as the DFT graph draws
// them: the horizontal grid with its numbers left of the plot, the decade and
// sub-decade lines of a log frequency axis with their labels below it (dense
// labels included), and the double line along the bottom that marks the band
// a gate cannot resolve. The mapper's world rectangle is set by the caller
// (x in log10 Hz).
#pragma once

#include <functional>
#include <string>

#include "shell/ui/graph_window.h"

// Lines at bottom + i·division (i < divisions) with the grid pen, numbers for
// i = 0 … divisions right-aligned 3 pixels left of the plot in `labelColour`.
void DrawFrValueGrid(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                     const wxColour& labelColour, float low, float high, float bottom, float top, int divisions,
                     const std::function<std::string(float)>& label);
// Decades with the grid pen and a label, 2 … 9 with the sub-grid pen (2 and 5
// labelled when dense labels are on).
void DrawFrFrequencyGrid(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                         const wxColour& labelColour, float low, float high, float bottom, float top);
// Two lines with the cursor pen 3 and 4 pixels above the plot's bottom edge,
// from its left edge to the x of `limit`.
void DrawFrLimitBar(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                    float limit);
