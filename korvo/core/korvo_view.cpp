/*
 * Shows the measured curve of a document as a graph and lets the user change its axes, cursor,
 * colours and plot type. Keys, mouse, spins and menu commands change the model or the document's
 * cursor and then call Repaint, which paints at once through Draw. Draw works out the plot
 * rectangle and the mapper, and both stay behind as members, because mouse positions are later
 * turned into frequencies with them. RenderCopy sends the same Draw to a bitmap, so the window
 * must be painted again afterwards. Windows of higher libraries are reached through a table of
 * commands filled by registration.
 */
#include "korvo/core/korvo_view.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "korvo/core/korvo_app.h"
#include "korvo/core/korvo_dialogs.h"
#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_exports.h"
#include "korvo/core/korvo_graph_ui.h"
#include "korvo/core/korvo_main_frame.h"
#include "korvo/core/korvo_ui_util.h"
#include "korvo/core/korvo_view_par_dlg.h"
#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/doc_frame.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/mem_dc.h"

using namespace korvo_id;

// Lets the document template create the view from its class information, which is why the class
// needs a constructor without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(CKorvoView, wxView);

namespace {

// What a higher library registers for one command. An empty enabled means there is no condition
// beyond those of CommandEnabled; an empty open makes the menu handler do nothing.
struct ViewWindowEntry {
    int command;
    KorvoViewOpener open;
    KorvoViewEnabled enabled;
};

std::vector<ViewWindowEntry>& ViewWindows() {
    // Built on first use, so a registration that runs during static initialisation elsewhere finds
    // a live table.
    static std::vector<ViewWindowEntry> entries;
    return entries;
}

// Null when nothing is registered for the command. The pointer goes into the vector, so it must
// not be kept across a registration or KorvoClearViewWindows.
const ViewWindowEntry* ViewWindow(int command) {
    for (const ViewWindowEntry& e : ViewWindows())
        if (e.command == command) return &e;
    return nullptr;
}

wxColour Wx(ColorRef c) { return ColorRefToWx(c); }

// Holds the stored count to the size of the point arrays, so the loops that draw a curve cannot
// run past them.
int Points(const KorvoData& c) { return std::clamp(c.count, 0, KorvoData::kMaxPoints); }

// The graph's window: paints through the view off screen and turns keys,
// wheel and mouse into the view's operations.
class KorvoCanvas : public wxWindow {
public:
    // wxWANTS_CHARS lets the arrow keys reach this window instead of moving the focus, and the
    // full repaint on resize is needed because the whole layout depends on the size.
    KorvoCanvas(wxWindow* parent, CKorvoView* view)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          view_(view) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &KorvoCanvas::OnPaint, this);
        Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});  // the paint covers everything
        Bind(wxEVT_KEY_DOWN, &KorvoCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent&) { view_->KeyReleased(); });
        // One step per wheel event by the sign alone; the amount of rotation does not count.
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            if (e.GetWheelRotation() != 0) view_->StepLevelTop(e.GetWheelRotation() > 0 ? 1 : -1);
        });
        Bind(wxEVT_LEFT_DOWN, &KorvoCanvas::OnLeftDown, this);
        // Positions outside the plot are ignored during a drag, so the cursor stays at the last
        // point reached inside it.
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (dragging_ && e.LeftIsDown() && view_->Plot().Contains(e.GetPosition())) Move(e.GetX());
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndDrag(); });
        // The callback clears the flag alone, so later motion no longer moves the cursor.
        plat::PrepareMouseCapture(*this, [this] { dragging_ = false; });
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { view_->GraphSetup(); });
    }

private:
    void OnPaint(wxPaintEvent&) {
        // A paint handler must create a wxPaintDC even if nothing gets drawn, or the window
        // remains invalid and is asked to paint again.
        wxPaintDC dc(this);
        const wxRect area(GetClientSize());
        CMemDC mem(dc, &area);
        view_->Draw(mem.Dc(), area);
    }
    void OnKeyDown(wxKeyEvent& e) {
        // Keys are dropped while RenderCopy is at work, since they would change the model and
        // repaint in the middle of a picture.
        if (view_->Busy()) return;
        const bool ctrl = e.ControlDown(), shift = e.ShiftDown();
        switch (e.GetKeyCode()) {
            // Ctrl turns the vertical arrows from the top to the range. Ctrl+Up passes -1, the
            // same direction as an up click on the range spin.
            case WXK_UP: ctrl ? view_->StepLevelRange(-1) : view_->StepLevelTop(1); break;
            case WXK_DOWN: ctrl ? view_->StepLevelRange(1) : view_->StepLevelTop(-1); break;
            case WXK_LEFT:
                // Ctrl and Shift step the same axis limit in opposite directions, the low one on
                // Left and the high one on Right; without either key the arrows move the cursor.
                if (ctrl) view_->StepFreqLow(1);
                else if (shift) view_->StepFreqLow(-1);
                else view_->CursorKey(-1);
                break;
            case WXK_RIGHT:
                if (ctrl) view_->StepFreqHigh(1);
                else if (shift) view_->StepFreqHigh(-1);
                else view_->CursorKey(1);
                break;
            // Passed on so that accelerators and the default handling still see the other keys.
            default: e.Skip();
        }
    }
    void OnLeftDown(wxMouseEvent& e) {
        if (!view_->Plot().Contains(e.GetPosition())) return;
        // Takes the focus so that the arrow keys act on this graph after a click.
        SetFocus();
        dragging_ = true;
        plat::TakeMouseCapture(*this);
        Move(e.GetX());
    }
    void Move(int x) {
        // Repaints only when the cursor lands on another point, which spares a full redraw for
        // motion within one point's reach.
        if (view_->CursorToPixel(x)) view_->Repaint();
    }
    void EndDrag() {
        dragging_ = false;
        plat::ReleaseMouseCapture(*this);
    }

    // Not owned. The view destroys this window in its destructor, so the pointer outlives its use
    // here.
    CKorvoView* view_;
    bool dragging_ = false;
};

}  // namespace

void KorvoRegisterViewWindow(int command, KorvoViewOpener open, KorvoViewEnabled enabled) {
    // A command that is registered again replaces its entry, so it occurs once in the table and
    // ViewWindow finds the latest window.
    for (ViewWindowEntry& e : ViewWindows()) {
        if (e.command == command) {
            e.open = std::move(open);
            e.enabled = std::move(enabled);
            return;
        }
    }
    ViewWindows().push_back({command, std::move(open), std::move(enabled)});
}

void KorvoClearViewWindows() { ViewWindows().clear(); }

// The scheme flag is read first because colours and pens depend on it. Colours are copied into the
// view, so later edits of the shared scheme show only once they are copied again.
CKorvoView::CKorvoView() : model(KorvoViewSetupGet()), blackWhite_(KorvoIsBlackWhite() != 0) {
    colors_ = blackWhite_ ? *KorvoColorsBW() : *KorvoColorsNormal();
    KorvoPensCreate(pens_, blackWhite_ ? 1 : 0, KorvoThickPen(), KorvoGridStyle());
    BindCommands();
}

CKorvoView::~CKorvoView() {
    // The frame's callback captures this view and would otherwise call into a destroyed object.
    if (frame_) frame_->onGraphSpin = nullptr;
    // The canvas draws through this view: it goes with it.
    if (canvas_) canvas_->Destroy();
}

CKorvoDoc* CKorvoView::Doc() const { return dynamic_cast<CKorvoDoc*>(GetDocument()); }

bool CKorvoView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    canvas_ = AttachViewWindow(*this, [this](wxWindow* parent) { return new KorvoCanvas(parent, this); });
    // Null when the top window is not Korvo's main frame; the view then works without the graph
    // spins.
    frame_ = dynamic_cast<korvo::CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (frame_) {
        // Up on a spin is a delta of -1: Top and the frequencies go up, the range grows.
        frame_->onGraphSpin = [this](int id, int delta) {
            if (id == kTopSpin) StepLevelTop(-delta);
            else if (id == kRangeSpin) StepLevelRange(delta);
            else if (id == kFrHighSpin) StepFreqHigh(delta);
            else if (id == kFrLowSpin) StepFreqLow(delta);
        };
    }
    return true;
}

bool CKorvoView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow)) return false;
    // The callback goes first, then the pointer, so the destructor does not touch the frame again
    // after a close.
    if (frame_) frame_->onGraphSpin = nullptr;
    frame_ = nullptr;
    DetachViewWindow(*this, canvas_);
    return true;
}

void CKorvoView::OnUpdate(wxView*, wxObject* hint) {
    // The fit waits for the next Draw, so several updates before a paint lead to one fit on the
    // data as it is then.
    if (KorvoHintValue(hint) == 1) fitPending_ = true;
    if (canvas_) canvas_->Refresh(true);
}

void CKorvoView::OnDraw(wxDC* dc) {
    if (dc && canvas_) Draw(*dc, wxRect(canvas_->GetClientSize()));
}

void CKorvoView::Repaint(bool erase) {
    // A repaint asked for from inside Draw is dropped, as Update would otherwise enter the
    // painting again.
    if (!canvas_ || drawing_) return;
    canvas_->Refresh(erase);
    // Paints before returning, so the plot rectangle and the mapper match the changed model when
    // the next mouse event uses them.
    canvas_->Update();
}

// ---- axis steps ---------------------------------------------------------------------

void CKorvoView::StepLevelTop(int dir) {
    model.StepLevelTop(dir);
    Repaint();
}

void CKorvoView::StepLevelRange(int dir) {
    model.StepLevelRange(dir);
    Repaint();
}

void CKorvoView::StepFreqLow(int dir) {
    model.StepFreqLow(dir);
    Repaint();
}

void CKorvoView::StepFreqHigh(int dir) {
    model.StepFreqHigh(dir);
    Repaint();
}

float CKorvoView::FitTop() {
    CKorvoDoc* doc = Doc();
    // Without a document the fit is made for an empty curve.
    return doc ? model.FitTop(doc->model.current) : model.FitTop(KorvoData{});
}

float CKorvoView::SplOffset(const KorvoData& curve) const { return KorvoSplOffset(curve, model.splUnits); }

bool CKorvoView::CursorToPixel(int x) {
    CKorvoDoc* doc = Doc();
    // Without a curve there is no point to move to, and the caller does not repaint.
    if (!doc || doc->model.current.IsEmpty()) return false;
    const int before = doc->model.current.cursor;
    // The mapper's horizontal axis is log10 of the frequency, so the power turns it back to Hz:
    // halfway along an axis from 10 to 10,000 Hz the position is 2.5, about 316 Hz. The mapper is
    // the one the last Draw left.
    doc->model.current.FindResponseCursor(static_cast<float>(std::pow(10.0, mapper_.PixelToWorldX(x))));
    return doc->model.current.cursor != before;
}

void CKorvoView::CursorKey(int direction) {
    CKorvoDoc* doc = Doc();
    if (!doc) return;
    KorvoData& c = doc->model.current;
    // The number of points to move comes from the stepper, so one key event may pass several
    // points.
    const int step = stepper_.Take();
    if (direction < 0) c.ResponseCursorLeft(step);
    else c.ResponseCursorRight(step);
    Repaint();
}

// ---- schemes ------------------------------------------------------------------------

void CKorvoView::RemakePens() {
    if (blackWhite_) KorvoPensUseBW(pens_, KorvoThickPen(), KorvoGridStyle());
    else KorvoPensUseNormal(pens_, KorvoThickPen(), KorvoGridStyle());
}

void CKorvoView::ApplyBwPalette() {
    // The flag must be set before RemakePens, which picks the pen set by it. KorvoSetBlackWhite at
    // the end hands the choice to views created later, since their constructor reads it.
    blackWhite_ = true;
    colors_ = *KorvoColorsBW();
    RemakePens();
    KorvoSetBlackWhite(1);
}

void CKorvoView::ApplyColorPalette() {
    // Counterpart of ApplyBwPalette, with the same order: flag, colours, pens, then the shared
    // setting.
    blackWhite_ = false;
    colors_ = *KorvoColorsNormal();
    RemakePens();
    KorvoSetBlackWhite(0);
}

void CKorvoView::EditColors() {
    auto dlg = KorvoMakeColorDlg(blackWhite_ ? 1 : 0, canvas_);
    if (dlg->ShowModal() != wxID_OK) return;
    // Applying the scheme already in use is not redundant: it copies the edited colours into the
    // view and remakes the pens from them.
    if (blackWhite_) ApplyBwPalette();
    else ApplyColorPalette();
    Repaint();
}

// ---- commands -----------------------------------------------------------------------

void CKorvoView::SetPlotType(int type) {
    // Kept both in the model, which drawing reads, and in the settings behind it, so the two agree
    // when ReadSettings runs after the setup dialog.
    model.plotType = type;
    model.settings->plotViewType = type;
    Repaint();
}

void CKorvoView::SetUnits(int units) {
    model.splUnits = units;
    model.settings->plotSPLunits = units;
    Repaint();
}

void CKorvoView::GraphSetup() {
    if (!canvas_) return;
    CKorvoViewPar dlg(*this);
    if (dlg.ShowModal() != wxID_OK) return;
    // The model works on its own copies of the settings, so they are read again once the dialog is
    // accepted.
    model.ReadSettings();
    Repaint();
}

bool CKorvoView::CommandEnabled(int command) {
    // There is nothing to fit without points; the menu handler repeats this check.
    if (command == kFitGraphTop) {
        const CKorvoDoc* doc = Doc();
        return doc && !doc->model.current.IsEmpty();
    }
    if (const ViewWindowEntry* e = ViewWindow(command)) {
        // None of the registered windows opens during a measurement.
        if (KorvoIsMeasuring()) return false;
        // The phase plot draws no overlays, so managing them is off there.
        if (command == kManageOverlays && model.IsPhasePlot()) return false;
        return !e->enabled || e->enabled(*this, command);
    }
    // Also reached by a window command that has no entry, so for those the caller must check
    // ViewWindow as well.
    return true;
}

void CKorvoView::BindCommands() {
    // Both helpers translate Korvo's command number with CommandId; binding on the view ends the
    // handlers' life with it, which makes capturing this sound.
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    onMenu(kColorsAndGrid, [this](wxCommandEvent&) { EditColors(); });
    onMenu(kBwBackground, [this](wxCommandEvent&) {
        if (blackWhite_) ApplyColorPalette();
        else ApplyBwPalette();
        Repaint();
    });
    onUpdate(kBwBackground, [this](wxUpdateUIEvent& e) { e.Check(blackWhite_); });
    onMenu(kThickPen, [this](wxCommandEvent&) {
        KorvoSetThickPen(KorvoThickPen() ? 0 : 1);
        RemakePens();
        Repaint();
    });
    onUpdate(kThickPen, [](wxUpdateUIEvent& e) { e.Check(KorvoThickPen() != 0); });
    onMenu(kGraphSetup, [this](wxCommandEvent&) { GraphSetup(); });
    onMenu(kEditCopy, [this](wxCommandEvent&) { Copy(); });
    onMenu(kFitGraphTop, [this](wxCommandEvent&) {
        // An accelerator or the bar's button arrives even while the item is off.
        if (!CommandEnabled(kFitGraphTop)) return;
        model.top = FitTop();
        Repaint();
    });
    onUpdate(kFitGraphTop, [this](wxUpdateUIEvent& e) { e.Enable(CommandEnabled(kFitGraphTop)); });
    // The position in this list is the plot type stored in the model: 0 magnitude, 1 phase, 2
    // both, 3 magnitude with distortion. Drawing compares with these numbers, so the order must
    // not change.
    const int types[] = {kViewMagnitude, kViewPhase, kViewMagnitudePhase, kViewMagnitudeDistortion};
    for (int t = 0; t < 4; ++t) {
        onMenu(types[t], [this, t](wxCommandEvent&) { SetPlotType(t); });
        onUpdate(types[t], [this, t](wxUpdateUIEvent& e) { e.Check(model.plotType == t); });
    }
    // The position is the units number that SplOffset passes on, so this order is fixed as well.
    const int units[] = {kSplRe20uPaPerV, kSplRe20uPaPer283V, kSplRe1PaPerV};
    for (int u = 0; u < 3; ++u) {
        onMenu(units[u], [this, u](wxCommandEvent&) { SetUnits(u); });
        onUpdate(units[u], [this, u](wxUpdateUIEvent& e) { e.Check(model.splUnits == u); });
    }
    // The windows of the libraries above the view, as registered.
    for (int command : {kManageOverlays, kPercentageDistortion, kLinearity,
                        kDistortionVsAmplitude, kDisplacement}) {
        // The entry is looked up when the command arrives, not when it is bound, so a window
        // registered after this view was created still works.
        onMenu(command, [this, command](wxCommandEvent&) {
            const ViewWindowEntry* e = ViewWindow(command);
            if (e && e->open && CommandEnabled(command)) e->open(*this, command);
        });
        // A program without the window keeps its item off.
        onUpdate(command,
                 [this, command](wxUpdateUIEvent& e) { e.Enable(ViewWindow(command) && CommandEnabled(command)); });
    }
}

// ---- copy ---------------------------------------------------------------------------

wxBitmap CKorvoView::RenderCopy(const std::string& caption, int sizeIndex, bool addFile, const wxDateTime& when) {
    // Without a window the picture starts from 600 x 400. Size 0 keeps the window's own size,
    // other indices take a preset, and the minimum of 100 x 80 leaves some room for the plot.
    wxRect area(canvas_ ? canvas_->GetClientSize() : wxSize(600, 400));
    if (sizeIndex != 0) KorvoClipSizePreset(sizeIndex, area);
    area.width = std::max(area.width, 100);
    area.height = std::max(area.height, 80);
    // Keeps the canvas from acting on keys until the picture is finished.
    busy_ = true;
    const wxFont& font = KorvoFontSmall(area);

    // The shown overlays of the footer with their colours.
    struct Listed {
        wxString name;
        wxColour colour;
    };
    std::vector<Listed> listed;
    const CKorvoDoc* doc = Doc();
    if (doc)
        for (const KorvoData& o : doc->model.overlays)
            if (o.IsShown()) listed.push_back({wxString::FromUTF8(o.GetFileName()), Wx(colors_.Overlay(o.colorIndex))});

    // A memory DC can measure text only with a bitmap selected, so a single pixel serves until the
    // real size is known.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(font);
    const wxSize label = measure.GetTextExtent(wxS("Overlay files: "));
    const int lineHeight = label.y;
    std::vector<int> widths;
    for (const Listed& l : listed) widths.push_back(measure.GetTextExtent(l.name).x);
    // The plot's edges for this area, as the drawing will place them.
    const int w = measure.GetTextExtent(wxS("12345678")).x + 2;
    const int plotLeft = area.x + w, plotRight = area.x + area.width - w;
    const OverlayFooterPlan plan =
        PlanOverlayFooter(plotLeft, plotRight, label.x, widths, addFile, !caption.empty());
    measure.SelectObject(wxNullBitmap);

    const int footer = FooterExtraHeight(plan.lines, lineHeight);
    // The footer adds to the height, so the graph keeps the full area that was asked for.
    wxBitmap bmp(area.width, area.height + footer, 24);
    {
        wxMemoryDC mem(bmp);
        // Overwrites the view's plot rectangle and mapper with those of the picture, which is why
        // Copy repaints the window afterwards.
        Draw(mem, area);
        if (footer > 0) {
            mem.SetPen(*wxTRANSPARENT_PEN);
            mem.SetBrush(wxBrush(Wx(colors_.words[KorvoColors::kWindowBkg])));
            mem.DrawRectangle(0, area.height, area.width, footer);
            mem.SetFont(font);
            mem.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText]));
            mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            // Two pixels of space, then one text line each: with a height of 400 and lines of 14
            // the first two start at 402 and 416.
            auto lineY = [&](int line) { return area.height + 2 + line * lineHeight; };
            auto bar = [&](int x, int y, const wxColour& c) {
                mem.SetBrush(wxBrush(c));
                mem.DrawRectangle(x, y + lineHeight / 2, 12, 3);
            };
            // A negative line number in the plan means that part of the footer is left out.
            if (plan.fileLine >= 0) {
                const int y = lineY(plan.fileLine);
                const wxString file = wxS("File: ") + wxString::FromUTF8(doc ? doc->PathName() : std::string());
                mem.DrawText(file, plotLeft, y);
                int end = plotLeft + mem.GetTextExtent(file).x;
                // The bar ties the file name to the colour of the main curve, which matters only
                // beside listed overlays. Its 2 pixels of gap and 12 of width make the 14 added to
                // the end.
                if (plan.overlayLine >= 0) {
                    bar(end + 2, y, Wx(colors_.words[KorvoColors::kPlot1]));
                    end += 14;
                }
                const wxString date = when.Format(wxS("%Y-%m-%d %H:%M:%S"));
                const int dw = mem.GetTextExtent(date).x;
                mem.DrawText(date, FooterDateX(dw, end + 8, plotRight, plotRight), y);
            }
            if (plan.overlayLine >= 0) {
                mem.DrawText(wxS("Overlay files: "), plotLeft, lineY(plan.overlayLine));
                // The plan's entries, the names and the widths share one index, as the widths were
                // measured in the order of the list.
                for (std::size_t i = 0; i < plan.entries.size() && i < listed.size(); ++i) {
                    const int y = lineY(plan.entries[i].line);
                    mem.DrawText(listed[i].name, plan.entries[i].x, y);
                    bar(plan.entries[i].x + widths[i] + 2, y, listed[i].colour);
                }
            }
            if (plan.captionLine >= 0) mem.DrawText(wxString::FromUTF8(caption), plotLeft, lineY(plan.captionLine));
            mem.SetBrush(wxNullBrush);
            mem.SetPen(wxNullPen);
            mem.SetFont(wxNullFont);
        }
        // The bitmap must be out of the DC before it is handed on.
        mem.SelectObject(wxNullBitmap);
    }
    busy_ = false;
    return bmp;
}

void CKorvoView::Copy() {
    auto dlg = KorvoMakeUserInpStr(canvas_);
    if (dlg->ShowModal() != wxID_OK) return;
    // Rendered before the clipboard is opened, so other programs are not kept waiting while the
    // picture is drawn.
    const wxBitmap bmp = RenderCopy(dlg->caption, dlg->sizeIndex, dlg->addFileAndDate != 0, wxDateTime::Now());
    // The window's own layout back.
    Repaint();
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxBitmapDataObject(bmp));
        wxTheClipboard->Close();
    }
}

// ---- drawing ------------------------------------------------------------------------

void CKorvoView::Draw(wxDC& dc, const wxRect& area) {
    CKorvoDoc* doc = Doc();
    // Without a document the area stays as it was. The flag stops a nested call from changing the
    // layout halfway through.
    if (!doc || drawing_) return;
    drawing_ = true;
    KorvoPensFitTo(pens_, dc);
    const KorvoData& current = doc->model.current;
    // Null stands for an empty curve from here on, so the drawing methods test the pointer before
    // they use a point.
    const KorvoData* curve = current.IsEmpty() ? nullptr : &current;

    // Layout: margins of the small font's "12345678" at the sides, 3.5 lines above and below.
    const wxFont& small = KorvoFontSmall(area);
    dc.SetFont(small);
    const wxSize sample = dc.GetTextExtent(wxS("12345678"));
    const int th = sample.y;
    const int w = sample.x + 2, h = 3 * th + th / 2;
    // With a sample of 56 x 14 pixels the margins are 58 and 49, so an area of 600 x 400 holds a
    // plot of 484 x 302. At least one pixel remains in a tiny window, which keeps the mapper's
    // rectangle from being empty.
    plot_ = wxRect(area.x + w, area.y + h, std::max(1, area.width - 2 * w), std::max(1, area.height - 2 * h));
    // Done before labels and axes are drawn, as both depend on the top.
    if (fitPending_) {
        model.top = model.FitTop(current);
        fitPending_ = false;
    }

    dc.SetPen(*wxTRANSPARENT_PEN);
    // The margins are filled first and the plot over them, so together they cover the whole area
    // and no erasing is needed beforehand.
    dc.SetBrush(wxBrush(Wx(colors_.words[KorvoColors::kWindowBkg])));
    dc.DrawRectangle(area);
    dc.SetBrush(wxBrush(Wx(colors_.words[KorvoColors::kGraphBkg])));
    dc.DrawRectangle(plot_);
    dc.SetBrush(wxNullBrush);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    DrawLabels(dc, area, curve, th);
    if (model.IsPhasePlot()) DrawPhase(dc, curve);
    else DrawMagnitude(dc, curve);

    // The read-out, two and one text line above the window's bottom.
    dc.SetFont(small);
    dc.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText]));
    // Meant for two lines: with lines of 14 in an area 400 high they start at 372 and 386, and a
    // third would fall below the area.
    const std::vector<std::string> lines = model.ReadOut(current);
    for (std::size_t i = 0; i < lines.size(); ++i)
        dc.DrawText(wxString::FromUTF8(lines[i]), plot_.x, area.y + area.height - int(2 - i) * th);

    // The frame.
    dc.SetPen(pens_.Pen(kKorvoPenTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot_);
    // Takes the view's pens and the fonts out of the DC, which may outlive this call.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
    drawing_ = false;
}

void CKorvoView::DrawLabels(wxDC& dc, const wxRect& area, const KorvoData* curve, int th) {
    // Gives the title and the legend a curve to refer to when there is none.
    const KorvoData empty;
    const KorvoData& c = curve ? *curve : empty;
    // The title above the plot's left end; the small font when the medium one is too wide.
    const wxString title = wxString::FromUTF8(model.Title(c));
    dc.SetFont(KorvoFontMedium(area));
    // The remaining third leaves room for the phase label at the right end. In a plot 484 wide the
    // medium font is kept up to 322 pixels.
    if (dc.GetTextExtent(title).x > plot_.width * 2 / 3) dc.SetFont(KorvoFontSmall(area));
    dc.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText2]));
    // Measured after the font is chosen, as both captions are placed by it.
    const int titleHeight = dc.GetTextExtent(title).y;
    dc.DrawText(title, plot_.x, plot_.y - titleHeight - th / 4);
    if (model.plotType == 2) {
        const wxString phase = wxString::FromUTF8("Phase (\u00B0)");
        dc.DrawText(phase, plot_.GetRight() - dc.GetTextExtent(phase).x, plot_.y - titleHeight - th / 4);
    }

    dc.SetFont(KorvoFontSmall(area));
    dc.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText]));
    const wxString fLabel = wxS("f(Hz)");
    dc.DrawText(fLabel, plot_.GetRight() - dc.GetTextExtent(fLabel).x, area.y + area.height - 2 * th);

    // The legend of the distortion plot, upwards from the plot's bottom.
    int legendEntries = 0;
    if (model.plotType == 3) {
        const auto legend = model.Legend(c);
        legendEntries = static_cast<int>(legend.size());
        for (int n = 1; n <= legendEntries; ++n) {
            const auto& e = legend[std::size_t(n - 1)];
            // Entry n sits n text lines above the plot's bottom, so the first one is the lowest.
            const int y = plot_.GetBottom() - n * th;
            dc.SetPen(*wxTRANSPARENT_PEN);
            // The colour comes from the same pen set as the curves, so the legend follows a change
            // of scheme.
            dc.SetBrush(wxBrush(pens_.Pen(e.pen).GetColour()));
            dc.DrawRectangle(plot_.GetRight() + 6, y + 5, 6, 6);
            dc.DrawText(wxString::FromUTF8(e.label), plot_.GetRight() + 16, y);
        }
        dc.SetBrush(wxNullBrush);
    }
    // "KORVO" down the right margin when it ends above the legend, else across above the plot.
    const int letters = 5;
    // Letters are stacked two pixels closer than a text line. With the plot at 49, 302 high, and
    // lines of 14 the name ends at 109, well above a legend of six entries that starts at 267.
    const int end = plot_.y + letters * (th - 2);
    const ColorRef text = colors_.words[KorvoColors::kGraphText];
    if (end < plot_.GetBottom() - legendEntries * th + 1)
        DrawProgramName(&dc, text, dc.GetFont(), plot_.GetRight() + 4, plot_.y, 1, "KORVO");
    else
        DrawProgramName(&dc, text, dc.GetFont(), plot_.GetRight() - dc.GetTextExtent(wxS("KORVO")).x,
                        plot_.y - 2 * th, 0, "KORVO");
}

namespace {

// The frequency grid with its labels below the plot.
void DrawFrequencyGrid(wxDC& dc, CPlotMapper& m, const KorvoViewModel& model, const KorvoPenSet& pens,
                       const wxRect& plot, double y0, double y1) {
    // Uses the font and text colour already set in the DC. It must run before the mapper's clip is
    // set, because the labels lie below the plot.
    const int th = dc.GetTextExtent(wxS("0")).y;
    for (const auto& line : model.FrequencyLines(plot.width)) {
        const double x = std::log10(double(line.frequency));
        dc.SetPen(pens.Pen(line.decade ? kKorvoPenGrid : kKorvoPenSubGrid));
        m.MoveTo(x, y0);
        m.LineTo(x, y1);
        if (line.label.empty()) continue;
        const wxString label = wxString::FromUTF8(line.label);
        dc.DrawText(label, m.WorldToPixelX(x) - dc.GetTextExtent(label).x / 2, plot.GetBottom() + th / 2);
    }
}

// A curve over its first n points on the log frequency axis; y of point i by value(i).
template <class Value>
void Polyline(CPlotMapper& m, const KorvoData& c, int n, Value value) {
    // A flag rather than i == 0 decides where the line begins, since leading points may be
    // skipped. Points without a positive frequency have no logarithm; their neighbours are joined
    // directly. The caller selects the pen.
    bool started = false;
    for (int i = 0; i < n; ++i) {
        if (!(c.freq[i] > 0.0f)) continue;
        const double x = std::log10(double(c.freq[i]));
        if (started) m.LineTo(x, value(i));
        else m.MoveTo(x, value(i));
        started = true;
    }
}

}  // namespace

void CKorvoView::DrawMagnitude(wxDC& dc, const KorvoData* curve) {
    const int divisions = model.Divisions();
    // A top of 100 with a range of 50 and 5 divisions gives lines at 50, 60 and so on up to 100.
    const double top = model.top, bottom = double(model.top) - model.range, step = model.range / divisions;
    // The floor keeps the logarithm finite for a limit of 0, and hi is kept above lo so that the
    // mapper does not divide by an empty width.
    const double lo = std::log10(std::max(double(model.fMin), 1e-6));
    const double hi = std::max(std::log10(std::max(double(model.fMax), 1e-6)), lo + 1e-6);
    // The settings stay in the member after drawing, and CursorToPixel reads them on the next
    // click.
    mapper_.SetDeviceRect(&dc, plot_);
    mapper_.SetWorldRect(lo, bottom, hi, top);

    dc.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText]));
    const int th = dc.GetTextExtent(wxS("0")).y;
    // Runs to divisions inclusive, so both the bottom and the top get a line and a label.
    for (int i = 0; i <= divisions; ++i) {
        const double y = bottom + i * step;
        dc.SetPen(pens_.Pen(kKorvoPenGrid));
        mapper_.MoveTo(lo, y);
        mapper_.LineTo(hi, y);
        const wxString label = wxString::FromUTF8(model.LevelLabel(static_cast<float>(y)));
        dc.DrawText(label, plot_.x - 4 - dc.GetTextExtent(label).x, mapper_.WorldToPixelY(y) - th / 2);
    }
    DrawFrequencyGrid(dc, mapper_, model, pens_, plot_, bottom, top);

    // Phase on the right-hand axis: 90 degrees a division from -180.
    const double phaseTop = model.RightPhaseTop();
    // The mapper knows one vertical scale, so degrees are converted to levels: -180 falls on the
    // bottom and phaseTop on the top. With a phaseTop of 270 and levels from 50 to 100, 0 degrees
    // lies at 70.
    auto phaseY = [&](double deg) { return bottom + (deg + 180.0) / (phaseTop + 180.0) * model.range; };
    if (model.plotType == 2) {
        // The labels end at 180 degrees even where the scale goes further up.
        for (double deg = -180; deg <= 180; deg += 90) {
            const wxString label = wxString::FromUTF8(KorvoFormatFixed(deg, 6, 1));
            dc.DrawText(label, plot_.GetRight() + 4, mapper_.WorldToPixelY(phaseY(deg)) - th / 2);
        }
    }

    const CKorvoDoc* doc = Doc();
    // Set only after the labels, which lie outside the plot, and reset at the end because the
    // read-out drawn later lies outside it too.
    mapper_.SetClip();
    if (curve) {
        const float offset = SplOffset(*curve);
        const int n = Points(*curve);
        // The phase is drawn before the magnitude, so the magnitude stays on top where they cross.
        if (model.plotType == 2) {
            dc.SetPen(pens_.Pen(kKorvoPenPlot1 + 1));
            Polyline(mapper_, *curve, n, [&](int i) { return phaseY(curve->phaseDeg[i]); });
        }
        dc.SetPen(pens_.Pen(kKorvoPenPlot1));
        Polyline(mapper_, *curve, n, [&](int i) { return double(curve->magnDb[i]) + offset; });
        if (model.plotType == 3) {
            const struct {
                int show;
                std::int32_t count;
                const float* db;
                int pen;
            } curves[] = {{model.showD2, curve->distCount, curve->d2Db, kKorvoPenPlot1 + 1},
                          {model.showD3, curve->d3Count, curve->d3Db, kKorvoPenPlot1 + 2},
                          {model.showD4, curve->d4Count, curve->d4Db, kKorvoPenPlot1 + 3},
                          {model.showD5, curve->d5Count, curve->d5Db, kKorvoPenPlot1 + 4},
                          {model.showD6, curve->d6Count, curve->d6Db, kKorvoPenPlot1 + 5},
                          {model.showThd, curve->distCount, curve->thdDb, kKorvoPenOverlay1 + 7}};
            for (const auto& d : curves) {
                // A count of 0 means this series was not measured. The count is also held to the
                // curve's points, since the frequencies come from the curve.
                if (!d.show || d.count == 0) continue;
                dc.SetPen(pens_.Pen(d.pen));
                Polyline(mapper_, *curve, std::clamp<int>(d.count, 0, n),
                         [&](int i) { return double(d.db[i]) + offset; });
            }
        }
        // Relies on a non-null curve having at least one point, as clamp needs n - 1 to be 0 or
        // more.
        const int i = std::clamp(curve->cursor, 0, n - 1);
        if (curve->freq[i] > 0.0f) {
            dc.SetPen(pens_.Pen(kKorvoPenCursor));
            mapper_.MoveTo(std::log10(double(curve->freq[i])), bottom);
            mapper_.LineTo(std::log10(double(curve->freq[i])), top);
        }
    }
    if (doc) {
        // Without multiple colours the overlays share the first overlay pen; otherwise the stored
        // colour number is held to the pens there are.
        const bool multi = colors_.words[KorvoColors::kMultiColor] != 0;
        for (const KorvoData& o : doc->model.overlays) {
            if (!o.IsShown()) continue;
            const int pen = kKorvoPenOverlay1 + (multi ? std::clamp(o.colorIndex, 0, kKorvoOverlayColors - 1) : 0);
            dc.SetPen(pens_.Pen(pen));
            // Worked out for each overlay on its own, because the offset depends on the curve as
            // well as on the units.
            const float offset = SplOffset(o);
            Polyline(mapper_, o, Points(o), [&](int i) { return double(o.magnDb[i]) + offset; });
        }
    }
    mapper_.ResetClip();
}

void CKorvoView::DrawPhase(wxDC& dc, const KorvoData* curve) {
    // Ten divisions whatever the limits: from 180 down to -180 they are 36 degrees each.
    const double top = model.phaseTop, bottom = model.phaseBottom, step = (top - bottom) / 10.0;
    const double lo = std::log10(std::max(double(model.fMin), 1e-6));
    const double hi = std::max(std::log10(std::max(double(model.fMax), 1e-6)), lo + 1e-6);
    // The phase plot sets up the same mapper, so clicks and drags find the frequency here as well.
    mapper_.SetDeviceRect(&dc, plot_);
    mapper_.SetWorldRect(lo, bottom, hi, top);
    dc.SetTextForeground(Wx(colors_.words[KorvoColors::kWindowText]));
    const int th = dc.GetTextExtent(wxS("0")).y;
    for (int i = 0; i <= 10; ++i) {
        const double y = bottom + i * step;
        dc.SetPen(pens_.Pen(kKorvoPenGrid));
        mapper_.MoveTo(lo, y);
        mapper_.LineTo(hi, y);
        const wxString label = wxString::FromUTF8(plat::FormatFixed(y, 1));
        dc.DrawText(label, plot_.x - 4 - dc.GetTextExtent(label).x, mapper_.WorldToPixelY(y) - th / 2);
    }
    DrawFrequencyGrid(dc, mapper_, model, pens_, plot_, bottom, top);
    // Leaves before the clip is set, so there is none to reset on this path.
    if (!curve) return;
    mapper_.SetClip();
    const int n = Points(*curve);
    dc.SetPen(pens_.Pen(kKorvoPenPlot1));
    Polyline(mapper_, *curve, n, [&](int i) { return double(curve->phaseDeg[i]); });
    // As in the magnitude plot, this needs a curve with at least one point.
    const int i = std::clamp(curve->cursor, 0, n - 1);
    if (curve->freq[i] > 0.0f) {
        dc.SetPen(pens_.Pen(kKorvoPenCursor));
        mapper_.MoveTo(std::log10(double(curve->freq[i])), bottom);
        mapper_.LineTo(std::log10(double(curve->freq[i])), top);
    }
    mapper_.ResetClip();
}
