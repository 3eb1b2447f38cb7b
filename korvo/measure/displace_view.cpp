/*
 * Paints the displacement record over two y axes and lets the user move its cursor and edit the
 * graph's settings. ReadAxes refreshes the model from the settings and hands the voltage and left
 * axes to the base window; the right axis stays in the model, and the drawing methods fetch it
 * there. The cursor belongs to the record, and the base window's copy is brought up to date from
 * it. The setup dialog writes to the same settings that the model reads.
 */
#include "korvo/measure/displace_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Must match the conversion in the model's Curves, since limits and points meet in one mapper.
double World(double v, bool logarithmic) { return logarithmic ? std::log10(v) : v; }

}  // namespace

// The model gets a pointer to the process-wide view settings, so a refit made through it is still
// there for the next window.
CDisplaceView::CDisplaceView()
    : KorvoGraphWindow(KorvoGraphKind::Displace), model_(DisplaceViewSetupGet()), data_(&KorvoDisplaceData()) {}

bool CDisplaceView::FitToData() {
    const bool changed = model_.FitToData(*data_);
    // The base window holds axes of its own, so it has to read them again once the model's limits
    // have moved.
    if (changed) Rescale();
    return changed;
}

KorvoGraphWindow::Axes CDisplaceView::ReadAxes() const {
    // This const method changes the mutable model. The right axis and the curves rely on it having
    // run, as they take limits and flags from the model and not from the returned axes.
    model_.Rescale();
    Axes a;
    a.xmin = model_.xmin, a.xmax = model_.xmax;
    a.ymin = model_.y1min, a.ymax = model_.y1max;
    a.logX = model_.logX, a.logY = model_.logY;
    return a;
}

void CDisplaceView::Draw(wxDC& dc, const wxRect& area) {
    // The record's cursor can change outside this window, so the base's copy is renewed before it
    // draws.
    cursor = data_->cursor;
    KorvoGraphWindow::Draw(dc, area);
}

int CDisplaceView::XTitleTop(const PlotLayout& l) const {
    const int clientBottom = l.bottom.y + l.bottom.height;
    // Leaves two text rows and a small margin above the bottom edge: with l.h = 16 the title
    // starts 32 + 2 = 34 pixels up. That is the row of the first read-out line when its text has
    // the same height.
    return clientBottom - 2 * l.h - l.h / 8;
}

int CDisplaceView::PointCount() const { return std::clamp(static_cast<int>(data_->count), 0, kKorvoSubPoints); }

// The index must lie within PointCount. The result is in volts even on a log axis.
double CDisplaceView::PointX(int i) const {
    const float v = data_->voltage[i];
    // A step without place on the axis keeps its cursor line at the left edge.
    if (!std::isfinite(v) || (CurrentAxes().logX && !(v > 0.0f))) return CurrentAxes().xmin;
    return v;
}

int CDisplaceView::FindPoint(double x) const {
    // Without steps there is nothing to find, and -1 says so before the record is searched.
    if (PointCount() == 0) return -1;
    return data_->FindCursor(static_cast<float>(x));
}

void CDisplaceView::StepCursorByKey(int direction) {
    const int n = PointCount();
    // The cursor stops at both ends and does not wrap. With no steps n - 1 is -1, so a cursor at 0
    // cannot move either way.
    if (direction < 0 && data_->cursor > 0) --data_->cursor;
    else if (direction > 0 && data_->cursor < n - 1) ++data_->cursor;
    cursor = data_->cursor;
    Redraw();
}

void CDisplaceView::DrawLegend(wxDC& dc, const PlotLayout& l) {
    const bool displacement = data_->displacementMeasured != 0;
    const int right = l.plot.x + l.plot.width;
    if (displacement) {
        // The right axis's title, at the height of the left one.
        dc.SetFont(l.medium);
        dc.SetTextForeground(WindowColor(3));
        const wxString title = wxS("Displacement (mm peak)");
        const wxSize ext = dc.GetTextExtent(title);
        // Right-aligned to end 4 pixels inside the plot's right edge, a quarter of the text height
        // above its top.
        dc.DrawText(title, right - ext.x - 4, l.plot.y - ext.y - ext.y / 4);

        // Its labels beside the plot, on the rows of the displacement range.
        const Axes& a = CurrentAxes();
        const bool logY = model_.logY;
        // A range that cannot be drawn or a plot without area gives the mapper nothing to scale
        // by, so the labels are left out while the title and legend remain.
        if (KorvoAxisDrawable(a.xmin, a.xmax, a.logX) && KorvoAxisDrawable(model_.y2min, model_.y2max, logY) &&
            l.plot.width > 0 && l.plot.height > 0) {
            // A mapper of its own keeps the left axis's scale untouched. Only rows are asked of
            // it, so its x range of 0 to 1 is arbitrary.
            CPlotMapper rows;
            rows.SetDeviceRect(&dc, l.plot);
            rows.SetWorldRect(0.0, World(model_.y2min, logY), 1.0, World(model_.y2max, logY));
            dc.SetFont(l.small);
            dc.SetTextForeground(WindowColor(2));
            for (const auto& label : model_.RightAxis(*data_)) {
                const wxString text = wxString::FromUTF8(label.text);
                // Half the text height is taken off to centre the label on its row.
                dc.DrawText(text, right + 4, rows.WorldToPixelY(label.position) - dc.GetTextExtent(text).y / 2);
            }
        }
    }
    // The legend: a row per curve shown, as high as "T", a box in the curve's colour.
    dc.SetFont(l.small);
    std::vector<KorvoLegendRow> rows;
    // Plot pens count from 1 and the colours start at kPlot1, so pen 1 maps to kPlot1 and pen 6 to
    // kPlot1 + 5. DrawCurves offsets its pens the same way, which keeps legend and curve in step.
    for (const auto& row : model_.Legend(*data_)) rows.push_back({row.text, KorvoColors::kPlot1 + row.plotPen - 1});
    DrawLegendRows(dc, l, rows, dc.GetTextExtent(wxS("T")).y);
}

// Expects the mapper to be set to the left axis on entry, as it is changed only for a curve on the
// right axis.
void CDisplaceView::DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) {
    const Axes& a = CurrentAxes();
    const double x0 = World(a.xmin, a.logX), x1 = World(a.xmax, a.logX);
    const bool rightDrawable = KorvoAxisDrawable(model_.y2min, model_.y2max, model_.logY);
    for (const auto& curve : model_.Curves(*data_)) {
        if (curve.rightAxis) {
            // Skipping comes before the mapper is changed, so there is nothing to put back.
            if (!rightDrawable) continue;
            m.SetWorldRect(x0, World(model_.y2min, model_.logY), x1, World(model_.y2max, model_.logY));
        }
        dc.SetPen(PenSet().Pen(kKorvoPenPlot1 + curve.plotPen - 1));
        bool first = true;
        for (const auto& p : curve.points) {
            // The first point only places the pen; without it the line would start where the
            // previous curve ended. A curve of one point therefore has no line segment.
            if (first) m.MoveTo(p.first, p.second);
            else m.LineTo(p.first, p.second);
            first = false;
        }
        // Put back the left axis, or whatever is drawn next with this mapper would be scaled in
        // millimetres.
        if (curve.rightAxis) m.SetWorldRect(x0, World(a.ymin, a.logY), x1, World(a.ymax, a.logY));
    }
}

void CDisplaceView::DrawReadout(wxDC& dc, const PlotLayout& l) {
    const auto lines = model_.ReadOut(*data_);
    const int clientBottom = l.bottom.y + l.bottom.height;
    for (std::size_t k = 0; k < lines.size() && k < 2; ++k) {
        // An empty line still keeps its row, so the other one does not move.
        if (lines[k].empty()) continue;
        const wxString text = wxString::FromUTF8(lines[k]);
        const int cy = dc.GetTextExtent(text).y;
        // With a text height of 16 the first line starts 34 pixels above the bottom edge and the
        // second 18.
        dc.DrawText(text, l.plot.x, clientBottom - (k == 0 ? 2 : 1) * cy - cy / 8);
    }
}

bool CDisplaceView::RunSetupDialog() {
    CDisplaceViewPar dlg(this, this);
    // Only OK counts as accepted; any other way of closing returns false.
    return dlg.ShowModal() == wxID_OK;
}

// ---- the setup dialog

CDisplaceViewPar::CDisplaceViewPar(wxWindow* parent, CDisplaceView* graph)
    : KorvoGraphSetupDlg(parent, kTemplateId, wxS("Distortion/displacement graph setup"), graph) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    // Each call fills exactly two cells, a label and its edit, which keeps the two-column grid
    // paired.
    auto edit = [&](int id, const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(80, -1)));
    };
    edit(kDistTop, "Distortion\n(%)");
    edit(kDisplTop, "Displacement\n(mm)");
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Num\ndecades")), 0, wxALIGN_CENTER_VERTICAL);
    auto* decades = new wxChoice(this, kDecades);
    // These seven choices match the range of 1 to 7 to which the model's Rescale limits the
    // decades.
    for (const wxChar* n : {wxS("1"), wxS("2"), wxS("3"), wxS("4"), wxS("5"), wxS("6"), wxS("7")}) decades->Append(n);
    grid->Add(decades);
    edit(kHigh, "High (V)");
    edit(kLow, "Low (V)");
    auto* fields = new wxBoxSizer(wxVERTICAL);
    fields->Add(grid, 0, wxBOTTOM, 8);
    for (auto [id, label] : {std::pair<int, const char*>{kLogX, "Log X-axis"}, {kLogY, "Log Y-axis"},
                             {kShowD2D3, "Show 2nd and 3rd harmonic distortions"}})
        fields->Add(new wxCheckBox(this, id, wxString::FromUTF8(label)), 0, wxBOTTOM, 4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fields, 0, wxALL, 8);
    top->Add(MakeButtons(), 0, wxALL, 8);
    SetSizerAndFit(top);
    // Comes last because the controls must exist before they can be filled.
    ShowValues(*DisplaceViewSetupGet());
}

// The returned entries point into v, so v must live as long as they are used.
KorvoGraphSetupDlg::Fields CDisplaceViewPar::FieldsOf(DisplaceViewSetup& v) {
    return {{{kDistTop, 0.0001f, 100.0f, &v.DisplacementDistTop},
             {kDisplTop, 0.001f, 1000.0f, &v.DisplacementDisplTop},
             {kHigh, 1e-6f, 1000.0f, &v.DisplacementVoltHigh},
             {kLow, 0.0f, 1000.0f, &v.DisplacementVoltLow}},
            {{kLogX, &v.DisplacementLogXaxis}, {kLogY, &v.DisplacementLogYaxis}, {kShowD2D3, &v.DisplacementShowD2D3}},
            kDecades,
            &v.DisplacementNumDecadesYaxis};
}

void CDisplaceViewPar::ShowValues(const DisplaceViewSetup& v) {
    // FieldsOf needs a structure it may write to, so a const argument is copied first.
    DisplaceViewSetup shown = v;
    ShowFields(FieldsOf(shown));
}

bool CDisplaceViewPar::Read(DisplaceViewSetup& v) {
    // Everything is read into a copy and handed over only at the end, so a refused value leaves v
    // unchanged. The low and high check runs only once all fields have been read, as it would
    // otherwise judge old values.
    DisplaceViewSetup r = v;
    if (!ReadFields(FieldsOf(r)) || Refused(DisplaceSetupCheck(r))) return false;
    v = r;
    return true;
}

// Reads straight into the live settings, which relies on Read changing them completely or not at
// all.
bool CDisplaceViewPar::Store() { return Read(*DisplaceViewSetupGet()); }
