// The print preview's page as its canvas paints it, and a check that a curve
// on it is whole: the preview window File > Print Preview opened, its page
// rendered at a zoom by the toolkit's own preview (wxPrintPreview over the
// program's printout) and painted into a bitmap as the canvas paints itself;
// the graph's plot found by its background; then, column by column, the
// pixels of the curve's colour. Header-only.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/toplevel.h>

namespace testgui {

// The print preview window that is open (the last one made), or null.
inline wxPreviewFrame* OpenPreviewFrame() {
    wxPreviewFrame* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxPreviewFrame*>(w); f && !f->IsBeingDeleted())
            found = f;
    return found;
}

// The preview's canvas at zoom percent as the canvas paints itself: the zoom
// set as the zoom control sets it, the page rendered (RenderPage: the
// printout drawing into the preview's bitmap) and painted (PaintPage) with
// the canvas's background around it, into a bitmap at least the canvas's size.
inline wxImage PreviewCanvasAt(wxPrintPreviewBase& preview, int zoom) {
    preview.SetZoom(zoom);
    wxPreviewCanvas* canvas = preview.GetCanvas();
    if (!canvas || !preview.RenderPage(preview.GetCurrentPage()))
        return {};
    const wxSize seen = canvas->GetVirtualSize(), client = canvas->GetClientSize();
    wxBitmap bmp(std::max({seen.x, client.x, 1200}), std::max({seen.y, client.y, 1600}), 24);
    if (!bmp.IsOk())
        return {};
    {
        wxMemoryDC dc(bmp);
        // Beyond the canvas, a colour no graph uses.
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        if (!preview.PaintPage(canvas, dc))
            return {};
    }
    return bmp.ConvertToImage();
}

// The plot of a graph on an image: the rectangle its background colour
// fills (with the curve's colour: a dense curve hides the background), the
// longest run of rows holding at least half as much of it as the fullest row,
// and within them the longest run of columns holding it in at least half of
// those rows, each run across the gaps of its grid lines (a page's shadow of
// the same colour stands apart from it); empty without it.
inline wxRect PlotOn(const wxImage& img, const wxColour& background, const wxColour& curve) {
    const int w = img.GetWidth(), h = img.GetHeight();
    auto is = [&](int x, int y) {
        const unsigned char r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
        return (r == background.Red() && g == background.Green() && b == background.Blue()) ||
               (r == curve.Red() && g == curve.Green() && b == curve.Blue());
    };
    // The longest run of indices where counts reach least, across gaps of a
    // few (the grid's lines): its first and last.
    auto longestRun = [](const std::vector<int>& counts, int least, int& first, int& last) {
        constexpr int kGap = 4;
        const int n = static_cast<int>(counts.size());
        first = last = -1;
        int start = -1, end = -1;
        for (int i = 0; i < n; ++i) {
            if (counts[static_cast<std::size_t>(i)] < least)
                continue;
            if (start < 0 || i - end > kGap + 1)
                start = i;
            end = i;
            if (first < 0 || end - start > last - first)
                first = start, last = end;
        }
    };
    std::vector<int> rows(static_cast<std::size_t>(std::max(h, 0)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[static_cast<std::size_t>(y)] += is(x, y);
    const int fullest = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
    if (fullest == 0)
        return {};
    int top = -1, bottom = -1;
    longestRun(rows, (fullest + 1) / 2, top, bottom);
    std::vector<int> cols(static_cast<std::size_t>(std::max(w, 0)), 0);
    for (int x = 0; x < w; ++x)
        for (int y = top; y <= bottom; ++y)
            cols[static_cast<std::size_t>(x)] += is(x, y);
    int left = -1, right = -1;
    longestRun(cols, (bottom - top + 2) / 2, left, right);
    if (left < 0)
        return {};
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// A curve of one colour on an image, by pixel column.
struct CurveColumns {
    int first = -1, last = -1;  // the columns holding the curve's ends
    int span = 0;               // columns from first to last
    int carried = 0;            // of them, those holding it (or under the line of `over`)
    int faults = 0;             // columns without it, split, or out of touch with the one before
    int tallest = 0;            // the longest run of it in a column, in pixels
    std::string where;          // the first faults, for the message
};

// Each column from the curve's first to its last holds a pixel of colour c,
// all of them in one vertical run, touching the run of the column before
// (rows that overlap or are next to each other). A column a quarter covered
// by a line of about colour over (a cursor drawn over the curve), or next to
// one, counts as carried and restarts the touching.
inline CurveColumns TraceCurve(const wxImage& img, const wxColour& c, const wxColour& over) {
    const int w = img.GetWidth(), h = img.GetHeight();
    auto is = [&](int x, int y, const wxColour& k) {
        return img.GetRed(x, y) == k.Red() && img.GetGreen(x, y) == k.Green() && img.GetBlue(x, y) == k.Blue();
    };
    struct Column {
        int top = -1, bottom = -1, count = 0, overCount = 0;
    };
    std::vector<Column> cols(static_cast<std::size_t>(std::max(w, 0)));
    CurveColumns r;
    for (int x = 0; x < w; ++x) {
        Column& col = cols[static_cast<std::size_t>(x)];
        for (int y = 0; y < h; ++y) {
            // The line over the curve may be antialiased: its colour blended
            // half into what is under it.
            if (std::abs(img.GetRed(x, y) - over.Red()) <= 100 && std::abs(img.GetGreen(x, y) - over.Green()) <= 100 &&
                std::abs(img.GetBlue(x, y) - over.Blue()) <= 100)
                ++col.overCount;
            if (!is(x, y, c))
                continue;
            if (col.count++ == 0)
                col.top = y;
            col.bottom = y;
        }
        if (col.count > 0) {
            if (r.first < 0)
                r.first = x;
            r.last = x;
        }
    }
    if (r.first < 0)
        return r;
    r.span = r.last - r.first + 1;
    std::ostringstream where;
    auto fault = [&](int x, const char* what) {
        if (r.faults++ < 8)
            where << " x=" << x << ' ' << what << ';';
    };
    // Under the line and beside it (its antialiased edges).
    auto covered = [&](int x) {
        for (int k = std::max(x - 1, 0); k <= std::min(x + 1, w - 1); ++k)
            if (cols[static_cast<std::size_t>(k)].overCount > h / 4)
                return true;
        return false;
    };
    const Column* before = nullptr;
    for (int x = r.first; x <= r.last; ++x) {
        const Column& col = cols[static_cast<std::size_t>(x)];
        if (covered(x)) {
            ++r.carried;
            before = nullptr;
            continue;
        }
        if (col.count == 0) {
            fault(x, "no curve");
            before = nullptr;
            continue;
        }
        ++r.carried;
        r.tallest = std::max(r.tallest, col.count);
        if (col.bottom - col.top + 1 != col.count)
            fault(x, "split");
        if (before && (col.top > before->bottom + 1 || col.bottom + 1 < before->top))
            fault(x, "apart");
        before = &col;
    }
    r.where = where.str();
    return r;
}

}  // namespace testgui
