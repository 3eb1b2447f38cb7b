/*
 * Plots one channel of the last input block against time, with zoom, scroll, cursor and marker, in
 * a modal dialog. SetData points the view at the shared input buffers, which the acquisition loop
 * also fills, and loads the navigation state nav. Keys, mouse and the dialog's controls change nav
 * and ask for a redraw; Draw then derives layout, ticks, labels and trace from it. The dialog
 * forwards its controls once a graph exists and loads the first data in OnInitDialog.
 */
#include "shell/acq_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/acq_record.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"

namespace {

// "%8.<decimals>f".
std::string Fixed8(double v, int decimals = 2) {
    std::string s = plat::FormatFixed(v, decimals);
    // Pads on the left to eight characters: 12.5 becomes "12.50" and gets three spaces. Longer
    // numbers are kept whole.
    if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
    return s;
}

}  // namespace

CAcqView::CAcqView(AcqViewRules r) : GraphWindow("AcqCtrlClass"), rules(r) {
    // Bound after the base's handlers, so these come first and end the event.
    Bind(wxEVT_KEY_DOWN, &CAcqView::OnKey, this);
    // Releases share the handler with presses; OnKey tells the stepper of a key-up when an event
    // yields no trace key.
    Bind(wxEVT_KEY_UP, &CAcqView::OnKey, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                      wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        Bind(type, &CAcqView::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { pointer_.CaptureLost(); });
    // Handled without Skip, so context menu and wheel events end here and don't reach the base's
    // handlers or the parent.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

// With reset the view starts afresh; without it, zoom, gain, offsets, cursor and marker survive,
// as when the dialog switches channels. The samples are not copied, so the plot follows whatever
// the shared buffers hold at the next draw.
void CAcqView::SetData(int ch, const AcqInfo& acq, bool reset) {
    acquisition = acq;
    channel = ch == 0 ? 0 : 1;
    sampleRate = acq.sampleRate;
    nSamples = std::clamp(acq.blockLength, 0, static_cast<int>(kBlockBufferFloats));
    samples = channel == 0 ? SorvInputBlockLeftGet() : SorvInputBlockRightGet();
    voltsPerUnit = AcqVoltsPerUnit(acq, channel);
    msPerSample = sampleRate > 0 ? 1000.0 / sampleRate : 0.0;
    // Saved before Load, which sets up nav anew for the block.
    const PirNavigation kept = nav;
    nav.Load(samples, samples ? nSamples : 0, false, kOnLoadCursorZero);
    // The scale of a time record: the peak, at least a sixteenth of full scale.
    nav.peak = std::max(nav.peak, 0.0625f);
    // Worked out again because the line above may have raised the peak. A peak of 0.5 gives about
    // 0.0000153.
    nav.peakNorm = std::fabs(nav.peak / 32768.0f);
    if (!reset) {
        nav.pixelsPerSample = kept.pixelsPerSample;
        nav.samplesPerPixel = kept.samplesPerPixel;
        nav.gain = kept.gain;
        nav.yOffset = kept.yOffset;
        nav.first = kept.first;
        // The new block may be shorter: the cursor moves to its last sample, or to 0 when it is
        // empty, while a marker past the end is dropped.
        nav.cursor = std::clamp(kept.cursor, 0, std::max(nav.Count() - 1, 0));
        nav.marker = kept.marker < nav.Count() ? kept.marker : -1;
    }
    Redraw();
}

void CAcqView::CreatePens() {
    if (IsBlackWhite()) SetBlackWhite();
    else SetColor();
}

// Sizes the margins from the width and height of eight small digits, the width Fixed8 gives the y
// labels. For a 560 x 414 area at the origin and a text of 56 x 12, the plot runs from x 59 to 539
// and from y 33 to 378, so it is 480 x 345.
GraphWindow::PlotLayout CAcqView::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l;
    l.area = area;
    l.small = theGraphFonts.SmallFont(area);
    l.medium = theGraphFonts.MediumFont(area);
    dc.SetFont(l.small);
    wxCoord cx = 0, cy = 0;
    dc.GetTextExtent("01234567", &cx, &cy);
    l.w = cx;
    l.h = cy;
    // R and B lie one past the last pixel, unlike wxRect's GetRight and GetBottom, so the
    // differences below are true widths and heights.
    const int L = area.GetLeft(), T = area.GetTop(), R = L + area.GetWidth(), B = T + area.GetHeight();
    const int pl = L + cx + 3, pt = T + 2 * cy + (3 * cy) / 4, pr = R - (3 * cx) / 8, pb = B - 3 * cy;
    // A window smaller than its margins gives an empty plot instead of a negative size; Draw then
    // leaves out the trace.
    l.plot = wxRect(pl, pt, std::max(pr - pl, 0), std::max(pb - pt, 0));
    l.left = wxRect(L, T, std::max(pl - L, 0), std::max(B - T, 0));
    l.bottom = wxRect(pl, pb, std::max(R - pl, 0), std::max(B - pb, 0));
    l.right = wxRect(pr, T, std::max(R - pr, 0), std::max(pb - T, 0));
    l.top = wxRect(pl, T, std::max(R - pl, 0), std::max(pt - T, 0));
    return l;
}

void CAcqView::Draw(wxDC& dc, const wxRect& area) {
    // Kept in a member because OnMouse tests clicks against the layout last drawn.
    layout_ = LayoutFor(dc, area);
    const int w = layout_.plot.GetWidth(), h = layout_.plot.GetHeight();
    // Must come before FitToPlot and the cursor's ColumnOf, which work with the plot's size.
    nav.SetPlotSize(w, h);
    // A width of 480 gives 0, 96, 192, 288 and 384. The right edge gets no tick, which leaves room
    // for the unit.
    for (int i = 0; i < 5; ++i) xTicks_[i] = i * w / 5;
    const int y0 = h / 2;
    yTicks_[0] = y0;
    for (int j = 1; j <= 2; ++j) {
        // Odd entries lie below the middle, even ones above it. A height of 345 gives the middle
        // 172 and a step of 57, so the ticks are 172, 229, 115, 286 and 58.
        yTicks_[2 * j - 1] = y0 + j * (h / 6);
        yTicks_[2 * j] = y0 - j * (h / 6);
    }
    const bool drawable = h > 0 && nav.FitToPlot();
    FillLayout(dc, layout_);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    DrawGridAndLabels(dc);
    DrawCursorMarkerReadout(dc);
    // The trace comes after grid and cursor and so lies on top of them. Without a usable fit, the
    // grid and labels still appear.
    if (drawable)
        DrawSampleTrace(dc, mapper_, layout_.plot, nav, samples, nav.Count(), Pens().Pen(GraphPenSet::kPlot1), nullptr,
                        ColorRefToWx(Colors().plot1), true);
    // The zoom.
    dc.SetFont(layout_.small);
    dc.SetTextForeground(WindowColor(2));
    // Pixels per sample to samples per pixel: "Zoom 1:4" puts four samples in one pixel column.
    const std::string zoom = "Zoom " + std::to_string(nav.pixelsPerSample) + ":" + std::to_string(nav.samplesPerPixel);
    wxCoord zw = 0, zh = 0;
    dc.GetTextExtent(zoom, &zw, &zh);
    dc.DrawText(zoom, layout_.plot.GetLeft() + w - zw, layout_.plot.GetTop() - zh / 5 - zh);
    dc.SetFont(layout_.medium);
    DrawProgramName(&dc, WxToColorRef(WindowColor(2)), layout_.medium, layout_.plot.GetLeft() + w + 5,
                    layout_.plot.GetTop(), 1);
    // Deselects the pen, brush and font so that the device context no longer holds on to them
    // after drawing.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void CAcqView::DrawGridAndLabels(wxDC& dc) {
    const wxRect& p = layout_.plot;
    const int L = p.GetLeft(), T = p.GetTop(), R = L + p.GetWidth(), B = T + p.GetHeight();
    const int h = p.GetHeight();
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.DrawRectangle(p);
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // Starts one pixel inside so the grid doesn't paint over the frame; the vertical lines skip
    // tick 0 because it is the left border.
    for (int y : yTicks_) dc.DrawLine(L + 1, T + y, R, T + y);
    for (int i = 1; i <= 4; ++i) dc.DrawLine(L + xTicks_[i], T + 1, L + xTicks_[i], B);

    const int y0 = h / 2;
    // Volts for one pixel row at the current gain.
    const double scale = static_cast<double>(nav.gain) * nav.peakNorm * voltsPerUnit;
    // The larger absolute voltage of the two plot edges picks one prefix for title and labels.
    // With y0 172 and an offset of 50, the edges lie 222 and -122 rows from zero, so 222 rows
    // decide.
    const double u = std::max(std::fabs(scale * (y0 + nav.yOffset)), std::fabs(scale * (nav.yOffset - y0)));
    const UnitPrefix prefix = UnitPrefixFor(u);
    const std::string title = std::string("Time record (") + prefix.prefix + "V)";
    dc.SetFont(layout_.medium);
    dc.SetTextForeground(WindowColor(2));
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(title, &tw, &th);
    dc.DrawText(title, L + 3, T - th - 3);

    dc.SetFont(layout_.small);
    wxCoord lw = 0, lh = 0;
    for (int y : yTicks_) {
        // Screen rows grow downwards, hence y0 - y. With y0 172 and an offset of 50, the tick at
        // row 115 stands for 107 rows above zero.
        const std::string text = Fixed8((nav.yOffset + y0 - y) * scale * prefix.factor, rules.yLabelDecimals);
        dc.GetTextExtent(text, &lw, &lh);
        dc.DrawText(text, L - 5 - lw, T + y - lh / 2);
    }
    dc.GetTextExtent("0", &lw, &lh);
    const int labelY = B + lh / 2;
    for (int i = 0; i < 5; ++i) {
        // Multiplies before the integer division to lose less: tick 96 at 1:4 with first 1000 is
        // sample 1384, shown as 28.83 ms at 48 kHz. The lower bound of 1 prevents a division by
        // zero.
        const int s = xTicks_[i] * nav.samplesPerPixel / std::max(nav.pixelsPerSample, 1) + nav.first;
        const std::string text = xInMs ? Fixed8(s * msPerSample) : std::to_string(s);
        wxCoord w = 0;
        dc.GetTextExtent(text, &w, &lh);
        dc.DrawText(text, L + xTicks_[i] - w / 2, labelY);
    }
    const std::string unit = xInMs ? "ms" : "samples";
    dc.GetTextExtent(unit, &lw, &lh);
    dc.DrawText(unit, R - 4 - lw, labelY);
}

std::string CAcqView::ReadoutText() const {
    if (!samples || nav.Count() <= 0) return {};
    // The index is clamped so that a cursor outside the block can't read past the samples.
    return AcqCursorText(samples[std::clamp(nav.cursor, 0, nav.Count() - 1)], voltsPerUnit, nav.cursor, msPerSample);
}

void CAcqView::DrawCursorMarkerReadout(wxDC& dc) {
    const wxRect& p = layout_.plot;
    const int L = p.GetLeft(), T = p.GetTop(), B = T + p.GetHeight(), w = p.GetWidth();
    if (nav.Count() <= 0 || w <= 0) return;
    const int xc = nav.ColumnOf(nav.cursor);
    // A cursor scrolled out of the plot loses its line, but its readout below stays.
    if (xc >= 0 && xc < w) {
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        dc.DrawLine(L + xc, T, L + xc, B);
    }
    dc.SetFont(layout_.small);
    dc.SetTextForeground(WindowColor(2));
    wxCoord tw = 0, th = 0;
    const std::string cursorText = ReadoutText();
    dc.GetTextExtent(cursorText, &tw, &th);
    const int y = layout_.area.GetBottom() + 1 - th / 4 - th;
    dc.DrawText(cursorText, layout_.bottom.GetLeft(), y);
    if (nav.HasMarker()) {
        const int xm = nav.ColumnOf(nav.marker);
        if (xm >= 0 && xm < w) {
            dc.SetPen(Pens().Pen(GraphPenSet::kMarker));
            dc.DrawLine(L + xm, T, L + xm, B);
        }
        // The gate text starts halfway along the bottom strip, on the cursor readout's line, and
        // appears even when the marker itself is out of sight.
        dc.DrawText(AcqGateText(nav.cursor, nav.marker, msPerSample),
                    layout_.bottom.GetLeft() + layout_.bottom.GetWidth() / 2, y);
    }
}

std::string CAcqView::InfoText() const {
    return AcqStatisticsText(samples, nav.Count(), nav.cursor, nav.HasMarker() ? nav.marker : -1, voltsPerUnit);
}

void CAcqView::ShowInfo() { plat::MessageBox(InfoText(), wxOK | wxICON_INFORMATION, GetParent()); }

// Writes both channels, whichever one is shown. False means cancelled or failed; only a failed
// write brings up a message.
bool CAcqView::ExportAscii() {
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = "txt";
    choice.filterName = "Txt Files (*.txt)";
    choice.filterPattern = "*.txt";
    choice.proposedName = "trec.txt";
    const auto path = ChooseFile(choice, GetParent());
    if (!path) return false;
    // Each column in its own channel's volts; the header names the shown channel's factor.
    const std::string text = AcqExportText(SorvInputBlockLeftGet(), SorvInputBlockRightGet(), nav.Count(), sampleRate,
                                           voltsPerUnit, AcqVoltsPerUnit(acquisition, 0),
                                           AcqVoltsPerUnit(acquisition, 1));
    if (!plat::WriteFileAtomically(*path, text)) {
        plat::MessageBox(rules.exportFailText, wxOK | wxICON_EXCLAMATION, GetParent());
        return false;
    }
    return true;
}

void CAcqView::OnControl(int id, int delta) {
    // Gives the keyboard back to the plot after a click on a spin or button, so the trace keys go
    // on working.
    SetFocus();
    if (TraceControl(nav, id, delta)) Redraw();
}

// Filters keys by this view's rules before nav.Key sees them. A plain return swallows the key,
// since the event isn't skipped; the order matters because the Shift rewrite below decides which
// case the Left key takes.
void CAcqView::OnKey(wxKeyEvent& event) {
    NavKey key = NavKey::kOther;
    NavModifiers mods;
    if (!TraceKeyFromEvent(event, key, mods)) {
        stepper.KeyUp();
        return;
    }
    // Under cursorKeysOnly either Shift counts as the left one, unless Ctrl is held, so the right
    // Shift's own actions in nav.Key are out of reach.
    if (rules.cursorKeysOnly && (mods.leftShift || mods.rightShift) && !mods.ctrl) {
        mods.leftShift = true;
        mods.rightShift = false;
    }
    switch (key) {
        case NavKey::kInsert:
        case NavKey::kDelete:
            if (rules.cursorKeysOnly) return;
            break;
        case NavKey::kHome:
        case NavKey::kF4:
        case NavKey::kF5:
        case NavKey::kF12: return;
        case NavKey::kLeft:
            // Left Shift+Left, and right Shift+Left without a marker, move
            // the cursor one sample left only while it is above 1.
            if (!mods.ctrl && (mods.leftShift || (mods.rightShift && !nav.HasMarker()))) {
                if (nav.cursor > 1) {
                    --nav.cursor;
                    Redraw();
                }
                return;
            }
            break;
        default: break;
    }
    switch (nav.Key(key, mods)) {
        // Skipping lets the toolkit handle a key that navigation has no use for.
        case NavResult::kDefault: event.Skip(); break;
        case NavResult::kRedraw: Redraw(); break;
        case NavResult::kInvalidate: Refresh(true); break;
        default: break;
    }
}

void CAcqView::OnMouse(wxMouseEvent& event) {
    switch (pointer_.Handle(event, this, nav, layout_.plot, layout_.bottom, layout_.left)) {
        case TracePointer::Action::kRedraw: Redraw(); break;
        case TracePointer::Action::kToggleX:
            // Switches the x labels between milliseconds and sample numbers; nav is untouched, so
            // the visible section stays the same.
            xInMs = !xInMs;
            Redraw();
            break;
        default: break;  // the y axis has no sample-value mode here
    }
}

// ---- The dialog ------------------------------------------------------------------

CAcqViewDlg::CAcqViewDlg(wxWindow* parent, const AcqInfo& acq, int channel)
    : GraphDialog(acqview::kTemplate, parent, "Time Record", wxSize(680, 440)), selectedChannel(channel), acq_(acq) {
    using namespace acqview;
    auto* file = new wxMenu;
    file->Append(kExportAscii, "&Export ASCII");
    file->Append(kInfo, "&Info");
    AddMenuButton("File", file, wxPoint(0, 0), wxSize(50, 24));
    auto* edit = new wxMenu;
    edit->Append(graphcmd::kCopy, "&Copy\tCtrl+C");
    edit->AppendCheckItem(graphcmd::kBlackWhite, "&B/W background color\tCtrl+B ");
    AddMenuButton("Edit", edit, wxPoint(52, 0), wxSize(50, 24));

    new wxWindow(this, kPlaceholder, wxPoint(0, 26), wxSize(560, 414));
    new wxStaticText(this, kChannelLabel, "Channel:", wxPoint(566, 4), wxSize(90, 18));
    auto* combo = new wxChoice(this, kChannelCombo, wxPoint(566, 24), wxSize(90, -1));
    combo->Append("Left");
    combo->Append("Right");
    // The controls column: each spin whole at its own size (the toolkit's spin
    // buttons are wide), its buttons in a row beneath it.
    const int x = 566, column = 680 - x - 6;
    int y = 70;
    struct Group {
        const char* label;
        int spin;
        std::vector<std::pair<int, const char*>> buttons;
    };
    const Group groups[] = {{"Offset", kOffsetSpin, {{kOffsetNull, "Null"}}},
                            {"Gain", kGainSpin, {{kGainMax, "Max"}, {kGainMin, "Min"}}},
                            {"Zoom", kZoomSpin, {{kZoomMax, "Max"}, {kZoomMin, "Min"}}},
                            {"Scroll", kScrollSpin, {}}};
    for (const Group& g : groups) {
        new wxStaticText(this, wxID_ANY, g.label, wxPoint(x, y), wxSize(column, 18));
        y += 20;
        wxWindow* spin = AddSpin(g.spin, wxPoint(x, y), wxDefaultSize);
        // Uses the spin's real height, which depends on the platform, so that nothing below
        // overlaps it.
        y += spin->GetSize().y + 2;
        if (g.buttons.empty()) continue;
        const int n = static_cast<int>(g.buttons.size()), gap = 4;
        // Shares the column evenly: two buttons get (108 - 4) / 2 = 52 pixels each, at x 566 and
        // 622, while a single one gets all 108.
        const int width = (column - gap * (n - 1)) / n;
        int height = 0;
        for (int k = 0; k < n; ++k) {
            auto* b = new wxButton(this, g.buttons[std::size_t(k)].first, g.buttons[std::size_t(k)].second,
                                   wxPoint(x + k * (width + gap), y), wxDefaultSize, wxBU_EXACTFIT);
            height = std::max(height, b->GetBestSize().y);
            b->SetSize(x + k * (width + gap), y, width, b->GetBestSize().y);
        }
        y += height + 6;
    }

    AddControl(kPlaceholder, 12);
    AddControl(kChannelCombo, 1);
    AddControl(kChannelLabel, 1);
    // Catches the rest of the right column by position, including the group labels, whose ids were
    // assigned automatically. The menu buttons at the left fail the x test, and the three ids
    // above are skipped so they aren't added twice.
    for (wxWindow* child : GetChildren()) {
        const int id = child->GetId();
        if (id != kPlaceholder && id != kChannelCombo && id != kChannelLabel && child->IsKindOf(CLASSINFO(wxControl)) &&
            child->GetPosition().x >= 560)
            AddControl(id, 3);
    }
    SetGraph(&view, kPlaceholder);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        selectedChannel = e.GetSelection() == 1 ? 1 : 0;
        // Passing false keeps the zoom and cursor, so both channels can be compared at the same
        // place.
        if (HasGraph()) view.SetData(selectedChannel, acq_, false);
    }, kChannelCombo);
    // id is captured by value, giving each handler its own control. Up sends -1 and down 1; the
    // buttons below send 0.
    for (int id : {kOffsetSpin, kGainSpin, kZoomSpin, kScrollSpin}) {
        Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent&) { if (HasGraph()) view.OnControl(id, -1); }, id);
        Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent&) { if (HasGraph()) view.OnControl(id, 1); }, id);
    }
    for (int id : {kOffsetNull, kGainMax, kGainMin, kZoomMax, kZoomMin})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { if (HasGraph()) view.OnControl(id, 0); }, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (HasGraph()) view.ExportAscii(); }, kExportAscii);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (HasGraph()) view.ShowInfo(); }, kInfo);
}

bool CAcqViewDlg::OnInitDialog() {
    // The base runs first, as the graph is looked for right after it; without one there is nothing
    // to load.
    GraphDialog::OnInitDialog();
    if (!HasGraph()) return true;
    if (auto* owner = dynamic_cast<wxTopLevelWindow*>(GetParent())) SetIcons(owner->GetIcons());
    // Pens before data, because SetData asks for a redraw.
    view.CreatePens();
    view.SetData(selectedChannel, acq_, true);
    // SetSelection sends no choice event, so the data isn't loaded a second time.
    if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(acqview::kChannelCombo)))
        combo->SetSelection(selectedChannel == 1 ? 1 : 0);
    view.SetFocus();
    return true;
}

// Returns when the dialog is closed; the dialog and its view live on the stack until then.
void ShowTimeRecord(wxWindow* parent, const AcqInfo& acq, int channel) {
    CAcqViewDlg dlg(parent, acq, channel);
    dlg.ShowModal();
}
