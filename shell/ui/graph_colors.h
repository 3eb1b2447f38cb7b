// Colour schemes and display flags shared by every graph, as plain data: the
// two global colour schemes with their factory copies, the flags that pick a
// scheme, a grid style and the CSV decimal separator, and the graph-copy
// choices. No toolkit types here, so computation code and exports can use
// them; graph_style.h adds the drawing side.
#pragma once

#include <array>
#include <cstdint>

// A colour word: 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}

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

// How one graph pen is made: colour, width (0 the thinnest line) and line
// style as a grid-style code (0 solid, see SorvGridStyleGet). A pen with
// `keep` set is left as it is.
struct PenRecipe {
    ColorRef color = 0;
    int width = 0;
    int style = 0;
    bool keep = false;
};

// Factory schemes. btnFace and btnText are the desktop's button face and
// button text colours, which the colour scheme's window colours follow.
void MakeGraphColorsDefaults(ColorRef btnFace, ColorRef btnText, GraphColors& colour,
                             GraphColors& blackWhite);
// Sorv's factory schemes from those colours, both live schemes set to them.
void SorvGraphColorsSetDefaults(ColorRef btnFace, ColorRef btnText);

GraphColors* SorvGraphColorsGet();
GraphColors* SorvBWGraphColorsGet();
GraphColors* SorvGraphColorsDefaultsGet();
GraphColors* SorvBWGraphColorsDefaultsGet();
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

// The choices of the graph-copy dialog, kept for the rest of the run (zero at
// start, never saved).
struct UserInpText {
    std::int32_t sizeIndex = 0;  // 0 the current screen size, 1..5 a GetGraphSizeRect preset
    std::int32_t addFlag = 0;    // add the file name and date
};
UserInpText* SorvUserInpTextGet();
