// The impulse-response view: the document's samples as an amplitude-against-
// time trace with cursor, marker (the gate), overlay and read-out line. The
// navigation state is a PirNavigation; the view draws it and turns keys,
// mouse and the impulse-response bars' controls into its steps.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/docview.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "room/rev_est.h"
#include "shell/core/pir_analysis.h"
#include "shell/core/pir_nav.h"
#include "shell/trace/sample_trace.h"
#include "shell/ui/doc_frame.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/plot_mapper.h"

class CVamDoc;
struct PirParams;

// Controls of the impulse-response view bar (1078) and of the IR bar that reach the view.
inline constexpr int kIdOffsetSpin = 1309, kIdOffsetNull = 1089, kIdGainSpin = 1312, kIdGainMax = 1083,
                     kIdGainMin = 1084, kIdZoomSpin = 1085, kIdZoomMax = 1087, kIdZoomMin = 1088,
                     kIdScrollSpin = 1086, kIdCursorMax = 1499;
inline constexpr int kIdBwBackground = 37545;
inline constexpr int kIdGateTime = 37742;

class CPirView : public wxView {
public:
    CPirView();
    ~CPirView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;

    void LoadFromDocument();
    bool HasMarker() const { return nav.HasMarker(); }
    void SetFocusClearMarker();
    void SetBlackWhite();
    void SetColor();
    void Redraw();
    // Lays the graph out for clientRect and paints all of it.
    void Draw(wxDC& dc);

    wxWindow* Canvas() const { return canvas_; }

    // Bar controls: a spin's change, or a button's press (delta 0).
    void OnBarControl(int id, int delta);
    // Commands.
    void OnBwBackground(wxCommandEvent&);
    void OnUpdateBwBackground(wxUpdateUIEvent&);
    void OnGateTime(wxCommandEvent&);
    void OnUpdateGateTime(wxUpdateUIEvent&);

    // Edit commands, file information and the analysis preparations
    // (shell/pir_view_commands.cpp).
    void BindEditCommands();
    void OnEditCopy(wxCommandEvent&);
    void OnSetMarker(wxCommandEvent&);
    void OnDeleteMarker(wxCommandEvent&);
    void OnInvert(wxCommandEvent&);
    void OnRotate(wxCommandEvent&);
    void OnScale(wxCommandEvent&);
    void OnInfo(wxCommandEvent&);
    // The graph with the copy's footer: the file and date line and the caption.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate);
    // Checks and gates for the analysis of a menu command (32836, 37785, 32822,
    // 37803); false after the refusal's message or the user's Cancel. The
    // prepared data is where the analysis window reads it.
    bool PrepareAnalysis(int command);
    // The decay analyses' hand-overs after their setup dialogs' OK.
    bool PrepareCsd(const CsdSetupChoice& choice);
    bool PrepareBurst();
    // After an analysis window: the IR bar (not for 37803), then the colours
    // when the grid style changed while the window was open.
    void AfterAnalysisWindow(int command, int gridStyleBefore);
    // The registered analysis windows' commands (shell/analysis_windows.h),
    // bound at construction; RunAnalysisWindow runs one as its menu item does.
    void BindAnalysisWindows();
    bool RunAnalysisWindow(int command);

    // Keys and mouse as the canvas delivers them.
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    PirNavigation nav;
    wxRect clientRect{0, 0, 0, 0};
    wxRect plotRect, bottomBand, leftBand, rightBand, topBand;
    bool xInMs = true;
    bool yInVolts = true;
    // The record drawn: the document's, or set directly (tests, time records).
    const PirParams* measBlock = nullptr;
    const float* samples = nullptr;
    int xTicks[6] = {};
    int yTicks[11] = {};
    TracePointer pointer;
    // The estimate set of the ISO 3382 commands, kept while the view lives.
    CRevEstData acoustics;

private:
    CVamDoc* Doc() const;
    void InitColors();
    void ApplyScheme(bool bw);
    void Layout(wxDC& dc);
    void DrawFrameGridLabels(wxDC& dc);
    void DrawCursorAndReadout(wxDC& dc, bool overlayDrawn);
    void DrawTrace(wxDC& dc, const float* data, int count, bool main);
    void DrawLegend(wxDC& dc);
    bool OverlayDrawable() const;
    void Refresh(NavResult r);

    wxWindow* canvas_ = nullptr;
    CPlotMapper mapper_;
    GraphPenSet pens_;
    bool pensMade_ = false;
    wxColour plotBk_, margin_, title_, label_;
    wxFont small_, medium_;

    wxDECLARE_DYNAMIC_CLASS(CPirView);
    wxDECLARE_EVENT_TABLE();
};
