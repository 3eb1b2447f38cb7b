// The impulse-response view's edit commands (copy, marker, invert, rotate,
// scale), the file information, and the preparations it runs before an
// analysis window opens.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>

#include "platform/ui.h"
#include "shell/analysis_windows.h"
#include "shell/main_frame.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_dialogs.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_window.h"
#include "shell/vam_doc.h"

namespace {

constexpr int kCmdCopy = 57634, kCmdSetMarker = 32818, kCmdDeleteMarker = 32819, kCmdInvert = 32803,
              kCmdRotate = 32804, kCmdScale = 185, kCmdInfo = 190;
constexpr int kBarInvert = 1098, kBarSet = 1099, kBarDel = 1101;
constexpr int kCmdMeasure = 172;
constexpr int kCmdFreqResponse = 32836, kCmdDualGated = 37785, kCmdDft = 32822, kCmdFrDist = 37803;

// Null when there is no application or when the top window is of another type, so callers must
// test the result.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr); }

}  // namespace

// Called once from the constructor. Set marker, delete marker and invert each answer both a menu
// command and a bar button, so their handlers return the focus to the canvas.
void CPirView::BindEditCommands() {
    Bind(wxEVT_MENU, &CPirView::OnEditCopy, this, CommandId(kCmdCopy));
    Bind(wxEVT_MENU, &CPirView::OnSetMarker, this, CommandId(kCmdSetMarker));
    Bind(wxEVT_MENU, &CPirView::OnDeleteMarker, this, CommandId(kCmdDeleteMarker));
    Bind(wxEVT_MENU, &CPirView::OnInvert, this, CommandId(kCmdInvert));
    Bind(wxEVT_MENU, &CPirView::OnRotate, this, CommandId(kCmdRotate));
    // Rotating needs a cursor inside the response, past its first sample.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(nav.cursor > 0 && nav.cursor < nav.Count()); },
         CommandId(kCmdRotate));
    Bind(wxEVT_MENU, &CPirView::OnScale, this, CommandId(kCmdScale));
    Bind(wxEVT_MENU, &CPirView::OnInfo, this, CommandId(kCmdInfo));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunPirMeasurement(*this, PirMeasPages::Record, wxString::FromUTF8(kPirMeasRecordCaption)); },
        CommandId(kCmdMeasure));
    // The bar's buttons reach the view as button commands.
    Bind(wxEVT_BUTTON, &CPirView::OnSetMarker, this, kBarSet);
    Bind(wxEVT_BUTTON, &CPirView::OnDeleteMarker, this, kBarDel);
    Bind(wxEVT_BUTTON, &CPirView::OnInvert, this, kBarInvert);
    BindAnalysisWindows();
}

// ---- Analysis windows ----

void CPirView::BindAnalysisWindows() {
    for (const AnalysisWindowEntry& e : SorvAnalysisWindows()) {
        // The lambdas outlive this loop, so they take the command number by value and not a
        // reference to the entry.
        const int command = e.command;
        Bind(wxEVT_MENU, [this, command](wxCommandEvent&) { RunAnalysisWindow(command); }, CommandId(command));
        Bind(wxEVT_UPDATE_UI,
             [this, command](wxUpdateUIEvent& u) {
                 // The entry is looked up afresh on each update, so a command no longer registered
                 // is greyed out. An entry without an enabled function counts as available.
                 const AnalysisWindowEntry* entry = SorvAnalysisWindow(command);
                 u.Enable(entry && (!entry->enabled || entry->enabled(*this, command)));
             },
             CommandId(command));
    }
}

bool CPirView::RunAnalysisWindow(int command) {
    const AnalysisWindowEntry* entry = SorvAnalysisWindow(command);
    if (!entry || !entry->open) return false;
    const AnalysisOpener open = entry->open;  // the registry may change while the window runs
    // Has to be read before the window opens, since AfterAnalysisWindow compares it with the style
    // found afterwards.
    const int gridStyleBefore = SorvGridStyleGet();
    // When the opener reports false, the bar and colours are left as they are.
    if (!open(*this, command)) return false;
    AfterAnalysisWindow(command, gridStyleBefore);
    return true;
}

// ---- Copy ----

wxBitmap CPirView::RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    // Draw lays everything out from clientRect, so the copy works by swapping in its own rectangle
    // and putting this one back at the end.
    const wxRect screen = clientRect;
    wxRect area;
    // Size index 0 means the size on screen; without a canvas that is the last clientRect.
    if (sizeIndex != 0) GetGraphSizeRect(sizeIndex, &area);
    else area = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : screen;
    // A bitmap cannot be created with a zero width or height.
    area.width = std::max(area.width, 1);
    area.height = std::max(area.height, 1);
    const wxFont font = theGraphFonts.SmallFont(area);
    int lineHeight = 0;
    {
        // A memory DC needs a selected bitmap before it can measure text, and the real bitmap
        // cannot be made until the footer's height is known. A one-pixel bitmap breaks that
        // circle.
        wxBitmap probe(1, 1, 24);
        wxMemoryDC measure(probe);
        measure.SetFont(font);
        lineHeight = measure.GetTextExtent(wxS("12346")).y;
    }
    const int lines = PlainFooterLines(addFileAndDate, !caption.empty());
    const int height = area.height + FooterExtraHeight(lines, lineHeight);
    wxBitmap bmp(area.width, height, 24);
    {
        wxMemoryDC mem(bmp);
        clientRect = wxRect(wxPoint(0, 0), area.GetSize());
        // Draw is called directly because OnDraw would replace clientRect with the canvas size.
        Draw(mem);
        if (lines > 0) {
            mem.SetPen(*wxTRANSPARENT_PEN);
            mem.SetBrush(wxBrush(margin_));
            mem.DrawRectangle(0, area.height, area.width, height - area.height);
            mem.SetFont(font);
            mem.SetTextForeground(title_);
            mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            // Read after Draw, so that the footer lines up with the plot as laid out for the copy.
            const int x = plotRect.GetLeft();
            const int plotRight = plotRect.GetRight() + 1;
            int y = area.height + 2;
            if (addFileAndDate) {
                const CVamDoc* doc = Doc();
                const wxString file = wxS("File: ") + (doc ? doc->GetFilename() : wxString());
                mem.DrawText(file, x, y);
                const int fileEnd = x + mem.GetTextExtent(file).x;
                const wxString date = wxString::FromUTF8(FooterDate(wxDateTime::Now()));
                // The date ends at the plot's right edge but keeps at least 10 pixels from the
                // file name. With plotRight 764 and a date 120 wide it starts at 644; if the name
                // ends at 700, it starts at 710.
                mem.DrawText(date, std::max(plotRight - mem.GetTextExtent(date).x, fileEnd + 10), y);
                y += lineHeight;
            }
            if (!caption.empty()) mem.DrawText(wxString::FromUTF8(caption), x, y);
        }
        // The bitmap must be released from the DC before it is used elsewhere.
        mem.SelectObject(wxNullBitmap);
    }
    // The screen's layout again.
    clientRect = screen;
    // Only clientRect has been put back. plotRect, the ticks and nav's plot size still describe
    // the copy until this queued paint runs Layout again.
    if (canvas_) canvas_->Refresh(false);
    return bmp;
}

void CPirView::OnEditCopy(wxCommandEvent&) {
    CUserInpStr dlg(canvas_);
    if (dlg.ShowModal() != wxID_OK) return;
    const wxBitmap bmp = RenderCopy(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
    // If another program holds the clipboard, opening fails and the copy is dropped without a
    // message.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(new wxBitmapDataObject(bmp));  // the clipboard owns it
        wxTheClipboard->Close();
    }
}

// ---- Marker and samples ----

void CPirView::OnSetMarker(wxCommandEvent&) {
    // The gate starts with length zero and grows as the cursor moves away from the marker.
    nav.marker = nav.cursor;
    if (canvas_) canvas_->SetFocus();
    Redraw();
}

void CPirView::OnDeleteMarker(wxCommandEvent&) {
    SetFocusClearMarker();
    Redraw();
}

void CPirView::OnInvert(wxCommandEvent&) {
    CVamDoc* doc = Doc();
    if (!doc) return;
    const int n = nav.Count();
    // Works on the document's own samples, which the view also draws, so no reload is needed.
    // Changing signs keeps the absolute peak, so nav.peak stays valid, unlike in OnScale.
    for (int i = 0; i < n; ++i) doc->impulseResponse[static_cast<std::size_t>(i)] = -doc->impulseResponse[static_cast<std::size_t>(i)];
    if (n > 0) doc->Modify(true);
    if (canvas_) canvas_->SetFocus();
    Redraw();
}

void CPirView::OnRotate(wxCommandEvent&) {
    CVamDoc* doc = Doc();
    const int n = nav.Count(), c = nav.cursor;
    if (!doc || n <= 0 || c <= 0 || c >= n) return;
    // The cursor's sample becomes sample 0; cursor and marker keep their indices.
    std::unique_ptr<float[]> temp(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    // If memory runs out, the response is left unchanged.
    if (!temp) return;
    float* s = doc->impulseResponse.data();
    // The part from the cursor on goes first and the part before it follows: with n = 5 and c = 2,
    // the samples 0 1 2 3 4 become 2 3 4 0 1. The temporary copy is needed because source and
    // target are the same array.
    std::copy(s + c, s + n, temp.get());
    std::copy(s, s + c, temp.get() + (n - c));
    std::copy(temp.get(), temp.get() + n, s);
    doc->Modify(true);
    Redraw();
}

void CPirView::OnScale(wxCommandEvent&) {
    CScallingDlg dlg(canvas_);
    if (dlg.ShowModal() == wxID_OK) {
        if (CVamDoc* doc = Doc()) {
            const float k = dlg.factor;
            const int n = nav.Count();
            for (int i = 0; i < n; ++i) doc->impulseResponse[static_cast<std::size_t>(i)] *= k;
            // The peak is scaled along with the samples, which saves a new search. The lower limit
            // keeps it above zero when the factor is 0.
            nav.peak = std::max(std::fabs(k) * nav.peak, 1e-9f);
            // Keeps the normalisation in step with the peak, or the voltage labels would be wrong.
            // With a peak of 0.5 and a factor of -2, the new peak is 1 and peakNorm is 1/32767.
            nav.peakNorm = std::fabs(nav.peak / 32767.0f);
            if (n > 0) doc->Modify(true);
        }
    }
    if (canvas_) canvas_->Refresh(true);
}

void CPirView::OnInfo(wxCommandEvent&) {
    if (CVamDoc* doc = Doc()) {
        CPirInfo dlg(canvas_, doc);
        dlg.ShowModal();
    }
}

// ---- Analysis preparations ----

bool CPirView::PrepareAnalysis(int command) {
    CVamDoc* doc = Doc();
    if (!doc) return false;
    const float* data = doc->impulseResponse.data();
    const int count = nav.Count();
    const bool impulse = doc->params.contentKind != 0;
    PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
    std::string message;
    bool ok = false;
    // Lets the gating code put a question to the user through this view; true means OK.
    auto ask = [this](const std::string& q) {
        return plat::MessageBox(q, wxOK | wxCANCEL | wxICON_QUESTION, canvas_) == wxOK;
    };
    switch (command) {
        case kCmdFreqResponse:
        case kCmdDft:
            // An impulse response and a time record take different gating routes, and only the
            // first may ask the user something.
            if (impulse) {
                ok = PirGateSingle(data, count, nav.cursor, nav.marker, p, SorvSignalBufferHalf2Get(), message, ask);
            } else {
                ok = PirGateTransient(data, count, nav.cursor, nav.marker, p, SorvSignalBufferGet(),
                                      SorvSignalBufferHalf2Get(), message);
                // Set only after the gate succeeded, so a refusal leaves the axis type as it was.
                if (ok) PirTransientAxisType(command == kCmdFreqResponse, *SorvTranSpectrumViewParamsGet());
            }
            break;
        case kCmdDualGated:
            // The check for an impulse response comes first; if it fails, gating is not attempted
            // and the message is the check's own.
            ok = PirNeedsImpulseResponse(doc->params, message) &&
                 PirGateDual(data, count, nav.cursor, nav.marker, doc->params.sampleRateKhz, p,
                             SorvSignalBufferHalf2Get(), message);
            break;
        case kCmdFrDist:
            // Takes neither cursor nor marker: this preparation works from the document's
            // parameters.
            ok = PirPrepareFrDist(data, doc->params, p, *SorvFrDistParamsGet(), message);
            break;
        default:
            return false;
    }
    // An empty message stands for the user's own Cancel, which needs no further box.
    if (!ok && !message.empty()) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, canvas_);
    return ok;
}

bool CPirView::PrepareCsd(const CsdSetupChoice& choice) {
    CVamDoc* doc = Doc();
    if (!doc) return false;
    std::string message;
    const bool ok = PirGateCsd(doc->impulseResponse.data(), nav.Count(), nav.cursor, nav.marker, doc->params.sampleRate,
                               choice, *SorvCsdParamsGet(), message);
    // There is no question to cancel here, so each failure is reported.
    if (!ok) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, canvas_);
    return ok;
}

bool CPirView::PrepareBurst() {
    CVamDoc* doc = Doc();
    if (!doc) return false;
    std::string message;
    // The && stops at the first failure, so message holds the reason from the step that refused.
    const bool ok = PirNeedsImpulseResponse(doc->params, message) &&
                    PirGateBurst(doc->impulseResponse.data(), nav.Count(), nav.cursor, nav.marker,
                                 doc->params.sampleRate, *SorvBurstDecayParamsGet(), message);
    if (!ok) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, canvas_);
    return ok;
}

void CPirView::AfterAnalysisWindow(int command, int gridStyleBefore) {
    if (command != kCmdFrDist) {
        if (CMainFrame* frame = MainFrame()) frame->RefreshIrBar();
    }
    // The pens are rebuilt only if the grid style really changed, since they are cached and would
    // otherwise keep the old style.
    if (SorvGridStyleGet() != gridStyleBefore) {
        if (SorvIsBWBkgColorGet()) SetBlackWhite();
        else SetColor();
        if (canvas_) canvas_->Refresh(true);
    }
}
