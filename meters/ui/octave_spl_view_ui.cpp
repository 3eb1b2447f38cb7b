/*
 * Draws the octave graph and holds the small dialog that sets its level axis. Draw lays out the
 * plot, sets the mapper to a logarithmic frequency axis and the model's level range, then paints
 * grid, rating curves, record, overlays and cursor in that order. The mapper keeps that scale
 * afterwards, and mouse positions are turned into bands with it. The setup dialog writes to the
 * shared settings and calls back so that the graph takes them over.
 */
#include "meters/ui/octave_spl_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/ui/band_graph_ui.h"
#include "meters/band_meter_exports.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

COctaveSplView::COctaveSplView(OctSplParams& settings) : BandGraphWindow("OctaveSplGraphCtrlClass"), model(settings) {
    // The rating tables are filled before any drawing can ask the model for rating curves.
    InitNoiseRatingTables();
}

void COctaveSplView::SetData(COctaveSplData* record) {
    model.SetData(record);
    Redraw();
}

int COctaveSplView::CursorCount() const {
    // The count is limited to the array's size because the cursor indexes the band arrays with it;
    // no record means no cursor.
    return model.record ? std::clamp<int>(model.record->bandCount, 0, COctaveSplData::kMaxBands) : 0;
}

int COctaveSplView::CursorFromPoint(const wxPoint& p) const {
    if (!model.record) return -1;
    // The x axis is in log10 of the frequency, so the power of ten gives Hz back: a world x of 3
    // is 1000 Hz. The mapper's scale is the one set by the last Draw.
    return model.CursorFromFrequency(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
}

std::vector<GraphWindow::FooterOverlay> COctaveSplView::FooterOverlays() const {
    return VisibleOverlays(SorvOctSplOverlaysGet());
}

bool COctaveSplView::ExportText(const std::filesystem::path& path) const {
    // The writer's non-zero result means success; without a record it isn't called.
    return model.record && OctSplExportText(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

bool COctaveSplView::ExportCsv(const std::filesystem::path& path) const {
    return model.record && OctSplExportCsv(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

void COctaveSplView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    DrawBandGraphTitles(*this, dc, area, "Octave SPL", "dB", "Frequency band (Hz)");
    mapper_.SetDeviceRect(&dc, l.plot);
    // Both ends are given as log10, so points drawn through this mapper need log10 frequencies
    // too.
    mapper_.SetWorldRect(std::log10(kBandGraphLowHz), model.bottom, std::log10(kBandGraphHighHz), model.top);

    // The plot's height decides how finely the level grid is divided; a height of 405 pixels
    // passes 40.
    DrawBandLevelGrid(*this, dc, mapper_, model.bottom, model.top, model.SubGridParts(l.plot.height / 10));
    DrawBandFrequencyGrid(*this, dc, mapper_);

    // Rating curves and their labels, then the record and the visible overlays.
    mapper_.SetClip();
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(ColorRefToWx(Colors().windowFrame2));
    for (const auto& curve : model.RatingCurves()) {
        DrawWorldPolyline(mapper_, curve.points);
        // The label sits at the curve's last point, so a curve without points must be left before
        // back() is called.
        if (curve.label.empty() || curve.points.empty()) continue;
        const auto& last = curve.points.back();
        if (!model.CurveLabelShown(last.second)) continue;
        const wxString label = wxString::FromUTF8(curve.label);
        const wxSize e = dc.GetTextExtent(label);
        // Placed 4 pixels right of the curve's end and centred on it: text 16 pixels high starts 8
        // above the point.
        dc.DrawText(label, mapper_.WorldToPixelX(last.first) + 4, mapper_.WorldToPixelY(last.second) - e.y / 2);
    }
    if (model.record) {
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        DrawWorldPolyline(mapper_, model.CurvePoints(*model.record));
        for (const auto& r : SorvOctSplOverlaysGet().records) {
            if (!r->visible) continue;
            // C++ keeps the sign in a remainder, so the count is added and the remainder taken
            // again. With 8 colours, an index of -1 gives -1, then 7, and 10 gives 2.
            dc.SetPen(Pens().Overlay(((r->colorIndex % kOverlayColorCount) + kOverlayColorCount) % kOverlayColorCount));
            DrawWorldPolyline(mapper_, model.CurvePoints(*r));
        }
    }
    // The clip ends before the cursor is drawn, as it was meant only for curves that leave the
    // plot.
    mapper_.ResetClip();

    if (model.record && CursorCount() > 0) {
        model.cursor = cursor;
        // The model clamps the cursor to the record, which may have fewer bands than the one
        // before; only then may it index bandFreqs.
        cursor = model.ClampCursor();
        DrawBandCursor(*this, dc, mapper_, area, std::log10(model.record->bandFreqs[cursor]), model.CursorReadout());
    }
    FinishBandGraph(*this, dc);
}

// ---- COctSplViewParams ----

COctSplViewParams::COctSplViewParams(wxWindow* parent, OctSplParams& settings, std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, wxS("Octave Noise Rating Graph Setup")), settings_(settings), apply_(std::move(apply)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, wxS("Magnitude top (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, wxS(""), wxDefaultPosition, wxSize(90, -1));
    fields->Add(top_);
    fields->Add(new wxStaticText(this, wxID_ANY, wxS("Magnitude range (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, wxS(""), wxDefaultPosition, wxSize(90, -1));
    fields->Add(range_);
    top->Add(fields, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnTop)));
    range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnRange)));

    // Default stores and applies 100 dB for both at once and leaves the dialog open; Cancel
    // afterwards keeps them.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        settings_.magnTop = 100;
        settings_.magnRange = 100;
        top_->ChangeValue(wxS("100"));
        range_->ChangeValue(wxS("100"));
        if (apply_) apply_();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // OK closes only if both fields were accepted, so a bad number keeps the dialog open for
        // correction.
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool COctSplViewParams::Store() {
    double top = 0, range = 0;
    // Both fields are read into locals first, so a bad range doesn't leave a new top stored beside
    // the old range. The range's minimum of 1 keeps the axis from having no height.
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range)) return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    if (apply_) apply_();
    return true;
}
