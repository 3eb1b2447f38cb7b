// What the two decay graph windows share: the display state (range, palette,
// contoured, coloured waterfall, grid), the fonts and character cell, the
// drawing surface the pixel primitives write into, and the two drawings of
// the common scheme: the waterfall of stacked curves and the sonogram. The
// geometry is decay/decay_render.h's; this class only puts it on a DC.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/image.h>

#include "decay/decay_render.h"
#include "shell/ui/color_map.h"
#include "shell/ui/graph_window.h"

class DecayGraph : public GraphWindow {
public:
    explicit DecayGraph(const char* windowClassName);

    // The dB range the drawings use, held to 5 ... 70 dB (or the graph's own upper limit).
    void SetRange(float rangeDb) { range_ = DecayHeldRange(rangeDb, maxRange_); }
    float Range() const { return range_; }
    // The palette, always reversed (index 0 the colour of 0 dB): smooth, or in
    // flat levels (13 unless a graph asks for another count). A type outside
    // the list shows the first ("Jet").
    void SetPalette(int type);
    void SetSteppedPalette(int type, int levels = 13);
    int PaletteType() const { return paletteType_; }
    const ColorMapTable& Palette() const { return palette_; }
    // The palette refilled for the type, stepped while contoured is set.
    void ApplyPalette(int type, bool contouredLevels);

    // The scheme's colours as the drawings use them: background (word 8),
    // text (word 13), curve (word 0) and grid (word 3).
    wxColour Background() const;
    wxColour TextColour() const;
    wxColour CurveColour() const;
    wxColour GridColour() const;
    wxColour GraphBackground() const override { return Background(); }
    // The copy's footer: background and text as the drawing's.
    wxColour WindowColor(int k) const override;
    void UseColor() { SetColor(); }
    void UseBlackWhite() { SetBlackWhite(); }

    int drawMode = 0;  // the view's own list; a value outside it draws its first entry
    bool coloredWaterfall = true;
    bool contoured = false;
    bool grid = false;

    // Character cell of the last drawing (SetupFonts).
    int CharWidth() const { return cw_; }
    int CharHeight() const { return ch_; }
    const CPlotMapper& Mapper() const { return mapper_; }

protected:
    // Fonts for the drawing rectangle and the character cell: "01234567" in the
    // medium font, or in the small one below 700 x 500 pixels.
    void SetupFonts(wxDC& dc, const wxRect& area);
    bool SmallRect(const wxRect& area) const { return area.width < 700 || area.height < 500; }

    // The drawing surface of the pixel primitives: the area filled with the
    // background; Pixels() writes palette entries (or the single colour for -1);
    // FlushPixels puts it on the DC under everything drawn after.
    void BeginPixels(const wxRect& area);
    PixelSetter Pixels();
    void SetSingleColour(const wxColour& c) { single_ = c; }
    void FillPixels(int left, int top, int right, int bottom, int index);
    void FlushPixels(wxDC& dc, const wxRect& area);

    // The waterfall of the common scheme.
    struct CommonWaterfall {
        int curves = 0, points = 0;
        WaterfallLevel level;  // (curve from the front, point)
        double depthY = 0;     // dy
        std::string title;
        // Depth axis: the span at the front, its format and unit, the label at the back.
        double span = 0;
        const char* spanFormat = "%4.1f";
        const char* unit = "";
        const char* zeroLabel = "0.0";
        // Frequency axis under the front curve: log (lg f) or linear from fFirst to fLast.
        bool logAxis = true;
        double fFirst = 1, fLast = 2;
        std::string gateLabel;  // empty: none
    };
    void DrawCommonWaterfall(wxDC& dc, const wxRect& area, const CommonWaterfall& w);

    // The sonogram of the common scheme.
    struct Sonogram {
        int rows = 0, points = 0;
        std::vector<double> worldX;  // lg f (or f on a linear axis) of every point
        WaterfallLevel level;        // (row, point)
        std::string title;
        bool logAxis = true;
        double fFirst = 1, fLast = 2;  // the axis' ends (world x: their lg on a log axis)
        std::function<std::string(int k)> timeLabel;  // k = 0 ... 10
        bool wholePixelTenth = false;                 // the tenth of the height in whole pixels
        bool periodsTitle = false;
    };
    void DrawSonogramCommon(wxDC& dc, const wxRect& area, const Sonogram& s);
    // The sonogram's log frequency axis under the plot (world x = lg f): decade
    // ticks 6 pixels long, the others 3 (lines across the plot with the grid),
    // labels at decades, 2 and 5 half a text height th below the plot.
    void DrawLogFrequencyAxis(wxDC& dc, const PixelMapping& map, const DecayRect& p, double fFirst, double fLast,
                              int th);

    // Background and the title only (a result that cannot be drawn).
    void DrawTitleOnly(wxDC& dc, const wxRect& area, const std::string& title);

    // Pieces the burst's own waterfall uses too.
    void DrawTitle(wxDC& dc, const std::string& title, int centreX, int y);
    void DrawLevelAxis(wxDC& dc, const DecayRect& plot, int yTop);
    void DrawColourBarLines(const DecayRect& plot, int yTop);
    void Line(wxDC& dc, int x1, int y1, int x2, int y2);
    // Axes of the waterfalls. Six ticks 5 pixels to the right along the
    // slanted edge of the floor (i = 0 at the front ... 5 at the back), each
    // labelled label(i) 8 pixels right of it; a log frequency axis along that
    // edge (fFront at the front, fBack at the back; decades, 2 ... 9 ticks,
    // labels 10 pixels right at the decades, 2 and 5); and a log frequency
    // axis under the front curve (6-pixel ticks, labels centred 8 pixels below).
    void DrawSlantedTicks(wxDC& dc, int xFront, int yFront, int xBack, int yBack,
                          const std::function<std::string(int)>& label);
    void DrawSlantedLogAxis(wxDC& dc, int xFront, int yFront, int xBack, int yBack, double fFront, double fBack);
    void DrawFrontLogAxis(wxDC& dc, int left, int right, int bottom, double fFirst, double fLast);
    // Text placed by its left, centre or right edge, at its top or its middle.
    enum Align { kLeft, kCentre, kRight };
    void Text(wxDC& dc, const std::string& s, int x, int y, Align align, bool middle = false);
    void DrawProgramNameAt(wxDC& dc, int x, int y);

    // The largest range SetRange keeps.
    float maxRange_ = kDecayMaxRange;
    WaterfallHorizon horizon_;
    CPlotMapper mapper_;
    wxFont small_, medium_;
    int cw_ = 8, ch_ = 14;

private:
    float range_ = 25.0f;
    int paletteType_ = 0;
    ColorMapTable palette_{};
    wxImage image_;
    wxColour single_;
};
