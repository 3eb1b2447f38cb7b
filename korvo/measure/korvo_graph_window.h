// The base of Korvo's measurement graphs: a graph window of the shared family
// with Korvo's colours and pens, its margins by kind, log and linear axes, the
// cursor by mouse and arrow keys, the member's setup dialog on a right click
// and the copy with caption through Korvo's caption dialog. A member gives its
// axes, titles, curves, read-out and cursor search through the hooks below.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_records.h"
#include "korvo/measure/korvo_graph_rules.h"
#include "shell/ui/graph_window.h"

class KorvoGraphWindow : public GraphWindow {
public:
    // The member's world ranges and axis kinds, read from its settings record.
    struct Axes {
        double xmin = 1, xmax = 10, ymin = 0, ymax = 1;
        bool logX = false, logY = false;
    };

    explicit KorvoGraphWindow(KorvoGraphKind kind);

    KorvoGraphKind Kind() const { return kind_; }

    // Colours and pens of the black-and-white or the normal scheme; the dialog
    // then refreshes the graph.
    void UseBW();
    void UseNormal();
    bool UsesBW() const { return bw_; }
    const KorvoColors& Scheme() const { return colors_; }
    const KorvoPenSet& PenSet() const { return pens_; }
    ColorRef Word(int w) const { return colors_.words[static_cast<std::size_t>(w)]; }

    // Layout, pens and one immediate paint (the dialog's first show).
    void LayoutAndFirstPaint();
    // The axes from the settings record again (every paint does this too).
    void Rescale() { axes_ = ReadAxes(); }
    const Axes& CurrentAxes() const { return axes_; }

    // Copy to the clipboard with the caption dialog's choices; false when the
    // dialog was cancelled.
    bool CopyWithCaption(wxWindow* dialogParent);

    // The plot mapper of the last drawing (world units: log10 on a log axis).
    const CPlotMapper& Mapper() const { return mapper_; }

    // ---- the shared base's hooks
    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    wxColour GraphBackground() const override;
    wxColour WindowColor(int k) const override;
    int CursorCount() const override { return PointCount(); }
    int CursorFromPoint(const wxPoint& p) const override;
    void StepCursorByKey(int direction) override;
    void OnSetupRequest() override;

protected:
    bool PaintThroughMemDc() const override { return true; }

    // ---- the member's hooks
    virtual Axes ReadAxes() const = 0;
    virtual std::string YTitle() const { return {}; }
    virtual std::string XTitle() const { return {}; }
    // Top of the x title; by default one text line below the tick labels.
    virtual int XTitleTop(const PlotLayout& l) const;
    // Top left of the y title (cy its height); by default 4 pixels right of
    // the plot's left edge and cy + cy/4 above its top.
    virtual wxPoint YTitleAt(const PlotLayout& l, int cy) const;
    // Top of the x axis's labels; by default half a text line below the plot.
    virtual int XLabelTop(const PlotLayout& l) const { return l.plot.y + l.plot.height + l.h / 2; }
    // The lines and labels of both axes; by default the family's.
    virtual std::vector<KorvoAxisLine> XAxisLines(const PlotLayout& l) const;
    virtual std::vector<KorvoAxisLine> YAxisLines() const;
    // The thick-pen option the pens are made with.
    virtual int ThickPenFlag() const { return KorvoThickPen(); }
    // Fine labels (2 and 5) on a log x axis: the plot is at least 300 pixels
    // wide; a member may add a condition.
    virtual bool FineXLabels(const PlotLayout& l) const { return l.plot.width >= 300; }
    // Legend, outside the clip; curves and overlays inside it; the read-out last.
    virtual void DrawLegend(wxDC&, const PlotLayout&) {}
    virtual void DrawCurves(wxDC&, CPlotMapper&, const PlotLayout&) {}
    virtual void DrawReadout(wxDC&, const PlotLayout&) {}
    // The data record: its point count, the x of a point (data units) and its
    // cursor search (the point for a value, -1 when none).
    virtual int PointCount() const { return 0; }
    virtual double PointX(int) const { return 0; }
    virtual int FindPoint(double) const { return -1; }
    // The member's setup dialog, modal and owned by the graph; true after OK.
    virtual bool RunSetupDialog() { return false; }
    // File name of the copy's footer line.
    virtual std::string DataFileName() const { return {}; }
    // "KORVO" down the right of the plot.
    virtual bool WritesProgramName() const { return true; }

    // World x of a data value on the current x axis.
    double WorldX(double x) const { return axes_.logX ? std::log10(x) : x; }
    double WorldY(double y) const { return axes_.logY ? std::log10(y) : y; }

private:
    void DrawAxes(wxDC& dc, const PlotLayout& l);
    void DrawFrame(wxDC& dc, const PlotLayout& l);

    KorvoGraphKind kind_;
    bool bw_;
    KorvoColors colors_{};
    KorvoPenSet pens_;
    Axes axes_;
    CPlotMapper mapper_;
};
