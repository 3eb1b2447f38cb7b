// The directivity view's map plots: the sonogram (level as colour over
// frequency and angle, with the contour lines over the smooth palette) and the
// contour plot (the lines alone, coloured by level or in the grid pen). Their
// numbers come from decay/directivity_map.h and decay/contour.h.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/dc.h>

#include "decay/directivity_data.h"
#include "decay/ui/directivity_view.h"
#include "shell/ui/graph_fonts.h"

// Each response becomes one grid row: its angle is y, log10 of the frequency is x and its level is
// z. The logarithm matches the world coordinates DrawMap gives its mapper, so contour points go
// through the same map as the cells. 1000 Hz, for example, lies at x = 3.
void CDirectivityView::BuildContourGrid() {
    const CDirectivityData& d = *data_;
    if (d.frequencyCount <= 0 || d.responseCount <= 0) return;
    // frequencyCount may exceed the number of frequencies held, so the smaller of the two bounds
    // all reads of the vector.
    const int m = std::min(d.frequencyCount, static_cast<int>(d.frequencies.size()));
    std::vector<float> x(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) x[std::size_t(j)] = static_cast<float>(std::log10(d.frequencies[std::size_t(j)]));
    // Rows are appended one by one, so the former grid has to go first or the new rows would
    // follow the old ones.
    ContourFreeGrid(contourGrid_);
    for (int i = 0; i < d.responseCount && i < static_cast<int>(d.responses.size()); ++i) {
        const std::vector<float>& v = d.responses[std::size_t(i)];
        // A short response makes an uneven grid, which gives no lines.
        ContourAddGridRow(contourGrid_, d.angles[std::size_t(i)], std::min(m, static_cast<int>(v.size())), x.data(),
                          v.data());
    }
}

// Needs BuildContourGrid first: an empty grid returns at once and leaves contours_ alone. Levels
// start at 0 dB and go down by a tenth of the range, so a range of 50 gives 0, -5, -10 and so on,
// the same steps as the colour bar's labels. A new range therefore needs new lines but no new
// grid.
void CDirectivityView::BuildContours(double rangeDb) {
    if (contourGrid_.empty()) return;
    ContourFreeList(contours_);
    const double startAndStep[] = {0.0, -rangeDb / 10.0};
    contours_ = ContourGenerate(contourGrid_, kContourBSpline, 10, kContourLevelsStep, startAndStep);
}

// Draws in layers. Bar, cells and coloured lines go into the pixel buffer between BeginPixels and
// FlushPixels; title, axes, pen lines, labels and outlines then go straight to the DC, on top of
// that image.
void CDirectivityView::DrawMap(wxDC& dc, const wxRect& area, bool sonogram) {
    const CDirectivityData& d = *data_;
    // Cleared before the early return, so a drawing without data leaves no labels from the one
    // before.
    labels_.clear();
    const int n = std::min(d.responseCount, CDirectivityData::kMaxResponses);
    const int m = std::min(d.frequencyCount, static_cast<int>(d.frequencies.size()));
    if (n < 1 || m < 1) return;
    const float range = display.range;
    const DecayRect bar = SonogramBarRect(area.width, area.height, cw_, ch_);
    const DecayRect p = SonogramPlotRect(area.width, area.height, cw_, ch_);
    const bool showBar = sonogram || display.colouredCurves;

    std::vector<double> lg(static_cast<std::size_t>(m));
    // The floor of 1e-3 gives -3 at the lowest; the logarithm of a zero frequency would be minus
    // infinity and spoil the mapping.
    for (int j = 0; j < m; ++j) lg[std::size_t(j)] = std::log10(std::max(d.frequencies[std::size_t(j)], 1e-3f));
    const float firstAngle = d.angles[0], lastAngle = d.angles[std::size_t(n - 1)];
    mapper_.SetDeviceArea(&dc, p.left, p.top, p.right, p.bottom);
    mapper_.SetWorldRect(lg.front(), lastAngle, lg.back(), firstAngle);  // the last angle at the bottom
    const PixelMapping map = mapper_.Mapping();

    // The colour layer: bar, cells, coloured lines.
    BeginPixels(area);
    if (showBar)
        for (int k = 0; k < kDecayPaletteSize; ++k) {
            const SonogramStrip s = DirColourBarStripe(bar.top, bar.bottom - bar.top, k);
            FillPixels(bar.left, s.top, bar.right, s.bottom, s.entry);
        }
    // A row of cells spans two neighbouring angles, so n responses give n - 1 rows and a single
    // response gives none.
    if (sonogram && n >= 2)
        for (int i = 1; i < n && i < static_cast<int>(d.responses.size()); ++i) {
            const std::vector<float>& upper = d.responses[std::size_t(i - 1)];
            const std::vector<float>& lower = d.responses[std::size_t(i)];
            const int y0 = map.Y(d.angles[std::size_t(i - 1)]), y1 = map.Y(d.angles[std::size_t(i)]);
            // Cell j runs from frequency j to j + 1, so m frequencies give at most m - 1 columns.
            // The shorter of the two responses ends the row early.
            for (int j = 0; j + 1 < m && j < static_cast<int>(std::min(upper.size(), lower.size())); ++j) {
                const int x0 = map.X(lg[std::size_t(j)]), x1 = map.X(lg[std::size_t(j + 1)]);
                for (const SonogramStrip& s : SonogramCellStrips(y0, y1, upper[std::size_t(j)], lower[std::size_t(j)], range))
                    FillPixels(x0, s.top, x1, s.bottom, s.entry);
            }
        }
    if (!sonogram && display.colouredCurves) {
        horizon_.Reset(area.width, p.bottom);
        const PixelSetter set = Pixels();
        for (const ContourLine& line : contours_) {
            if (line.points.empty()) continue;
            // A contour line keeps one level along its length, so its first point's z gives the
            // colour for all its segments.
            const int entry = DirContourEntry(line.points.front().z, range);
            for (std::size_t k = 1; k < line.points.size(); ++k) {
                const ContourPoint& a = line.points[k - 1];
                const ContourPoint& b = line.points[k];
                horizon_.LineColored(map.X(a.x), map.Y(a.y), map.X(b.x), map.Y(b.y), entry, entry, set);
            }
        }
    }
    // The pixel layer must be out before any text or pen drawing, which would otherwise end up
    // beneath it.
    FlushPixels(dc, area);

    // Title, then the axes in the small font on small drawings.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(medium_);
    dc.SetTextForeground(TextColour());
    const char* title = sonogram ? "Directivity sonogram" : "Directivity contour plot";
    Text(dc, title, (p.left + p.right) / 2, dc.GetTextExtent(wxString::FromUTF8(title)).y, kCentre);
    const wxFont& axisFont = SmallRect(area) ? small_ : medium_;
    dc.SetFont(axisFont);
    const int th = dc.GetTextExtent(wxS("Ag")).y;
    dc.SetPen(gridPen_);

    if (showBar) {
        // Multiplying before dividing keeps the last label on the bar's end: with a height of 205,
        // mark 10 falls at 205, while 205 / 10 * 10 would stop at 200.
        const int barHeight = bar.bottom - bar.top;
        for (int i = 0; i <= 10; ++i)
            Text(dc, i == 0 ? "0 dB" : DecayFormat("%4.1f", -i * range / 10.0), bar.right + 8,
                 bar.top + i * barHeight / 10, kLeft, true);
    }

    DrawLogFrequencyAxis(dc, map, p, d.frequencies[0], d.frequencies[std::size_t(m - 1)], th);
    Text(dc, "Frequency (Hz)", p.right, p.bottom + th * 3 / 2, kRight);

    Text(dc, "deg", p.left - 7, p.top - th * 3 / 2, kRight);
    for (double a : DirAngleLabels(firstAngle, lastAngle)) {
        const int y = map.Y(a);
        // Angle labels that map outside the plot are left out with their grid lines.
        if (y < p.top || y > p.bottom) continue;
        // Without the grid the line ends at the plot's left edge and is just a 4 pixel tick.
        Line(dc, p.left - 4, y, grid ? p.right : p.left, y);
        Text(dc, DecayFormat("%5.1f", a), p.left - 7, y, kRight, true);
    }

    // The lines in the grid pen, then their labels.
    const bool lines = sonogram ? !display.steppedPalette : true;
    // The font must be set before PlaceContourLabels, whose callback measures the texts with the
    // DC's current font.
    if (!sonogram) dc.SetFont(theGraphFonts.TinyFont(area));
    if (lines) {
        // Coloured lines of the contour plot are already in the pixel layer, so only the other
        // cases are drawn with the pen.
        if (sonogram || !display.colouredCurves)
            for (const ContourLine& line : contours_) {
                std::vector<wxPoint> pts;
                pts.reserve(line.points.size());
                for (const ContourPoint& q : line.points) pts.emplace_back(map.X(q.x), map.Y(q.y));
                if (pts.size() >= 2) dc.DrawLines(static_cast<int>(pts.size()), pts.data());
            }
        labels_ = PlaceContourLabels(contours_, map, p, [&dc](const std::string& text) {
            const wxSize e = dc.GetTextExtent(wxString::FromUTF8(text));
            return LabelExtent{e.x, e.y};
        });
        // Each label where it is placed, on the graph's background, so that
        // the line beneath does not strike through its sign.
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.SetTextBackground(Background());
        for (const ContourLabelPlace& label : labels_) dc.DrawText(wxString::FromUTF8(label.text), label.x, label.y);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }

    // Outlines and the program's name.
    dc.SetPen(gridPen_);
    // With a transparent brush the rectangles are outlines only; a filled one would cover the
    // finished plot.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (showBar) dc.DrawRectangle(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    dc.DrawRectangle(p.left, p.top, p.right - p.left, p.bottom - p.top);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    DrawProgramNameAt(dc, p.right + 4, p.top);
}
