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

class wxWindow;

// A colour word: 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
wxColour ColorRefToWx(ColorRef c);
ColorRef WxToColorRef(const wxColour& c);

inline constexpr int kOverlayColorCount = 15;

// A colour scheme: 30 colour words and the individual-overlay-colours flag.
struct GraphColors {
    ColorRef plot1 = 0, plot2 = 0, plot3 = 0;
    ColorRef grid = 0, subgrid = 0, tick = 0, cursor = 0, marker = 0;
    ColorRef graphBackground = 0;
    ColorRef windowBackground = 0, windowText = 0, windowFrame = 0, windowFrame2 = 0, windowGrey = 0;
    ColorRef target = 0;
    std::array<ColorRef, kOverlayColorCount> overlay{};
    // 1: each overlay pen has its own colour; 0: every overlay takes overlay[0].
    std::int32_t distinctOverlayColors = 1;

    // Colour of overlay k (0-based) as the pens and lists show it.
    ColorRef OverlayColor(int k) const;
    bool operator==(const GraphColors&) const = default;
};
static_assert(sizeof(GraphColors) == 31 * 4, "a colour scheme is 31 words");

// Factory schemes. btnFace and btnText are the desktop's button face and
// button text colours, which the colour scheme's window colours follow.
void MakeGraphColorsDefaults(ColorRef btnFace, ColorRef btnText, GraphColors& colour,
                             GraphColors& blackWhite);

GraphColors* SorvGraphColorsGet();
GraphColors* SorvBWGraphColorsGet();
GraphColors* SorvGraphColorsDefaultsGet();
GraphColors* SorvBWGraphColorsDefaultsGet();
// Fills both factory copies (window colours from the desktop) and copies each
// into its live scheme.
void SorvGraphColorsSetDefaults();
// The scheme graphs use now: black-and-white when the flag is set.
const GraphColors& SorvActiveGraphColors();

// Display flags shared by every graph (GUI thread only).
int SorvIsBWBkgColorGet();
void SorvIsBWBkgColorSet(int value);
// Pen style of grid and sub-grid lines: 0 solid, 2 dotted (1 dashed, 3 dash-dot,
// 4 dash-dot-dot, 5 invisible).
int SorvGridStyleGet();
void SorvGridStyleSet(int value);
int SorvThickPenGet();
int SorvDenseFrLabelsGet();
// Decimal separator of CSV exports as a character code: 46 '.', 44 ','.
int SorvDecimalSeparatorGet();
void SorvDecimalSeparatorSet(int value);

wxPenStyle GridStyleToPenStyle(int gridStyle);

// The choices of the graph-copy dialog, kept for the rest of the run (zero at
// start, never saved).
struct UserInpText {
    std::int32_t sizeIndex = 0;  // 0 the current screen size, 1..5 a GetGraphSizeRect preset
    std::int32_t addFlag = 0;    // add the file name and date
};
UserInpText* SorvUserInpTextGet();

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

    const wxPen& Pen(int index) const { return pens_.at(static_cast<std::size_t>(index)); }
    // Overlay pen k, 0-based.
    const wxPen& Overlay(int k) const { return Pen(kOverlay1 + k); }

private:
    std::array<wxPen, kCount> pens_;
};

// Picture-size presets of graph copies and prints; an index outside 0..6
// gives the first.
void GetGraphSizeRect(int index, wxRect* rect);

// Copies the window's client image to the clipboard as a bitmap. 0 for a null
// window, else 1.
int CopyBitmapToClipboard(wxWindow* window);

// Stamps "SORV" at (x, y), across or letter below letter, keeping the DC's
// text colour and font as they were.
void DrawProgramName(wxDC* dc, ColorRef textColor, const wxFont& font, int x, int y, int vertical);
