// Drawing steps the room-acoustics graphs share.
#pragma once

#include "shell/ui/graph_window.h"

// The plot frame with the tick pen and the program name beside it; then the
// DC's pen, brush and font are deselected.
void FinishRoomGraph(const GraphWindow& graph, wxDC& dc, const GraphWindow::PlotLayout& l);
