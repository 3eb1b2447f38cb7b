/*
 * Draws the process-wide distortion curve with its overlays, and offers the dialog that edits the
 * graph's axes. The view holds pointers to the shared record and overlay list, so each paint shows
 * their present state. ReadAxes refreshes the model from the settings before passing on its
 * limits, and the drawing methods take their x values, legend rows and read-out from that model.
 * The record's cursor is the leading one; Draw and the key steps copy it into the window's own.
 */
#include "korvo/measure/dist_vstep_view.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDistVStepView::CDistVStepView()
    : KorvoGraphWindow(KorvoGraphKind::DistVStep),
      model_(DistVStepViewSetupGet()),
      data_(&KorvoDistortionData()),
      curves_(&KorvoDistortionCurves()) {}

int CDistVStepView::AddOverlay() { return DistVStepAddOverlay(*curves_, *data_); }

int CDistVStepView::ReplaceOverlay(int index) {
    // The index is tested here because DistVStepReplaceOverlay returns nothing, and the caller
    // needs 0 to learn that no overlay was replaced.
    if (index < 0 || index >= static_cast<int>(curves_->size())) return 0;
    DistVStepReplaceOverlay(*curves_, index, *data_);
    return 1;
}

bool CDistVStepView::FitToData() {
    const bool changed = model_.FitToData(*data_);
    if (changed) Rescale();
    return changed;
}

KorvoGraphWindow::Axes CDistVStepView::ReadAxes() const {
    model_.Rescale();
    Axes a;
    a.xmin = model_.xmin, a.xmax = model_.xmax, a.ymin = model_.ymin, a.ymax = model_.ymax;
    a.logX = model_.logX, a.logY = model_.logY;
    return a;
}

void CDistVStepView::Draw(wxDC& dc, const wxRect& area) {
    cursor = data_->cursor;
    KorvoGraphWindow::Draw(dc, area);
}

int CDistVStepView::PointCount() const { return std::clamp(data_->count, 0, kKorvoSubPoints); }

// The index must lie within PointCount, as the array is read without a check.
double CDistVStepView::PointX(int i) const {
    const double x = model_.XValues(*data_)[i];
    // A point without place keeps its cursor line at the left edge.
    return std::isfinite(x) && (!model_.logX || x > 0.0) ? x : CurrentAxes().xmin;
}

// The const covers only the view: the search may still move the shared record's cursor through
// data_.
int CDistVStepView::FindPoint(double x) const { return model_.FindCursor(*data_, static_cast<float>(x)); }

void CDistVStepView::StepCursorByKey(int direction) {
    // With no points n - 1 is -1, so a cursor at 0 does not move; with 5 points the right key
    // stops at 4.
    const int n = PointCount();
    if (direction < 0 && data_->cursor > 0) --data_->cursor;
    else if (direction > 0 && data_->cursor < n - 1) ++data_->cursor;
    cursor = data_->cursor;
    Redraw();
}

void CDistVStepView::DrawLegend(wxDC& dc, const PlotLayout& l) {
    dc.SetFont(l.small);
    const int h = dc.GetTextExtent(wxS("T")).y;
    // A text height of 0 would make the row count below a division by 0; a plot 200 high with rows
    // of 12 fits 16.
    if (h <= 0) return;
    DrawLegendRows(dc, l, model_.Legend(*data_, *curves_, l.plot.height / h), h);
}

void CDistVStepView::DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) {
    auto polyline = [&](const DistortionKorvoData& c) {
        const float* xs = model_.XValues(c);
        // The flag stays set until a point is really placed, so a curve that opens with
        // unplaceable points still starts with MoveTo. A gap inside is bridged: 1, 0, 3 percent on
        // a log axis gives one line from the first point to the third.
        bool first = true;
        for (int i = 0; i < std::clamp(c.count, 0, kKorvoSubPoints); ++i) {
            // A value not above 0 has no place on a log axis: the point is left out.
            if (!model_.HasPlace(xs[i], c.distortionPct[i])) continue;
            const double x = WorldX(xs[i]), y = WorldY(c.distortionPct[i]);
            if (first) m.MoveTo(x, y);
            else m.LineTo(x, y);
            first = false;
        }
    };
    DrawCurveAndOverlays(dc, *data_, *curves_, polyline);
}

void CDistVStepView::DrawReadout(wxDC& dc, const PlotLayout& l) {
    DrawReadoutText(dc, l, model_.ReadOut(*data_));
}

bool CDistVStepView::RunSetupDialog() {
    CDistVStepViewPar dlg(this, this);
    return dlg.ShowModal() == wxID_OK;
}

// ---- the setup dialog

CDistVStepViewPar::CDistVStepViewPar(wxWindow* parent, CDistVStepView* graph)
    : KorvoGraphSetupDlg(parent, kTemplateId, wxS("Distortion graph setup"), graph) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (auto [id, label] : {std::pair<int, const char*>{kTop, "Distortion (%)"}, {kHigh, "High (V)"},
                             {kLow, "Low (V)"}}) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(80, -1)));
    }
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Num decades")), 0, wxALIGN_CENTER_VERTICAL);
    auto* decades = new wxChoice(this, kDecades);
    for (int k = 1; k <= 7; ++k) decades->Append(wxString::Format(wxS("%d"), k));
    grid->Add(decades);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    for (auto [id, label] : {std::pair<int, const char*>{kLogY, "Log Y-axis"}, {kLogX, "Log X-axis"},
                             {kXMeasured, "X-axis\nmeasured"}})
        checks->Add(new wxCheckBox(this, id, wxString::FromUTF8(label)), 0, wxBOTTOM, 8);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid, 0, wxALL, 8);
    top->Add(checks, 0, wxALL, 8);
    top->Add(MakeButtons(), 0, wxALL, 8);
    SetSizerAndFit(top);
    ShowValues(*DistVStepViewSetupGet());
}

// The result points into v, so v must live as long as the fields are used. The lower limit 1e-7
// shuts out 0, which a log axis cannot show.
KorvoGraphSetupDlg::Fields CDistVStepViewPar::FieldsOf(DistVStepViewSetup& v) {
    return {{{kTop, 1e-7f, 100.0f, &v.VStepDistGrTop},
             {kHigh, 1e-7f, 1000.0f, &v.VStepDistVhigh},
             {kLow, 1e-7f, 1000.0f, &v.VStepDistVlow}},
            {{kLogY, &v.VStepDistlogY}, {kLogX, &v.VStepDistlogX}, {kXMeasured, &v.VStepDistXmeasured}},
            kDecades,
            &v.VStepDistNumDecadesY};
}

void CDistVStepViewPar::ShowValues(const DistVStepViewSetup& v) {
    DistVStepViewSetup shown = v;
    ShowFields(FieldsOf(shown));
}

bool CDistVStepViewPar::Read(DistVStepViewSetup& v) {
    DistVStepViewSetup r = v;
    // The order matters: the limits are compared only after the fields have been read into r. A
    // refusal returns before the copy to v, so the settings are not left half changed.
    if (!ReadFields(FieldsOf(r)) || Refused(DistVStepSetupCheck(r))) return false;
    v = r;
    return true;
}

bool CDistVStepViewPar::Store() { return Read(*DistVStepViewSetupGet()); }
