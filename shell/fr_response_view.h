// What the two frequency-response modes' views share, one implementation over
// a CorrModel (the single-channel view's) or a CtfModel (the dual-channel
// view's) and their painters: the block intake in OnUpdate, the paint through
// a CMemDC, keys, wheel and mouse, the commands of menu 130 (exports, overlay
// and its file, difference, target responses, copy, print, axis, fraction and
// units), the graph setup and the conversion of the measured response into
// the document's impulse response. Each mode passes its settings record,
// overlay, difference switch and texts in a FrResponseViewMode.
#pragma once

#include <filesystem>
#include <string>

#include <wx/bitmap.h>
#include <wx/docview.h>

#include "analyzer/corr_model.h"
#include "shell/corr_graph.h"
#include "shell/rt_graph_view.h"

class CVamDoc;
class wxPrintout;

// What sets one mode's view apart.
struct FrResponseViewMode {
    FrViewParams* (*record)() = nullptr;    // where the settings persist
    FrViewParams* (*defaults)() = nullptr;  // their defaults copy
    CSpectrumOverlay* overlay = nullptr;
    int AnalyzerSetup::*differenceSwitch = nullptr;  // the mode's show-difference switch of theTfSetup
    const char* canvasName = "";
    const char* copyInfo = "";  // the copy's information line before ": Fs=…"
    const char* textExport = "";
    const char* csvExport = "";
    const char* csvFilter = "";
    const char* noMemory = "";  // the overlay file's allocation failure
    bool repaintAfterSetup = false;  // the graph setup's OK repaints at once
};

class CFrResponseView : public wxView, public RtGraphView {
public:
    explicit CFrResponseView(const FrResponseViewMode& mode);
    ~CFrResponseView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    wxPrintout* OnCreatePrintout() override;

    // Block intake from the document's channel buffers.
    virtual void ProcessBlock() = 0;
    void OnReset();

    // RealTimeView.
    void StepLevelTop(int direction) override;
    void StepLevelRange(int direction) override;
    void StepFreqLow(int direction) override;
    void StepFreqHigh(int direction) override;
    void EditGraphSetup() override;
    void FitGraphTop() override;
    wxWindow* Canvas() const override { return canvas_; }
    bool HasResponse() const override;
    // The measured response as the document's impulse response ("Untitled",
    // fftSize samples, time zero at sample 300); false, the document
    // unchanged, without a response.
    bool MakeImpulseResponse() override;

    // Repaints at once (the graph setup's Update) and returns the graph top
    // the paint left.
    float RepaintNow();
    // What every paint does first: a change of pressure units asks for the
    // automatic top; a change of axis, fraction or units recomputes the levels.
    void PrepareDrawing();
    // The whole graph for an area: paint, copy and print use it.
    void DrawGraph(wxDC& dc, const wxRect& area);
    // The copy's information line: "Single Ch: Fs=%dHz, FFTsize=%d, Window=%s" (or "Dual Ch: …").
    std::string CopyInfo() const;
    // The copy's bitmap: the graph on the size chosen, with the file line and caption below.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate);
    // Exports and overlay files, the paths already chosen; false after the message.
    bool ExportTextTo(const std::filesystem::path& path);
    bool ExportCsvTo(const std::filesystem::path& path);
    bool SaveOverlayTo(const std::filesystem::path& path);
    bool LoadOverlayFrom(const std::filesystem::path& path);
    void SetAsOverlay();

    // Target responses of the document, one handler for both modes:
    // "Target Filter Response" and on OK its filter's curve from 1 Hz to
    // 50 kHz; a target file (its reader's messages); every target deleted.
    void GenerateTarget();
    bool LoadTargetFrom(const std::filesystem::path& path);
    void DeleteTargets();

protected:
    virtual CorrModel& Model() = 0;
    const CorrModel& Model() const { return const_cast<CFrResponseView*>(this)->Model(); }
    virtual CorrGraphPainter& GraphPainter() = 0;
    CVamDoc* Doc() const;

    // RtGraphView.
    int InputAxisType() const override { return Model().params.axisType; }
    int InputFftSize() const override { return Model().fftSize; }
    int& InputCursor(bool linearAxis) override { return linearAxis ? Model().cursorLin : Model().cursorLog; }
    FracOctaveBands& InputBands() override { return Model().bands; }
    void InputPickPeak(bool linearAxis, int x, const VamXMapping& map) override;
    RtGraphPainter& InputPainter() override { return GraphPainter(); }
    void InputRightClick(const wxPoint&) override { EditGraphSetup(); }
    void InputRepaint() override { Invalidate(false); }

private:
    void BindCommands();
    void Invalidate(bool erase);
    void Message(const std::string& text);
    void Print(bool prompt);
    FrViewParams& Record() const { return *mode_.record(); }

    bool TryBefore(wxEvent& event) override;

    const FrResponseViewMode mode_;
    wxEvtHandler commands_;  // the view's commands, tried before the document's
    wxWindow* canvas_ = nullptr;
    bool initialised_ = false;
    int axisPainted_ = -1, fractionPainted_ = -1, unitsPainted_ = -1;

    wxDECLARE_ABSTRACT_CLASS(CFrResponseView);
};
