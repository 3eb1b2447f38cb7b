/*
 * Draws the linearity curve with its overlays and moves its cursor, through methods that override
 * those of the base window. Coordinates and texts come from the model, while the curve, its cursor
 * and the overlay list are shared objects reached by pointer. In log mode the axes and cursor
 * positions are in volts but the curve mapper gets log10 values; in dB mode both use dB. The setup
 * dialog changes the shared view settings, after which the view has to load them again.
 */
#include "korvo/measure/linearity_view.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The view keeps pointers to the process-wide curve and overlay list and does not own them, so
// changes made elsewhere show at the next paint.
CLinearityView::CLinearityView()
    : KorvoGraphWindow(KorvoGraphKind::Linearity),
      model_(LinearityViewSetupGet()),
      data_(&KorvoLinearityData()),
      curves_(&KorvoLinearityCurves()) {}

void CLinearityView::LoadSetup() { model_.LoadSetup(); }

int CLinearityView::AddOverlay() { return LinearityAddOverlay(*curves_, *data_); }

int CLinearityView::ReplaceOverlay(int index) { return LinearityReplaceOverlay(*curves_, index, *data_); }

bool CLinearityView::FitExcitationRange() {
    // The model reloads the settings itself before it compares, so no LoadSetup call is needed
    // here.
    const bool changed = model_.FitExcitationRange(*data_);
    if (changed) Rescale();
    return changed;
}

KorvoGraphWindow::Axes CLinearityView::ReadAxes() const {
    // The model's world is log10 of the limits' voltages, or the dB limits:
    // on log axes the base takes log10 of the voltages itself.
    Axes a;
    double x0, y0, x1, y1;
    model_.World(x0, y0, x1, y1);
    a.logX = a.logY = model_.LogMode();
    if (a.logX) {
        // Undoes the model's log10: a limit of -20 dB arrives as -1 and leaves as 0.1 V.
        x0 = std::pow(10.0, x0), x1 = std::pow(10.0, x1);
        y0 = std::pow(10.0, y0), y1 = std::pow(10.0, y1);
    }
    a.xmin = x0, a.xmax = x1, a.ymin = y0, a.ymax = y1;
    return a;
}

std::vector<KorvoAxisLine> CLinearityView::XAxisLines(const PlotLayout& l) const {
    const Axes& a = CurrentAxes();
    return a.logX ? KorvoLogAxisLines(a.xmin, a.xmax, FineXLabels(l))
                  : KorvoLinearAxisLines(a.xmin, a.xmax, kKorvoHorizontalDivisions);
}

void CLinearityView::Draw(wxDC& dc, const wxRect& area) {
    // Loading comes before the base class paints, so that titles, points and read-out of this
    // paint share the same flags. The curve record holds the real cursor; the window's member is a
    // copy refreshed here.
    model_.LoadSetup();
    cursor = data_->cursor;
    KorvoGraphWindow::Draw(dc, area);
}

int CLinearityView::PointCount() const { return std::clamp(data_->count, 0, kKorvoSubPoints); }

// Gives the position in axis units, the reverse of the conversion in FindPoint: 10 V is 10 on a
// log axis and 20 on a dB axis.
double CLinearityView::PointX(int i) const {
    const float e = data_->excitationV[i];
    // A point without place keeps its cursor line at the left edge.
    if (!(std::isfinite(e) && e > 0.0f)) return CurrentAxes().xmin;
    return model_.LogMode() ? double(e) : 20.0 * std::log10(double(e));
}

int CLinearityView::FindPoint(double x) const {
    // An empty curve has no point to find, which -1 reports.
    if (PointCount() == 0) return -1;
    const float volts = model_.LogMode() ? static_cast<float>(x) : static_cast<float>(std::pow(10.0, x / 20.0));
    return data_->FindCursor(volts);
}

void CLinearityView::StepCursorByKey(int direction) {
    const int n = PointCount();
    // The cursor stops at the ends: with five points it stays within 0 and 4.
    if (direction < 0 && data_->cursor > 0) --data_->cursor;
    else if (direction > 0 && data_->cursor < n - 1) ++data_->cursor;
    cursor = data_->cursor;
    Redraw();
}

void CLinearityView::DrawLegend(wxDC& dc, const PlotLayout& l) {
    // Titles: "Linearity test" right-aligned above the plot, the y title at its left.
    const int right = l.plot.x + l.plot.width;
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxS("Linearity test");
    const int cy = dc.GetTextExtent(title).y;
    dc.DrawText(title, right - dc.GetTextExtent(title).x, l.plot.y - cy - cy / 4);
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    dc.DrawText(wxString::FromUTF8(model_.YTitle()), l.plot.x + 4, l.plot.y - cy - cy / 4);
    dc.SetTextForeground(WindowColor(2));
    const wxString xTitle = wxString::FromUTF8(model_.XTitle());
    dc.DrawText(xTitle, right - dc.GetTextExtent(xTitle).x, XTitleTop(l));

    const int h = dc.GetTextExtent(wxS("T")).y;
    // Guards the division below, which turns the plot height into a number of legend rows: 200
    // pixels at 13 per row leave room for 15.
    if (h <= 0) return;
    const auto rows = model_.Legend(*data_, *curves_, l.plot.height / h);
    DrawLegendRows(dc, l, rows, h);
}

void CLinearityView::DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) {
    auto polyline = [&](const LinearityKorvoData& c) {
        // Tracks whether the line has begun, because the first point may be one that cannot be
        // drawn. Points without a place are skipped and leave no gap: with the middle one of three
        // missing, the line runs from the first straight to the third.
        bool first = true;
        for (int i = 0; i < std::clamp(c.count, 0, kKorvoSubPoints); ++i) {
            double x, y;
            if (!model_.Point(c.excitationV[i], c.responseV[i], x, y)) continue;
            if (first) m.MoveTo(x, y);
            else m.LineTo(x, y);
            first = false;
        }
    };
    // The overlays go through the same lambda as the current curve, so they follow the present
    // axis mode and relative flag.
    DrawCurveAndOverlays(dc, *data_, *curves_, polyline);
}

void CLinearityView::DrawReadout(wxDC& dc, const PlotLayout& l) {
    DrawReadoutText(dc, l, model_.ReadOut(*data_));
}

bool CLinearityView::RunSetupDialog() {
    CLinearityViewPar dlg(this, this);
    if (dlg.ShowModal() != wxID_OK) return false;
    // The dialog stores into the shared settings, while the model still holds its earlier copy.
    LoadSetup();
    return true;
}

// ---- the setup dialog

CLinearityViewPar::CLinearityViewPar(wxWindow* parent, CLinearityView* graph)
    : KorvoGraphSetupDlg(parent, kTemplateId, wxS("Linearity graph setup"), graph), view_(graph) {
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(new wxCheckBox(this, kLogLog, wxS("Show Log V\n  (or dBV)")), 0, wxBOTTOM, 8);
    checks->Add(new wxCheckBox(this, kRelative, wxS("Show relative\n    (dB V/V)")), 0);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (auto [id, label] : {std::pair<int, const char*>{kYmax, "Ymax (dBV)"}, {kYmin, "Ymin (dBV)"},
                             {kXmax, "Xmax (dBV)"}, {kXmin, "Xmin (dBV)"}}) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(80, -1)));
    }
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(checks, 0, wxALL, 8);
    top->Add(grid, 0, wxALL, 8);
    top->Add(MakeButtons(), 0, wxALL, 8);
    SetSizerAndFit(top);
    // Comes last because the fields are addressed by control id, so the controls have to exist
    // first.
    ShowValues(*LinearityViewSetupGet());
}

// The table holds pointers into v, so v must outlive its use. ShowValues and Read both go through
// it, which keeps each control tied to the same member in both directions.
KorvoGraphSetupDlg::Fields CLinearityViewPar::FieldsOf(LinearityViewSetup& v) {
    return {{{kYmax, -kLimit, kLimit, &v.LinearityDBymax},
             {kYmin, -kLimit, kLimit, &v.LinearityDBymin},
             {kXmax, -kLimit, kLimit, &v.LinearityDBxmax},
             {kXmin, -kLimit, kLimit, &v.LinearityDBxmin}},
            {{kLogLog, &v.LinearityLogLog}, {kRelative, &v.LinearityRelResp}}};
}

void CLinearityViewPar::ShowValues(const LinearityViewSetup& v) {
    // FieldsOf needs a record it may write to, so a local copy stands in for the const argument.
    LinearityViewSetup shown = v;
    ShowFields(FieldsOf(shown));
}

bool CLinearityViewPar::Read(LinearityViewSetup& v) {
    // Reading into a copy leaves v untouched when a field or the limit check fails. Starting from
    // v keeps the members that have no control here.
    LinearityViewSetup r = v;
    if (!ReadFields(FieldsOf(r)) || Refused(LinearitySetupCheck(r))) return false;
    v = r;
    return true;
}

bool CLinearityViewPar::Store() { return Read(*LinearityViewSetupGet()); }

void CLinearityViewPar::Updated() {
    // The view takes the stored values first, so the base class's update already works with the
    // new limits and flags.
    view_->LoadSetup();
    KorvoGraphSetupDlg::Updated();
}
