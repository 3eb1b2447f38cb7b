// The directivity view's two waterfalls: the set's responses as stacked
// curves in an oblique view with hidden lines, drawn pixel by pixel through
// the floating horizon, with the frame, both axes, the level axis and its
// colour bar. The curves come from DirWaterfallCurves.
#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "decay/directivity_data.h"
#include "decay/ui/directivity_view.h"
#include "platform/numbers.h"

void CDirectivityView::DrawDirWaterfall(wxDC& dc, const wxRect& area, int kind) {
    const CDirectivityData& d = *data_;
    const float r = Range();
    const std::vector<DirWaterfallCurve> curves = DirWaterfallCurves(kind, d, r);
    // A set with one response, no angle span or one frequency has no scale: background only.
    if (curves.empty()) return;
    const DirWaterfallWorld world = DirWaterfallWorldOf(kind, d, r);
    const int n = d.responseCount, m = d.frequencyCount;
    const double a0 = d.angles[0], aLast = d.angles[std::size_t(n - 1)], span = aLast - a0;

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const DecayRect p = WaterfallPlotRect(area.width, area.height, cw_, ch_);
    mapper_.SetDeviceArea(&dc, p.left, p.top, p.right, p.bottom);
    mapper_.SetWorldRect(0.0, 0.0, world.right, world.top);
    const PixelMapping map = mapper_.Mapping();
    waterfallPlot_ = p;
    waterfallMap_ = map;

    // The curves, the hidden back edge and the colour bar, pixel by pixel.
    BeginPixels(area);
    horizon_.Reset(area.width, p.bottom);
    const PixelSetter set = Pixels();
    SetSingleColour(CurveColour());
    DrawDirWaterfallCurves(curves, r, display.colouredCurves, map, horizon_, set);
    SetSingleColour(GridColour());
    horizon_.HorizonLine(map.X(world.xo), map.Y(1.9 * r), map.X(world.xo), map.Y(0.9 * r), set);
    if (display.colouredCurves)
        for (int i = 1; i <= 5; ++i) horizon_.LineColored(p.left - i, map.Y(r), p.left - i, p.bottom, 0, 249, set);
    FlushPixels(dc, area);

    // Title over the back of the plot.
    const std::string title = plat::FormatPrintf("Directivity pattern (smoothed 1/%d oct.)", d.smoothing);
    dc.SetFont(medium_);
    const int titleHeight = dc.GetTextExtent(wxString::FromUTF8(title)).y;
    const int xFront = map.X(curves.front().x.back());
    DrawTitle(dc, title, (p.left + 2 * p.right - xFront) / 2, titleHeight / 2);
    dc.SetFont(SmallRect(area) ? small_ : medium_);
    dc.SetTextForeground(TextColour());
    const int th = dc.GetTextExtent(wxS("Ag")).y;

    // The frame.
    dc.SetPen(gridPen_);
    const double x1 = world.x1, xo = world.xo;
    const double frame[][2] = {{0, 0}, {x1, 0}, {x1 + xo, 0.9 * r}, {x1 + xo, 1.9 * r}, {xo, 1.9 * r}, {0, r}, {0, 0}};
    for (int i = 0; i + 1 < 7; ++i)
        Line(dc, map.X(frame[i][0]), map.Y(frame[i][1]), map.X(frame[i + 1][0]), map.Y(frame[i + 1][1]));

    DrawLevelAxis(dc, p, map.Y(r));

    // The front axis under the front curve and the depth axis along the slanted edge.
    const int xEnd = map.X(x1), yBack = map.Y(0.9 * r);
    dc.SetPen(wxPen(GridColour()));
    if (kind == kDirWaterfallByFrequency) {
        for (int i = 0; i <= 5; ++i) {
            const int x = p.left + static_cast<int>(std::lround(0.2 * i * (xEnd - p.left)));
            Line(dc, x, p.bottom, x, p.bottom + 5);
            Text(dc, plat::FormatPrintf("%5.1f", a0 + i * span / 5.0), x, p.bottom + 7, kCentre);
        }
        Text(dc, " deg", (p.left + xEnd) / 2, p.bottom + 7 + th, kCentre);
        Text(dc, "F(Hz)", p.right + 5, yBack - 2 * th, kLeft);
        DrawSlantedLogAxis(dc, xEnd, p.bottom, p.right, yBack, d.frequencies[std::size_t(m - 1)], d.frequencies[0]);
    } else {
        DrawFrontLogAxis(dc, p.left, xEnd, p.bottom, d.frequencies[0], d.frequencies[std::size_t(m - 1)]);
        Text(dc, "Frequency (Hz)", (p.left + xEnd) / 2, p.bottom + th + 10, kCentre);
        DrawSlantedTicks(dc, xEnd, p.bottom, p.right, yBack, [&](int i) {
            const std::string label = plat::FormatPrintf("%5.1f", aLast - i * span / 5.0);
            return i == 0 ? label + " deg" : label;
        });
    }
    dc.SetPen(wxNullPen);

    DrawProgramNameAt(dc, p.right + 5, map.Y(0.9 * r) + map.Y(r) - p.bottom);
    dc.SetFont(wxNullFont);
}
