/*
 * Ties a VamModel to a canvas window, the menu commands, printing, the clipboard and file export.
 * OnUpdate() offers the document's channel buffers to the model and requests a repaint; OnDraw()
 * then paints through DrawGraph(), which printing and copying use as well. Menu settings are
 * written to model.params and also to the shared record from SorvVamViewParamsGet(), as the two
 * are separate. The overlay, the generator settings and the spectrum setup are shared objects, not
 * state of this view. canvas_ is null until OnCreate() has found a host window, so painting code
 * has to cope without it.
 */
#include "shell/vam_view.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/print.h>
#include <wx/utils.h>

#include "audio/wave_device.h"
#include "dsp/window.h"
#include "platform/ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/mem_dc.h"
#include "shell/ui/print_setup.h"
#include "shell/ui/view_canvas.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"
#include "shell/vam_setup_dlg.h"

using namespace sorv_id;

namespace {

constexpr const char* kCantCreate = "Cant create file";

using VamCanvas = ViewCanvas<CVamView>;

bool InputRunning() { return audio::WaveIsInputOpen() != 0; }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CVamView, wxView);

CVamView::CVamView() : model(*SorvVamViewParamsGet(), &theVamViewOverlay) {
    // The model also gets the record itself, beside the settings it was constructed from.
    model.record = SorvVamViewParamsGet();
    BindCommands();
}

// OnCreate() is the one place that sets canvas_, and it stores a VamCanvas, so the static_cast
// holds. Detach() has to come before Destroy(), which may delete the window.
CVamView::~CVamView() {
    if (canvas_) {
        static_cast<VamCanvas*>(canvas_)->Detach();
        canvas_->Destroy();
    }
}

// Null when the view has no document or one of another type; callers check for both with one test.
CVamDoc* CVamView::Doc() const { return dynamic_cast<CVamDoc*>(GetDocument()); }

// Succeeds even when the top window is no ViewHost. The view then has no canvas: repaint requests
// do nothing and drawing falls back to painter.client.
bool CVamView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    painter.UseScheme(SorvIsBWBkgColorGet() != 0, SorvThickPenGet());
    if (auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        canvas_ = new VamCanvas(host->ViewParent(), this, "VamView");
        BindInput(canvas_);
        SetFrame(canvas_);
        host->AttachViewWindow(canvas_);
    }
    return true;
}

bool CVamView::OnClose(bool deleteWindow) { return wxView::OnClose(deleteWindow); }

// The pending block is offered to the model before the first-time clearing below, so on the first
// call the model sees the buffers as they were found.
void CVamView::OnUpdate(wxView*, wxObject*) {
    ProcessBlock();
    if (!initialised_) {
        // The initial update: a fresh start from cleared channel buffers.
        initialised_ = true;
        if (CVamDoc* doc = Doc()) {
            doc->ClearChannelBuffers();
            // Marks the cleared buffers as unread, so the next ProcessBlock() passes them on as
            // new data.
            doc->newData = 1;
        }
    }
    Invalidate(false);
}

// newData is reset only when the model reports that it processed the block. A block it turns down
// stays marked and is offered again at the next update.
void CVamView::ProcessBlock() {
    CVamDoc* doc = Doc();
    if (!doc) return;
    if (model.ProcessBlock(*SorvSpectrumSetupGet(), doc->acquisition, *SorvGenParamsGet(), doc->leftChannel,
                           doc->rightChannel, doc->newData != 0))
        doc->newData = 0;
}

void CVamView::OnReset() {
    model.OnReset();
    // Reset arrives from a button, which can take the keyboard focus; this hands it back to the
    // graph.
    if (canvas_) canvas_->SetFocus();
}

void CVamView::Invalidate(bool erase) {
    if (canvas_) canvas_->Refresh(erase);
}

// Refresh() only queues a paint, while Update() carries it out before returning. The setup
// dialog's callback relies on this to show a change at once.
void CVamView::Redraw(bool erase) {
    if (!canvas_) return;
    canvas_->Refresh(erase);
    canvas_->Update();
}

// The drawing flag turns away a paint that arrives while another is in progress. RenderCopy() sets
// it too, and makes up for a dropped paint by invalidating when it ends. The inner scope destroys
// the CMemDC before the flag is released.
void CVamView::OnDraw(wxDC* dc) {
    if (!dc || drawing) return;
    drawing = true;
    const wxRect area = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : painter.client;
    {
        CMemDC mem(*dc, &area);
        DrawGraph(mem.Dc(), area);
    }
    drawing = false;
}

void CVamView::DrawGraph(wxDC& dc, const wxRect& area) {
    // Levels are recomputed lazily: the axis and resolution commands only store a number, and the
    // mismatch is noticed here. With fractionComputed at 3, choosing kRes6 sets frSmoothing to 6,
    // so the next draw calls ComputeLevels() once and records 6; later draws skip it. Setting
    // recompute forces one such pass when neither value has changed.
    if (model.params.freqAxisType != model.axisTypeComputed || model.params.frSmoothing != model.fractionComputed ||
        recompute) {
        model.ComputeLevels();
        model.axisTypeComputed = model.params.freqAxisType;
        model.fractionComputed = model.params.frSmoothing;
        recompute = false;
    }
    // Read anew at each draw, because these settings live in shared objects that can change
    // without the view being told. rmsText stays empty when the read-out is off.
    VamGraphInputs in;
    in.differenceFlag = SorvSpectrumSetupGet()->showDifferenceSpectrum;
    in.generatorType = SorvGenParamsGet()->spectrumGenType;
    if (model.params.showRms) in.rmsText = model.FormatRmsText(model.rmsLevel);
    painter.Draw(dc, area, model, in);
}

bool CVamView::TryBefore(wxEvent& event) {
    // The view's commands come before the document's (File > Export > ASCII is both).
    if (commands_.ProcessEventLocally(event)) return true;
    // Events without a handler in commands_, or whose handler called Skip(), go on to the document
    // from here.
    return wxView::TryBefore(event);
}

// Each call makes a new printout. Both lambdas capture this, so the view must outlive it, and the
// canvas size is read when asked for, not when the printout is made. 800 by 530 stands in when
// there is no canvas.
wxPrintout* CVamView::OnCreatePrintout() {
    return new GraphPrintout(
        wxS("Sorv spectrum"), [this] { return canvas_ ? canvas_->GetClientSize() : wxSize(800, 530); },
        [this](wxDC& dc, const wxSize& size) { DrawGraph(dc, wxRect(size)); });
}

void CVamView::Print(bool prompt) { PrintGraph(canvas_, OnCreatePrintout(), prompt); }

// ---- Steps, palettes, setup ----------------------------------------------------------

void CVamView::StepLevelTop(int direction) {
    model.StepLevelTop(direction);
    Invalidate(true);
}

void CVamView::StepLevelRange(int direction) {
    model.StepLevelRange(direction);
    Invalidate(true);
}

void CVamView::StepFreqLow(int direction) {
    model.StepFreqLow(direction);
    Invalidate(true);
}

void CVamView::StepFreqHigh(int direction) {
    model.StepFreqHigh(direction);
    Invalidate(true);
}

void CVamView::FitGraphTop() {
    model.FitGraphTop();
    Invalidate(true);
}

// The dialog can repaint through the callback while it is still open. Any result but wxID_OK
// leaves before VamViewParStore(), so dlg.values are then not stored here.
void CVamView::EditGraphSetup() {
    CVamViewPar dlg(canvas_, model, [this] { Redraw(true); });
    if (dlg.ShowModal() != wxID_OK) return;
    VamViewParStore(dlg.values, model.params);
    Invalidate(false);
}

// ApplyScalingRecord() reads the shared records and not the dialog, so the dialog must have
// written its values there before it calls back or returns wxID_OK.
void CVamView::EditScaling() {
    CVamScale dlg(canvas_, [this] { ApplyScalingRecord(); });
    if (dlg.ShowModal() == wxID_OK) ApplyScalingRecord();
}

void CVamView::ApplyScalingRecord() {
    model.ApplyScaling(*SorvVamViewParamsGet(), *SorvGenParamsGet());
    Invalidate(false);
}

// ---- Exports, overlay, copy ----------------------------------------------------------

bool CVamView::ExportTextTo(const std::filesystem::path& path) {
    if (model.ExportText(path)) return true;
    plat::MessageBox(kCantCreate, wxOK | wxICON_EXCLAMATION, canvas_);
    return false;
}

bool CVamView::ExportCsvTo(const std::filesystem::path& path) {
    if (model.ExportCsv(path)) return true;
    plat::MessageBox(kCantCreate, wxOK | wxICON_EXCLAMATION, canvas_);
    return false;
}

void CVamView::SetAsOverlay() {
    // A refused overlay leaves the graph as it is, so nothing is repainted.
    if (model.SetAsOverlay()) Invalidate(true);
}

wxBitmap CVamView::RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    // Keeps OnDraw() out while the shared painter is laid out for the copy's size. The lambda
    // below calls DrawGraph() directly and so is not held up by the flag.
    drawing = true;
    const wxRect window = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : painter.client;
    const CVamDoc* doc = Doc();
    const std::string info = "Fs=" + std::to_string(doc ? doc->acquisition.sampleRate : 0) +
                             "Hz, FFTsize=" + std::to_string(model.fftSize) + ", Window=" + WinName(model.windowType);
    const wxBitmap bmp = RtRenderCopy(
        painter, window, sizeIndex, [this](wxDC& dc, const wxRect& area) { DrawGraph(dc, area); }, info,
        "%Y-%m-%d  %H:%M", caption, addFileAndDate);
    drawing = false;
    Invalidate(false);  // the next paint lays the graph out for the window again
    return bmp;
}

// ---- Mouse -------------------------------------------------------------------------------

void CVamView::InputPickPeak(bool linearAxis, int x, const VamXMapping& map) {
    if (linearAxis) model.PickPeakLinear(x, map);
    else model.PickPeakLog(x, map);
}

void CVamView::InputRightClick(const wxPoint& p) {
    if (painter.topStrip.Contains(p)) EditScaling();
    else EditGraphSetup();
}

// ---- Commands of menu 144 ---------------------------------------------------------------

void CVamView::BindCommands() {
    // Handlers go into commands_, where TryBefore() finds them. They read canvas_ and the model
    // when they run, so they can be bound in the constructor, before a canvas exists. An update
    // handler enables or ticks the item of its command.
    auto onMenu = [this](int command, auto handler) { commands_.Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { commands_.Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    // Exports are disabled for as long as the wave input is open.
    const auto notRunning = [](wxUpdateUIEvent& e) { e.Enable(!InputRunning()); };

    onMenu(kExportAscii, [this](wxCommandEvent&) {
        FileChoice c{true, "txt", "Txt Files (*.txt)", "*.txt", "spectrum.txt", false};
        // An empty result ends the command without writing a file.
        if (const auto path = ChooseFile(c, canvas_)) ExportTextTo(*path);
    });
    onUpdate(kExportAscii, notRunning);
    onMenu(kExportRtCsv, [this](wxCommandEvent&) {
        FileChoice c{true, "csv", "CSV Files (*.csv)", "*.csv", "spectrum.csv", false};
        if (const auto path = ChooseFile(c, canvas_)) ExportCsvTo(*path);
    });
    onUpdate(kExportRtCsv, notRunning);

    onMenu(kRtOverlaySet, [this](wxCommandEvent&) { SetAsOverlay(); });
    onMenu(kRtOverlayDelete, [this](wxCommandEvent&) {
        theVamViewOverlay.Clear();
        Invalidate(true);
    });
    const auto overlayExists = [](wxUpdateUIEvent& e) { e.Enable(theVamViewOverlay.Exists()); };
    onUpdate(kRtOverlayDelete, overlayExists);
    onMenu(kRtOverlayLoad, [this](wxCommandEvent&) {
        FileChoice c{false, "ovs", "Spectrum overlay files (*.ovs)", "*.ovs", "", true};
        const auto path = ChooseFile(c, canvas_);
        if (!path) return;
        std::string message;
        // On failure the message is shown and the handler returns before any recomputation or
        // repaint.
        if (!theVamViewOverlay.LoadOvs(*path, message)) {
            plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, canvas_);
            return;
        }
        // Loading an overlay changes neither the axis type nor the smoothing, so DrawGraph() would
        // not recompute by itself.
        model.ComputeLevels();
        Invalidate(true);
    });
    onMenu(kRtOverlaySave, [this](wxCommandEvent&) {
        FileChoice c{true, "ovs", "Spectrum overlays (*.ovs)", "*.ovs", "sp_ovl.ovs", false};
        const auto path = ChooseFile(c, canvas_);
        if (!path) return;
        std::string message;
        if (!theVamViewOverlay.SaveOvs(*path, message)) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, canvas_);
    });
    onUpdate(kRtOverlaySave, overlayExists);
    onMenu(kOverlayDifference, [this](wxCommandEvent&) {
        // A reference into the shared setup, which DrawGraph() reads again at the next paint.
        int& flag = SorvSpectrumSetupGet()->showDifferenceSpectrum;
        flag = flag ? 0 : 1;
        Invalidate(true);
    });
    onUpdate(kOverlayDifference, [](wxUpdateUIEvent& e) { e.Check(SorvSpectrumSetupGet()->showDifferenceSpectrum != 0); });

    onMenu(kEditCopy, [this](wxCommandEvent&) {
        CUserInpStr dlg(canvas_);
        if (dlg.ShowModal() != wxID_OK) return;
        // Rendered before the clipboard is opened, so the clipboard is held only for the transfer.
        const wxBitmap bmp = RenderCopy(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            // The clipboard takes ownership of the data object, so it must not be deleted here.
            wxTheClipboard->SetData(new wxBitmapDataObject(bmp));
            wxTheClipboard->Close();
        }
    });
    onMenu(kBwBackground, [this](wxCommandEvent&) {
        if (SorvIsBWBkgColorGet()) ApplyColorPalette();
        else ApplyBwPalette();
        Invalidate(false);
    });
    onUpdate(kBwBackground, [](wxUpdateUIEvent& e) { e.Check(SorvIsBWBkgColorGet() != 0); });
    onMenu(kFitGraphTop, [this](wxCommandEvent&) { FitGraphTop(); });
    // Fit needs a spectrum to fit to.
    onUpdate(kFitGraphTop, [this](wxUpdateUIEvent& e) { e.Enable(model.fftSize > 0); });

    // The position in this array is the stored freqAxisType: 0 linear, 1 logarithmic, 2 octave
    // smoothing, 3 octave bands. Reordering it would change what saved numbers mean.
    const int axes[] = {kAxisLin, kAxisLog, kAxisOctSmoothing, kAxisOctBands};
    for (int type = 0; type < 4; ++type) {
        onMenu(axes[type], [this, type](wxCommandEvent&) {
            model.params.freqAxisType = type;
            SorvVamViewParamsGet()->freqAxisType = type;
            Invalidate(true);
        });
        onUpdate(axes[type], [this, type](wxUpdateUIEvent& e) { e.Check(model.params.freqAxisType == type); });
    }
    // The second number is the denominator of the octave fraction, so kRes3 stores 3 for 1/3
    // octave. A change triggers a recomputation on every axis type, the linear one included.
    const std::pair<int, int> fractions[] = {{kRes1, 1}, {kRes2, 2}, {kRes3, 3}, {kRes6, 6},
                                             {kRes9, 9}, {kRes12, 12}, {kRes24, 24}};
    for (const auto& entry : fractions) {
        const int command = entry.first, fraction = entry.second;   // clang 14 cannot capture a structured binding
        onMenu(command, [this, fraction](wxCommandEvent&) {
            model.params.frSmoothing = fraction;
            SorvVamViewParamsGet()->frSmoothing = fraction;
            Invalidate(true);
        });
        onUpdate(command, [this, fraction](wxUpdateUIEvent& e) { e.Check(model.params.frSmoothing == fraction); });
    }
    // Scaling, units, weighting and read-outs: view and record; the next block shows them.
    auto choice = [&](int command, int value, std::int32_t VamViewParams::*field) {
        // The handlers outlive this function, so they capture value and field by copy. Commands
        // sharing a field act as a radio group: kWeightB stores 2 in stdWeighting, after which its
        // item is ticked and kWeightA, which compares with 1, is not.
        onMenu(command, [this, value, field](wxCommandEvent&) {
            model.params.*field = value;
            SorvVamViewParamsGet()->*field = value;
        });
        onUpdate(command, [this, value, field](wxUpdateUIEvent& e) { e.Check(model.params.*field == value); });
    };
    choice(kScaleDbFs, 0, &VamViewParams::spectrumMode);
    choice(kScaleDbV, 1, &VamViewParams::spectrumMode);
    choice(kScalePsd, 2, &VamViewParams::spectrumMode);
    choice(kDbV, 0, &VamViewParams::levelUnits);
    choice(kDbu, 1, &VamViewParams::levelUnits);
    choice(kDbRe20uPa, 0, &VamViewParams::splUnits);
    choice(kDbRe1Pa, 1, &VamViewParams::splUnits);
    choice(kWeightNone, 0, &VamViewParams::stdWeighting);
    choice(kWeightA, 1, &VamViewParams::stdWeighting);
    choice(kWeightB, 2, &VamViewParams::stdWeighting);
    choice(kWeightC, 3, &VamViewParams::stdWeighting);
    // Flips the view's value and then copies the result to the record, so the two agree afterwards
    // even if they differed before. Any nonzero value counts as on and becomes 0.
    auto toggle = [&](int command, std::int32_t VamViewParams::*field) {
        onMenu(command, [this, field](wxCommandEvent&) {
            model.params.*field = model.params.*field ? 0 : 1;
            SorvVamViewParamsGet()->*field = model.params.*field;
        });
        onUpdate(command, [this, field](wxUpdateUIEvent& e) { e.Check(model.params.*field != 0); });
    };
    toggle(kRmsLevel, &VamViewParams::showRms);
    toggle(kDistortion, &VamViewParams::showThd);
    toggle(kDistortionNoise, &VamViewParams::showThdA);
    onMenu(kSpectrumScaling, [this](wxCommandEvent&) { EditScaling(); });

    onMenu(kFilePrint, [this](wxCommandEvent&) { Print(true); });
    onMenu(kFilePrintDirect, [this](wxCommandEvent&) { Print(false); });
    // wxWidgets previews need two separate printouts, one to show on screen and one to print from
    // the preview window.
    onMenu(kFilePrintPreview,
           [this](wxCommandEvent&) { PreviewGraph(canvas_, OnCreatePrintout(), OnCreatePrintout()); });
    // Reset is a button, so it is bound to wxEVT_BUTTON and to its plain id, without the
    // CommandId() conversion used for menu items.
    commands_.Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, kReset);
}
