#include "meters/octave_spl_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/band_graph_ui.h"
#include "meters/band_meter_exports.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "shell/ui/dialog_range.h"

COctaveSplView::COctaveSplView(OctSplParams& settings)
    : BandGraphWindow("OctaveSplGraphCtrlClass"), model(settings) {
    InitNoiseRatingTables();
}

void COctaveSplView::SetData(COctaveSplData* record) {
    model.SetData(record);
    Redraw();
}

int COctaveSplView::BandCount() const {
    return model.record ? std::clamp<int>(model.record->bandCount, 0, COctaveSplData::kMaxBands) : 0;
}

std::vector<GraphWindow::FooterOverlay> COctaveSplView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    for (const auto& r : SorvOctSplOverlaysGet().records)
        if (r->visible) list.push_back({r->name, ColorRefToWx(Colors().OverlayColor(r->colorIndex))});
    return list;
}

bool COctaveSplView::ExportText(const std::filesystem::path& path) const {
    return model.record && OctSplExportText(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

bool COctaveSplView::ExportCsv(const std::filesystem::path& path) const {
    return model.record && OctSplExportCsv(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

void COctaveSplView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    DrawBandGraphAxes(dc, *this, l, area, mapper_, "Octave SPL", "dB", model.bottom, model.top);

    // Rating curves and their labels, then the record and the visible overlays.
    mapper_.SetClip();
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(ColorRefToWx(Colors().windowFrame2));
    for (const auto& curve : model.RatingCurves()) {
        Polyline(curve.points);
        if (curve.label.empty() || curve.points.empty()) continue;
        const auto& last = curve.points.back();
        if (!model.CurveLabelShown(last.second)) continue;
        const wxSize e = dc.GetTextExtent(curve.label);
        dc.DrawText(curve.label, mapper_.WorldToPixelX(last.first) + 4, mapper_.WorldToPixelY(last.second) - e.y / 2);
    }
    if (model.record) {
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        Polyline(model.CurvePoints(*model.record));
        for (const auto& r : SorvOctSplOverlaysGet().records) {
            if (!r->visible) continue;
            dc.SetPen(Pens().Overlay(((r->colorIndex % kOverlayColorCount) + kOverlayColorCount) % kOverlayColorCount));
            Polyline(model.CurvePoints(*r));
        }
    }
    mapper_.ResetClip();

    // Cursor and its read-out.
    if (BandCount() > 0) {
        model.cursor = cursor;
        cursor = model.ClampCursor();
        DrawBandCursor(dc, area, model.record->bandFreqs[cursor], model.CursorReadout(), WindowColor(3));
    }
    FinishBandGraph(dc);
}

// ---- COctSplViewParams ----

COctSplViewParams::COctSplViewParams(wxWindow* parent, OctSplParams& settings, std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, "Octave Noise Rating Graph Setup"), settings_(settings), apply_(std::move(apply)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(top_);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(range_);
    top->Add(fields, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, "Default"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, "Update"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnTop)));
    range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnRange)));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        settings_.magnTop = 100;
        settings_.magnRange = 100;
        top_->ChangeValue("100");
        range_->ChangeValue("100");
        if (apply_) apply_();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool COctSplViewParams::Store() {
    double top = 0, range = 0;
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range)) return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    if (apply_) apply_();
    return true;
}
