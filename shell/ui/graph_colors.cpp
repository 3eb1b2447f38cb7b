/*
 * Holds the live colour schemes, their factory copies and the display flags as globals behind
 * plain accessors. The getters return pointers to the live objects, so a write through them is
 * seen by the next reader, and nothing here locks. The schemes hold all-zero colours until the
 * defaults are set, so that has to happen before the first graph is drawn.
 */
#include "shell/ui/graph_colors.h"

ColorRef GraphColors::OverlayColor(int k) const {
    // An index outside 0 to 14 falls back to the first overlay, so 15 gives the colour of 0.
    if (k < 0 || k >= kOverlayColorCount) k = 0;
    return distinctOverlayColors ? overlay[static_cast<std::size_t>(k)] : overlay[0];
}

// Overwrites both schemes completely. Only the colour scheme follows the two desktop colours; the
// black-and-white one is fixed. The words hold red in the low byte, so 0x0020C0 is red C0, green
// 20 and blue 0.
void MakeGraphColorsDefaults(ColorRef btnFace, ColorRef btnText, GraphColors& c, GraphColors& bw) {
    c = GraphColors{};
    c.plot1 = 0x00FF00;
    c.plot2 = 0xA0A0A0;
    c.plot3 = 0x0020C0;
    c.grid = 0x208000;
    c.subgrid = 0x104000;
    c.tick = 0x000000;
    c.cursor = 0x00C0C0;
    c.marker = 0x0000C0;
    c.graphBackground = 0x000000;
    c.windowBackground = btnFace;
    c.windowText = btnText;
    c.windowFrame = btnText;
    // Black button text gives this frame colour a red of its own; any other text colour is used as
    // it is.
    c.windowFrame2 = btnText == 0 ? 0x0000C0 : btnText;
    c.windowGrey = 0xC0C0C0;
    c.target = 0x2020C0;
    c.overlay = {0x00C0C0, 0x81FFFF, 0xC0C0C0, 0xC05CFF, 0x4080FF, 0xFF8080, 0x8020A4, 0x0000FF,
                 0x80C020, 0x20A420, 0x808080, 0xC08040, 0xFFFF00, 0xFF80FF, 0xC00080};
    c.distinctOverlayColors = 1;

    bw = GraphColors{};
    bw.plot1 = 0x000000;
    bw.plot2 = 0x008080;
    bw.plot3 = 0x2020FF;
    bw.grid = 0x808080;
    bw.subgrid = 0xC0C0C0;
    bw.tick = 0x000000;
    bw.cursor = 0x00C0C0;
    bw.marker = 0x0000C0;
    bw.graphBackground = 0xFFFFFF;
    bw.windowBackground = 0xFFFFFF;
    bw.windowText = 0x000000;
    bw.windowFrame = 0x000000;
    bw.windowFrame2 = 0x0000C0;
    bw.windowGrey = 0x000000;
    bw.target = 0x2020C0;
    bw.overlay = {0x808000, 0xFF8000, 0x5C005C, 0x404080, 0x5CC000, 0x5C5C00, 0x0000FF, 0x805C5C,
                  0x5C00C0, 0xFF0000, 0x80005C, 0x008080, 0x5CFF00, 0x808080, 0x404040};
    bw.distinctOverlayColors = 1;
}

namespace {
GraphColors gColors, gBWColors, gColorsDefaults, gBWColorsDefaults;
int gIsBWBkgColor = 0;
int gGridStyle = 0;
int gThickPen = 0;
int gDenseFrLabels = 1;
int gDecimalSeparatorChar = '.';
UserInpText gUserInpText;
}  // namespace

UserInpText* SorvUserInpTextGet() { return &gUserInpText; }

GraphColors* SorvGraphColorsGet() { return &gColors; }
GraphColors* SorvBWGraphColorsGet() { return &gBWColors; }
GraphColors* SorvGraphColorsDefaultsGet() { return &gColorsDefaults; }
GraphColors* SorvBWGraphColorsDefaultsGet() { return &gBWColorsDefaults; }

// The reference stays with one scheme. After the flag changes, a caller has to ask again to get
// the other.
const GraphColors& SorvActiveGraphColors() { return gIsBWBkgColor ? gBWColors : gColors; }

int SorvIsBWBkgColorGet() { return gIsBWBkgColor; }
void SorvIsBWBkgColorSet(int value) { gIsBWBkgColor = value; }
int SorvGridStyleGet() { return gGridStyle; }
void SorvGridStyleSet(int value) { gGridStyle = value; }
int SorvThickPenGet() { return gThickPen; }
int SorvDenseFrLabelsGet() { return gDenseFrLabels; }
int SorvDecimalSeparatorGet() { return gDecimalSeparatorChar; }
void SorvDecimalSeparatorSet(int value) { gDecimalSeparatorChar = value; }

// The factory copies are filled first because the live schemes are copied from them. Changes made
// to the live schemes are lost.
void SorvGraphColorsSetDefaults(ColorRef btnFace, ColorRef btnText) {
    MakeGraphColorsDefaults(btnFace, btnText, *SorvGraphColorsDefaultsGet(), *SorvBWGraphColorsDefaultsGet());
    *SorvGraphColorsGet() = *SorvGraphColorsDefaultsGet();
    *SorvBWGraphColorsGet() = *SorvBWGraphColorsDefaultsGet();
}
