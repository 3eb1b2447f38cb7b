// What the sample-trace windows share beside their navigation state
// (PirNavigation): the min/max column trace, the translation of keys, the
// pointer's drag modes and the zoom, gain, offset and scroll controls. The
// impulse-response view and the time-record graph both use these.
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include <functional>
#include <string>

#include "shell/core/pir_nav.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/plot_mapper.h"

class wxWindow;

// The trace of `data` column by column in `plot`: one line per sample when
// zoomed in (with eight-pixel marks in `markColour` at 8 pixels per sample),
// the min/max of each column's samples when zoomed out. With `outsideGate`
// the part outside cursor and marker is drawn with that pen.
void DrawSampleTrace(wxDC& dc, CPlotMapper& mapper, const wxRect& plot, const PirNavigation& nav, const float* data,
                     int count, const wxPen& pen, const wxPen* outsideGate, const wxColour& markColour,
                     bool withOffset);

// The axes of a trace in volts: the frame, five vertical grid lines at fifths
// of the width and five horizontal ones (the centre and ±1/6, ±2/6 of the
// height), the title "<title> (<prefix><unit>)" above the plot, each
// horizontal line labelled "%8.<decimals>f" of (offset + pixels above the
// centre)·perPixel in the prefix's unit, and the vertical lines labelled with
// their sample's time ("%8.2f" ms) or index.
struct TraceAxisText {
    std::string title;       // "Time record"
    std::string unit;        // "V"
    double perPixel = 1.0;   // the value of one pixel (gain·volts per unit)
    int decimals = 2;
    bool xInMs = true;
    double msPerSample = 0.0;
    const char* programName = "SORV";  // stamped beside the plot
};
void DrawTraceAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const PirNavigation& nav,
                   const TraceAxisText& text);
// The cursor and marker lines inside the plot and the read-out line below
// it: the cursor's text at its left, the gate's (when there is a marker) from its middle.
void DrawTraceReadout(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const PirNavigation& nav,
                      const std::string& cursorText, const std::string& gateText);

// A whole trace window after its layout: the bands filled, the axes, the
// read-out, the trace of `data` (the navigation's count; offset applied),
// "Zoom p:s" above the plot's right end and the program name beside it.
void DrawTraceGraph(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, PirNavigation& nav,
                    CPlotMapper& mapper, const float* data, const TraceAxisText& text, const std::string& cursorText,
                    const std::string& gateText);

// Key events to the navigation's key table; left and right Shift are told
// apart by their raw codes. False for a key release (after noting the Shift state).
bool TraceKeyFromEvent(const wxKeyEvent& event, NavKey& key, NavModifiers& mods);


// The bar and dialog controls: offset spin 1309 and Null 1089, gain spin 1312
// and Max/Min 1083/1084, zoom spin 1085 and Max/Min 1087/1088, scroll spin
// 1086, cursor to peak 1499. `delta` is the spin's change (0 for a button).
// False for another id, or when nothing changed.
bool TraceControl(PirNavigation& nav, int id, int delta);

// Pointer handling of a trace window: left click or drag in the plot sets
// the cursor (scrolling past the edges), right click or drag the marker,
// dragging the bottom band scrolls, dragging the left band shifts; a right
// double click in the plot removes the marker.
class TracePointer {
public:
    enum class Action { kNone, kRedraw, kToggleX, kToggleY };
    Action Handle(const wxMouseEvent& event, wxWindow* window, PirNavigation& nav, const wxRect& plot,
                  const wxRect& bottomBand, const wxRect& leftBand);
    void CaptureLost() { dragMode = 0; }
    int dragMode = 0;  // 0 none, 1 cursor, 2 scroll, 3 shift, 4 marker

private:
    int dragX_ = 0, dragY_ = 0, leftOut_ = 0, rightOut_ = 0;
};

// Binds a trace window's keys and mouse ahead of the graph base's handlers:
// a key goes to `key` and its answer is applied (the toolkit's own handling,
// a redraw, a repaint with erase); the pointer works on `nav` over the last
// layout (the left band drags the offset when `leftBandShifts`), and a right
// click on the time band switches `xInMs`.
void BindTraceEvents(GraphWindow& graph, TracePointer& pointer, PirNavigation& nav, bool& xInMs, bool leftBandShifts,
                     std::function<NavResult(NavKey, NavModifiers)> key);
