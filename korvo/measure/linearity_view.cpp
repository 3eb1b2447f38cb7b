#include "korvo/measure/linearity_view.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"

CLinearityView::CLinearityView()
    : KorvoGraphWindow(KorvoGraphKind::Linearity),
      model_(LinearityViewSetupGet()),
      data_(&KorvoLinearityData()),
      curves_(&KorvoLinearityCurves()) {}

void CLinearityView::LoadSetup() { model_.LoadSetup(); }

int CLinearityView::AddOverlay() { return LinearityAddOverlay(*curves_, *data_); }

int CLinearityView::ReplaceOverlay(int index) { return LinearityReplaceOverlay(*curves_, index, *data_); }

bool CLinearityView::FitExcitationRange() {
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
    model_.LoadSetup();
    cursor = data_->cursor;
    KorvoGraphWindow::Draw(dc, area);
}

int CLinearityView::PointCount() const { return std::clamp(data_->count, 0, kKorvoSubPoints); }

double CLinearityView::PointX(int i) const {
    const float e = data_->excitationV[i];
    // A point without place keeps its cursor line at the left edge.
    if (!(std::isfinite(e) && e > 0.0f)) return CurrentAxes().xmin;
    return model_.LogMode() ? double(e) : 20.0 * std::log10(double(e));
}

int CLinearityView::FindPoint(double x) const {
    if (PointCount() == 0) return -1;
    const float volts = model_.LogMode() ? static_cast<float>(x) : static_cast<float>(std::pow(10.0, x / 20.0));
    return data_->FindCursor(volts);
}

void CLinearityView::StepCursorByKey(int direction) {
    const int n = PointCount();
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
    const wxString title = "Linearity test";
    const int cy = dc.GetTextExtent(title).y;
    dc.DrawText(title, right - dc.GetTextExtent(title).x, l.plot.y - cy - cy / 4);
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    dc.DrawText(wxString::FromUTF8(model_.YTitle()), l.plot.x + 4, l.plot.y - cy - cy / 4);
    dc.SetTextForeground(WindowColor(2));
    const wxString xTitle = wxString::FromUTF8(model_.XTitle());
    dc.DrawText(xTitle, right - dc.GetTextExtent(xTitle).x, XTitleTop(l));

    const int h = dc.GetTextExtent("T").y;
    if (h <= 0) return;
    const auto rows = model_.Legend(*data_, *curves_, l.plot.height / h);
    if (rows.empty()) return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(GraphBackground());
    dc.SetTextForeground(ColorRefToWx(Word(KorvoColors::kGrid)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int top = l.plot.y + static_cast<int>(k) * h;
        // An overlay's box takes the colour its curve is drawn in (overlay 1 in a single-colour scheme).
        const int word = rows[k].colorWord;
        const ColorRef box = word >= KorvoColors::kOverlay1 ? Scheme().Overlay(word - KorvoColors::kOverlay1) : Word(word);
        dc.SetBrush(wxBrush(ColorRefToWx(box)));
        dc.DrawRectangle(l.plot.x + 6, top + 5, 6, 6);
        dc.DrawText(wxString::FromUTF8(rows[k].text), l.plot.x + 16, top);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void CLinearityView::DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) {
    // An empty current curve hides the overlays too.
    if (PointCount() == 0) return;
    auto polyline = [&](const LinearityKorvoData& c) {
        bool first = true;
        for (int i = 0; i < std::clamp(c.count, 0, kKorvoSubPoints); ++i) {
            double x, y;
            if (!model_.Point(c.excitationV[i], c.responseV[i], x, y)) continue;
            if (first) m.MoveTo(x, y);
            else m.LineTo(x, y);
            first = false;
        }
    };
    dc.SetPen(PenSet().Pen(kKorvoPenPlot1));
    polyline(*data_);
    for (const auto& o : *curves_) {
        if (!o || !o->shown) continue;
        const int k = ((o->colorIndex % kKorvoOverlayColors) + kKorvoOverlayColors) % kKorvoOverlayColors;
        dc.SetPen(PenSet().Pen(kKorvoPenOverlay1 + k));
        polyline(*o);
    }
}

void CLinearityView::DrawReadout(wxDC& dc, const PlotLayout& l) {
    const std::string text = model_.ReadOut(*data_);
    if (!text.empty()) dc.DrawText(wxString::FromUTF8(text), l.plot.x, l.plot.y + l.plot.height + l.h + l.h / 2);
}

bool CLinearityView::RunSetupDialog() {
    CLinearityViewPar dlg(this, this);
    if (dlg.ShowModal() != wxID_OK) return false;
    LoadSetup();
    return true;
}

// ---- the setup dialog

CLinearityViewPar::CLinearityViewPar(wxWindow* parent, CLinearityView* graph)
    : wxDialog(parent, kTemplateId, "Linearity graph setup"), graph_(graph) {
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(new wxCheckBox(this, kLogLog, "Show Log V\n  (or dBV)"), 0, wxBOTTOM, 8);
    checks->Add(new wxCheckBox(this, kRelative, "Show relative\n    (dB V/V)"), 0);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (auto [id, label] : {std::pair<int, const char*>{kYmax, "Ymax (dBV)"}, {kYmin, "Ymin (dBV)"},
                             {kXmax, "Xmax (dBV)"}, {kXmin, "Xmin (dBV)"}}) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1)));
    }
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (auto [id, text] : {std::pair<int, const char*>{wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}, {kUpdate, "Update"},
                            {kDefault, "Default"}})
        buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(checks, 0, wxALL, 8);
    top->Add(grid, 0, wxALL, 8);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!Store() || !graph_) return;
        graph_->LoadSetup();
        graph_->Rescale();
        graph_->Refresh(false);
    }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(*LinearityViewSetupDefault()); }, kDefault);
    ShowValues(*LinearityViewSetupGet());
}

wxTextCtrl* CLinearityViewPar::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxCheckBox* CLinearityViewPar::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }

void CLinearityViewPar::ShowValues(const LinearityViewSetup& v) {
    Check(kLogLog)->SetValue(v.LinearityLogLog != 0);
    Check(kRelative)->SetValue(v.LinearityRelResp != 0);
    DlgShowFloat(Edit(kYmax), v.LinearityDBymax);
    DlgShowFloat(Edit(kYmin), v.LinearityDBymin);
    DlgShowFloat(Edit(kXmax), v.LinearityDBxmax);
    DlgShowFloat(Edit(kXmin), v.LinearityDBxmin);
}

bool CLinearityViewPar::Read(LinearityViewSetup& v) {
    LinearityViewSetup r = v;
    if (!DlgReadFloat(Edit(kYmax), -kLimit, kLimit, r.LinearityDBymax) ||
        !DlgReadFloat(Edit(kYmin), -kLimit, kLimit, r.LinearityDBymin) ||
        !DlgReadFloat(Edit(kXmax), -kLimit, kLimit, r.LinearityDBxmax) ||
        !DlgReadFloat(Edit(kXmin), -kLimit, kLimit, r.LinearityDBxmin))
        return false;
    r.LinearityLogLog = Check(kLogLog)->GetValue() ? 1 : 0;
    r.LinearityRelResp = Check(kRelative)->GetValue() ? 1 : 0;
    const std::string refusal = LinearitySetupCheck(r);
    if (!refusal.empty()) {
        plat::MessageBox(refusal, plat::kBoxOk | plat::kBoxIconWarning, this);
        return false;
    }
    v = r;
    return true;
}

bool CLinearityViewPar::Store() { return Read(*LinearityViewSetupGet()); }
