// The single-channel frequency-response mode's view: thin over a CorrModel.
// Each block of the real-time loop is processed in OnUpdate against the
// generator's spectrum of one period (the signal buffer's second half, read
// only); the graph is painted by a CorrGraphPainter through a CMemDC; keys,
// wheel, mouse and the commands of menu 130 change the model's settings, the
// overlay and the colours, or export, copy and print the graph; the frame
// asks it for the impulse response at Save as PIR and when the mode is left.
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

class CCorrView : public wxView, public RtGraphView {
public:
    CCorrView();
    ~CCorrView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    wxPrintout* OnCreatePrintout() override;

    // Block intake from the document's channel chosen by the setup's input channel.
    void ProcessBlock();
    void OnReset();

    // RealTimeView.
    void StepLevelTop(int direction) override;
    void StepLevelRange(int direction) override;
    void StepFreqLow(int direction) override;
    void StepFreqHigh(int direction) override;
    void EditGraphSetup() override;
    void FitGraphTop() override;
    wxWindow* Canvas() const override { return canvas_; }
    bool HasResponse() const override { return model.HasResponse(); }
    // The measured response as the document's impulse response ("Untitled",
    // fftSize samples, onset at sample 300); false, the document unchanged,
    // without a response.
    bool MakeImpulseResponse() override;

    // Repaints at once (the graph setup's Update) and returns the graph top
    // the paint left.
    float RepaintNow();
    // What every paint does first: a change of pressure units asks for the
    // automatic top; a change of axis, fraction or units recomputes the levels.
    void PrepareDrawing();
    // The whole graph for an area: paint, copy and print use it.
    void DrawGraph(wxDC& dc, const wxRect& area);
    // The copy's bitmap: the graph on the size chosen, with the file line and caption below.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate);
    // Exports and overlay files, the paths already chosen; false after the message.
    bool ExportTextTo(const std::filesystem::path& path);
    bool ExportCsvTo(const std::filesystem::path& path);
    bool SaveOverlayTo(const std::filesystem::path& path);
    bool LoadOverlayFrom(const std::filesystem::path& path);
    void SetAsOverlay();

    CorrModel model;
    CorrGraphPainter painter;

protected:
    // RtGraphView.
    int InputAxisType() const override { return model.params.axisType; }
    int InputFftSize() const override { return model.fftSize; }
    int& InputCursor(bool linearAxis) override { return linearAxis ? model.cursorLin : model.cursorLog; }
    FracOctaveBands& InputBands() override { return model.bands; }
    void InputPickPeak(bool linearAxis, int x, const VamXMapping& map) override;
    RtGraphPainter& InputPainter() override { return painter; }
    void InputRightClick(const wxPoint&) override { EditGraphSetup(); }
    void InputRepaint() override { Invalidate(false); }

private:
    CVamDoc* Doc() const;
    void BindCommands();
    void Invalidate(bool erase);
    void Message(const std::string& text);
    void Print(bool prompt);

    bool TryBefore(wxEvent& event) override;

    wxEvtHandler commands_;  // the view's commands, tried before the document's
    wxWindow* canvas_ = nullptr;
    bool initialised_ = false;
    int axisPainted_ = -1, fractionPainted_ = -1, unitsPainted_ = -1;

    wxDECLARE_DYNAMIC_CLASS(CCorrView);
};
