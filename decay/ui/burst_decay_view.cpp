/*
 * Computes the burst decay set and draws it as one of two waterfalls or a sonogram. The
 * constructor copies its settings from the parameter record, Compute fills and normalises the data
 * under a progress dialog, and DrawInto picks the drawing by drawMode. The levels form one array,
 * row by row in time with frequencyCount values to a row, and the three drawings differ in how
 * they index it. They share the stored frequency limits, which Compute sets and the waterfall by
 * periods rounds.
 */
#include "decay/ui/burst_decay_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/dc.h>
#include <wx/progdlg.h>

#include "shell/core/sorv_records.h"

namespace {

constexpr const char* kTitle = "Burst Decay";

// The platform's progress dialog behind the computation's progress: title
// "Progress", one step per frequency, no Cancel button (the computation
// cannot be stopped); it hides itself at the last step instead of waiting to
// be closed.
class ProgressDialog : public BurstDecayProgress {
public:
    // The counters are references into the view, so their final values remain after this object is
    // gone.
    ProgressDialog(wxWindow* parent, int& steps, int& range) : parent_(parent), steps_(steps), range_(range) {}
    void Begin(int steps, const char* text) override {
        range_ = steps;
        // The dialog needs a positive maximum, hence at least 1 even for no steps.
        dialog_ = std::make_unique<wxGenericProgressDialog>(wxS("Progress"), wxString::FromUTF8(text), std::max(steps, 1), parent_,
                                                            wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    }
    void Step() override {
        ++steps_;
        // The value is held to the maximum given in Begin, which the dialog does not allow to be
        // exceeded.
        if (dialog_) dialog_->Update(std::min(steps_, std::max(range_, 1)));
    }

private:
    wxWindow* parent_;
    int& steps_;
    int& range_;
    std::unique_ptr<wxGenericProgressDialog> dialog_;
};

}  // namespace

CBurstDecayView::CBurstDecayView(const BurstDecayParams& p)
    : DecayGraph(kWindowClass),
      samples_(p.firstSample),
      length_(p.firstSample ? std::max(0, int{p.gatedLength}) : 0),
      fs_(p.sampleRate),
      low_(p.frLow),
      high_(p.frHigh),
      periods_(p.numPeriods),
      points_(p.stepCountPerPeriod),
      resolution_(p.tfResolution),
      axisResolution_(p.frAxisRes),
      useFrComp_(p.useFrComp) {
    // An unknown mode falls back to 0, the waterfall by frequency.
    drawMode = p.drawMode >= 0 && p.drawMode <= 2 ? p.drawMode : 0;
    gated = p.markerGate != 0;
    SetRange(p.dbRange);
}

void CBurstDecayView::Compute(wxWindow* progressParent) {
    progressSteps = progressRange = 0;
    // The progress dialog handles events while the computation runs, so a paint may arrive in the
    // middle of it; with this flag set, DrawInto draws the title and leaves the unfinished data
    // alone.
    computing_ = true;
    {
        // The view can be the parent only once it has a window; when computing from the dialog's
        // constructor the caller passes one. The enclosing block closes the progress dialog before
        // the data are normalised.
        if (!progressParent && GetHandle()) progressParent = this;
        ProgressDialog progress(progressParent, progressSteps, progressRange);
        // Without samples, length or sample rate the old data are freed, so no earlier result
        // stays on show.
        if (samples_ && length_ > 0 && fs_ > 0)
            BurstDecayCompute(data, samples_, length_, fs_, low_, high_, periods_, points_, resolution_,
                              axisResolution_, useFrComp_, &progress);
        else
            data.Free();
    }
    data.Normalize();
    // Taken afresh from the data, which also undoes any rounding by an earlier drawing. The count
    // is tested because front() and back() need a non-empty vector.
    firstFrequency = data.frequencyCount > 0 ? data.frequencies.front() : 0.0f;
    lastFrequency = data.frequencyCount > 0 ? data.frequencies.back() : 0.0f;
    computing_ = false;
}

void CBurstDecayView::Recompute(wxWindow* progressParent) {
    Compute(progressParent);
    // There is nothing to repaint while the window does not exist yet, as during the dialog's
    // construction.
    if (GetHandle()) Refresh(true);
}

void CBurstDecayView::DrawInto(wxDC& dc, const wxRect& area) {
    if (computing_ || TooFewFrequencies()) {
        DrawTitleOnly(dc, area, kTitle);
        return;
    }
    switch (drawMode) {
        case kWaterfallP: DrawWaterfallByPeriods(dc, area); break;
        case kSonogram: DrawSonogram(dc, area); break;
        default: DrawWaterfallByFrequency(dc, area); break;
    }
}

void CBurstDecayView::DrawWaterfallByFrequency(wxDC& dc, const wxRect& area) {
    if (TooFewFrequencies()) return DrawTitleOnly(dc, area, kTitle);
    const int k = data.frequencyCount, rows = data.rows;
    CommonWaterfall w;
    w.curves = rows;
    w.points = k;
    // Curve c from the front is row rows - 1 - c: the start of the decay at the back.
    w.level = [this, k, rows](int c, int j) { return data.levels[static_cast<std::size_t>(rows - 1 - c) * k + j]; };
    w.depthY = 0.9 * Range();
    w.title = kTitle;
    w.span = data.periods;
    w.spanFormat = "%4.1f";
    w.unit = " Periods";
    w.zeroLabel = "0.0";
    w.logAxis = true;
    w.fFirst = firstFrequency;
    w.fLast = lastFrequency;
    // 480 samples at 48000 per second read as 10.00 ms.
    if (gated && fs_ > 0) w.gateLabel = DecayFormat("Gated %.2f ms ", length_ * 1000.0 / fs_);
    DrawCommonWaterfall(dc, area, w);
}

void CBurstDecayView::DrawWaterfallByPeriods(wxDC& dc, const wxRect& area) {
    if (TooFewFrequencies()) return DrawTitleOnly(dc, area, kTitle);
    // This drawing rounds the stored limits to whole hertz; the others then show them.
    firstFrequency = std::floor(firstFrequency);
    lastFrequency = std::ceil(lastFrequency);
    SetupFonts(dc, area);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const DecayRect p = WaterfallPlotRect(area.width, area.height, cw_, ch_);
    const int k = data.frequencyCount, rows = data.rows;
    const double pn = data.periods, r = Range();
    mapper_.SetDeviceArea(&dc, p.left, p.top, p.right, p.bottom);
    // The front face is pn wide and r high and the depth shifts by 1.5 of each, so the whole
    // drawing needs 2.5·pn by 2.5·r.
    mapper_.SetWorldRect(0.0, 0.0, 2.5 * pn, 2.5 * r);
    const PixelMapping map = mapper_.Mapping();

    BeginPixels(area);
    horizon_.Reset(area.width, p.bottom);
    const PixelSetter set = Pixels();
    WaterfallPlan plan;
    plan.curves = k;  // the lowest frequency in front
    plan.points = rows;
    plan.range = Range();
    // Rows become periods: with 4 points per period, row 6 lies at 1.5. The lower bound of 1
    // avoids a division by zero.
    plan.xStep = 1.0 / std::max(data.pointsPerPeriod, 1);
    plan.depthX = 1.5 * pn;
    plan.depthY = 1.5 * r;
    plan.colored = coloredWaterfall;
    // Here a curve is one frequency over time, so the curve number picks the column and the point
    // number the row: with k = 50, curve 3 at point 2 reads level 103.
    DrawWaterfallCurves(plan, [this, k](int c, int j) { return data.levels[static_cast<std::size_t>(j) * k + c]; },
                        map, horizon_, set);
    SetSingleColour(GridColour());
    // The back left edge is drawn after the curves because it is tested against the horizon they
    // leave behind.
    horizon_.HorizonLine(map.X(1.5 * pn), map.Y(2.5 * r), map.X(1.5 * pn), map.Y(1.5 * r), set);
    if (coloredWaterfall) DrawColourBarLines(p, map.Y(r));
    // The pixels go to the DC before the texts and axis lines, which then lie on top of them.
    FlushPixels(dc, area);

    DrawProgramNameAt(dc, p.right + 5, map.Y(2.5 * r));
    dc.SetFont(medium_);
    const int titleHeight = dc.GetTextExtent(wxString::FromUTF8(kTitle)).y;
    // Centres the title over the back edge, from X(1.5·pn) to the right side. With left 50 and
    // right 550, X(pn) is 250 and the centre (50 + 1100 − 250)/2 = 450.
    DrawTitle(dc, kTitle, (p.left + 2 * p.right - map.X(pn)) / 2, titleHeight / 2);
    if (SmallRect(area)) dc.SetFont(small_);
    dc.SetTextForeground(TextColour());
    const int th = dc.GetTextExtent(wxS("Ag")).y;

    dc.SetPen(wxPen(GridColour()));
    // The first corner is repeated at the end to close the outline, so seven points give six
    // edges.
    const double box[][2] = {{0, 0}, {pn, 0}, {2.5 * pn, 1.5 * r}, {2.5 * pn, 2.5 * r}, {1.5 * pn, 2.5 * r}, {0, r}, {0, 0}};
    for (int i = 0; i + 1 < 7; ++i)
        Line(dc, map.X(box[i][0]), map.Y(box[i][1]), map.X(box[i + 1][0]), map.Y(box[i + 1][1]));

    // The front axis: time in periods.
    const int xEnd = map.X(pn);
    for (int i = 0; i <= 5; ++i) {
        // Each tick is rounded from the full axis length, so rounding errors do not add up along
        // the axis.
        const int x = p.left + static_cast<int>(std::lround(0.2 * i * (xEnd - p.left)));
        Line(dc, x, p.bottom, x, p.bottom + 5);
        Text(dc, DecayFormat("%5.1f", i * pn / 5.0), x, p.bottom + 7, kCentre);
    }
    Text(dc, "Periods", (p.left + xEnd) / 2, p.bottom + 7 + th, kCentre);

    // The depth axis: frequency along the right diagonal.
    const double f1 = std::max(firstFrequency, 1.0f), f2 = std::max(lastFrequency, 1.0f);
    const int y0 = map.Y(1.5 * r);
    Text(dc, "F(Hz)", p.right + 5, y0 - th - 2, kLeft);
    DrawSlantedLogAxis(dc, xEnd, p.bottom, p.right, y0, f1, f2);

    DrawLevelAxis(dc, p, map.Y(r));
    dc.SetPen(wxNullPen);
    dc.SetFont(wxNullFont);
}

void CBurstDecayView::DrawSonogram(wxDC& dc, const wxRect& area) {
    if (TooFewFrequencies()) return DrawTitleOnly(dc, area, kTitle);
    const int k = data.frequencyCount;
    Sonogram s;
    s.rows = data.rows;
    s.points = k;
    s.worldX.resize(static_cast<std::size_t>(k));
    // The positions are decimal logarithms, 2 for 100 Hz and 3 for 1000 Hz, so each decade has
    // equal width.
    for (int i = 0; i < k; ++i) s.worldX[static_cast<std::size_t>(i)] = std::log10(double(data.frequencies[i]));
    // The axis runs between the stored limits (Waterfall_P may have rounded them).
    s.fFirst = firstFrequency;
    s.fLast = lastFrequency;
    // Rows are read in stored order here, unlike the waterfall by frequency, which reverses them.
    s.level = [this, k](int r, int i) { return data.levels[static_cast<std::size_t>(r) * k + i]; };
    s.title = kTitle;
    const int periods = data.periods;
    // Tick t stands for t tenths of the time span: for 8 periods, tick 3 reads 2.4. The divisor
    // 10.0 keeps the fraction that an integer division would drop.
    s.timeLabel = [periods](int t) { return t == 0 ? std::string("0") : DecayFormat("%4.1f", t * periods / 10.0); };
    s.wholePixelTenth = true;
    s.periodsTitle = true;
    DrawSonogramCommon(dc, area, s);
}
