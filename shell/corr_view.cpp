#include "shell/corr_view.h"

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
#include "shell/pir_view.h"
#include "shell/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/mem_dc.h"
#include "shell/ui/print_setup.h"
#include "shell/ui/view_canvas.h"
#include "shell/vam_doc.h"

using namespace sorv_id;

namespace {

constexpr const char* kCantCreate = "Can't create the file";

using CorrCanvas = ViewCanvas<CCorrView>;

bool InputRunning() { return audio::WaveIsInputOpen() != 0; }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCorrView, wxView);

CCorrView::CCorrView() : model(*SorvFour1ViewParamsGet(), &theCorrViewOverlay) {
    model.record = SorvFour1ViewParamsGet();
    BindCommands();
}

CCorrView::~CCorrView() {
    if (canvas_) {
        static_cast<CorrCanvas*>(canvas_)->Detach();
        canvas_->Destroy();
    }
}

CVamDoc* CCorrView::Doc() const { return dynamic_cast<CVamDoc*>(GetDocument()); }

bool CCorrView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    painter.UseScheme(SorvIsBWBkgColorGet() != 0, SorvThickPenGet());
    if (auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        canvas_ = new CorrCanvas(host->ViewParent(), this, "CorrView");
        BindInput(canvas_);
        SetFrame(canvas_);
        host->AttachViewWindow(canvas_);
    }
    return true;
}

void CCorrView::OnUpdate(wxView*, wxObject*) {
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

void CCorrView::ProcessBlock() {
    CVamDoc* doc = Doc();
    if (!doc) return;
    const AnalyzerSetup& setup = *SorvTfSetupGet();
    const float* input = setup.inputChannel == 1 ? doc->rightChannel : doc->leftChannel;
    // The generator keeps the spectrum of one period of its noise in the
    // signal buffer's second half; it is read, never written.
    const float* reference = SorvSignalBufferHalf2Get();
    if (model.ProcessBlock(setup, doc->acquisition, input, reference, doc->newData != 0)) doc->newData = 0;
}

void CCorrView::OnReset() {
    model.OnReset();
    if (canvas_) canvas_->SetFocus();
}

void CCorrView::Invalidate(bool erase) {
    if (canvas_) canvas_->Refresh(erase);
}

float CCorrView::RepaintNow() {
    if (canvas_) {
        canvas_->Refresh(true);
        canvas_->Update();
    }
    // Whether or not the toolkit painted at once, the top is the one the paint fits.
    PrepareDrawing();
    model.UpdateDivisions();
    model.AutoFitTop();
    return model.params.magnTop;
}

void CCorrView::Message(const std::string& text) { plat::MessageBox(text, wxOK | wxICON_EXCLAMATION, canvas_); }

void CCorrView::OnDraw(wxDC* dc) {
    if (!dc || drawing) return;
    drawing = true;
    const wxRect area = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : painter.client;
    {
        CMemDC mem(*dc, &area);
        DrawGraph(mem.Dc(), area);
    }
    drawing = false;
}

void CCorrView::PrepareDrawing() {
    const FrViewParams& p = model.params;
    if (p.apLevelUnits != unitsPainted_) model.autoFit = 1;
    if (p.axisType != axisPainted_ || p.smoothing != fractionPainted_ || p.apLevelUnits != unitsPainted_) {
        model.ComputeLevels();
        axisPainted_ = p.axisType;
        fractionPainted_ = p.smoothing;
        unitsPainted_ = p.apLevelUnits;
    }
}

void CCorrView::DrawGraph(wxDC& dc, const wxRect& area) {
    PrepareDrawing();
    model.showDifference = SorvTfSetupGet()->showDifferenceFr1;
    CorrGraphInputs in;
    if (CVamDoc* doc = Doc()) in.targets = &doc->targets;
    painter.Draw(dc, area, model, in);
}

bool CCorrView::TryBefore(wxEvent& event) {
    // The view's commands come before the document's (File > Export > ASCII is both).
    if (commands_.ProcessEventLocally(event)) return true;
    return wxView::TryBefore(event);
}

wxPrintout* CCorrView::OnCreatePrintout() {
    return new GraphPrintout(
        "Sorv frequency response", [this] { return canvas_ ? canvas_->GetClientSize() : wxSize(800, 530); },
        [this](wxDC& dc, const wxSize& size) { DrawGraph(dc, wxRect(size)); });
}

void CCorrView::Print(bool prompt) { PrintGraph(canvas_, OnCreatePrintout(), prompt); }

// ---- Steps, palettes, setup ----------------------------------------------------------

void CCorrView::StepLevelTop(int direction) {
    model.StepLevelTop(direction);
    Invalidate(true);
}

void CCorrView::StepLevelRange(int direction) {
    model.StepLevelRange(direction);
    Invalidate(true);
}

void CCorrView::StepFreqLow(int direction) {
    model.StepFreqLow(direction);
    Invalidate(true);
}

void CCorrView::StepFreqHigh(int direction) {
    model.StepFreqHigh(direction);
    Invalidate(true);
}

void CCorrView::FitGraphTop() {
    model.FitGraphTop();
    Invalidate(true);
}

void CCorrView::EditGraphSetup() {
    CCorrViewPar dlg(canvas_, model, *SorvFour1ViewParamsGet(), *SorvFour1ViewParamsDefaultsGet(),
                     [this] { return RepaintNow(); });
    if (dlg.ShowModal() != wxID_OK) return;
    FrViewParStore(dlg.values, model.params);
    Invalidate(false);
}

// ---- Conversion, exports, overlay, copy -----------------------------------------------

bool CCorrView::MakeImpulseResponse() {
    CVamDoc* doc = Doc();
    if (!doc || !model.HasResponse()) return false;
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    model.MakeImpulseResponse(doc->impulseResponse.data(), doc->params);
    // The cleared channel buffers hold no block: a later update must not
    // average them into the response.
    doc->newData = 0;
    return true;
}

bool CCorrView::ExportTextTo(const std::filesystem::path& path) {
    if (model.ExportText(path)) return true;
    Message(kCantCreate);
    return false;
}

bool CCorrView::ExportCsvTo(const std::filesystem::path& path) {
    if (model.ExportCsv(path)) return true;
    Message(kCantCreate);
    return false;
}

bool CCorrView::SaveOverlayTo(const std::filesystem::path& path) {
    std::string message;
    if (theCorrViewOverlay.SaveOvf(path, message)) return true;
    Message(message);
    return false;
}

bool CCorrView::LoadOverlayFrom(const std::filesystem::path& path) {
    std::string message;
    const bool loaded = theCorrViewOverlay.LoadOvf(path, message);
    if (!loaded) Message(message);
    model.ComputeLevels();
    Invalidate(true);
    return loaded;
}

void CCorrView::SetAsOverlay() {
    if (!model.HasResponse()) return;
    model.SetAsOverlay();
    Invalidate(true);
}

wxBitmap CCorrView::RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    drawing = true;
    const wxRect window = canvas_ ? wxRect(wxPoint(0, 0), canvas_->GetClientSize()) : painter.client;
    const CVamDoc* doc = Doc();
    const std::string info = "Single Ch: Fs=" + std::to_string(doc ? doc->acquisition.sampleRate : 0) +
                             "Hz, FFTsize=" + std::to_string(model.fftSize) + ", Window=" + WinName(model.windowType);
    const wxBitmap bmp = RtRenderCopy(
        painter, window, sizeIndex, [this](wxDC& dc, const wxRect& area) { DrawGraph(dc, area); }, info,
        "%Y-%m-%d  %H:%M:%S", caption, addFileAndDate);
    drawing = false;
    Invalidate(false);  // the next paint lays the graph out for the window again
    return bmp;
}

// ---- Mouse -------------------------------------------------------------------------------

void CCorrView::InputPickPeak(bool linearAxis, int x, const VamXMapping& map) {
    if (linearAxis) model.PickPeakLinear(x, map);
    else model.PickPeakLog(x, map);
}

// ---- Commands of menu 130 ---------------------------------------------------------------

void CCorrView::BindCommands() {
    auto onMenu = [this](int command, auto handler) { commands_.Bind(wxEVT_MENU, handler, CommandId(command)); };
    auto onUpdate = [this](int command, auto handler) { commands_.Bind(wxEVT_UPDATE_UI, handler, CommandId(command)); };
    const auto notRunning = [](wxUpdateUIEvent& e) { e.Enable(!InputRunning()); };

    onMenu(kExportAscii, [this](wxCommandEvent&) {
        FileChoice c{true, "txt", "Txt Files (*.txt)", "*.txt", "tf1.txt", false};
        if (const auto path = ChooseFile(c, canvas_)) ExportTextTo(*path);
    });
    onUpdate(kExportAscii, notRunning);
    onMenu(kExportRtCsv, [this](wxCommandEvent&) {
        FileChoice c{true, "csv", "CSV Files (*.csv)", "*.csv", "tf1.csv", false};
        if (const auto path = ChooseFile(c, canvas_)) ExportCsvTo(*path);
    });
    onUpdate(kExportRtCsv, notRunning);

    onMenu(kRtOverlaySet, [this](wxCommandEvent&) { SetAsOverlay(); });
    onMenu(kRtOverlayDelete, [this](wxCommandEvent&) {
        theCorrViewOverlay.Clear();
        Invalidate(true);
    });
    const auto overlayExists = [](wxUpdateUIEvent& e) { e.Enable(theCorrViewOverlay.Exists()); };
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
        int& flag = SorvTfSetupGet()->showDifferenceFr1;
        flag = flag ? 0 : 1;
        model.showDifference = flag;
        Invalidate(true);
    });
    onUpdate(kOverlayDifference, [](wxUpdateUIEvent& e) { e.Check(SorvTfSetupGet()->showDifferenceFr1 != 0); });

    onMenu(kEditCopy, [this](wxCommandEvent&) {
        CUserInpStr dlg(canvas_);
        if (dlg.ShowModal() != wxID_OK) return;
        const wxBitmap bmp = RenderCopy(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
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

    // Axis, fraction and units: view and record; the paint recomputes the levels.
    const int axes[] = {kAxisLin, kAxisLog, kAxisOctSmoothing, kAxisOctBands};
    for (int type = 0; type < 4; ++type) {
        onMenu(axes[type], [this, type](wxCommandEvent&) {
            model.params.axisType = type;
            SorvFour1ViewParamsGet()->axisType = type;
            Invalidate(true);
        });
        onUpdate(axes[type], [this, type](wxUpdateUIEvent& e) { e.Check(model.params.axisType == type); });
    }
    const std::pair<int, int> fractions[] = {{kRes1, 1}, {kRes2, 2}, {kRes3, 3}, {kRes6, 6},
                                             {kRes9, 9}, {kRes12, 12}, {kRes24, 24}};
    for (auto [command, fraction] : fractions) {
        onMenu(command, [this, fraction](wxCommandEvent&) {
            model.params.smoothing = fraction;
            SorvFour1ViewParamsGet()->smoothing = fraction;
            RepaintNow();
        });
        onUpdate(command, [this, fraction](wxUpdateUIEvent& e) { e.Check(model.params.smoothing == fraction); });
    }
    const int units[] = {kSplPerV, kSplPer283V, kPaPerV};
    for (int u = 0; u < 3; ++u) {
        onMenu(units[u], [this, u](wxCommandEvent&) {
            model.params.apLevelUnits = u;
            SorvFour1ViewParamsGet()->apLevelUnits = u;
            RepaintNow();
        });
        onUpdate(units[u], [this, u](wxUpdateUIEvent& e) { e.Check(model.params.apLevelUnits == u); });
    }

    // The real-time modes' toolbar carries the analyser's scaling, which this view has not.
    onUpdate(kSpectrumScaling, [](wxUpdateUIEvent& e) { e.Enable(false); });

    onMenu(kFilePrint, [this](wxCommandEvent&) { Print(true); });
    onMenu(kFilePrintDirect, [this](wxCommandEvent&) { Print(false); });
    onMenu(kFilePrintPreview,
           [this](wxCommandEvent&) { PreviewGraph(canvas_, OnCreatePrintout(), OnCreatePrintout()); });
    commands_.Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, kReset);
}
