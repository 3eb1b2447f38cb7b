/*
 * Connects a frequency-response model and its painter to the document, the canvas and the menu.
 * Updates of the document go through OnUpdate to the mode's ProcessBlock, and painting, copying
 * and printing all go through DrawGraph, which first lets PrepareDrawing match the levels to the
 * axis, smoothing and units. A menu handler for one of these settings therefore changes the model
 * and the persistent record and then asks for a repaint. Painting and copying share the `drawing`
 * flag, so a paint that arrives while either is running is dropped.
 */
#include "shell/fr_response_view.h"

#include <algorithm>
#include <cmath>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include "audio/wave_device.h"
#include "dsp/window.h"
#include "platform/ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/corr_view_par.h"
#include "shell/core/filt_resp.h"
#include "shell/filt_resp_dlg.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/core/target_fr_curve.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/mem_dc.h"
#include "shell/ui/print_setup.h"
#include "shell/ui/view_canvas.h"
#include "shell/vam_doc.h"

using namespace sorv_id;

namespace {

// Used for failed text and CSV exports; a failed overlay save or load shows the text that the
// overlay returns.
constexpr const char* kCantCreate = "Can't create the file";

using FrCanvas = ViewCanvas<CFrResponseView>;

bool InputRunning() { return audio::WaveIsInputOpen() != 0; }

}  // namespace

// The abstract form of the macro gives run-time class information without a factory, since
// ProcessBlock, Model and GraphPainter are pure virtual here.
wxIMPLEMENT_ABSTRACT_CLASS(CFrResponseView, wxView);

// Model() and GraphPainter() belong to the derived class and can't be called yet; BindCommands
// only stores lambdas that call them when an event arrives. A mode must fill record, defaults,
// overlay and differenceSwitch, which default to null and are used without a test.
CFrResponseView::CFrResponseView(const FrResponseViewMode& mode) : mode_(mode) { BindCommands(); }

// The canvas was given this view when it was created, so Detach cuts that link before the window
// is destroyed. The cast holds because OnCreate is the one place that sets canvas_, and it stores
// an FrCanvas.
CFrResponseView::~CFrResponseView() {
    if (canvas_) {
        static_cast<FrCanvas*>(canvas_)->Detach();
        canvas_->Destroy();
    }
}

// Null when no document is attached or it is of another class, so callers test the result.
CVamDoc* CFrResponseView::Doc() const { return dynamic_cast<CVamDoc*>(GetDocument()); }

// The colour scheme is set before the canvas exists, so the first paint already uses it. Without a
// ViewHost as top window no canvas is made and the call still succeeds, which is why the other
// methods test canvas_ before using it.
bool CFrResponseView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    GraphPainter().UseScheme(SorvIsBWBkgColorGet() != 0, SorvThickPenGet());
    if (auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        canvas_ = new FrCanvas(host->ViewParent(), this, mode_.canvasName);
        BindInput(canvas_);
        SetFrame(canvas_);
        host->AttachViewWindow(canvas_);
    }
    return true;
}

// Sender and hint are ignored: after the first call, an update from any source is handed to
// ProcessBlock as a block.
void CFrResponseView::OnUpdate(wxView*, wxObject*) {
    if (!initialised_) {
        // The initial update: a fresh start from cleared channel buffers.
        // Nothing is processed yet, so no response exists before the first block.
        initialised_ = true;
        if (CVamDoc* doc = Doc()) {
            doc->ClearChannelBuffers();
            doc->newData = 1;
        }
    } else {
        ProcessBlock();
    }
    Invalidate(false);
}

// Clicking the Reset button can take the keyboard focus away from the graph, so it is handed back
// for the graph's keys. No repaint is requested here.
void CFrResponseView::OnReset() {
    Model().OnReset();
    if (canvas_) canvas_->SetFocus();
}

// Refresh only marks the canvas for a later paint, so several calls in one handler normally end in
// a single paint. RepaintNow is the variant that doesn't wait.
void CFrResponseView::Invalidate(bool erase) {
    if (canvas_) canvas_->Refresh(erase);
}

float CFrResponseView::RepaintNow() {
    if (canvas_) {
        canvas_->Refresh(true);
        canvas_->Update();
    }
    // Whether or not the toolkit painted at once, the top is the one the paint fits.
    PrepareDrawing();
    // If Update has painted, PrepareDrawing found nothing changed; if not, it has just computed
    // the levels. The divisions and the top are then settled before magnTop is read, so the result
    // holds without a canvas too.
    Model().UpdateDivisions();
    Model().AutoFitTop();
    return Model().params.magnTop;
}

void CFrResponseView::Message(const std::string& text) { plat::MessageBox(text, wxOK | wxICON_EXCLAMATION, canvas_); }

// A nested or overlapping paint is dropped, not queued, which is why RenderCopy asks for a new one
// when it ends. Without a canvas the painter's own client rectangle is the area.
void CFrResponseView::OnDraw(wxDC* dc) {
    if (!dc || drawing) return;
    drawing = true;
    const wxRect area = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : GraphPainter().client;
    {
        // The inner scope destroys the CMemDC while `drawing` is still set, so the work of its
        // destructor counts as part of the paint.
        CMemDC mem(*dc, &area);
        DrawGraph(mem.Dc(), area);
    }
    drawing = false;
}

void CFrResponseView::PrepareDrawing() {
    const FrViewParams& p = Model().params;
    // Tested before the block below overwrites unitsPainted_. The three painted values start at
    // -1, which no menu command sets, so the first paint asks for the automatic top and computes
    // the levels. Later, going from smoothing 3 to 6 recomputes the levels without asking for a
    // new top, while a change of units does both.
    if (p.apLevelUnits != unitsPainted_) Model().autoFit = 1;
    if (p.axisType != axisPainted_ || p.smoothing != fractionPainted_ || p.apLevelUnits != unitsPainted_) {
        Model().ComputeLevels();
        axisPainted_ = p.axisType;
        fractionPainted_ = p.smoothing;
        unitsPainted_ = p.apLevelUnits;
    }
}

void CFrResponseView::DrawGraph(wxDC& dc, const wxRect& area) {
    PrepareDrawing();
    // Read again for each drawing, so a change of the shared setup made elsewhere shows at the
    // next paint.
    Model().showDifference = SorvTfSetupGet()->*mode_.differenceSwitch;
    CorrGraphInputs in;
    // The painter gets a pointer to the document's own target list, not a copy.
    if (CVamDoc* doc = Doc()) in.targets = &doc->targets;
    GraphPainter().Draw(dc, area, Model(), in);
}

// ProcessEventLocally looks only at the handlers in commands_. ProcessEvent would pass an
// unhandled command on to the application from here, before the document had been asked.
bool CFrResponseView::TryBefore(wxEvent& event) {
    // The view's commands come before the document's (File > Export > ASCII is both).
    if (commands_.ProcessEventLocally(event)) return true;
    return wxView::TryBefore(event);
}

// The size is asked for when the printout needs it, so it follows the canvas; 800 × 530 stands in
// when there is none. Both lambdas hold `this`, so the view must outlive the printout.
wxPrintout* CFrResponseView::OnCreatePrintout() {
    return new GraphPrintout(
        wxS("Sorv frequency response"), [this] { return canvas_ ? canvas_->GetClientSize() : wxSize(800, 530); },
        [this](wxDC& dc, const wxSize& size) { DrawGraph(dc, wxRect(size)); });
}

void CFrResponseView::Print(bool prompt) { PrintGraph(canvas_, OnCreatePrintout(), prompt); }

// ---- Steps, palettes, setup ----------------------------------------------------------

void CFrResponseView::StepLevelTop(int direction) {
    // This method, the other three steps and FitGraphTop let the model change its limits and then
    // redraw with the background erased, since the scale changes along with the curve. None of
    // them writes to Record() itself.
    Model().StepLevelTop(direction);
    Invalidate(true);
}

void CFrResponseView::StepLevelRange(int direction) {
    Model().StepLevelRange(direction);
    Invalidate(true);
}

void CFrResponseView::StepFreqLow(int direction) {
    Model().StepFreqLow(direction);
    Invalidate(true);
}

void CFrResponseView::StepFreqHigh(int direction) {
    Model().StepFreqHigh(direction);
    Invalidate(true);
}

void CFrResponseView::FitGraphTop() {
    Model().FitGraphTop();
    Invalidate(true);
}

void CFrResponseView::EditGraphSetup() {
    // The dialog works with the live model. Its callback repaints at once and returns the
    // resulting top, so a top found by the automatic fit can reach the dialog.
    CCorrViewPar dlg(canvas_, Model(), Record(), *mode_.defaults(), [this] { return RepaintNow(); });
    if (dlg.ShowModal() != wxID_OK) return;
    // Only the parameters are stored here; PrepareDrawing notices a changed axis, fraction or unit
    // at the next paint and recomputes the levels then.
    FrViewParStore(dlg.values, Model().params);
    if (mode_.repaintAfterSetup) RepaintNow();
    else Invalidate(false);
}

// ---- Conversion, exports, overlay, copy -----------------------------------------------

bool CFrResponseView::HasResponse() const { return Model().HasResponse(); }

// The tests come before OnNewDocument, so a refusal leaves the document alone. The title and the
// modified flag are set after it, because wxDocument's OnNewDocument sets both itself.
bool CFrResponseView::MakeImpulseResponse() {
    CVamDoc* doc = Doc();
    if (!doc || !Model().HasResponse()) return false;
    doc->OnNewDocument();
    doc->SetTitle(wxS("Untitled"));
    // The model writes through a bare pointer, so impulseResponse must already have room for the
    // fftSize samples it produces.
    Model().MakeImpulseResponse(doc->impulseResponse.data(), doc->params);
    // The cleared channel buffers hold no block: a later update must not
    // average them into the response.
    doc->newData = 0;
    // The converted response is saved nowhere yet.
    doc->Modify(true);
    return true;
}

bool CFrResponseView::ExportTextTo(const std::filesystem::path& path) {
    // ExportText returns only success or failure, so all causes share one message.
    if (Model().ExportText(path)) return true;
    Message(kCantCreate);
    return false;
}

bool CFrResponseView::ExportCsvTo(const std::filesystem::path& path) {
    if (Model().ExportCsv(path)) return true;
    Message(kCantCreate);
    return false;
}

bool CFrResponseView::SaveOverlayTo(const std::filesystem::path& path) {
    std::string message;
    if (mode_.overlay->SaveOvf(path, message)) return true;
    Message(message);
    return false;
}

bool CFrResponseView::LoadOverlayFrom(const std::filesystem::path& path) {
    std::string message;
    const bool loaded = mode_.overlay->LoadOvf(path, message, mode_.noMemory);
    if (!loaded) Message(message);
    // PrepareDrawing doesn't watch the overlay, so the levels are recomputed explicitly. This also
    // happens after a failed load, so that the graph matches whatever the load left in the
    // overlay.
    Model().ComputeLevels();
    Invalidate(true);
    return loaded;
}

void CFrResponseView::SetAsOverlay() {
    // Repeats the condition that greys out the menu command, since this public method can also be
    // called directly.
    if (!Model().HasResponse()) return;
    Model().SetAsOverlay();
    Invalidate(true);
}

// ---- Target responses -----------------------------------------------------------------

void CFrResponseView::GenerateTarget() {
    // Created without params, the dialog uses the shared record, from which the accepted values
    // are read back below.
    CFiltRespDlg dlg(canvas_);
    if (dlg.ShowModal() != wxID_OK) return;
    // The dialog stored what it accepted.
    CTargetFrCurve curve;
    FiltRespToCurve(FiltRespFromParams(*SorvFiltRespParamsGet()), curve);
    // Without a document the curve isn't computed at all, and a filter that yields no curve adds
    // no target.
    if (CVamDoc* doc = Doc(); doc && curve.MakeFilterCurve(1.0f, 50000.0f))
        doc->AddTargetCurve(curve.m_freq, curve.m_magDb, curve.m_phaseDeg);
    Invalidate(true);
}

bool CFrResponseView::LoadTargetFrom(const std::filesystem::path& path) {
    CTargetFrCurve curve;
    // Must be set before LoadFromFile, so that the reader's messages appear over this view's
    // canvas.
    curve.m_showMessage = [this](const std::string& text) { Message(text); };
    const bool loaded = curve.LoadFromFile(path, true);
    // The result reports whether the file was read; adding the target also needs a document.
    if (CVamDoc* doc = Doc(); doc && loaded) doc->AddTargetCurve(curve.m_freq, curve.m_magDb, curve.m_phaseDeg);
    Invalidate(true);
    return loaded;
}

void CFrResponseView::DeleteTargets() {
    if (CVamDoc* doc = Doc()) doc->DeleteTargetCurves();
    Invalidate(true);
}

std::string CFrResponseView::CopyInfo() const {
    // The rate belongs to the document and is given as 0 when there is none; the FFT size and
    // window come from the model.
    const CVamDoc* doc = Doc();
    return std::string(mode_.copyInfo) + ": Fs=" + std::to_string(doc ? doc->acquisition.sampleRate : 0) +
           "Hz, FFTsize=" + std::to_string(Model().fftSize) + ", Window=" + WinName(Model().windowType);
}

wxBitmap CFrResponseView::RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    // Blocks window paints while the painter is laid out for the bitmap; OnDraw returns at once
    // until the flag is cleared.
    drawing = true;
    const wxRect window = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : GraphPainter().client;
    const std::string info = CopyInfo();
    const wxBitmap bmp = RtRenderCopy(
        GraphPainter(), window, sizeIndex, [this](wxDC& dc, const wxRect& area) { DrawGraph(dc, area); }, info,
        "%Y-%m-%d  %H:%M:%S", caption, addFileAndDate);
    drawing = false;
    Invalidate(false);  // the next paint lays the graph out for the window again
    return bmp;
}

// ---- Mouse -------------------------------------------------------------------------------

void CFrResponseView::InputPickPeak(bool linearAxis, int x, const VamXMapping& map) {
    // The linear axis has a cursor of its own, separate from the one for the other axes (see
    // InputCursor), so each has its own peak search.
    if (linearAxis) Model().PickPeakLinear(x, map);
    else Model().PickPeakLog(x, map);
}

// ---- Commands of menu 130 ---------------------------------------------------------------

void CFrResponseView::BindCommands() {
    // Both helpers bind to commands_, not to the view, so TryBefore can offer events to these
    // handlers first. The lambdas may hold `this` because commands_ is a member and is destroyed
    // with the view.
    auto onMenu = [this](int command, auto handler) { commands_.Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { commands_.Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    // Blocks only the menu items while the wave input is open; ExportTextTo and ExportCsvTo don't
    // test it themselves.
    const auto notRunning = [](wxUpdateUIEvent& e) { e.Enable(!InputRunning()); };

    onMenu(kExportAscii, [this](wxCommandEvent&) {
        FileChoice c{true, "txt", "Txt Files (*.txt)", "*.txt", mode_.textExport, false};
        // A cancelled chooser gives no path, and the command then does nothing.
        if (const auto path = ChooseFile(c, canvas_)) ExportTextTo(*path);
    });
    onUpdate(kExportAscii, notRunning);
    onMenu(kExportRtCsv, [this](wxCommandEvent&) {
        FileChoice c{true, "csv", mode_.csvFilter, "*.csv", mode_.csvExport, false};
        if (const auto path = ChooseFile(c, canvas_)) ExportCsvTo(*path);
    });
    onUpdate(kExportRtCsv, notRunning);

    onMenu(kRtOverlaySet, [this](wxCommandEvent&) { SetAsOverlay(); });
    // Without a measured response there is nothing to keep or fit.
    const auto hasResponse = [this](wxUpdateUIEvent& e) { e.Enable(Model().HasResponse()); };
    onUpdate(kRtOverlaySet, hasResponse);
    onUpdate(kFitGraphTop, hasResponse);
    onMenu(kRtOverlayDelete, [this](wxCommandEvent&) {
        mode_.overlay->Clear();
        Invalidate(true);
    });
    const auto overlayExists = [this](wxUpdateUIEvent& e) { e.Enable(mode_.overlay->Exists()); };
    onUpdate(kRtOverlayDelete, overlayExists);
    onMenu(kRtOverlayLoad, [this](wxCommandEvent&) {
        FileChoice c{false, "ovf", "Frequency response overlays (*.ovf)", "*.ovf", "*.ovf", true};
        if (const auto path = ChooseFile(c, canvas_)) LoadOverlayFrom(*path);
    });
    onMenu(kRtOverlaySave, [this](wxCommandEvent&) {
        FileChoice c{true, "ovf", "Frequency response overlays (*.ovf)", "*.ovf", "fr_ovl.ovf", false};
        if (const auto path = ChooseFile(c, canvas_)) SaveOverlayTo(*path);
    });
    onUpdate(kRtOverlaySave, overlayExists);
    onMenu(kOverlayDifference, [this](wxCommandEvent&) {
        // The switch lives in the shared setup, where DrawGraph and the check mark read it. Any
        // nonzero value becomes 0, and 0 becomes 1; the model's copy is set at once so that it
        // agrees before the next paint.
        int& flag = SorvTfSetupGet()->*mode_.differenceSwitch;
        flag = flag ? 0 : 1;
        Model().showDifference = flag;
        Invalidate(true);
    });
    onUpdate(kOverlayDifference,
             [this](wxUpdateUIEvent& e) { e.Check(SorvTfSetupGet()->*mode_.differenceSwitch != 0); });

    onMenu(kTargetGenerate, [this](wxCommandEvent&) { GenerateTarget(); });
    onMenu(kTargetLoad, [this](wxCommandEvent&) {
        FileChoice c{false, "", "Target FR files (*.txt;*.frd)", "*.txt;*.frd", "", true};
        if (const auto path = ChooseFile(c, canvas_)) LoadTargetFrom(*path);
    });
    onMenu(kTargetDelete, [this](wxCommandEvent&) { DeleteTargets(); });
    onUpdate(kTargetDelete, [this](wxUpdateUIEvent& e) {
        const CVamDoc* doc = Doc();
        e.Enable(doc && !doc->targets.empty());
    });

    onMenu(kEditCopy, [this](wxCommandEvent&) {
        CUserInpStr dlg(canvas_);
        if (dlg.ShowModal() != wxID_OK) return;
        // The bitmap is finished before the clipboard is opened, so the clipboard is held only
        // briefly. SetData takes ownership of the new data object.
        const wxBitmap bmp = RenderCopy(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->SetData(new wxBitmapDataObject(bmp));
            wxTheClipboard->Close();
        }
    });
    onMenu(kBwBackground, [this](wxCommandEvent&) {
        // Chooses the opposite of the current setting; the check mark and OnCreate read the same
        // function.
        if (SorvIsBWBkgColorGet()) ApplyColorPalette();
        else ApplyBwPalette();
        Invalidate(false);
    });
    onUpdate(kBwBackground, [](wxUpdateUIEvent& e) { e.Check(SorvIsBWBkgColorGet() != 0); });
    onMenu(kFitGraphTop, [this](wxCommandEvent&) { FitGraphTop(); });

    // Axis, fraction and units: view and record; the paint recomputes the levels.
    const int axes[] = {kAxisLin, kAxisLog, kAxisOctSmoothing, kAxisOctBands};
    // The position in `axes` is the stored axisType, from 0 for kAxisLin to 3 for kAxisOctBands,
    // so the order of the array must stay. `type` is captured by value because the loop variable
    // is gone when a handler runs.
    for (int type = 0; type < 4; ++type) {
        onMenu(axes[type], [this, type](wxCommandEvent&) {
            Model().params.axisType = type;
            Record().axisType = type;
            Invalidate(true);
        });
        onUpdate(axes[type], [this, type](wxUpdateUIEvent& e) { e.Check(Model().params.axisType == type); });
    }
    // Each command is paired with the number stored as smoothing; the fractions have gaps, so an
    // index would not do.
    const std::pair<int, int> fractions[] = {{kRes1, 1}, {kRes2, 2}, {kRes3, 3}, {kRes6, 6},
                                             {kRes9, 9}, {kRes12, 12}, {kRes24, 24}};
    for (const auto& entry : fractions) {
        const int command = entry.first, fraction = entry.second;   // clang 14 cannot capture a structured binding
        onMenu(command, [this, fraction](wxCommandEvent&) {
            Model().params.smoothing = fraction;
            Record().smoothing = fraction;
            RepaintNow();
        });
        onUpdate(command, [this, fraction](wxUpdateUIEvent& e) { e.Check(Model().params.smoothing == fraction); });
    }
    const int units[] = {kSplPerV, kSplPer283V, kPaPerV};
    // The index is the stored apLevelUnits. A change makes PrepareDrawing ask for the automatic
    // top, and RepaintNow applies it before the handler returns.
    for (int u = 0; u < 3; ++u) {
        onMenu(units[u], [this, u](wxCommandEvent&) {
            Model().params.apLevelUnits = u;
            Record().apLevelUnits = u;
            RepaintNow();
        });
        onUpdate(units[u], [this, u](wxUpdateUIEvent& e) { e.Check(Model().params.apLevelUnits == u); });
    }

    // The real-time modes' toolbar carries the analyser's scaling, which this view has not.
    onUpdate(kSpectrumScaling, [](wxUpdateUIEvent& e) { e.Enable(false); });

    onMenu(kFilePrint, [this](wxCommandEvent&) { Print(true); });
    onMenu(kFilePrintDirect, [this](wxCommandEvent&) { Print(false); });
    // The preview gets two separate printouts, one to show and one for printing from the preview
    // window.
    onMenu(kFilePrintPreview,
           [this](wxCommandEvent&) { PreviewGraph(canvas_, OnCreatePrintout(), OnCreatePrintout()); });
    // Reset arrives as a button event under its own id, so it bypasses onMenu and CommandId.
    commands_.Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, kReset);
}
