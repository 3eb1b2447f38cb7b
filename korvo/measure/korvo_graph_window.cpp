/*
 * Paints a measurement graph and turns mouse and key input into a cursor position. Draw lays out
 * the area, reads the axes again, sets the mapper and then paints in layers, calling the derived
 * class's hooks for titles, legend, curves and read-out. The axes and the mapper stay as members
 * after a paint, and CursorFromPoint uses them to get from a pixel back to a data value. World
 * coordinates are log10 of the data on a logarithmic axis, so data values pass through WorldX or
 * WorldY before they reach the mapper.
 */
#include "korvo/measure/korvo_graph_window.h"

#include <algorithm>

#include <wx/dc.h>

#include "korvo/core/korvo_dialogs.h"

KorvoGraphWindow::KorvoGraphWindow(KorvoGraphKind kind)
    : GraphWindow(KorvoGraphClassName(kind)), kind_(kind), bw_(KorvoIsBlackWhite() != 0) {
    colors_ = bw_ ? *KorvoColorsBW() : *KorvoColorsNormal();
    // KorvoThickPen is called directly because a virtual call from this constructor would not
    // reach a derived ThickPenFlag. UseBW and UseNormal run later and do take the override.
    KorvoPensCreate(pens_, bw_ ? 1 : 0, KorvoThickPen(), KorvoGridStyle());
}

void KorvoGraphWindow::UseBW() {
    bw_ = true;
    colors_ = *KorvoColorsBW();
    KorvoPensUseBW(pens_, ThickPenFlag(), KorvoGridStyle());
}

void KorvoGraphWindow::UseNormal() {
    bw_ = false;
    colors_ = *KorvoColorsNormal();
    KorvoPensUseNormal(pens_, ThickPenFlag(), KorvoGridStyle());
}

wxColour KorvoGraphWindow::GraphBackground() const { return ColorRefToWx(Word(KorvoColors::kGraphBkg)); }

wxColour KorvoGraphWindow::WindowColor(int k) const {
    switch (k) {
        case 1: return ColorRefToWx(Word(KorvoColors::kWindowBkg));
        case 2: return ColorRefToWx(Word(KorvoColors::kWindowText));
        default: return ColorRefToWx(Word(KorvoColors::kWindowText2));
    }
}

GraphWindow::PlotLayout KorvoGraphWindow::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l = FontsFor(dc, area, KorvoGraphSampleText(kind_));
    // The margins follow the measured sample text, so they grow with the font. For Displace with w
    // = 48 and h = 13, a 400 x 300 area at 0,0 has margins of 50 and 45 and a plot of 300 x 210 at
    // 50,45.
    const KorvoMargins m = KorvoGraphMargins(kind_, l.w, l.h);
    const int right = area.x + area.width, bottom = area.y + area.height;
    auto rect = [](int x0, int y0, int x1, int y1) { return wxRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)); };
    // A window too small for its margins keeps an empty plot.
    l.plot = rect(area.x + m.left, area.y + m.top, right - m.right, bottom - m.bottom);
    // The left strip takes the full height with both its corners, and the bottom strip takes the
    // lower right corner. The top and right strips overlap in the upper right corner.
    l.left = rect(area.x, area.y, area.x + m.left, bottom);
    l.right = rect(right - m.right, area.y, right, bottom - m.bottom);
    l.bottom = rect(area.x + m.left, bottom - m.bottom, right, bottom);
    l.top = rect(area.x + m.left, area.y, right, area.y + m.top);
    return l;
}

void KorvoGraphWindow::DrawLegendRows(wxDC& dc, const PlotLayout& l, const std::vector<KorvoLegendRow>& rows,
                                      int h) {
    if (rows.empty()) return;
    // A solid text background keeps the row texts readable where they lie over grid lines.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(GraphBackground());
    dc.SetTextForeground(ColorRefToWx(Word(KorvoColors::kGrid)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int top = l.plot.y + static_cast<int>(k) * h;
        // An overlay's box takes the colour its curve is drawn in (overlay 1 in a single-colour scheme).
        const int word = rows[k].colorWord;
        const ColorRef box = word >= KorvoColors::kOverlay1 ? Scheme().Overlay(word - KorvoColors::kOverlay1) : Word(word);
        dc.SetBrush(wxBrush(ColorRefToWx(box)));
        dc.DrawRectangle(l.plot.x + 6, top + 5, 6, 6);
        dc.DrawText(wxString::FromUTF8(rows[k].text), l.plot.x + 16, top);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    // Back to the mode Draw had set, so that later text does not paint boxes behind itself.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

const wxPen& KorvoGraphWindow::OverlayPen(int colorIndex) const {
    // KorvoOverlaySlot folds an index outside the range back into it, negative ones too: with 15
    // colours, 15 becomes 0 and -1 becomes 14.
    return pens_.Pen(kKorvoPenOverlay1 + KorvoOverlaySlot(colorIndex));
}

void KorvoGraphWindow::DrawReadoutText(wxDC& dc, const PlotLayout& l, const std::string& text) {
    // One and a half text lines below the plot, 19 pixels for h = 13. This is the same row as the
    // default XTitleTop; the read-out starts at the left edge and the title ends at the right.
    if (!text.empty()) dc.DrawText(wxString::FromUTF8(text), l.plot.x, l.plot.y + l.plot.height + l.h + l.h / 2);
}

int KorvoGraphWindow::XTitleTop(const PlotLayout& l) const { return l.plot.y + l.plot.height + l.h / 2 + l.h; }

wxPoint KorvoGraphWindow::YTitleAt(const PlotLayout& l, int cy) const {
    return wxPoint(l.plot.x + 4, l.plot.y - cy - cy / 4);
}

// The positions come back in the world units Draw gives the mapper, so DrawAxes uses them without
// another log10.
std::vector<KorvoAxisLine> KorvoGraphWindow::XAxisLines(const PlotLayout& l) const {
    return axes_.logX ? KorvoLogAxisLines(axes_.xmin, axes_.xmax, FineXLabels(l))
                      : KorvoLinearAxisLines(axes_.xmin, axes_.xmax, kKorvoHorizontalDivisions);
}

std::vector<KorvoAxisLine> KorvoGraphWindow::YAxisLines() const {
    return axes_.logY ? KorvoLogAxisLines(axes_.ymin, axes_.ymax, false)
                      : KorvoLinearAxisLines(axes_.ymin, axes_.ymax, kKorvoVerticalDivisions);
}

void KorvoGraphWindow::Draw(wxDC& dc, const wxRect& area) {
    KorvoPensFitTo(pens_, dc);
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    // Must come before anything below reads axes_, so that a changed settings record shows with
    // the next paint.
    Rescale();
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // Axis titles: y in the medium font above the plot, x right-aligned below it.
    const wxString yTitle = wxString::FromUTF8(YTitle());
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const int cy = dc.GetTextExtent(yTitle.empty() ? wxString(wxS("0")) : yTitle).y;
    if (!yTitle.empty()) dc.DrawText(yTitle, YTitleAt(l, cy));
    const wxString xTitle = wxString::FromUTF8(XTitle());
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    if (!xTitle.empty())
        dc.DrawText(xTitle, l.plot.x + l.plot.width - dc.GetTextExtent(xTitle).x, XTitleTop(l));

    // An axis that cannot be mapped (a limit <= 0 on a log axis, no span) leaves
    // the plot empty: the frame alone is drawn.
    const bool drawable = KorvoAxisDrawable(axes_.xmin, axes_.xmax, axes_.logX) &&
                          KorvoAxisDrawable(axes_.ymin, axes_.ymax, axes_.logY) && l.plot.width > 0 &&
                          l.plot.height > 0;
    // WorldX and WorldY take log10 of the limits here, so a limit of 0 or less on a log axis must
    // not get this far. An empty plot from LayoutFor is kept out as well, as it has no pixels to
    // map to.
    if (drawable) {
        mapper_.SetDeviceRect(&dc, l.plot);
        mapper_.SetWorldRect(WorldX(axes_.xmin), WorldY(axes_.ymin), WorldX(axes_.xmax), WorldY(axes_.ymax));
        DrawAxes(dc, l);
    }
    // Drawn after the grid and before the curves, so rows from DrawLegendRows cover grid lines
    // while curves stay on top. It is called even when the axes cannot be drawn.
    DrawLegend(dc, l);
    if (drawable) {
        mapper_.SetClip();
        DrawCurves(dc, mapper_, l);
        const int n = PointCount();
        // The record may have become shorter since the last paint: cursor 40 with 25 points left
        // becomes 24. Without points it is 0, and std::clamp is avoided because its upper bound
        // would be -1.
        cursor = n > 0 ? std::clamp(cursor, 0, n - 1) : 0;
        if (n > 0) {
            dc.SetPen(pens_.Pen(kKorvoPenCursor));
            const double x = WorldX(PointX(cursor));
            // The line spans the whole y range at the point's x; for a point outside the x range
            // the clip cuts it off.
            mapper_.MoveTo(x, WorldY(axes_.ymin));
            mapper_.LineTo(x, WorldY(axes_.ymax));
        }
        // The read-out and the program name lie outside the plot and would be cut off by the clip.
        mapper_.ResetClip();
    }
    // Set again because the legend and curve hooks may have left another font or colour in the dc.
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    DrawReadout(dc, l);
    // The frame comes after the grid and curves, so its edges lie over their ends.
    DrawFrame(dc, l);
    if (WritesProgramName())
        DrawProgramName(&dc, Word(KorvoColors::kWindowText), l.small, l.plot.x + l.plot.width + 4, l.plot.y, 1,
                        "KORVO");
    dc.SetPen(wxNullPen);
    dc.SetFont(wxNullFont);
}

void KorvoGraphWindow::DrawAxes(wxDC& dc, const PlotLayout& l) {
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    const double wx0 = WorldX(axes_.xmin), wx1 = WorldX(axes_.xmax);
    const double wy0 = WorldY(axes_.ymin), wy1 = WorldY(axes_.ymax);

    for (const KorvoAxisLine& line : YAxisLines()) {
        dc.SetPen(pens_.Pen(line.decade ? kKorvoPenGrid : kKorvoPenSubGrid));
        mapper_.MoveTo(wx0, line.position);
        mapper_.LineTo(wx1, line.position);
        if (!line.labelled) continue;
        const wxString label = wxString::FromUTF8(line.label);
        const wxSize ext = dc.GetTextExtent(label);
        // Right-aligned to end 4 pixels left of the plot and centred on its line: with the plot at
        // x = 50, a label 30 wide starts at 16.
        dc.DrawText(label, l.plot.x - 4 - ext.x, mapper_.WorldToPixelY(line.position) - ext.y / 2);
    }
    for (const KorvoAxisLine& line : XAxisLines(l)) {
        dc.SetPen(pens_.Pen(line.decade ? kKorvoPenGrid : kKorvoPenSubGrid));
        mapper_.MoveTo(line.position, wy0);
        mapper_.LineTo(line.position, wy1);
        if (!line.labelled) continue;
        const wxString label = wxString::FromUTF8(line.label);
        const wxSize ext = dc.GetTextExtent(label);
        dc.DrawText(label, mapper_.WorldToPixelX(line.position) - ext.x / 2, XLabelTop(l));
    }
}

void KorvoGraphWindow::DrawFrame(wxDC& dc, const PlotLayout& l) {
    dc.SetPen(pens_.Pen(kKorvoPenTick));
    const int left = l.plot.x, top = l.plot.y;
    const int right = l.plot.x + l.plot.width, bottom = l.plot.y + l.plot.height;
    // Uses pixels from the layout and not the mapper, which has not been set for this paint when
    // an axis cannot be drawn.
    dc.DrawLine(left, top, left, bottom);
    dc.DrawLine(left, bottom, right, bottom);
    dc.DrawLine(right, bottom, right, top);
    dc.DrawLine(right, top, left, top);
}

int KorvoGraphWindow::CursorFromPoint(const wxPoint& p) const {
    // An x axis that cannot be drawn was never given to the mapper, so a pixel has no value on it
    // and no point is found.
    if (!KorvoAxisDrawable(axes_.xmin, axes_.xmax, axes_.logX)) return -1;
    const double wx = mapper_.PixelToWorldX(p.x);
    // FindPoint expects data units: on a log axis world x 2 stands for 10^2 = 100.
    return FindPoint(axes_.logX ? std::pow(10.0, wx) : wx);
}

void KorvoGraphWindow::StepCursorByKey(int direction) {
    const int n = PointCount();
    // Without points n - 1 is -1, so a cursor at 0 cannot move in either direction.
    if (direction < 0 && cursor > 0) --cursor;
    else if (direction > 0 && cursor < n - 1) ++cursor;
    // At either end the cursor stays, and the graph repaints all the same.
    Redraw();
}

void KorvoGraphWindow::OnSetupRequest() {
    if (!RunSetupDialog()) return;
    Rescale();
    Refresh(false);
}

// Has to be a step after construction, because Rescale calls ReadAxes, which is pure virtual in
// this class.
void KorvoGraphWindow::LayoutAndFirstPaint() {
    Rescale();
    Redraw();
}

bool KorvoGraphWindow::CopyWithCaption(wxWindow* dialogParent) {
    auto dlg = KorvoMakeUserInpStr(dialogParent ? dialogParent : this);
    if (dlg->ShowModal() != wxID_OK) return false;
    // The name has to be set before the copy, whose footer line shows it.
    SetSourceFileName(DataFileName());
    CopyToClipboard(dlg->caption, dlg->sizeIndex, dlg->addFileAndDate != 0);
    Refresh(false);  // the copy laid the graph out for its own size
    return true;
}
