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
#include "shell/rt_view.h"
#include "shell/vam_graph.h"

class CVamDoc;
class wxPrintout;

class CVamView : public wxView, public RealTimeView {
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
    void ApplyBwPalette() override;
    void ApplyColorPalette() override;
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
    int keyStep = 1;
    bool dragging = false;
    bool drawing = false;
    bool recompute = false;

private:
    CVamDoc* Doc() const;
    void BindCommands();
    void Invalidate(bool erase);
    // Print with the program's printer settings; the print dialog's choices are kept.
    void Print(bool prompt);
    void OnKey(wxKeyEvent& e);
    void OnKeyUp(wxKeyEvent& e);
    void OnWheel(wxMouseEvent& e);
    void OnMouse(wxMouseEvent& e);
    void PickAt(int x);

    bool TryBefore(wxEvent& event) override;

    wxEvtHandler commands_;  // the view's commands, tried before the document's
    wxWindow* canvas_ = nullptr;
    bool initialised_ = false;

    wxDECLARE_DYNAMIC_CLASS(CVamView);
};
