// The graph of the distortion-against-frequency window ("DistGraphClass"):
// THD, D2 … D6+ of the document's current curve and of its first shown
// overlay in percent, on a log frequency and a log percentage axis, with the
// legend in the right margin, the cursor and its read-out. Its ranges and
// switches are set by its window; the cursor is the current curve's own.
#pragma once

#include <string>
#include <vector>

#include "korvo/core/korvo_doc_model.h"
#include "korvo/measure/dist_freq_rules.h"
#include "korvo/measure/korvo_graph_window.h"

class CDistGraph : public KorvoGraphWindow {
public:
    // doc: the document whose curves are drawn; title: its title, for the
    // copy's file line.
    CDistGraph(KorvoDocModel* doc, std::string title);

    // The ranges and switches drawn: DistGraphSetup's at construction, the
    // overlay's switches off; the window sets them.
    DistGraphSetup state{};

    // The graph's own thick-pen flag (the global option at construction); it
    // takes effect when the pens are made next (UseNormal, UseBW).
    void SetThickPen(bool on) { thick_ = on; }
    bool ThickPen() const { return thick_; }

    // The document's current curve; its first shown overlay, null when none is shown.
    KorvoData* Current() const;
    const KorvoData* Overlay() const;

    void Draw(wxDC& dc, const wxRect& area) override;
    // Left / Right: the current curve's cursor moves 1, 2, 3 … points per
    // repeated key-down within its distortion points; ignored while drawing.
    void StepCursorByKey(int direction) override;
    // No setup of its own on a right click.
    void OnSetupRequest() override {}

protected:
    Axes ReadAxes() const override;
    std::string YTitle() const override { return "Distortion (%)"; }
    std::string XTitle() const override { return "f (Hz)"; }
    int XTitleTop(const PlotLayout& l) const override;
    wxPoint YTitleAt(const PlotLayout& l, int cy) const override;
    int XLabelTop(const PlotLayout& l) const override { return l.plot.y + l.plot.height + l.h / 3; }
    std::vector<KorvoAxisLine> XAxisLines(const PlotLayout& l) const override;
    std::vector<KorvoAxisLine> YAxisLines() const override;
    int ThickPenFlag() const override { return thick_ ? 1 : 0; }
    void DrawLegend(wxDC& dc, const PlotLayout& l) override;
    void DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout& l) override;
    void DrawReadout(wxDC& dc, const PlotLayout& l) override;
    int PointCount() const override;
    double PointX(int i) const override;
    int FindPoint(double f) const override;
    bool WritesProgramName() const override { return false; }
    void DrawFooterFileLine(wxDC& dc, int x, int y, int plotRight, int graphWidth, const wxDateTime& when) override;

private:
    KorvoDocModel* doc_;
    std::string title_;
    bool thick_;
    DistKeyStep keyStep_;
};
