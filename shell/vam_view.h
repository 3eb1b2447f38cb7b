// The spectrum analyser mode's view: thin over a VamModel. Each block of the
// real-time loop is processed in OnUpdate; the graph is painted by a
// VamGraphPainter through a CMemDC; keys, wheel, mouse and the commands of
// menu 144 change the model's settings, the overlay, the colours, or export,
// copy and print the graph.
#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/docview.h>

#include "analyzer/vam_model.h"
#include "shell/rt_graph_view.h"
#include "shell/vam_graph.h"

class CVamDoc;
class wxPrintout;

class CVamView : public wxView, public RtGraphView {
public:
    CVamView();
    ~CVamView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    wxPrintout* OnCreatePrintout() override;

    // Block intake from the document's channel buffers.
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

    // The scaling dialog (32778) and what its OK or Update apply to the view.
    void EditScaling();
    void ApplyScalingRecord();
    // The graph dialog's Update: the record's graph settings into the view, redrawn at once.
    void Redraw(bool erase);

    // The whole graph for an area: paint, copy and print use it.
    void DrawGraph(wxDC& dc, const wxRect& area);
    // The copy's bitmap: the graph on the size chosen, with the file line and caption below.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate);
    // Exports and overlay files, the paths already chosen; false after the message.
    bool ExportTextTo(const std::filesystem::path& path);
    bool ExportCsvTo(const std::filesystem::path& path);
    void SetAsOverlay();

    VamModel model;
    VamGraphPainter painter;
    bool recompute = false;

protected:
    // RtGraphView.
    int InputAxisType() const override { return model.params.freqAxisType; }
    int InputFftSize() const override { return model.fftSize; }
    int& InputCursor(bool linearAxis) override { return linearAxis ? model.cursorLin : model.cursorLog; }
    FracOctaveBands& InputBands() override { return model.bands; }
    void InputPickPeak(bool linearAxis, int x, const VamXMapping& map) override;
    RtGraphPainter& InputPainter() override { return painter; }
    // Over the titles the scaling dialog, elsewhere the graph setup.
    void InputRightClick(const wxPoint& p) override;
    void InputRepaint() override { Invalidate(false); }

private:
    CVamDoc* Doc() const;
    void BindCommands();
    void Invalidate(bool erase);
    // Print with the program's printer settings; the print dialog's choices are kept.
    void Print(bool prompt);

    bool TryBefore(wxEvent& event) override;

    wxEvtHandler commands_;  // the view's commands, tried before the document's
    wxWindow* canvas_ = nullptr;
    bool initialised_ = false;

    wxDECLARE_DYNAMIC_CLASS(CVamView);
};
