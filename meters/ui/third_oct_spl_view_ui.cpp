/*
 * Draws one record in either of two pictures, band levels over frequency or specific loudness over
 * Bark, and edits the settings they share. Draw picks the picture from the model's flag, and each
 * branch gives the single mapper its own world coordinates before any curve is drawn. Cursor hits,
 * curves and the cursor line all depend on that mapper, so they follow the picture painted last.
 * The parameter dialog stores its values and then calls back, and ApplyParams is the step that
 * brings the settings into the model.
 */
#include "meters/ui/third_oct_spl_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/ui/band_graph_ui.h"
#include "meters/band_meter_exports.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/third_oct_spl_data.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/graph_helpers.h"

CThirdOctSplView::CThirdOctSplView(Oct3SplParams& settings)
    : BandGraphWindow("OctaveSplGraphCtrlClass"), model(settings) {}

void CThirdOctSplView::AttachData(CThirdOctSplData* record) {
    model.AttachData(record);
    Redraw();
}

void CThirdOctSplView::ApplyParams() {
    // Each mode keeps its own cursor.
    model.Cursor() = cursor;
    model.ApplyParams();
    cursor = model.ClampCursor();
    Refresh(false);
}

int CThirdOctSplView::CursorFromPoint(const wxPoint& p) const {
    if (!model.record) return -1;
    // World x is log10 of the frequency in one mode and a point number in the other, so the model
    // has to interpret it.
    return model.CursorFromX(mapper_.PixelToWorldX(p.x));
}

std::vector<GraphWindow::FooterOverlay> CThirdOctSplView::FooterOverlays() const {
    return VisibleOverlays(SorvThirdOctSplOverlaysGet());
}

bool CThirdOctSplView::ExportText(const std::filesystem::path& path) const {
    // The test on the left keeps a missing record from being dereferenced; the export then returns
    // false, as it does when the writer returns 0.
    return model.record &&
           ThirdOctSplExportText(path, *model.record, SorvThirdOctSplOverlaysGet(), model.specificLoudness) != 0;
}

bool CThirdOctSplView::ExportCsv(const std::filesystem::path& path) const {
    return model.record &&
           ThirdOctSplExportCsv(path, *model.record, SorvThirdOctSplOverlaysGet(), model.specificLoudness) != 0;
}

void CThirdOctSplView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    FillLayout(dc, layout_);
    if (model.specificLoudness) DrawSpecificLoudness(dc, area);
    else DrawLevels(dc, area);
    if (model.record && CursorCount() > 0) {
        // The window holds the position that keys and mouse change. It is limited by the model
        // before CursorX and CursorReadout use it, since the record may have changed since the
        // last paint.
        model.Cursor() = cursor;
        cursor = model.ClampCursor();
        DrawBandCursor(*this, dc, mapper_, area, model.CursorX(), model.CursorReadout());
    }
    FinishBandGraph(*this, dc);
}

void CThirdOctSplView::DrawLevels(wxDC& dc, const wxRect& area) {
    const PlotLayout& l = layout_;
    DrawBandGraphTitles(*this, dc, area, "Third octave SPL", "dB", "Frequency band (Hz)");
    mapper_.SetDeviceRect(&dc, l.plot);
    mapper_.SetWorldRect(std::log10(kBandGraphLowHz), model.bottom, std::log10(kBandGraphHighHz), model.top);
    DrawBandLevelGrid(*this, dc, mapper_, model.bottom, model.top, model.SubGridParts(l.plot.height / 10));
    DrawBandFrequencyGrid(*this, dc, mapper_);
    DrawCurves(dc);
}

void CThirdOctSplView::DrawSpecificLoudness(wxDC& dc, const wxRect& area) {
    const PlotLayout& l = layout_;
    DrawBandGraphTitles(*this, dc, area, "Specific Loudness", "Sone/Bark", "z (Bark)");
    mapper_.SetDeviceRect(&dc, l.plot);
    // x counts the points of the loudness curve, ten to a Bark, so 85 stands for 8.5 Bark. The
    // level axis starts at 0 and needs a soneRange above 0 to have any height.
    mapper_.SetWorldRect(0, 0, ThirdOctSplViewModel::kSpecificCount, model.soneRange);
    DrawBandLevelGrid(*this, dc, mapper_, 0, model.soneRange, model.SubGridParts(l.plot.height / 10));
    // One line per Bark: x = 230 is labelled 23.
    for (int x = 0; x <= 230; x += 10) {
        const int px = mapper_.WorldToPixelX(x);
        dc.DrawLine(px, l.plot.y, px, l.plot.GetBottom() + 1);
        const wxString label = wxString::Format(wxS("%d"), x / 10);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, px - e.x / 2, l.plot.GetBottom() + 1 + e.y / 2);
    }
    DrawCurves(dc);
}

void CThirdOctSplView::DrawCurves(wxDC& dc) {
    if (!model.record) return;
    // Curves may run above or below the chosen level range; the clip cuts them off at the plot
    // frame.
    mapper_.SetClip();
    dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
    DrawWorldPolyline(mapper_, model.CurvePoints(*model.record));
    for (const auto& r : SorvThirdOctSplOverlaysGet().records) {
        if (!r->visible) continue;
        // In C++ the remainder of a negative number is negative, so the count is added and the
        // remainder taken again. With a count of 8, index -3 gives -3, then 5, then 5; index 10
        // gives 2. The pen index is therefore never negative.
        dc.SetPen(Pens().Overlay(((r->colorIndex % kOverlayColorCount) + kOverlayColorCount) % kOverlayColorCount));
        DrawWorldPolyline(mapper_, model.CurvePoints(*r));
    }
    mapper_.ResetClip();
}

// ---- CThirdOctSplViewParams ----

CThirdOctSplViewParams::CThirdOctSplViewParams(wxWindow* parent, Oct3SplParams& settings,
                                               const Oct3SplParams& defaults, std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, wxS("Third octave / Specific Loudness graph parameters")),
      settings_(settings),
      apply_(std::move(apply)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    // Adds a label and its edit box as a pair; the sizer has two columns, so each call fills
    // exactly one row.
    const auto field = [&](const wxString& label, int id) {
        fields->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
        fields->Add(edit);
        return edit;
    };
    top_ = field(wxS("Magnitude top (dB)"), kTop);
    range_ = field(wxS("Magnitude range (dB)"), kRange);
    sone_ = field(wxS("Range (bark/sone)"), kSoneRange);
    top->Add(fields, 0, wxALL, 8);
    specific_ = new wxCheckBox(this, kSpecific, wxS("Show Specific loudness graph"));
    top->Add(specific_, 0, wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    // Fills just the three numbers. The check box is set separately, so Default leaves the choice
    // of graph as it is.
    const auto show = [this](const Oct3SplParams& p) {
        top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", p.magnTop)));
        range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", p.magnRange)));
        sone_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", p.soneRange)));
    };
    show(settings_);
    specific_->SetValue(settings_.showSpecLoudness != 0);

    // defaults is captured by value: the handler runs after the constructor has returned and does
    // not depend on the caller's object.
    Bind(wxEVT_BUTTON, [this, show, defaults](wxCommandEvent&) {
        show(defaults);  // the graph changes on Update or OK
        if (GetParent()) GetParent()->Refresh(false);
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool CThirdOctSplViewParams::Store() {
    double top = 0, range = 0, sone = 0;
    // All three entries must pass before any is stored, so a bad sone range also holds back a
    // changed top. The lower limits keep both axis ranges above zero.
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range) ||
        !DlgReadDouble(sone_, 0.1, 100, sone))
        return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    settings_.soneRange = sone;
    settings_.showSpecLoudness = specific_->GetValue() ? 1 : 0;
    // Called after the settings are written, because the callback reads them. Calling an empty
    // std::function would throw, hence the test.
    if (apply_) apply_();
    return true;
}
