/*
 * Paints a sampled impulse response or time record as a trace with cursor, gate and read-out, and
 * turns canvas events into navigation steps. LoadFromDocument hands the samples to nav, which
 * holds the cursor, marker, zoom and gain that painting and input share. A screen repaint goes
 * through OnDraw to Draw, where Layout must run first because it sets plotRect, the ticks and the
 * plot size nav works with. Keys, mouse and bar controls change the state and then ask for a
 * repaint. Pens and background colours are cached by ApplyScheme, which has to run again after a
 * scheme change.
 */
#include "shell/pir_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"
#include "shell/transient_rec.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/mem_dc.h"
#include "shell/vam_doc.h"

namespace {

constexpr int kCmdSignalRecording = 37851;

// The view's window: paints through the view, hands keys and mouse to it and
// never erases its background.
class PirCanvas : public wxWindow {
public:
    // wxWANTS_CHARS brings in the arrow, Tab and Enter keys that wxWidgets would otherwise use for
    // dialog navigation. The full repaint on resize is needed because Layout derives the whole
    // plot from the client size, so old pixels cannot be kept.
    PirCanvas(wxWindow* parent, CPirView* view)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          view_(view) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (view_) view_->OnDraw(&dc);
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            if (view_) view_->OnKey(e);
            else e.Skip();
        });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            if (view_) view_->OnKey(e);
            // Key-up events are passed on even after the view has seen them; for key-down the view
            // itself decides whether to skip.
            e.Skip();
        });
        for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                          wxEVT_LEFT_DCLICK, wxEVT_MOTION})
            Bind(type, [this](wxMouseEvent& e) {
                if (view_) view_->OnMouse(e);
            });
        // If the system takes the capture away in mid-drag, no button-up event follows, so the
        // pointer has to be told separately.
        plat::PrepareMouseCapture(*this, [this] {
            if (view_) view_->pointer.CaptureLost();
        });
    }
    // Cuts the link to the view. Every handler tests view_, so events that still arrive while the
    // window is being destroyed do nothing.
    void Detach() { view_ = nullptr; }

private:
    CPirView* view_;
};

std::string Fixed(double v, int decimals) { return plat::FormatFixed(v, decimals); }

// "%8.2f": right-aligned in eight characters.
std::string Fixed8(double v) {
    std::string s = Fixed(v, 2);
    // Longer text is kept whole: 3.14 gets four leading spaces, while 123456.78 stays nine
    // characters wide.
    if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
    return s;
}

// A voltage with its unit by size: the long form "Cursor: %.3f mV, " or the short "Cur:%.3fmV ".
std::string VoltText(float v, const char* head, const char* tail, bool shortForm) {
    const double a = std::fabs(static_cast<double>(v));
    double shown = v;
    const char* unit = "nV";
    // The limits are exclusive, so exactly 1 V is shown as 1000.000 mV. For example 0.0025 passes
    // the second test and becomes 2.500 mV. Zero and NaN fail all the tests and end in the nV
    // branch.
    if (a > 1) unit = "V";
    else if (a > 0.001) unit = "mV", shown = 1000.0 * v;
    else if (a > 1e-6) unit = "uV", shown = 1e6 * v;
    else shown = 1e9 * v;
    // Infinity and NaN are printed as 0.000 with whichever unit was chosen above.
    if (!std::isfinite(shown)) shown = 0;
    return std::string(head) + Fixed(shown, 3) + (shortForm ? "" : " ") + unit + tail;
}


}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CPirView, wxView);

wxBEGIN_EVENT_TABLE(CPirView, wxView)
    EVT_MENU(CommandId(kIdBwBackground), CPirView::OnBwBackground)
    EVT_UPDATE_UI(CommandId(kIdBwBackground), CPirView::OnUpdateBwBackground)
    EVT_MENU(CommandId(kIdGateTime), CPirView::OnGateTime)
    EVT_UPDATE_UI(CommandId(kIdGateTime), CPirView::OnUpdateGateTime)
wxEND_EVENT_TABLE()

CPirView::CPirView() {
    BindEditCommands();
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SorvSignalRecording(*this); }, CommandId(kCmdSignalRecording));
}

CPirView::~CPirView() {
    if (canvas_) {
        // Detach must come before Destroy, since the canvas holds a plain pointer to this view.
        static_cast<PirCanvas*>(canvas_)->Detach();
        canvas_->Destroy();
    }
}

CVamDoc* CPirView::Doc() const { return dynamic_cast<CVamDoc*>(GetDocument()); }

bool CPirView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    InitColors();
    // Without a ViewHost as top window the view is still created, only without a canvas. That is
    // why canvas_ is tested before use throughout the class.
    if (auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        canvas_ = new PirCanvas(host->ViewParent(), this);
        SetFrame(canvas_);
        host->AttachViewWindow(canvas_);
    }
    return true;
}

bool CPirView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow)) return false;
    return true;
}

void CPirView::InitColors() {
    if (SorvIsBWBkgColorGet()) SetBlackWhite();
    else SetColor();
}

// Rebuilds the pens and copies four colours of the chosen scheme into the view. Both are
// snapshots: later changes to the shared colours or the thick-pen setting do not reach them until
// this runs again.
void CPirView::ApplyScheme(bool bw) {
    pens_.Create(bw ? 1 : 0, SorvThickPenGet());
    pensMade_ = true;
    const GraphColors& c = bw ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    plotBk_ = ColorRefToWx(c.graphBackground);
    margin_ = ColorRefToWx(c.windowBackground);
    title_ = ColorRefToWx(c.windowText);
    label_ = ColorRefToWx(c.windowFrame);
}

void CPirView::SetBlackWhite() {
    // Sets the shared flag as well as the colours. SetColor does not touch the flag, so a caller
    // that leaves black and white has to clear it.
    SorvIsBWBkgColorSet(1);
    ApplyScheme(true);
}

void CPirView::SetColor() { ApplyScheme(false); }

void CPirView::LoadFromDocument() {
    if (CVamDoc* doc = Doc()) {
        measBlock = &doc->params;
        // This points straight into the document's vector, so edits in place show at the next
        // repaint. If the vector reallocates, the pointer is invalid until this method runs again.
        samples = doc->impulseResponse.data();
        // The count is limited to what is really stored: a sampleCount of 65536 with 32768 samples
        // in the vector gives 32768. Loops over nav.Count() elsewhere rely on this bound.
        const int count = std::clamp(doc->params.sampleCount, 0, static_cast<int>(doc->impulseResponse.size()));
        nav.Load(samples, count, doc->params.contentKind != 0, SorvOnLoadCursorPosGet());
    } else if (measBlock && samples) {
        // With no document, the record comes from measBlock and samples as set from outside. The
        // count is taken unchecked here, so the buffer must hold at least sampleCount values.
        nav.Load(samples, measBlock->sampleCount, measBlock->contentKind != 0, SorvOnLoadCursorPosGet());
    }
}

void CPirView::OnUpdate(wxView*, wxObject*) {
    LoadFromDocument();
    if (canvas_) canvas_->Refresh(false);
}

// Drops the gate by setting the marker to -1. It does not repaint; the caller does that.
void CPirView::SetFocusClearMarker() {
    if (canvas_) canvas_->SetFocus();
    nav.marker = -1;
}

void CPirView::OnDraw(wxDC* dc) {
    if (!dc) return;
    // With a canvas, its current size replaces clientRect on each paint. Without one, the
    // rectangle set by the caller stays in force.
    if (canvas_) clientRect = wxRect(wxPoint(0, 0), canvas_->GetClientSize());
    CMemDC mem(*dc, &clientRect);
    Draw(mem.Dc());
}

void CPirView::Redraw() {
    if (!canvas_) return;
    // Paints at once through a client DC instead of waiting for a paint event, so cursor steps
    // show immediately.
    wxClientDC dc(canvas_);
    OnDraw(&dc);
}

void CPirView::Refresh(NavResult r) {
    // kRedraw paints now and kInvalidate queues a paint event; other results leave the screen
    // alone.
    if (r == NavResult::kRedraw) Redraw();
    else if (r == NavResult::kInvalidate && canvas_) canvas_->Refresh(true);
}

// ---- Drawing -----------------------------------------------------------------

void CPirView::Layout(wxDC& dc) {
    small_ = theGraphFonts.SmallFont(clientRect);
    medium_ = theGraphFonts.MediumFont(clientRect);
    // The small font has to be selected before measuring, as the margins are multiples of the text
    // size. With an 800 by 600 client area and text of 48 by 12 pixels, pl is 51, pt 33, pr 764
    // and pb 564, giving a plot of 713 by 531.
    dc.SetFont(small_);
    wxCoord cx = 0, cy = 0;
    dc.GetTextExtent(wxS("01234567"), &cx, &cy);
    const int L = clientRect.GetLeft(), T = clientRect.GetTop();
    const int R = clientRect.GetLeft() + clientRect.GetWidth(), B = clientRect.GetTop() + clientRect.GetHeight();
    const int pl = L + cx + 3, pt = T + 2 * cy + (3 * cy) / 4, pr = R - (3 * cx) / 4, pb = B - 3 * cy;
    // Sizes are held at zero or above, so a window smaller than its margins gives an empty plot
    // and not a negative rectangle.
    plotRect = wxRect(pl, pt, std::max(pr - pl, 0), std::max(pb - pt, 0));
    leftBand = wxRect(L, T, std::max(pl - L, 0), std::max(B - T, 0));
    bottomBand = wxRect(pl, pb, std::max(R - pl, 0), std::max(B - pb, 0));
    rightBand = wxRect(pr, T, std::max(R - pr, 0), std::max(pb - T, 0));
    topBand = wxRect(pl, T, std::max(R - pl, 0), std::max(pt - T, 0));
    const int w = plotRect.GetWidth(), h = plotRect.GetHeight();
    nav.SetPlotSize(w, h);
    // Multiplying before dividing keeps rounding errors from adding up: a width of 713 gives 0,
    // 142, 285, 427 and 570.
    for (int i = 0; i < 5; ++i) xTicks[i] = i * w / 5;
    xTicks[5] = w;
    const int y0 = h / 2;
    // Index 0 is the centre line; odd indices go down from it and even ones up. With h = 531 the
    // centre is 265 and the step 53, so yTicks[1] is 318 and yTicks[2] is 212.
    yTicks[0] = y0;
    for (int j = 1; j <= 5; ++j) {
        yTicks[2 * j - 1] = y0 + j * (h / 10);
        yTicks[2 * j] = y0 - j * (h / 10);
    }
}

bool CPirView::OverlayDrawable() const {
    const CVamDoc* doc = Doc();
    // Both traces are drawn with the same nav scale, so their sample rates must be equal or the
    // overlay would be stretched in time.
    return doc && doc->HasOverlay() && doc->overlayParams.sampleRate == doc->params.sampleRate;
}

void CPirView::Draw(wxDC& dc) {
    // Covers a view that is drawn without OnCreate having made the pens.
    if (!pensMade_) InitColors();
    Layout(dc);
    // FitToPlot depends on the plot size Layout has just given to nav. When it fails, frame, grid
    // and labels are still drawn, but no trace.
    const bool drawable = plotRect.GetHeight() > 0 && nav.FitToPlot();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(margin_));
    // The four bands and the plot background together cover the client area, which is needed
    // because the canvas never erases its own.
    for (const wxRect& r : {leftBand, bottomBand, rightBand, topBand}) dc.DrawRectangle(r);
    dc.SetBrush(wxBrush(plotBk_));
    dc.DrawRectangle(plotRect);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    DrawFrameGridLabels(dc);
    const bool overlay = drawable && OverlayDrawable();
    DrawCursorAndReadout(dc, overlay);
    if (drawable) {
        if (overlay) {
            const CVamDoc* doc = Doc();
            // Bounded by both the stated count and the stored samples. The overlay goes first so
            // that the main trace lies on top of it.
            const int count = std::min(doc->overlayParams.sampleCount, static_cast<int>(doc->overlay.size()));
            DrawTrace(dc, doc->overlay.data(), count, false);
        }
        DrawTrace(dc, samples, nav.Count(), true);
    }
    if (overlay) DrawLegend(dc);
    DrawProgramName(&dc, WxToColorRef(label_), medium_, plotRect.GetRight() + 1 + 5, plotRect.GetTop(), 1);
    // Deselects the view's pen, brush and font, so the DC does not keep hold of them after
    // drawing.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void CPirView::DrawFrameGridLabels(wxDC& dc) {
    const int L = plotRect.GetLeft(), T = plotRect.GetTop();
    const int R = L + plotRect.GetWidth(), B = T + plotRect.GetHeight();
    const int h = plotRect.GetHeight();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plotRect);
    dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
    // Only the first nine of the eleven ticks get a line and a label; the outermost pair lies at
    // the edges of the plot.
    for (int i = 0; i < 9; ++i) dc.DrawLine(L + 1, T + yTicks[i], R, T + yTicks[i]);
    for (int i = 1; i <= 4; ++i) dc.DrawLine(L + xTicks[i], T + 1, L + xTicks[i], B);

    const int y0 = h / 2;
    const double gainNorm = static_cast<double>(nav.gain) * nav.peakNorm;
    std::string unit = "x LSB";
    double k = 1;
    if (yInVolts) {
        // The larger voltage at the two plot edges picks one prefix for all labels. With y0 = 265
        // and yOffset = 100 the edges are 365 and -165 steps from zero, so 365 decides.
        const double u = std::max(std::fabs(gainNorm * (y0 + nav.yOffset)), std::fabs(gainNorm * (nav.yOffset - y0)));
        const UnitPrefix p = UnitPrefixFor(u);
        k = p.factor;
        unit = std::string(p.prefix) + "V";
    }
    const bool ir = measBlock && measBlock->contentKind != 0;
    const std::string title = ir ? "Impulse response (" + unit + "/V)" : "Time record (" + unit + ")";
    dc.SetFont(medium_);
    dc.SetTextForeground(title_);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(title), &tw, &th);
    const int titleY = T - th / 5 - th;
    dc.DrawText(wxString::FromUTF8(title), L + 3, titleY);

    dc.SetFont(small_);
    dc.SetTextForeground(label_);
    wxCoord lw = 0, lh = 0;
    for (int i = 0; i < 9; ++i) {
        // Distance in pixels above the zero line; the subtraction turns the downward screen axis
        // round. With yOffset 0, y0 265 and a tick at 212, dy is 53, and gain scales it to the
        // value shown.
        const int dy = nav.yOffset + y0 - yTicks[i];
        const std::string text = yInVolts ? Fixed8(dy * nav.peakNorm * k * nav.gain) : std::to_string(dy * nav.gain);
        dc.GetTextExtent(wxString::FromUTF8(text), &lw, &lh);
        dc.DrawText(wxString::FromUTF8(text), L - 5 - lw, T + yTicks[i] - lh / 2);
    }
    const double msPerSample = measBlock && measBlock->sampleRate > 0 ? 1000.0 / measBlock->sampleRate : 0.0;
    dc.GetTextExtent(wxS("0"), &lw, &lh);
    const int xLabelY = B + lh / 2;
    for (int i = 0; i < 5; ++i) {
        // Converts a pixel column to a sample index. Column 142 at 4 samples per pixel with first
        // = 1000 gives 1568, or 32.67 ms at 48000 Hz. No label is drawn for the sixth tick, where
        // the unit stands.
        const int s = xTicks[i] * nav.samplesPerPixel / std::max(nav.pixelsPerSample, 1) + nav.first;
        const std::string text = xInMs ? Fixed(s * msPerSample, 2) : std::to_string(s);
        wxCoord w = 0;
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &lh);
        dc.DrawText(wxString::FromUTF8(text), L + xTicks[i] - w / 2, xLabelY);
    }
    const std::string xUnit = xInMs ? "ms" : "samples";
    dc.GetTextExtent(wxString::FromUTF8(xUnit), &lw, &lh);
    dc.DrawText(wxString::FromUTF8(xUnit), R - lw, xLabelY);
    const std::string zoom = "Zoom " + std::to_string(nav.pixelsPerSample) + ":" + std::to_string(nav.samplesPerPixel);
    dc.GetTextExtent(wxString::FromUTF8(zoom), &lw, &lh);
    dc.DrawText(wxString::FromUTF8(zoom), R - lw, titleY);
}

void CPirView::DrawCursorAndReadout(wxDC& dc, bool overlayDrawn) {
    const int L = plotRect.GetLeft(), T = plotRect.GetTop(), B = T + plotRect.GetHeight();
    const int w = plotRect.GetWidth();
    const int count = nav.Count();
    if (count > 0 && w > 0) {
        const int xc = nav.ColumnOf(nav.cursor);
        // The cursor may be scrolled out of view; its line is then left out, while the read-out
        // below still gives its value.
        if (xc >= 0 && xc < w) {
            dc.SetPen(pens_.Pen(GraphPenSet::kCursor));
            dc.DrawLine(L + xc, T, L + xc, B);
        }
        if (nav.HasMarker()) {
            const int xm = nav.ColumnOf(nav.marker);
            if (xm >= 0 && xm < w) {
                dc.SetPen(pens_.Pen(GraphPenSet::kMarker));
                dc.DrawLine(L + xm, T, L + xm, B);
            }
        }
    }
    if (count <= 0 || !samples) return;
    // An unknown or zero sample rate makes the times read as zero and avoids a division by zero.
    const double msPerSample = measBlock && measBlock->sampleRate > 0 ? 1000.0 / measBlock->sampleRate : 0.0;
    const float v = samples[nav.cursor];
    std::string text;
    const CVamDoc* doc = Doc();
    // The overlay may be shorter than the main record, so its value is added only where it has a
    // sample. overlayDrawn implies that Doc() is not null, which makes the dereference valid.
    if (overlayDrawn && nav.cursor < std::min(doc->overlayParams.sampleCount, static_cast<int>(doc->overlay.size()))) {
        text = VoltText(v, "Cur:", " ", true);
        const float o = doc->overlay[static_cast<std::size_t>(nav.cursor)];
        text += VoltText(o, "(", "), ", true);
    } else {
        text = VoltText(v, "Cursor: ", ", ", false);
    }
    text += Fixed(nav.cursor * msPerSample, 3) + "ms (" + std::to_string(nav.cursor) + ")";
    if (nav.HasMarker()) {
        const int d = std::abs(nav.marker - nav.cursor);
        const double t = d * msPerSample;
        // Sound at 344 m/s covers 34.4 cm per millisecond. A marker 120 samples from the cursor at
        // 48000 Hz gives 2.500 ms and 86.00 cm.
        if (SorvGateInMetersGet()) text += "  Gate: " + Fixed(t, 3) + "ms (" + Fixed(34.4 * t, 2) + " cm@344m/s)";
        else text += "  Gate: " + Fixed(t, 3) + "ms (" + std::to_string(d) + ")";
    }
    dc.SetFont(small_);
    dc.SetTextForeground(title_);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(text), &tw, &th);
    int x = L;
    // Text too wide for the plot is centred in the window instead; if it is wider than the window,
    // it starts at 8 so that its beginning stays readable.
    if (tw >= w) x = tw > clientRect.GetWidth() ? 8 : clientRect.GetLeft() + (clientRect.GetWidth() - tw) / 2;
    dc.DrawText(wxString::FromUTF8(text), x, clientRect.GetBottom() + 1 - th / 4 - th);
}

void CPirView::DrawTrace(wxDC& dc, const float* data, int count, bool main) {
    // The main trace outside the gate in plot3; the overlay without offset or gate.
    DrawSampleTrace(dc, mapper_, plotRect, nav, data, count, pens_.Pen(main ? GraphPenSet::kPlot1 : GraphPenSet::kOverlay1),
                    main ? &pens_.Pen(GraphPenSet::kPlot3) : nullptr, ColorRefToWx(SorvActiveGraphColors().plot1), main);
}

void CPirView::DrawLegend(wxDC& dc) {
    dc.SetFont(medium_);
    wxCoord tw = 0, h = 0;
    dc.GetTextExtent(wxS("Over"), &tw, &h);
    const int x = plotRect.GetRight() + 1 + 5;
    // The legend is built upward from the plot's lower right corner: the main trace's square sits
    // at y and the overlay's 11 pixels higher.
    const int y = plotRect.GetBottom() + 1 - h / 2 - 9;
    const GraphColors& c = SorvActiveGraphColors();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ColorRefToWx(c.plot1)));
    dc.DrawRectangle(x, y, 5, 5);
    dc.SetBrush(wxBrush(ColorRefToWx(c.OverlayColor(0))));
    dc.DrawRectangle(x, y - 11, 5, 5);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetTextForeground(title_);
    const bool ir = measBlock && measBlock->contentKind != 0;
    dc.DrawText(wxString::FromUTF8(ir ? "Imp" : "Rec"), plotRect.GetRight() + 1 + 11, y + 2 - h / 2);
    dc.DrawText(wxS("Over"), plotRect.GetRight() + 1 + 11, y - 11 + 2 - h / 2 - 2);
}

// ---- Input ---------------------------------------------------------------------

void CPirView::OnKey(wxKeyEvent& event) {
    NavKey key = NavKey::kOther;
    NavModifiers mods;
    if (!TraceKeyFromEvent(event, key, mods)) return;
    const NavResult r = nav.Key(key, mods);
    if (r == NavResult::kDefault) {
        // Keys that nav does not use go back to wxWidgets for its default handling.
        event.Skip();
        return;
    }
    // "Frequency response and distortions" belongs to the analyses, which
    // this view does not run yet.
    Refresh(r);
}

void CPirView::OnMouse(wxMouseEvent& event) {
    // The pointer gets the plot and two axis bands as hit areas and reports back what the view has
    // to do. The unit switches live here because xInMs and yInVolts belong to the view, not to
    // nav.
    switch (pointer.Handle(event, canvas_, nav, plotRect, bottomBand, leftBand)) {
        case TracePointer::Action::kRedraw: Redraw(); break;
        case TracePointer::Action::kToggleX:
            xInMs = !xInMs;
            Redraw();
            break;
        case TracePointer::Action::kToggleY:
            yInVolts = !yInVolts;
            Redraw();
            break;
        case TracePointer::Action::kNone: break;
    }
}

void CPirView::OnBarControl(int id, int delta) {
    // Clicking a bar control takes the focus; giving it back keeps the keyboard working on the
    // trace.
    if (canvas_) canvas_->SetFocus();
    if (TraceControl(nav, id, delta)) Redraw();
}

void CPirView::OnBwBackground(wxCommandEvent&) {
    if (SorvIsBWBkgColorGet()) {
        SetColor();
        // SetColor leaves the shared flag set, so it is cleared here. The other branch needs no
        // such line because SetBlackWhite sets the flag itself.
        SorvIsBWBkgColorSet(0);
    } else {
        SetBlackWhite();
    }
    if (canvas_) canvas_->Refresh(false);
}

void CPirView::OnUpdateBwBackground(wxUpdateUIEvent& e) { e.Check(SorvIsBWBkgColorGet() != 0); }

void CPirView::OnGateTime(wxCommandEvent&) {
    // Switches a shared setting that DrawCursorAndReadout reads: the gate's second figure is
    // either a distance or a number of samples.
    SorvGateInMetersSet(SorvGateInMetersGet() ? 0 : 1);
    if (canvas_) canvas_->Refresh(true);
}

void CPirView::OnUpdateGateTime(wxUpdateUIEvent& e) { e.Check(SorvGateInMetersGet() != 0); }

// ---- A view not built yet --------------------------------------------------------
