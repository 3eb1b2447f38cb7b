/*
 * Shows one fixed power spectrum in a graph window and turns cursor steps and the setup dialog
 * into changes of the model. SetData has to succeed before there is a new spectrum to show; Draw
 * then brings the model up to date, paints it and stores the resulting layout.
 */
#include "frwin/transient_fft_view.h"

#include "analyzer/overlay_record.h"
#include "frwin/transient_fft_par_dlg.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"

CTranSpectrumView::CTranSpectrumView()
    : GraphWindow(kWindowClass), model(*SorvTranSpectrumViewParamsGet(), &theTranSpectrumOverlay) {
    model.tranRecord = SorvTranSpectrumViewParamsGet();
    // Nothing runs here: a left click only repaints.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        // Letting go of a key returns the step to one, so growth from a held key does not carry
        // into the next press.
        keyStep = 1;
        e.Skip();
    });
}

bool CTranSpectrumView::SetData(const PirParams& block, const float* power, const PirAnalysisParams& analysis) {
    if (!model.SetData(block, power, analysis)) return false;
    Redraw();
    return true;
}

void CTranSpectrumView::Draw(wxDC& dc, const wxRect& area) {
    // Results belong to the axis type and smoothing they were computed with; a mismatch must be
    // settled before the painter reads them.
    if (model.params.freqAxisType != model.axisTypeComputed || model.params.frSmoothing != model.fractionComputed)
        model.Recompute();
    painter_.UseScheme(IsBlackWhite(), SorvThickPenGet());
    VamGraphInputs in;
    in.fixedSpectrum = true;
    in.generatorType = -1;  // no distortion read-outs
    in.rmsText = model.RmsText();
    painter_.Draw(dc, area, model, in);
    layout_ = LayoutFor(dc, area);
}

GraphWindow::PlotLayout CTranSpectrumView::LayoutFor(wxDC& dc, const wxRect& area) const {
    // Fills the painter fields copied below, so it must come first.
    painter_.Layout(dc, area);
    PlotLayout l;
    l.area = area;
    l.plot = painter_.plot;
    l.top = painter_.topStrip;
    l.bottom = painter_.bottomStrip;
    l.left = painter_.leftStrip;
    l.right = painter_.rightStrip;
    l.w = painter_.cx;
    l.h = painter_.cy;
    l.small = painter_.small;
    l.medium = painter_.medium;
    return l;
}

void CTranSpectrumView::StepCursorByKey(int direction) {
    if (IsDrawing()) return;
    const bool right = direction > 0;
    if (model.params.freqAxisType >= 2) {
        if (right) model.bands.SelectNext();
        else model.bands.SelectPrev();
    } else {
        // Types 0 and 1 keep separate cursors; with fftSize 1024 the limit passed is 512.
        int& c = model.params.freqAxisType == 0 ? model.cursorLin : model.cursorLog;
        RtStepCursor(c, keyStep, right, model.fftSize / 2);
    }
    Redraw();
}

void CTranSpectrumView::EditSetup() {
    CTranSpectrumViewPar dlg(GetParent() ? GetParent() : this, *this);
    // Leaving without OK applies nothing.
    if (dlg.ShowModal() != wxID_OK) return;
    TranSpectrumParApplyOk(dlg.values, *SorvTranSpectrumViewParamsGet(), model);
    Refresh(false);
}
