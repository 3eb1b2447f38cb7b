/*
 * Shows one channel of a captured input block as a graph of volts against time, inside a dialog.
 * SetData takes a record of sample pointers and scales, picks the channel and loads the navigation
 * state; keys, mouse and dialog controls change that state and ask for a redraw, and Draw paints
 * from it. Read-out, statistics and export take their length from the same state. The view keeps
 * the record's pointers, so the sample buffers must stay alive while it is in use.
 */
#include "shell/trace/acq_view.h"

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
#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/core/acq_record.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"

CAcqView::CAcqView(AcqViewRules r) : GraphWindow("AcqCtrlClass"), rules(r) {
    // Bound after the base's handlers, so these come first and end the event.
    Bind(wxEVT_KEY_DOWN, &CAcqView::OnKey, this);
    Bind(wxEVT_KEY_UP, &CAcqView::OnKey, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                      wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        Bind(type, &CAcqView::OnMouse, this);
    plat::PrepareMouseCapture(*this, [this] { pointer_.CaptureLost(); });
    // The empty handlers don't skip, so context menu and wheel events end here and don't reach the
    // base's handlers.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

AcqTrace AcqTraceOf(const AcqInfo& acq) {
    AcqTrace t;
    t.left = SorvInputBlockLeftGet();
    t.right = SorvInputBlockRightGet();
    // The length is limited to what the block buffers hold, and a negative one becomes 0, so later
    // loops over the record stay inside the buffers.
    t.count = std::clamp(acq.blockLength, 0, static_cast<int>(kBlockBufferFloats));
    t.sampleRate = acq.sampleRate;
    t.leftVoltsPerUnit = AcqVoltsPerUnit(acq, 0);
    t.rightVoltsPerUnit = AcqVoltsPerUnit(acq, 1);
    return t;
}

void CAcqView::SetData(int ch, const AcqTrace& t, bool reset) {
    trace = t;
    // A channel number other than 0 selects the right channel.
    channel = ch == 0 ? 0 : 1;
    sampleRate = t.sampleRate;
    samples = channel == 0 ? t.left : t.right;
    // A missing buffer counts as an empty record, whatever count came with it.
    nSamples = samples ? std::max(t.count, 0) : 0;
    voltsPerUnit = channel == 0 ? t.leftVoltsPerUnit : t.rightVoltsPerUnit;
    // At 48000 Hz a sample lasts 1000 / 48000, about 0.0208 ms. A rate of 0 or less gives 0
    // instead of a division by zero.
    msPerSample = sampleRate > 0 ? 1000.0 / sampleRate : 0.0;
    // Load sets the navigation up afresh, so the old state is saved first for the case without
    // reset.
    const PirNavigation kept = nav;
    nav.Load(samples, samples ? nSamples : 0, false, kOnLoadCursorZero);
    // The scale of a time record: the peak, at least a sixteenth of full scale.
    nav.peak = std::max(nav.peak, 0.0625f);
    // Worked out again because the peak may just have been raised. A silent block gets 0.0625 /
    // 32768, about 0.0000019, so the axis scale in Draw, which multiplies by this, doesn't become
    // 0.
    nav.peakNorm = std::fabs(nav.peak / 32768.0f);
    if (!reset) {
        nav.pixelsPerSample = kept.pixelsPerSample;
        nav.samplesPerPixel = kept.samplesPerPixel;
        nav.gain = kept.gain;
        nav.yOffset = kept.yOffset;
        nav.first = kept.first;
        // The new record may be shorter than the old one. With 512 samples a cursor kept at 900
        // moves to 511, while a marker at 900 is dropped, as moving it would gate a different
        // stretch. An empty record puts the cursor at 0.
        nav.cursor = std::clamp(kept.cursor, 0, std::max(nav.Count() - 1, 0));
        nav.marker = kept.marker < nav.Count() ? kept.marker : -1;
    }
    Redraw();
}

void CAcqView::CreatePens() {
    if (IsBlackWhite()) SetBlackWhite();
    else SetColor();
}

GraphWindow::PlotLayout CAcqView::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l;
    l.area = area;
    l.small = theGraphFonts.SmallFont(area);
    l.medium = theGraphFonts.MediumFont(area);
    // The font must be set before the measurement: the margins are derived from the size of eight
    // digits in it and so grow with the font.
    dc.SetFont(l.small);
    wxCoord cx = 0, cy = 0;
    dc.GetTextExtent(wxS("01234567"), &cx, &cy);
    l.w = cx;
    l.h = cy;
    const int L = area.GetLeft(), T = area.GetTop(), R = L + area.GetWidth(), B = T + area.GetHeight();
    // For a 600 by 400 area at the origin and digits 48 wide and 12 high, the plot runs from x 51
    // to 582 and from y 33 to 364.
    const int pl = L + cx + 3, pt = T + 2 * cy + (3 * cy) / 4, pr = R - (3 * cx) / 8, pb = B - 3 * cy;
    // An area smaller than its margins gives an empty rectangle here, not a negative size.
    l.plot = wxRect(pl, pt, std::max(pr - pl, 0), std::max(pb - pt, 0));
    l.left = wxRect(L, T, std::max(pl - L, 0), std::max(B - T, 0));
    l.bottom = wxRect(pl, pb, std::max(R - pl, 0), std::max(B - pb, 0));
    l.right = wxRect(pr, T, std::max(R - pr, 0), std::max(pb - T, 0));
    l.top = wxRect(pl, T, std::max(R - pl, 0), std::max(pt - T, 0));
    return l;
}

void CAcqView::Draw(wxDC& dc, const wxRect& area) {
    // Kept in a member because OnMouse tests the pointer against these rectangles, so the mouse
    // follows the layout last drawn.
    layout_ = LayoutFor(dc, area);
    // Navigation learns the plot's size before the trace is drawn from it.
    nav.SetPlotSize(layout_.plot.GetWidth(), layout_.plot.GetHeight());
    const TraceAxisText axes{"Time record", "V", double(nav.gain) * nav.peakNorm * voltsPerUnit,
                             rules.yLabelDecimals, xInMs, msPerSample, rules.programName};
    DrawTraceGraph(dc, *this, layout_, nav, mapper_, samples, axes, ReadoutText(),
                   nav.HasMarker() ? AcqGateText(nav.cursor, nav.marker, msPerSample) : std::string());
}

std::string CAcqView::ReadoutText() const {
    // No samples means no read-out. Otherwise the cursor is clamped before it is used as an index.
    if (!samples || nav.Count() <= 0) return {};
    return AcqCursorText(samples[std::clamp(nav.cursor, 0, nav.Count() - 1)], voltsPerUnit, nav.cursor, msPerSample);
}

std::string CAcqView::InfoText() const {
    return AcqStatisticsText(samples, nav.Count(), nav.cursor, nav.HasMarker() ? nav.marker : -1, voltsPerUnit);
}

void CAcqView::ShowInfo() { plat::MessageBox(InfoText(), wxOK | wxICON_INFORMATION, GetParent()); }

bool CAcqView::ExportAscii() {
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = "txt";
    choice.filterName = "Txt Files (*.txt)";
    choice.filterPattern = "*.txt";
    choice.proposedName = "trec.txt";
    const auto path = ChooseFile(choice, GetParent());
    // A cancelled choice returns false silently; a failed write below also returns false, but
    // after a message.
    if (!path) return false;
    // Each column in its own channel's volts; the header names the shown channel's factor.
    const std::string text = AcqExportText(trace.left, trace.right, nav.Count(), sampleRate, voltsPerUnit,
                                           trace.leftVoltsPerUnit, trace.rightVoltsPerUnit);
    if (!plat::WriteFileAtomically(*path, text)) {
        plat::MessageBox(rules.exportFailText, wxOK | wxICON_EXCLAMATION, GetParent());
        return false;
    }
    return true;
}

void CAcqView::OnControl(int id, int delta) {
    // A click on a spin or button takes the focus from the graph, so it is handed back to keep the
    // keys working.
    SetFocus();
    if (TraceControl(nav, id, delta)) Redraw();
}

void CAcqView::OnKey(wxKeyEvent& event) {
    NavKey key = NavKey::kOther;
    NavModifiers mods;
    // Key-down and key-up events both arrive here. What TraceKeyFromEvent turns down goes to the
    // stepper as a key-up and isn't passed on.
    if (!TraceKeyFromEvent(event, key, mods)) {
        stepper.KeyUp();
        return;
    }
    // Folds either Shift into the left one. Right Shift+Left with a marker set then takes the
    // cursor branch below instead of going on to nav.Key. With Ctrl held the modifiers stay as
    // they are.
    if (rules.cursorKeysOnly && (mods.leftShift || mods.rightShift) && !mods.ctrl) {
        mods.leftShift = true;
        mods.rightShift = false;
    }
    switch (key) {
        case NavKey::kInsert:
        case NavKey::kDelete:
            if (rules.cursorKeysOnly) return;
            break;
        // These keys are swallowed: they neither reach nav.Key nor get passed on.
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
                // Returns even when the cursor stayed put, so nav.Key doesn't act on the same
                // press.
                return;
            }
            break;
        default: break;
    }
    switch (nav.Key(key, mods)) {
        // A key that navigation has no use for is passed on to the next handler.
        case NavResult::kDefault: event.Skip(); break;
        case NavResult::kRedraw: Redraw(); break;
        case NavResult::kInvalidate: Refresh(true); break;
        default: break;
    }
}

void CAcqView::OnMouse(wxMouseEvent& event) {
    // The bottom and left rectangles are the margins under and beside the plot, handed over so
    // that pointer actions there can be told from those in the plot.
    switch (pointer_.Handle(event, this, nav, layout_.plot, layout_.bottom, layout_.left)) {
        case TracePointer::Action::kRedraw: Redraw(); break;
        case TracePointer::Action::kToggleX:
            xInMs = !xInMs;
            Redraw();
            break;
        default: break;  // the y axis has no sample-value mode here
    }
}

// ---- The dialog ------------------------------------------------------------------

CAcqViewDlg::CAcqViewDlg(wxWindow* parent, const AcqInfo& acq, int channel)
    : CAcqViewDlg(parent, AcqTraceOf(acq), channel, AcqViewLayout{}) {}

// The controls and handlers are set up here, but the view gets its data in OnInitDialog. The
// handlers check HasGraph before they touch the view.
CAcqViewDlg::CAcqViewDlg(wxWindow* parent, const AcqTrace& trace, int channel, const AcqViewLayout& layout)
    : GraphDialog(layout.templateId, parent, wxString::FromUTF8(layout.title), wxSize(680, 440)), selectedChannel(channel), trace_(trace) {
    using namespace acqview;
    // The view was built with the default rules, so the layout's rules are put in before the first
    // draw.
    view.rules = layout.rules;
    auto* file = new wxMenu;
    file->Append(kExportAscii, wxS("&Export ASCII"));
    file->Append(kInfo, wxS("&Info"));
    AddMenuButton(wxS("File"), file, wxPoint(0, 0), wxSize(50, 24));
    auto* edit = new wxMenu;
    edit->Append(graphcmd::kCopy, wxS("&Copy\tCtrl+C"));
    edit->AppendCheckItem(graphcmd::kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("Edit"), edit, wxPoint(52, 0), wxSize(50, 24));

    new wxWindow(this, kPlaceholder, wxPoint(0, 26), wxSize(560, 414));
    new wxStaticText(this, kChannelLabel, wxS("Channel:"), wxPoint(566, 4), wxSize(90, 18));
    auto* combo = new wxChoice(this, kChannelCombo, wxPoint(566, 24), wxSize(90, -1));
    combo->Append(wxS("Left"));
    combo->Append(wxS("Right"));
    // The column starts at x 566 and is 680 - 566 - 6 = 108 pixels wide, which leaves 6 pixels at
    // the right edge.
    AddTraceControls(*this, 566, 70, 680 - 566 - 6, [this](int id, int delta) {
        if (HasGraph()) view.OnControl(id, delta);
    });

    AddControl(kPlaceholder, 12);
    AddControl(kChannelCombo, 1);
    AddControl(kChannelLabel, 1);
    SetGraph(&view, kPlaceholder);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        selectedChannel = e.GetSelection() == 1 ? 1 : 0;
        // Without reset the zoom, gain and cursor stay, so both channels can be compared at the
        // same place.
        if (HasGraph()) view.SetData(selectedChannel, trace_, false);
    }, kChannelCombo);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (HasGraph()) view.ExportAscii(); }, kExportAscii);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (HasGraph()) view.ShowInfo(); }, kInfo);
}

bool CAcqViewDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (!HasGraph()) return true;
    if (auto* owner = dynamic_cast<wxTopLevelWindow*>(GetParent())) SetIcons(owner->GetIcons());
    // The pens come before the data, since SetData ends in a redraw.
    view.CreatePens();
    view.SetData(selectedChannel, trace_, true);
    if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(acqview::kChannelCombo)))
        combo->SetSelection(selectedChannel == 1 ? 1 : 0);
    // Gives the graph the keyboard from the start, without a click.
    view.SetFocus();
    return true;
}

void AddTraceControls(GraphDialog& dlg, int x, int y, int column, const std::function<void(int id, int delta)>& onControl,
                      bool withOffset) {
    using namespace acqview;
    // Each spin whole at its own size (the toolkit's spin buttons are wide),
    // its buttons in a row beneath it.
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
        if (g.spin == kOffsetSpin && !withOffset) continue;
        auto* label = new wxStaticText(&dlg, wxID_ANY, wxString::FromUTF8(g.label), wxPoint(x, y), wxSize(column, 18));
        dlg.AddControl(label->GetId(), 3);
        // y runs down the column: each group adds its label, its spin at the size it really got
        // and its button row, so the next one starts below it.
        y += 20;
        wxWindow* spin = dlg.AddSpin(g.spin, wxPoint(x, y), wxDefaultSize);
        dlg.AddControl(g.spin, 3);
        y += spin->GetSize().y + 2;
        const int spinId = g.spin;
        // The callback and the id are captured by value, because the handler outlives this
        // function and its local groups.
        dlg.Bind(wxEVT_SPIN_UP, [onControl, spinId](wxSpinEvent&) { onControl(spinId, -1); }, spinId);
        dlg.Bind(wxEVT_SPIN_DOWN, [onControl, spinId](wxSpinEvent&) { onControl(spinId, 1); }, spinId);
        if (g.buttons.empty()) continue;
        const int n = static_cast<int>(g.buttons.size()), gap = 4;
        // Buttons share the column's width less the gaps. At 108 pixels, Max and Min get (108 - 4)
        // / 2 = 52 each, at x and x + 56, while Null alone gets the full 108.
        const int width = (column - gap * (n - 1)) / n;
        int height = 0;
        for (int k = 0; k < n; ++k) {
            const int id = g.buttons[std::size_t(k)].first;
            auto* b = new wxButton(&dlg, id, wxString::FromUTF8(g.buttons[std::size_t(k)].second), wxPoint(x + k * (width + gap), y),
                                   wxDefaultSize, wxBU_EXACTFIT);
            height = std::max(height, b->GetBestSize().y);
            // The button's best height is known once it exists, so it is created first and then
            // given its share of the width.
            b->SetSize(x + k * (width + gap), y, width, b->GetBestSize().y);
            dlg.AddControl(id, 3);
            dlg.Bind(wxEVT_BUTTON, [onControl, id](wxCommandEvent&) { onControl(id, 0); }, id);
        }
        y += height + 6;
    }
}

void ShowTimeRecord(wxWindow* parent, const AcqInfo& acq, int channel) {
    CAcqViewDlg dlg(parent, acq, channel);
    dlg.ShowModal();
}

void ShowTimeRecord(wxWindow* parent, const AcqTrace& trace, int channel, const AcqViewLayout& layout) {
    // The dialog lives on the stack and ShowModal returns when it is closed, so the caller's
    // sample buffers need to last until this call returns.
    CAcqViewDlg dlg(parent, trace, channel, layout);
    dlg.ShowModal();
}
