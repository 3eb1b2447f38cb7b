// What the band meters' graph windows draw alike before their curves: the
// title and the unit over the plot, the axis caption, and the grid of a level
// axis over 16 Hz … 20 kHz (the level divisions' sub-grid, the third-octave
// lines, the labelled level and octave lines).
#pragma once

#include <wx/string.h>

#include "shell/ui/graph_window.h"

class wxDC;

// Title (centred over the plot) and unit (at the left of the top margin) in
// the large font and the title colour, "Frequency band (Hz)" in the small
// font at the bottom right; then the mapper set on the plot for log10 f
// from 16 Hz to 20 kHz and bottom … top, and the grid drawn.
void DrawBandGraphAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const wxRect& area,
                       CPlotMapper& mapper, const wxString& title, const wxString& unit, double bottom, double top);
