// Colour schemes, pen sets and the small drawing services every graph shares:
// the two global colour schemes with their factory copies, the display flags
// that pick a scheme and a grid style, the picture-size presets of graph
// copies, the program-name stamp and the copy of a window to the clipboard.
#pragma once

#include <array>
#include <cstdint>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include "shell/ui/graph_colors.h"

class wxWindow;

wxColour ColorRefToWx(ColorRef c);
ColorRef WxToColorRef(const wxColour& c);

// Fills both factory copies (window colours from the desktop) and copies each
// into its live scheme.
void SorvGraphColorsSetDefaults();
// The desktop's button face and button text colours, which the factory schemes follow.
ColorRef DesktopButtonFace();
ColorRef DesktopButtonText();

wxPenStyle GridStyleToPenStyle(int gridStyle);

// The narrowest pen a graph draws with on dc, in the DC's logical units: one
// pixel of the device, rounded up to whole units (1 wherever a unit is a
// pixel or more: the screen, a copy, a printer's page). A print preview shows
// the page's picture at less than a pixel a unit; a pen thinner than a pixel
// there leaves columns of a curve out (drawn without antialiasing) or fades.
int DevicePixelPenWidth(const wxDC& dc);
// A pen width of the picture as drawn on dc: width, or DevicePixelPenWidth(dc) when wider.
int GraphPenWidth(const wxDC& dc, int width);

// Makes pens[i] from recipes[i] for i < count (skipping kept ones); 1 when all
// were made, 0 at the first that fails (the rest are then not made). No pen is
// thinner than least (at least 1): a width of 0 (the thinnest line) is made 1
// wide, a pixel of the picture, which a print scales to the page as it does
// the text.
int CreateGraphPens(wxPen* pens, const PenRecipe* recipes, int count, int least = 1);
// Fits pens made from recipes to the DC a drawing goes to: remade at least
// DevicePixelPenWidth(dc) wide when that differs from least, the width they
// were made at least (kept up to date here). Every graph's drawing starts so.
void FitGraphPens(const wxDC& dc, wxPen* pens, const PenRecipe* recipes, int count, int& least);

// The 24 pens of a graph.
class GraphPenSet {
public:
    enum Index {
        kPlot1, kPlot2, kPlot3, kTarget, kMarker, kGrid, kSubgrid, kTick, kCursor,
        kOverlay1, kCount = kOverlay1 + kOverlayColorCount
    };

    GraphPenSet();
    ~GraphPenSet();
    GraphPenSet(const GraphPenSet&) = delete;
    GraphPenSet& operator=(const GraphPenSet&) = delete;

    // All pens from the black-and-white scheme (bwFlag set) or the colour
    // scheme; curves 2 pixels wide when thick is set, else 1. 0 when a pen
    // could not be made.
    int Create(int bwFlag, int thick);
    // Remake every pen from the colour or black-and-white scheme; curve width
    // 2 when thick is set, else 0 (the thinnest line).
    void UseColor(int thick);
    void UseBlackWhite(int thick);
    // The pens from any scheme, with a curve width and grid style of the caller's.
    int CreateFrom(const GraphColors& colors, int curveWidth, int gridStyle);
    // The pens as drawn on dc: each as made, or one pixel of dc's device wide
    // when that is wider (DevicePixelPenWidth). Every drawing starts with it.
    void FitTo(const wxDC& dc);

    const wxPen& Pen(int index) const { return pens_.at(static_cast<std::size_t>(index)); }
    // Overlay pen k, 0-based.
    const wxPen& Overlay(int k) const { return Pen(kOverlay1 + k); }

private:
    std::array<wxPen, kCount> pens_;
    std::array<PenRecipe, kCount> recipes_{};  // what the pens were made from
    int least_ = 1;                            // the width the pens were fitted to
};

// Picture-size presets of graph copies and prints; an index outside 0..6
// gives the first.
void GetGraphSizeRect(int index, wxRect* rect);

// Copies the window's client image to the clipboard as a bitmap. 0 for a null
// window, else 1.
int CopyBitmapToClipboard(wxWindow* window);

// Stamps the program's name ("SORV" unless another is given) at (x, y), across
// or letter below letter (a pitch of the text height less 2), keeping the DC's
// text colour and font as they were.
void DrawProgramName(wxDC* dc, ColorRef textColor, const wxFont& font, int x, int y, int vertical,
                     const char* name = "SORV");
