/*
 * Draws the impedance graph and turns user input into changes of the shown range, cursor and
 * colours. The canvas forwards keys, wheel and mouse to the view, which changes its ranges or the
 * document's curve and then repaints. Document updates feed new sample frames to the estimator,
 * which fills the curve that Draw shows. Draw serves window, clipboard and printer alike, and each
 * run replaces plot_ and mapper_. Mouse positions are translated through those two, so a drawing
 * at another size must be followed by a repaint of the window.
 */
#include "tumo/tumo_view.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "platform/message_box.h"
#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/doc_frame.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/mem_dc.h"
#include "shell/ui/print_setup.h"
#include "tumo/tumo_app.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_main_frame.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_view_par_dlg.h"

using namespace tumo_id;

wxIMPLEMENT_DYNAMIC_CLASS(CTumoView, wxView);

namespace {

// These are the values RangeOp takes as `which`; there, anything but the first three counts as
// kHigh.
enum { kTop = 0, kBottom = 1, kLow = 2, kHigh = 3 };

wxColour Word(const TumoColors& c, TumoColors::Word w) { return ColorRefToWx(c.words[std::size_t(w)]); }

// The graph's window: paints through the view off screen and turns keys,
// wheel and mouse into the view's operations.
class TumoCanvas : public wxWindow {
public:
    // wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead of serving for navigation. The
    // full repaint on resize is needed because the whole layout depends on the window size.
    TumoCanvas(wxWindow* parent, CTumoView* view)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          view_(view) {
        // With this style the system does not erase the background before a paint, so the finished
        // picture replaces the old one without flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &TumoCanvas::OnPaint, this);
        Bind(wxEVT_KEY_DOWN, &TumoCanvas::OnKeyDown, this);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent&) { view_->keys.Release(); });
        // Only the sign of the rotation counts. Wheel up passes -1, which raises the top: a range
        // of 0 to 100 ohms becomes 0 to 150, as the step for a span of 100 is 50.
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            if (e.GetWheelRotation() != 0) view_->RangeOp(kTop, e.GetWheelRotation() > 0 ? -1 : 1);
        });
        Bind(wxEVT_LEFT_DOWN, &TumoCanvas::OnLeftDown, this);
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (dragging_ && e.LeftIsDown()) view_->CursorToPixel(e.GetX());
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndDrag(); });
        plat::PrepareMouseCapture(*this, [this] { dragging_ = false; });
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { view_->GraphSetup(); });
    }
    // True while OnPaint draws. A nested paint then returns early, and key presses are dropped so
    // that they can't change ranges or curve in the middle of a drawing.
    bool painting = false;

private:
    void OnPaint(wxPaintEvent&) {
        // The paint DC is created before the early return, because a paint handler must always
        // create one; otherwise Windows keeps the area invalid and sends paint events again and
        // again.
        wxPaintDC dc(this);
        if (painting) return;
        painting = true;
        const wxRect area(GetClientSize());
        {
            // The inner block ends the memory DC's life while the window DC still exists and
            // before `painting` is cleared.
            CMemDC mem(dc, &area);
            view_->Draw(mem.Dc(), area.GetSize());
        }
        painting = false;
    }
    void OnKeyDown(wxKeyEvent& e) {
        if (painting) return;
        const bool ctrl = e.ControlDown(), shift = e.ShiftDown();
        TumoCurve* curve = nullptr;
        if (CTumoDoc* doc = view_->Doc()) curve = &doc->model.curve;
        switch (e.GetKeyCode()) {
            case WXK_LEFT:
                // The signs follow the range functions, where a positive d lowers either frequency
                // limit. Ctrl+Left thus raises the low limit and Ctrl+Right lowers it, while
                // Shift+Left lowers the high limit and Shift+Right raises it. RangeOp repaints by
                // itself; the plain cursor moves must ask for it.
                if (ctrl) view_->RangeOp(kLow, -1);
                else if (shift) view_->RangeOp(kHigh, 1);
                else if (curve) curve->CursorLeft(view_->keys.Step()), view_->Repaint();
                break;
            case WXK_RIGHT:
                if (ctrl) view_->RangeOp(kLow, 1);
                else if (shift) view_->RangeOp(kHigh, -1);
                else if (curve) curve->CursorRight(view_->keys.Step()), view_->Repaint();
                break;
            // For the top, +1 means lower, so Up makes the curve taller. With Ctrl the same +1
            // raises the bottom.
            case WXK_UP: view_->RangeOp(ctrl ? kBottom : kTop, 1); break;
            case WXK_DOWN: view_->RangeOp(ctrl ? kBottom : kTop, -1); break;
            default: e.Skip();
        }
    }
    void OnLeftDown(wxMouseEvent& e) {
        const TumoPlotRect& p = view_->Plot();
        // Only a press inside the last painted plot, edges included, starts a drag; presses in the
        // margins do nothing.
        if (e.GetX() < p.left || e.GetX() > p.right || e.GetY() < p.top || e.GetY() > p.bottom) return;
        SetFocus();
        dragging_ = true;
        plat::TakeMouseCapture(*this);
        view_->CursorToPixel(e.GetX());
    }
    // Runs on each left button release, also when the press fell in the margins and no drag had
    // begun.
    void EndDrag() {
        dragging_ = false;
        plat::ReleaseMouseCapture(*this);
    }

    CTumoView* view_;
    bool dragging_ = false;
};

}  // namespace

// The view starts from a copy of the stored graph range; later range operations change only this
// copy.
CTumoView::CTumoView() : ranges(TumoViewRangesInitial(*TumoGraphRangeGet())) { BindCommands(); }

CTumoView::~CTumoView() {
    // The frame's callback holds this view's pointer, so it must be cleared before the view is
    // gone. After OnClose frame_ is already null and nothing is left to clear.
    if (frame_) frame_->onRangeSpin = nullptr;
    // The canvas draws through this view: it goes with it.
    if (canvas_) canvas_->Destroy();
}

CTumoDoc* CTumoView::Doc() const { return dynamic_cast<CTumoDoc*>(GetDocument()); }

bool CTumoView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    canvas_ = AttachViewWindow(*this, [this](wxWindow* parent) { return new TumoCanvas(parent, this); });
    frame_ = dynamic_cast<tumo::CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (frame_) {
        // Max = Top with the spin's delta, Min = Bottom with minus it, FrHigh and FrLow with it.
        frame_->onRangeSpin = [this](int id, int d) {
            // The range functions differ in sign: the top falls for a positive d, the bottom for a
            // negative one. Negating d for Min makes a positive spin delta lower the value with
            // all four spins.
            if (id == kMaxSpin) RangeOp(kTop, d);
            else if (id == kMinSpin) RangeOp(kBottom, -d);
            else if (id == kFrHighSpin) RangeOp(kHigh, d);
            else if (id == kFrLowSpin) RangeOp(kLow, d);
        };
    }
    return true;
}

bool CTumoView::OnClose(bool deleteWindow) {
    // The base class can refuse to close, so the frame callback and the canvas are given up only
    // after it has agreed.
    if (!wxView::OnClose(deleteWindow)) return false;
    if (frame_) frame_->onRangeSpin = nullptr;
    frame_ = nullptr;
    DetachViewWindow(*this, canvas_);
    return true;
}

void CTumoView::OnUpdate(wxView*, wxObject* hint) {
    CTumoDoc* doc = Doc();
    // A new run says again what its frames find.
    if (dynamic_cast<const TumoRunStartHint*>(hint)) noCurrentSaid_ = false;
    // The frame leaves its reset request as a flag. It is cleared here, so one request gives one
    // reset, and it is handled before Process sees the frame of this same update.
    if (frame_ && frame_->averageResetRequested) {
        frame_->averageResetRequested = false;
        estimator.RequestReset();
    }
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    // Frames are estimated only in FFT mode. In stepped sine mode newData is left as it is and the
    // update just repaints.
    if (doc && doc->model.newData && s.SteppedSineMode == 0) {
        TumoDocModel& m = doc->model;
        // Cleared before the work, because the message box below handles events while it is open
        // and a nested update must not process the same frame twice.
        m.newData = false;
        // The sample count is capped at the channel length, so the estimator is never told of more
        // samples than that.
        const int n = std::min(m.sampleCount, kTumoChannelLength);
        estimator.Process({m.left.data(), m.right.data(), n, m.acq.sampleRate, s.AvgType, s.ReferenceResistor,
                           s.RefChannel, s.LowCutOffHz, s.HighCutOffHz},
                          *TumoCalibrationGet(), m.curve);
        averageCount = estimator.Averages();
        // Said once per run while its frames find no current, not once per frame.
        if (estimator.NoCurrent() && !noCurrentSaid_) {
            // Set before the box opens: updates arriving while it is shown would otherwise open
            // another one.
            noCurrentSaid_ = true;
            plat::MessageBox(kTumoNoCurrentText, plat::kBoxOk | plat::kBoxIconWarning);
        } else if (!estimator.NoCurrent()) {
            noCurrentSaid_ = false;
        }
    }
    // Every update ends in a repaint, with or without a new frame, since the curve or the overlay
    // may have changed in the document.
    Repaint();
}

void CTumoView::OnDraw(wxDC* dc) {
    if (dc && canvas_) Draw(*dc, canvas_->GetClientSize());
}

void CTumoView::Repaint() {
    if (!canvas_) return;
    // False skips erasing, as Draw covers the whole area. Update then paints a visible canvas at
    // once instead of waiting for the event loop, so plot_ and mapper_ soon match the new state.
    canvas_->Refresh(false);
    canvas_->Update();
}

void CTumoView::RangeOp(int which, int d) {
    bool taken = false;
    if (which == kTop) taken = TumoRangeTop(ranges, d);
    else if (which == kBottom) taken = TumoRangeBottom(ranges, d);
    else if (which == kLow) taken = TumoRangeLowFreq(ranges, d);
    else taken = TumoRangeHighFreq(ranges, d);
    // A step that would break a limit is not taken and leaves the ranges as they were, so there is
    // nothing to redraw.
    if (taken) Repaint();
}

void CTumoView::CursorToPixel(int x) {
    CTumoDoc* doc = Doc();
    if (!doc) return;
    // The x axis holds log10 of the frequency, so the pixel's world value is raised back: 3.0
    // becomes 1000 Hz. The mapper is the one left by the last Draw, which must have been the
    // window's.
    doc->model.curve.FindNearest(float(std::pow(10.0, mapper_.PixelToWorldX(x))));
    Repaint();
}

void CTumoView::GraphSetup() {
    CTumoDoc* doc = Doc();
    if (!doc) return;
    // The callback lets the dialog apply ranges while it is still open. It keeps the view's own
    // phase flag, which this dialog changes only through OK.
    CTumoViewPar dlg(canvas_, ranges, doc->model.curve, [this](const TumoViewRanges& r) {
        const bool phase = ranges.showPhase;
        ranges = r;
        ranges.showPhase = phase;
        Repaint();
    });
    // Without OK the result is ignored, and the ranges stay as the callback last set them.
    if (dlg.ShowModal() != wxID_OK) return;
    ranges = dlg.result;
    Repaint();
}

// Draws the graph into a bitmap of the chosen size and adds the footer below it, so the footer
// takes no room from the graph. Draw leaves plot_ and mapper_ set for the bitmap; a caller has to
// repaint the window before mouse positions are used again.
wxBitmap CTumoView::RenderCopy(const std::string& caption, int sizeIndex, bool addFile, const wxDateTime& when) {
    wxSize size = canvas_ ? canvas_->GetClientSize() : wxSize(600, 400);
    if (sizeIndex > 0) {
        wxRect preset;
        TumoClipSizePreset(sizeIndex, &preset);
        size = preset.GetSize();
    }
    // IncTo raises each dimension on its own: a window of 60 x 300 gives a picture of 100 x 300.
    size.IncTo(wxSize(100, 80));
    const wxFont font = theGraphFonts.SmallFont(wxRect(size));
    // File name and date share one line and the caption takes another. With both and a line height
    // of 13 the footer is 2 * 13 + 4 = 30 pixels, so a graph 400 high gives a bitmap of 430.
    const int lines = (addFile ? 1 : 0) + (caption.empty() ? 0 : 1);
    int lineHeight = 0;
    {
        // A memory DC needs a bitmap selected before it can measure text; one pixel is enough. The
        // height must be known before the real bitmap can be created.
        wxBitmap probe(1, 1);
        wxMemoryDC m(probe);
        m.SetFont(font);
        lineHeight = m.GetTextExtent(wxS("12346")).y;
    }
    const int footer = lines * lineHeight + (lines > 0 ? 4 : 0);
    wxBitmap bmp(size.x, size.y + footer, 24);
    wxMemoryDC dc(bmp);
    // Must come before the footer, whose texts are aligned to the plot_ that this call computes.
    Draw(dc, size);
    if (lines > 0) {
        const TumoColors& c = blackWhite ? *TumoColorsBW() : *TumoColorsNormal();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Word(c, TumoColors::kArea)));
        dc.DrawRectangle(0, size.y, size.x, footer);
        dc.SetFont(font);
        dc.SetTextForeground(Word(c, TumoColors::kAxisText));
        int y = size.y + 2;
        if (addFile) {
            const CTumoDoc* doc = Doc();
            const wxString file = wxS("File: ") + wxString::FromUTF8(doc ? doc->PathName() : std::string());
            dc.DrawText(file, plot_.left, y);
            const wxString date = when.Format(wxS("%Y-%m-%d %H:%M:%S"));
            const int fileEnd = plot_.left + dc.GetTextExtent(file).x;
            // The date ends at the plot's right edge unless the file name reaches too far. With
            // the edge at 560 and a date 120 wide it starts at 440, but a name ending at 500
            // pushes it to 510.
            dc.DrawText(date, std::max(plot_.right - dc.GetTextExtent(date).x, fileEnd + 10), y);
            y += lineHeight;
        }
        if (!caption.empty()) dc.DrawText(wxString::FromUTF8(caption), plot_.left, y);
        dc.SetFont(wxNullFont);
        dc.SetBrush(wxNullBrush);
    }
    // The bitmap has to be released from the DC before it is handed on, as a bitmap still selected
    // may not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

void CTumoView::Copy() {
    TumoClipOptions& options = *TumoClipOptionsGet();
    // The dialog works on this copy of the options, so they change only after OK. The size index
    // follows the order of the labels below, with 0 for the window's own size.
    UserInpText store{options.sizePreset, options.addFileNameAndDate};
    const UserInpStrIds ids{1119, 1055, 1118,
                            {"Current screen size", "Very Small", "Small", "Medium", "Large", "Extra Large"}};
    CUserInpStr dlg(canvas_, &store, ids);
    if (dlg.ShowModal() != wxID_OK) return;
    options.sizePreset = store.sizeIndex;
    options.addFileNameAndDate = store.addFlag;
    const wxBitmap bmp = RenderCopy(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0, wxDateTime::Now());
    // The window's own layout back.
    Repaint();
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here. If the
        // clipboard can't be opened, no object is created.
        wxTheClipboard->SetData(new wxBitmapDataObject(bmp));
        wxTheClipboard->Close();
    }
}

void CTumoView::EditColors() {
    // The nine swatches in the dialog's order, by colour word.
    static const struct {
        int id;
        const char* label;
        TumoColors::Word word;
    } kSwatches[] = {{1076, "Graph Background", TumoColors::kGraphBkg}, {1088, "Graph border", TumoColors::kBorder},
                     {1078, "Plot pen color 1", TumoColors::kPlot1},    {1079, "Plot pen color 2", TumoColors::kPlot2},
                     {1081, "Overlay pen color", TumoColors::kOverlay}, {1080, "Grid color", TumoColors::kGrid},
                     {1087, "SubGridColor", TumoColors::kSubGrid},      {1082, "Cursor color", TumoColors::kCursor},
                     {1083, "Marker color", TumoColors::kMarker}};
    ColorSetupLayout layout;
    layout.title = "Color Setup";
    // Labels and colour pointers are both built by walking kSwatches, so entry i is the same
    // colour in each list. Reordering the table keeps them in step.
    for (const auto& s : kSwatches) layout.singles.push_back({s.id, s.label});
    layout.dottedGridId = 1118;
    layout.dottedGridLabel = "Use dotted graph grid";
    layout.defaultId = 1089;
    layout.defaultLabel = "Default";
    // Returns pointers into the scheme rather than copies, so the dialog works on the very words
    // Draw reads. The scheme must outlive the dialog.
    auto words = [](TumoColors& c) {
        ColorSetupWords w;
        for (const auto& s : kSwatches) w.singles.push_back(&c.words[std::size_t(s.word)]);
        return w;
    };
    CColorDlg dlg(canvas_, layout, words(blackWhite ? *TumoColorsBW() : *TumoColorsNormal()),
                  words(blackWhite ? *TumoColorsBWDefault() : *TumoColorsNormalDefault()), TumoGridStyle,
                  TumoSetGridStyle);
    if (dlg.ShowModal() == wxID_OK) Repaint();
}

wxPrintout* CTumoView::OnCreatePrintout() {
    // The caller receives a new object. Both callbacks use this view, so it must live longer than
    // the printout. The page is laid out at the canvas size, or 800 x 530 without a canvas.
    return new GraphPrintout(
        wxS("Tumo impedance"), [this] { return canvas_ ? canvas_->GetClientSize() : wxSize(800, 530); },
        [this](wxDC& dc, const wxSize& size) { Draw(dc, size); });
}

void CTumoView::BindCommands() {
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    onMenu(kGraphSetup, [this](wxCommandEvent&) { GraphSetup(); });
    onMenu(kEditCopy, [this](wxCommandEvent&) { Copy(); });
    onMenu(kColorsAndGrid, [this](wxCommandEvent&) { EditColors(); });
    onMenu(kFilePrint, [this](wxCommandEvent&) { PrintGraph(canvas_, OnCreatePrintout(), true); });
    // A preview takes two printouts, one to show on screen and one to print from the preview, and
    // they can't be the same object.
    onMenu(kFilePrintPreview,
           [this](wxCommandEvent&) { PreviewGraph(canvas_, OnCreatePrintout(), OnCreatePrintout()); });
    onMenu(kFitGraph, [this](wxCommandEvent&) {
        if (CTumoDoc* doc = Doc()) TumoFitRange(ranges, doc->model.curve);
        Repaint();
    });
    onMenu(kViewMagnitude, [this](wxCommandEvent&) {
        ranges.showPhase = false;
        Repaint();
    });
    onUpdate(kViewMagnitude, [this](wxUpdateUIEvent& e) { e.Check(!ranges.showPhase); });
    onMenu(kViewMagnitudePhase, [this](wxCommandEvent&) {
        ranges.showPhase = true;
        Repaint();
    });
    onUpdate(kViewMagnitudePhase, [this](wxUpdateUIEvent& e) { e.Check(ranges.showPhase); });
    onMenu(kBwBackground, [this](wxCommandEvent&) {
        blackWhite = !blackWhite;
        Repaint();
    });
    onUpdate(kBwBackground, [this](wxUpdateUIEvent& e) { e.Check(blackWhite); });
    onMenu(kThickPen, [this](wxCommandEvent&) {
        // Pen thickness is kept outside the view, unlike blackWhite, which is a member of each
        // view.
        TumoSetThickPen(TumoThickPen() ? 0 : 1);
        Repaint();
    });
    onUpdate(kThickPen, [](wxUpdateUIEvent& e) { e.Check(TumoThickPen() != 0); });
}

void CTumoView::Draw(wxDC& dc, const wxSize& size) {
    // Paints from back to front: areas, titles, grid, curves, cursor, scales and finally the
    // border. Besides painting it sets plot_ and mapper_, which mouse handling and the copy's
    // footer read afterwards.
    const TumoColors& c = blackWhite ? *TumoColorsBW() : *TumoColorsNormal();
    const wxRect area(size);
    const wxFont numbers = theGraphFonts.SmallFont(area), titles = theGraphFonts.MediumFont(area);
    dc.SetFont(numbers);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("01234567"), &w, &h);
    plot_ = TumoPlotLayout(size.x, size.y, w, h);
    // A wxRect made from two points includes both corners, so its width is right - left + 1.
    const wxRect plot(wxPoint(plot_.left, plot_.top), wxPoint(plot_.right, plot_.bottom));

    // Margins in the area colour, the plot in the graph background.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Word(c, TumoColors::kArea)));
    dc.DrawRectangle(area);
    dc.SetBrush(wxBrush(Word(c, TumoColors::kGraphBkg)));
    dc.DrawRectangle(plot);
    dc.SetBrush(wxNullBrush);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // No pen thinner than a pixel of the device (a print preview's page is).
    const int thinWidth = GraphPenWidth(dc, 1), curveWidth = GraphPenWidth(dc, TumoThickPen() ? 2 : 1);
    // Grid style 2 is dotted; other values give solid lines, for the grid and the sub-grid alike.
    const wxPenStyle gridStyle = TumoGridStyle() == 2 ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID;
    const wxPen gridPen(Word(c, TumoColors::kGrid), thinWidth, gridStyle),
        subGridPen(Word(c, TumoColors::kSubGrid), thinWidth, gridStyle);

    // Titles, the y label and the program's letters.
    dc.SetFont(titles);
    dc.SetTextForeground(Word(c, TumoColors::kTitleText));
    const wxSize titleSize = dc.GetTextExtent(wxS("Impedance"));
    // Puts the titles just above the plot with a gap of a fifth of the number height: top 39,
    // title height 16 and h 13 give 39 - 16 - 2 = 21.
    const int titleY = plot_.top - titleSize.y - h / 5;
    dc.DrawText(wxS("Impedance"), plot.x + (plot.width - titleSize.x) / 2, titleY);
    dc.DrawText(wxS("Magnitude(ohms)"), 2, titleY);
    // The letters are stacked downwards beside the plot so that the last one ends near its bottom.
    // With a title height of 16 they start 56, 42, 28 and 14 pixels above it.
    const wxString name = wxS("TUMO");
    for (std::size_t i = 0; i < name.length(); ++i)
        dc.DrawText(wxString(name[i]), plot_.right + 3,
                    plot_.bottom - int(name.length() - i) * (titleSize.y - 2));
    if (ranges.showPhase) {
        const wxString phase = wxString::FromUTF8("Phase (\u00B0)");
        dc.DrawText(phase, plot_.right - dc.GetTextExtent(phase).x, titleY);
    }
    dc.SetFont(numbers);
    dc.SetTextForeground(Word(c, TumoColors::kAxisText));
    const wxSize xLabel = dc.GetTextExtent(wxS("Frequency(Hz)"));
    // The x label and the read-out share the line under the frequency labels.
    const int bottomLine = plot_.bottom + h / 2 + xLabel.y + 2;
    dc.DrawText(wxS("Frequency(Hz)"), plot_.right - xLabel.x, bottomLine);

    // The floor of 0.001 Hz keeps log10 defined for zero or negative limits. The high end is kept
    // at least 1e-6 above the low one, so the mapper gets an axis with some width.
    const double lo = std::log10(std::max(double(ranges.frLow), 1e-3));
    const double hi = std::max(std::log10(std::max(double(ranges.frHigh), 1e-3)), lo + 1e-6);
    mapper_.SetDeviceArea(&dc, plot_.left, plot_.top, plot_.right, plot_.bottom);
    // World x is log10 of the frequency and world y is ohms; whatever is drawn through the mapper
    // must use these units.
    mapper_.SetWorldRect(lo, ranges.bottom, hi, ranges.top);

    // Magnitude grid with its labels.
    dc.SetPen(gridPen);
    // Eleven lines split the range into ten equal parts: 0 to 50 ohms gives one every 5 ohms.
    for (int i = 0; i <= 10; ++i) {
        const double y = ranges.bottom + i * (double(ranges.top) - ranges.bottom) / 10.0;
        mapper_.MoveTo(lo, y);
        mapper_.LineTo(hi, y);
        const wxString label = wxString::FromUTF8(TumoMagnitudeLabel(float(y), ranges));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, plot_.left - 5 - e.x, mapper_.WorldToPixelY(y) - e.y / 2);
    }
    // Decades and sub-decades.
    for (const TumoAxisLine& line : TumoFrequencyLines(ranges, plot.width)) {
        dc.SetPen(line.decade ? gridPen : subGridPen);
        mapper_.MoveTo(line.log10f, ranges.bottom);
        mapper_.LineTo(line.log10f, ranges.top);
        if (!line.label.empty()) {
            const wxString label = wxString::FromUTF8(line.label);
            const wxSize e = dc.GetTextExtent(label);
            dc.DrawText(label, mapper_.WorldToPixelX(line.log10f) - e.x / 2, plot_.bottom + h / 2);
        }
    }

    const CTumoDoc* doc = Doc();
    auto drawCurve = [&](const TumoCurve& curve, bool phase) {
        bool started = false;
        // The count is clamped to the size of the arrays, so a wrong count can't make the loop
        // read past them.
        const int n = std::clamp(curve.count, 0, kTumoCurvePoints);
        for (int i = 0; i < n; ++i) {
            // Frequencies that are not positive have no place on the axis.
            if (!(curve.frequency[i] > 0.0f)) continue;
            const double x = std::log10(double(curve.frequency[i]));
            // Phase has no axis of its own in the mapper; its degrees are converted to a height in
            // ohms.
            const double y = phase ? TumoPhaseWorldY(curve.phase[i], ranges) : double(curve.magnitude[i]);
            if (started) mapper_.LineTo(x, y);
            else mapper_.MoveTo(x, y);
            // A skipped point does not break the line: the next usable one is joined to the last
            // one drawn.
            started = true;
        }
    };
    // Clipping keeps curve parts outside the ranges from running into the margins. It is lifted
    // before the scale and read-out texts, which lie outside the plot.
    mapper_.SetClip();
    if (doc) {
        const TumoCurve& curve = doc->model.curve;
        // What is drawn later covers what came before: overlay, phase, magnitude, then the cursor.
        // The overlay shows its magnitude only.
        if (doc->model.overlay.count > 0) {
            dc.SetPen(wxPen(Word(c, TumoColors::kOverlay), curveWidth));
            drawCurve(doc->model.overlay, false);
        }
        if (ranges.showPhase) {
            dc.SetPen(wxPen(Word(c, TumoColors::kPlot2), curveWidth));
            drawCurve(curve, true);
        }
        dc.SetPen(wxPen(Word(c, TumoColors::kPlot1), curveWidth));
        drawCurve(curve, false);
        if (curve.count > 0) {
            // The cursor index may lie outside a curve that has become shorter, so it is clamped
            // to the existing points.
            const float f = curve.frequency[std::clamp(curve.cursor, 0, curve.count - 1)];
            if (f > 0.0f) {
                dc.SetPen(wxPen(Word(c, TumoColors::kCursor), thinWidth));
                mapper_.MoveTo(std::log10(double(f)), ranges.bottom);
                mapper_.LineTo(std::log10(double(f)), ranges.top);
            }
        }
    }
    mapper_.ResetClip();

    // Phase scale right of the plot.
    if (ranges.showPhase) {
        // The labels use the same conversion as the phase curve, so they stay level with it. With
        // 0 to 100 ohms, -90 degrees sits at 60 ohms, 0 at 80 and 90 at the top.
        for (int deg : {-90, -45, 0, 45, 90}) {
            const wxString label = wxString::FromUTF8(plat::FormatFixed(deg, 1));
            const int y = mapper_.WorldToPixelY(TumoPhaseWorldY(deg, ranges));
            dc.DrawText(label, plot_.right + 2, y - dc.GetTextExtent(label).y / 2);
        }
    }
    // Average count and the cursor read-out.
    const int avgType = TumoMeasureSetupGet()->AvgType;
    dc.DrawText(wxString::FromUTF8(TumoAverageText(avgType, averageCount)), plot_.right + 2, (plot_.top + plot_.bottom) / 2);
    // Stands in when the view has no document; with a count of 0 the read-out shows zeros.
    TumoCurve empty;
    empty.count = 0;
    const std::string readOut = TumoCursorText(doc ? doc->model.curve : empty, ranges.showPhase);
    dc.DrawText(wxString::FromUTF8(readOut), 4, bottomLine);

    // Border.
    dc.SetPen(wxPen(Word(c, TumoColors::kBorder), thinWidth));
    // Without the transparent brush this rectangle would fill the plot and hide everything drawn
    // in it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
