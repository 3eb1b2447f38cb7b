// Tumo's impedance view: the magnitude graph over a logarithmic frequency
// axis with the overlay, the cursor and its read-out, and the phase on its own
// scale, painted off screen from the window-free rules of tumo_view_model.h;
// keys, wheel, mouse and the frame's right-hand bar change the ranges and the
// cursor; Graph setup, Fit, Magnitude, Magnitude+Phase, B/W and the thick pen.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/window.h>

#include "shell/ui/plot_mapper.h"
#include "tumo/tumo_impedance.h"
#include "tumo/tumo_view_model.h"

class CTumoDoc;
namespace tumo {
class CMainFrame;
}

class CTumoView : public wxView {
public:
    CTumoView();
    ~CTumoView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC* dc) override;

    // The whole graph into dc over a client area of `size`.
    void Draw(wxDC& dc, const wxSize& size);
    void Repaint();

    TumoViewRanges ranges;
    bool blackWhite = false;
    int averageCount = 1;
    // FFT mode: run on each new frame of the document.
    TumoImpedanceEstimator estimator;
    TumoCursorKeys keys;

    wxWindow* Canvas() const { return canvas_; }
    CTumoDoc* Doc() const;
    // The plot rectangle of the last paint.
    const TumoPlotRect& Plot() const { return plot_; }
    const CPlotMapper& Mapper() const { return mapper_; }

    // A range operation (0 top, 1 bottom, 2 low frequency, 3 high frequency)
    // with its direction; repaints when taken.
    void RangeOp(int which, int d);
    // The cursor to the point nearest the frequency under pixel x.
    void CursorToPixel(int x);
    // Graph setup (dialog 131): OK takes the ranges and the phase flag.
    void GraphSetup();
    // The graph at a copy's size (0 the window's, 1..5 a preset) with its
    // footer: "File: <path>" and the date when addFile, then the caption.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFile, const wxDateTime& when);
    // Edit > Copy: the caption dialog (161), then the picture to the clipboard.
    void Copy();
    // Edit > Colors and grid style (dialog 153) over the scheme in use.
    void EditColors();
    // A printout of the window-sized picture, scaled to fit the page.
    wxPrintout* OnCreatePrintout() override;

private:
    void BindCommands();

    wxWindow* canvas_ = nullptr;
    tumo::CMainFrame* frame_ = nullptr;
    CPlotMapper mapper_;
    TumoPlotRect plot_{0, 0, 1, 1};
    bool noCurrentSaid_ = false;  // said for this run's frames without current so far

    wxDECLARE_DYNAMIC_CLASS(CTumoView);
};
