/*
 * Paints a graph on screen and into clipboard bitmaps, and turns keys and mouse into cursor moves
 * and axis shifts. Both outputs run through the subclass's Draw: OnPaint gives it the paint DC or
 * an off-screen one, while RenderCopy plans a footer from the layout's plot edges, then draws
 * graph and footer into one taller bitmap. drawing_ is set along both paths, so a paint or Redraw
 * arriving meanwhile is dropped. The constructor only binds handlers and loads colours; the native
 * window exists after CreateOnDlgItem. Mouse hits are tested against layout_, so they depend on a
 * layout having been stored.
 */
#include "shell/ui/graph_window.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "platform/mouse_capture.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/mem_dc.h"

// ---- footer planning ----

OverlayFooterPlan PlanOverlayFooter(int plotLeft, int plotRight, int labelWidth,
                                    const std::vector<int>& nameWidths, bool addFile, bool hasCaption) {
    OverlayFooterPlan plan;
    int line = 0;
    if (addFile) plan.fileLine = line++;
    // Overlay names are listed only below a file line; without addFile the plan has no entries,
    // whatever names are passed.
    if (addFile && !nameWidths.empty()) {
        // The rule the names are drawn by is the rule the lines are counted by.
        plan.overlayLine = line;
        int cur = line;
        int x = plotLeft + labelWidth;
        for (int w : nameWidths) {
            // 14 is the 2 pixel gap plus the 12 pixel colour mark that DrawOverlayFooter puts
            // after a name. With plotLeft 50, plotRight 300, label 80 and two names of 100, the
            // first sits at 130 (130 + 114 = 244 fits); the second would start at 252 and end at
            // 366, so it wraps to 50. The test x > plotLeft keeps a name wider than the plot on
            // the line it starts, instead of leaving an empty line before it.
            if (x + w + 14 > plotRight && x > plotLeft) {
                ++cur;
                x = plotLeft;
            }
            plan.entries.push_back({x, cur});
            // Name, gap and mark take 14 pixels beyond the width; the other 8 separate this entry
            // from the next.
            x += w + 22;
        }
        // cur is the last line holding a name, so the caption goes on the one after it.
        line = cur + 1;
    }
    if (hasCaption) plan.captionLine = line++;
    plan.lines = line;
    return plan;
}

// For a date 120 wide with earliest 200, preferredRight 300 gives 180, which is too early, so
// fallbackRight 350 is tried and gives 230. If that failed too, the date would start at 200 and
// run past both edges.
int FooterDateX(int dateWidth, int earliest, int preferredRight, int fallbackRight) {
    if (preferredRight - dateWidth >= earliest) return preferredRight - dateWidth;
    if (fallbackRight - dateWidth >= earliest) return fallbackRight - dateWidth;
    return earliest;
}

std::string FooterDate(const wxDateTime& t) { return t.Format(wxS("%Y-%m-%d  %H:%M:%S")).utf8_string(); }

// ---- window class registry ----

namespace {
// Guards the set returned by Classes(); both accessors hold it for their whole body.
std::mutex gClassMutex;
// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere still finds a constructed set.
std::set<std::string>& Classes() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

bool GraphWindow::RegisterWindowClass(const char* name) {
    std::lock_guard<std::mutex> lock(gClassMutex);
    // A set ignores repeats, so each window of a class can register the name again.
    Classes().insert(name);
    return true;
}

bool GraphWindow::IsRegistered(const std::string& name) {
    std::lock_guard<std::mutex> lock(gClassMutex);
    return Classes().count(name) != 0;
}

// ---- GraphWindow ----

GraphWindow::GraphWindow(const char* windowClassName)
    : className_(windowClassName), bw_(SorvIsBWBkgColorGet() != 0) {
    RegisterWindowClass(windowClassName);
    colors_ = bw_ ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    pens_.Create(bw_ ? 1 : 0, 0);
    Bind(wxEVT_PAINT, &GraphWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});  // the paint covers everything
    Bind(wxEVT_KEY_DOWN, &GraphWindow::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &GraphWindow::OnKeyUp, this);
    Bind(wxEVT_MOUSEWHEEL, &GraphWindow::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &GraphWindow::OnLeftDown, this);
    Bind(wxEVT_MOTION, &GraphWindow::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &GraphWindow::OnLeftUp, this);
    // Once this callback has run, OnMotion ignores moves and OnLeftDown accepts a new press.
    plat::PrepareMouseCapture(*this, [this] { dragging = false; });
    Bind(wxEVT_CONTEXT_MENU, &GraphWindow::OnContextMenu, this);
}

bool GraphWindow::CreateOnDlgItem(int id, wxWindow* dialog) {
    if (!dialog || GetHandle()) return false;
    wxWindow* placeholder = dialog->FindWindow(id);
    // FindWindow also matches the window it is called on, so an id equal to the dialog's own would
    // return the dialog, and the delete below would destroy it.
    if (!placeholder || placeholder == dialog || placeholder == this) return false;
    // Parent, rectangle and sibling are read now because the placeholder is gone before the new
    // window is created.
    wxWindow* parent = placeholder->GetParent();
    const wxRect rect = placeholder->GetRect();
    wxWindow* before = placeholder->GetPrevSibling();
    delete placeholder;  // a child window goes at once
    // Tells wx that the paint handler supplies the background, in line with the empty erase
    // handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead of moving the dialog's focus. The
    // layout depends on the window size, so a resize has to repaint everything, not just the
    // uncovered strip.
    if (!Create(parent, id, rect.GetPosition(), rect.GetSize(),
                wxWANTS_CHARS | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxString::FromUTF8(className_)))
        return false;
    // A new child is last in its parent's tab order; this puts it back where the placeholder
    // stood.
    if (before) MoveAfterInTabOrder(before);
    return true;
}

// Changes colours and pens together but does not repaint; the new scheme shows at the next
// drawing.
void GraphWindow::ApplyScheme(bool bw) {
    bw_ = bw;
    colors_ = bw ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    if (bw) pens_.UseBlackWhite(ThickLines() ? 1 : 0);
    else pens_.UseColor(ThickLines() ? 1 : 0);
}

void GraphWindow::SetColor() { ApplyScheme(false); }
void GraphWindow::SetBlackWhite() { ApplyScheme(true); }

wxColour GraphWindow::GraphBackground() const { return ColorRefToWx(colors_.graphBackground); }

wxColour GraphWindow::WindowColor(int k) const {
    switch (k) {
        case 1: return ColorRefToWx(colors_.windowBackground);
        case 2: return ColorRefToWx(colors_.windowText);
        default: return ColorRefToWx(colors_.windowFrame);
    }
}

GraphWindow::PlotLayout GraphWindow::FontsFor(wxDC& dc, const wxRect& area, const char* sample) const {
    PlotLayout l;
    l.area = area;
    l.small = theGraphFonts.SmallFont(area);
    l.medium = theGraphFonts.MediumFont(area);
    // Measuring needs the small font selected, so the caller's font is put back afterwards. A DC
    // that had no valid font keeps the small one.
    const wxFont previous = dc.GetFont();
    dc.SetFont(l.small);
    const wxSize ext = dc.GetTextExtent(wxString::FromUTF8(sample));
    if (previous.IsOk()) dc.SetFont(previous);
    l.w = ext.x;
    l.h = ext.y;
    return l;
}

GraphWindow::PlotLayout GraphWindow::MakeLayout(wxDC& dc, const wxRect& area, double a, double b,
                                            double rightW) const {
    PlotLayout l = FontsFor(dc, area, "01234567");
    const int left = area.x + l.w;
    // GetRight is the last pixel inside, so + 1 gives the exclusive edge. For a 400 x 300 area at
    // the origin with w 60, h 12, a 2.5, b 3 and rightW 1, the plot spans x 60 to 340 and y 30 to
    // 264.
    const int right = area.GetRight() + 1 - static_cast<int>(rightW * l.w);
    const int top = area.y + static_cast<int>(a * l.h);
    const int bottom = area.GetBottom() + 1 - static_cast<int>(b * l.h);
    // A window too small for its margins keeps an empty plot, never a negative one.
    l.plot = wxRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    const int areaRight = area.GetRight() + 1, areaBottom = area.GetBottom() + 1;
    const int plotRight = l.plot.x + l.plot.width, plotBottom = l.plot.y + l.plot.height;
    // The left band takes the full height, and the top and bottom bands start at the plot and
    // reach the area's right edge. Top and right overlap in the upper right corner, which does not
    // show because FillLayout gives all bands one colour.
    l.top = wxRect(l.plot.x, area.y, std::max(0, areaRight - l.plot.x), std::max(0, l.plot.y - area.y));
    l.bottom = wxRect(l.plot.x, plotBottom, std::max(0, areaRight - l.plot.x), std::max(0, areaBottom - plotBottom));
    l.left = wxRect(area.x, area.y, std::max(0, l.plot.x - area.x), area.height);
    l.right = wxRect(plotRight, area.y, std::max(0, areaRight - plotRight), std::max(0, plotBottom - area.y));
    return l;
}

void GraphWindow::FillLayout(wxDC& dc, const PlotLayout& l) const {
    // Without a transparent pen each rectangle would get an outline in the current pen.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(WindowColor(1)));
    for (const wxRect& r : {l.top, l.bottom, l.left, l.right})
        if (r.width > 0 && r.height > 0) dc.DrawRectangle(r);
    dc.SetBrush(wxBrush(GraphBackground()));
    if (l.plot.width > 0 && l.plot.height > 0) dc.DrawRectangle(l.plot);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void GraphWindow::DrawNameStamp(wxDC& dc, const PlotLayout& l) const {
    DrawProgramName(&dc, colors_.windowFrame, l.medium, l.plot.x + l.plot.width + 5, l.plot.y, 1);
}

// ---- painting ----

void GraphWindow::OnPaint(wxPaintEvent&) {
    // The paint DC is built before the early return because on Windows its construction is what
    // validates the region; otherwise paint messages would keep coming.
    wxPaintDC pdc(this);
    if (drawing_) return;  // a drawing is in progress: the request is dropped
    drawing_ = true;
    const wxRect rect(wxPoint(0, 0), GetClientSize());
    if (throughMemDc_ || PaintThroughMemDc()) {
        // mem is destroyed at the end of this block, which copies the bitmap to pdc while drawing_
        // is still set.
        CMemDC mem(pdc, &rect);
        Draw(mem.Dc(), rect);
    } else {
        Draw(pdc, rect);
    }
    // Redraw's request holds for one paint; later ones follow PaintThroughMemDc again.
    throughMemDc_ = false;
    drawing_ = false;
}

void GraphWindow::Redraw() {
    // A paint during a drawing would be dropped, so returning here also keeps throughMemDc_ from
    // being left set for a later, unrelated paint.
    if (!GetHandle() || drawing_) return;
    // The toolkit paints only inside its paint cycle: ask for one at once.
    throughMemDc_ = true;
    Refresh(false);
    Update();
}

// ---- clipboard copy ----

wxBitmap GraphWindow::RenderCopy(const std::string& caption, int sizeIndex, bool addFile, const wxDateTime& when) {
    wxRect area;
    if (sizeIndex != 0) {
        GetGraphSizeRect(sizeIndex, &area);
    } else {
        // Before the native window exists there is no client size, so a 1 x 1 area stands in.
        area = wxRect(wxPoint(0, 0), GetHandle() ? GetClientSize() : wxSize(1, 1));
    }
    area.width = std::max(1, area.width);
    area.height = std::max(1, area.height);
    const bool hasCaption = !caption.empty();
    const wxFont& font = theGraphFonts.SmallFont(area);

    // Blocks OnPaint and Redraw until the copy is finished, since they would use layout_ while it
    // holds the copy's geometry.
    drawing_ = true;
    // A memory DC can measure text only with a bitmap selected; one pixel is enough.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(font);
    // The plot's edges are known before the footer is planned.
    layout_ = LayoutFor(measure, area);
    // LayoutFor is virtual and may leave another font selected, while the footer must be measured
    // in the font it is drawn with.
    measure.SetFont(font);
    std::vector<FooterOverlay> overlays;
    OverlayFooterPlan plan;
    int lineHeight = 0, lines = 0;
    if (UsesOverlayFooter()) {
        overlays = FooterOverlays();
        // Has to be the same text that DrawOverlayFooter prints, or the first name would not start
        // where the label ends.
        const wxSize label = measure.GetTextExtent(wxS("Overlay files: "));
        lineHeight = label.y;
        std::vector<int> widths;
        for (const FooterOverlay& o : overlays) widths.push_back(measure.GetTextExtent(wxString::FromUTF8(o.name)).x);
        plan = PlanOverlayFooter(layout_.plot.x, layout_.plot.x + layout_.plot.width, label.x, widths, addFile,
                                 hasCaption);
        lines = plan.lines;
    } else {
        lineHeight = measure.GetTextExtent(wxS("12346")).y;
        lines = PlainFooterLines(addFile, hasCaption);
    }
    measure.SelectObject(wxNullBitmap);

    // Only the bitmap grows. Draw still gets the original area, so the graph keeps the plot edges
    // the footer was planned with.
    const int height = area.height + FooterExtraHeight(lines, lineHeight);
    wxBitmap bmp(area.width, height, 24);
    {
        wxMemoryDC mem(bmp);
        Draw(mem, area);
        if (lines > 0) {
            mem.SetPen(*wxTRANSPARENT_PEN);
            mem.SetBrush(wxBrush(WindowColor(1)));
            // A new bitmap's pixels are undefined, and Draw is only asked to cover the area above
            // this strip.
            mem.DrawRectangle(0, area.height, area.width, height - area.height);
            mem.SetBrush(wxNullBrush);
            mem.SetPen(wxNullPen);
            mem.SetFont(font);
            mem.SetTextForeground(WindowColor(2));
            mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            if (UsesOverlayFooter())
                DrawOverlayFooter(mem, area, plan, lineHeight, caption, addFile, overlays, when);
            else
                DrawFooter(mem, area, lineHeight, caption, addFile, when);
            mem.SetFont(wxNullFont);
        }
        // The bitmap must be released from the DC before it is used elsewhere.
        mem.SelectObject(wxNullBitmap);
    }
    drawing_ = false;
    return bmp;
}

void GraphWindow::DrawFooter(wxDC& dc, const wxRect& area, int lineHeight, const std::string& caption, bool addFile,
                             const wxDateTime& when) {
    const int x = layout_.plot.x;
    const int plotRight = layout_.plot.x + layout_.plot.width;
    // With area.height 300 and lineHeight 12 the file line is at 302 and the caption at 314;
    // without a file line the caption moves up to 302.
    int y = area.height + 2;
    if (addFile && FooterDateOnlyFormat()) {
        dc.DrawText(when.Format(wxString::FromUTF8(FooterDateOnlyFormat())), x, y);
        y += lineHeight;
    } else if (addFile) {
        DrawFooterFileLine(dc, x, y, plotRight, area.width, when);
        y += lineHeight;
    }
    if (!caption.empty()) dc.DrawText(wxString::FromUTF8(caption), x, y);
}

void GraphWindow::DrawFooterFileLine(wxDC& dc, int x, int y, int plotRight, int, const wxDateTime& when) {
    const wxString file = wxS("File: ") + wxString::FromUTF8(source_);
    dc.DrawText(file, x, y);
    const int fileEnd = x + dc.GetTextExtent(file).x;
    const wxString date = wxString::FromUTF8(FooterDate(when));
    const int dateW = dc.GetTextExtent(date).x;
    // With plotRight 340 and a date 120 wide, a name ending at 180 puts the date at 220. One
    // ending at 250 pushes it to 260, past the plot's edge, rather than letting the texts overlap.
    dc.DrawText(date, std::max(plotRight - dateW, fileEnd + 10), y);
}

void GraphWindow::DrawOverlayFooter(wxDC& dc, const wxRect& area, const OverlayFooterPlan& plan, int lineHeight,
                                    const std::string& caption, bool addFile,
                                    const std::vector<FooterOverlay>& overlays, const wxDateTime& when) {
    const int left = layout_.plot.x;
    const int plotRight = layout_.plot.x + layout_.plot.width;
    const int top = area.height + 2;
    auto lineY = [&](int line) { return top + line * lineHeight; };
    auto mark = [&](int x, int y, const wxColour& c) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c));
        // The bar is 12 wide; PlanOverlayFooter's 14 and 22 and the 22 below count on that.
        dc.DrawRectangle(x, y + lineHeight / 2, 12, 3);
        dc.SetBrush(wxNullBrush);
        dc.SetPen(wxNullPen);
    };
    if (addFile && plan.fileLine >= 0) {
        const int y = lineY(plan.fileLine);
        const wxString file = wxS("Current file: ") + wxString::FromUTF8(source_);
        dc.DrawText(file, left, y);
        const int fileEnd = left + dc.GetTextExtent(file).x;
        int earliest = fileEnd + 8;
        if (plan.overlayLine >= 0) {
            mark(fileEnd + 2, y, ColorRefToWx(colors_.plot1));
            // 2 for the gap, 12 for the mark and 8 before the date; without a mark only the 8
            // remain.
            earliest = fileEnd + 22;
        }
        const wxString date = wxString::FromUTF8(FooterDate(when));
        dc.DrawText(date, FooterDateX(dc.GetTextExtent(date).x, earliest, plotRight, area.x + area.width), y);
    }
    if (plan.overlayLine >= 0) {
        dc.DrawText(wxS("Overlay files: "), left, lineY(plan.overlayLine));
        // Entry i belongs to overlay i because the widths were measured in the order of this same
        // vector.
        for (std::size_t i = 0; i < plan.entries.size() && i < overlays.size(); ++i) {
            const auto& e = plan.entries[i];
            const wxString name = wxString::FromUTF8(overlays[i].name);
            const int y = lineY(e.line);
            dc.DrawText(name, e.x, y);
            mark(e.x + dc.GetTextExtent(name).x + 2, y, overlays[i].colour);
        }
    }
    if (plan.captionLine >= 0) dc.DrawText(wxString::FromUTF8(caption), left, lineY(plan.captionLine));
}

bool GraphWindow::CopyToClipboard(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    // Rendering comes before Open, so the clipboard, which other programs cannot use meanwhile, is
    // held only for the hand-over.
    const wxBitmap bmp = RenderCopy(caption, sizeIndex, addFileAndDate, wxDateTime::Now());
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(new wxBitmapDataObject(bmp));  // the clipboard owns it
        wxTheClipboard->Close();
    }
    return true;
}

// ---- keys and mouse ----

void GraphWindow::OnKeyDown(wxKeyEvent& event) {
    const bool ctrl = event.ControlDown();
    switch (event.GetKeyCode()) {
        case WXK_UP:
            if (ctrl) VerticalZoom(-1);
            else VerticalShift(1);
            // Only queues a repaint, so quick key repeats can merge into one; the left and right
            // keys repaint at once through StepCursorByKey.
            Refresh(false);
            break;
        case WXK_DOWN:
            if (ctrl) VerticalZoom(1);
            else VerticalShift(-1);
            Refresh(false);
            break;
        case WXK_LEFT:
            StepCursorByKey(-1);
            break;
        case WXK_RIGHT:
            StepCursorByKey(1);
            break;
        default:
            // Keys not handled here go on to the default processing; the arrow keys stop here.
            event.Skip();
    }
}

void GraphWindow::StepCursorByKey(int direction) {
    if (direction < 0) stepper.Left(cursor);
    else stepper.Right(cursor, CursorCount(), ClampRightToLast());
    Redraw();
}

void GraphWindow::OnKeyUp(wxKeyEvent& event) {
    stepper.KeyUp();
    event.Skip();
}

void GraphWindow::OnWheel(wxMouseEvent& event) {
    // Passes the raw rotation, typically 120 or -120 a notch, where the arrow keys pass 1 or -1;
    // an override receives both scales.
    VerticalShift(event.GetWheelRotation());
    Refresh(false);
}

void GraphWindow::OnLeftDown(wxMouseEvent& event) {
    if (dragging || !layout_.plot.Contains(event.GetPosition())) {
        event.Skip();
        return;
    }
    // The press is not skipped, so wx's default focus change does not happen, and the arrow keys
    // would go elsewhere without this.
    SetFocus();
    dragging = true;
    plat::TakeMouseCapture(*this);
    const int i = CursorFromPoint(event.GetPosition());
    // A point with no cursor index leaves the cursor alone, but the drag has begun and a later
    // move can still set it.
    if (i >= 0) {
        cursor = i;
        Redraw();
    }
}

void GraphWindow::OnMotion(wxMouseEvent& event) {
    // Outside the plot the cursor stays at its last position, and the drag resumes when the mouse
    // comes back.
    if (!dragging || !layout_.plot.Contains(event.GetPosition())) return;
    const int i = CursorFromPoint(event.GetPosition());
    // Many moves map to the same index; skipping those avoids a full synchronous repaint for each.
    if (i >= 0 && i != cursor) {
        cursor = i;
        Redraw();
    }
}

void GraphWindow::OnLeftUp(wxMouseEvent& event) {
    dragging = false;
    plat::ReleaseMouseCapture(*this);
    event.Skip();
}

void GraphWindow::OnContextMenu(wxContextMenuEvent&) { OnSetupRequest(); }

void GraphWindow::OnSetupRequest() {
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent ev(wxEVT_MENU, graphcmd::kSetup);
        // Posted rather than processed here, so the parent handles it after this mouse event has
        // returned, just like a menu choice.
        wxPostEvent(parent, ev);
    }
}
