/*
 * Draws percent distortion against frequency by filling in the hooks of KorvoGraphWindow: axes,
 * titles, curves, legend, read-out, footer and cursor stepping. What to show comes from state,
 * which the owning window writes, and from the document, which is looked up on each call.
 * Decisions such as which curves are visible and which slots the legend uses are left to the Dist
 * functions; the code here turns their results into pixels. The cursor that the keys move is the
 * document's own, copied into the base class's cursor for drawing.
 */
#include "korvo/measure/dist_freq_graph.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/dc.h>

// state starts as a copy of the shared record, so later changes to that record reach the graph
// only when its window writes them here too. Releasing a key restarts the step length; Skip lets
// other handlers see the event.
CDistGraph::CDistGraph(KorvoDocModel* doc, std::string title)
    : KorvoGraphWindow(KorvoGraphKind::DistGraph), doc_(doc), title_(std::move(title)), thick_(KorvoThickPen() != 0) {
    state = *DistGraphSetupGet();
    state.showThdOvr = state.showD2Ovr = state.showD3Ovr = 0;
    state.showD4Ovr = state.showD5Ovr = state.showD6Ovr = 0;
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        keyStep_.Release();
        e.Skip();
    });
}

KorvoData* CDistGraph::Current() const { return doc_ ? &doc_->current : nullptr; }

// The pointer aims into the overlays vector, so it must not be kept across a change to that
// vector.
const KorvoData* CDistGraph::Overlay() const {
    if (!doc_) return nullptr;
    const int i = doc_->FirstShownOverlay();
    return i >= 0 && i < static_cast<int>(doc_->overlays.size()) ? &doc_->overlays[static_cast<std::size_t>(i)]
                                                                  : nullptr;
}

// Limits go out as plain hertz and percent, whereas DrawCurves hands the mapper log10 values. Both
// lower limits must be above 0 for the logarithmic axes.
KorvoGraphWindow::Axes CDistGraph::ReadAxes() const {
    Axes a;
    a.xmin = state.frLow;
    a.xmax = state.frHigh;
    a.ymin = state.pctBottom;
    a.ymax = state.pctTop;
    a.logX = a.logY = true;
    return a;
}

// The same height as the read-out's first line: with text height 16 and the area's bottom at 400,
// 400 - 32 - 2 = 366. DrawReadout repeats this sum, so the two must change together.
int CDistGraph::XTitleTop(const PlotLayout& l) const {
    return l.area.y + l.area.height - 2 * l.h - l.h / 8;
}

wxPoint CDistGraph::YTitleAt(const PlotLayout& l, int cy) const {
    return wxPoint(l.plot.x + 2, l.plot.y - cy - cy / 5);
}

std::vector<KorvoAxisLine> CDistGraph::XAxisLines(const PlotLayout& l) const {
    return DistFrequencyAxisLines(state.frLow, state.frHigh, l.plot.width);
}

std::vector<KorvoAxisLine> CDistGraph::YAxisLines() const {
    return DistPercentAxisLines(state.pctBottom, state.pctTop);
}

void CDistGraph::Draw(wxDC& dc, const wxRect& area) {
    // The cursor drawn is the current curve's.
    if (const KorvoData* c = Current()) cursor = c->cursor;
    KorvoGraphWindow::Draw(dc, area);
}

int CDistGraph::PointCount() const {
    const KorvoData* c = Current();
    if (!c || c->IsEmpty()) return 0;
    return std::clamp<int>(c->distCount, 0, KorvoData::kMaxPoints);
}

// Reads Current() unchecked: i must lie from 0 to PointCount() - 1, a range that is empty when
// there is no curve.
double CDistGraph::PointX(int i) const { return Current()->freq[i]; }

int CDistGraph::FindPoint(double f) const {
    KorvoData* c = Current();
    return c && PointCount() > 0 ? c->FindCursor(static_cast<float>(f)) : -1;
}

// The step is taken only after the guards, so a key press ignored while drawing does not lengthen
// the next one. Three accepted repeats ask for 1 + 2 + 3 = 6 points.
void CDistGraph::StepCursorByKey(int direction) {
    KorvoData* c = Current();
    if (IsDrawing() || !c || PointCount() == 0) return;
    const int n = keyStep_.Next();
    if (direction < 0) c->CursorLeft(n);
    else c->CursorRight(n);
    cursor = c->cursor;
    Refresh(false);
}

void CDistGraph::DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) {
    auto draw = [&](const std::vector<DistCurve>& curves) {
        for (const DistCurve& c : curves) {
            dc.SetPen(PenSet().Pen(c.pen));
            for (int i = 0; i < c.count; ++i) {
                const double x = std::log10(c.frequency[i]), y = std::log10(c.percent[i]);
                if (i == 0) m.MoveTo(x, y);
                else m.LineTo(x, y);
            }
        }
    };
    // The overlay is drawn first, so the current curve lies on top where they cross.
    if (const KorvoData* o = Overlay()) draw(DistCurves(state, *o, true));
    if (const KorvoData* c = Current()) draw(DistCurves(state, *c, false));
}

void CDistGraph::DrawReadout(wxDC& dc, const PlotLayout& l) {
    const KorvoData* c = Current();
    if (!c) return;
    const std::vector<std::string> lines = DistReadOut(state, *c);
    // DistReadOut gives either nothing or three lines, so this catches a curve without distortion
    // points.
    if (lines.size() < 3) return;
    const int cy = l.h, bottom = l.area.y + l.area.height;
    const wxString f = wxString::FromUTF8(lines[0]);
    dc.DrawText(f, l.plot.x + 2, bottom - 2 * cy - cy / 8);
    // Both percentage lines start 15 pixels after the frequency text, so they stay aligned
    // whatever its width.
    const int x = l.plot.x + 17 + dc.GetTextExtent(f).x;
    dc.DrawText(wxString::FromUTF8(lines[1]), x, bottom - 2 * cy - cy / 8);
    dc.DrawText(wxString::FromUTF8(lines[2]), x, bottom - cy - cy / 8);
}

void CDistGraph::DrawLegend(wxDC& dc, const PlotLayout& l) {
    const KorvoData* c = Current();
    if (!c) return;
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    const int h = dc.GetTextExtent(wxS("2nd")).y;
    const int right = l.plot.x + l.plot.width, bottom = l.plot.y + l.plot.height;
    int last = 1;
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Slots count upwards from the plot's bottom edge: with that edge at 300 and text height 14,
    // slot 1 has its text at 286 and its box at 290.
    for (const DistLegendEntry& e : DistLegend(state, *c, Overlay(), &last)) {
        // The box keeps the scheme's colour of the table, whatever the pens draw.
        dc.SetBrush(wxBrush(ColorRefToWx(Word(e.colorWord))));
        dc.DrawRectangle(right + 6, bottom - e.slot * h + 4, 6, 6);
        dc.DrawText(wxString::FromUTF8(e.label), right + 16, bottom - e.slot * h);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);

    // The program name down the right margin where the legend leaves room, else across above the plot.
    const char* name = "KORVO";
    const wxSize ext = dc.GetTextExtent(wxString::FromUTF8(name));
    // The 5 is the number of letters in name, so the two must change together.
    if (DistProgramNameVertical(l.plot.y, bottom, last, h, ext.y, 5))
        DrawProgramName(&dc, Word(KorvoColors::kWindowText), l.small, right + 3, l.plot.y, 1, name);
    else
        DrawProgramName(&dc, Word(KorvoColors::kWindowText), l.small, right - ext.x - 1, l.plot.y - ext.y - ext.y / 5,
                        0, name);
}

void CDistGraph::DrawFooterFileLine(wxDC& dc, int x, int y, int plotRight, int graphWidth, const wxDateTime& when) {
    const KorvoData* o = Overlay();
    // The overlay is named only if one of its switches is on, as otherwise none of its curves is
    // drawn.
    const std::string* overlayName = o && DistAnyOverlaySwitch(state) ? &o->name : nullptr;
    const wxString text = wxString::FromUTF8(DistFooterFileText(title_, overlayName));
    dc.DrawText(text, x, y);
    const wxString date = when.Format(wxString::FromUTF8(kDistFooterDateFormat));
    const int dateX = DistFooterDateX(x + dc.GetTextExtent(text).x, dc.GetTextExtent(date).x, plotRight, graphWidth);
    if (dateX >= 0) dc.DrawText(date, dateX, y);
}
