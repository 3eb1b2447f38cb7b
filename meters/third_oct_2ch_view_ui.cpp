/*
 * Draws the two-channel level graph and runs the dialog that sets its axis and display mode. The
 * window leaves curves, axis limits and cursor rules to its view model and adds the layout, pens
 * and clipping. Overlays come from the list behind SorvThirdOct2ChOverlaysGet, and both the footer
 * and the curves choose colours through OverlayPen. The dialog writes into the settings object it
 * was given and then calls its apply callback, which gives the owner the chance to update the
 * graph.
 */
#include "meters/third_oct_2ch_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/band_graph_ui.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/third_oct_2ch_data.h"
#include "shell/ui/dialog_range.h"

// The position in this list is the displayMode value, so the order must stay that of the cases in
// the view model's Curves and Title.
const char* const kChLevelsDisplayModes[5] = {"LEFT input level", "RIGHT input level", "LEFT and RIGHT levels",
                                              "LEFT / RIGHT level", "RIGHT / LEFT level"};

CThirdOct2ChView::CThirdOct2ChView(ChLevelsParams& settings)
    : BandGraphWindow("Oct2ChGraphCtrlClass"), model(settings) {}

void CThirdOct2ChView::SetData(CThirdOct2ChData* record) {
    model.SetData(record);
    Redraw();
}

void CThirdOct2ChView::ApplySettings() {
    model.ApplySettings();
    Refresh(false);
}

int CThirdOct2ChView::BandCount() const {
    return model.record ? std::clamp<int>(model.record->bandCount, 0, CThirdOct2ChData::kMaxBands) : 0;
}

std::vector<GraphWindow::FooterOverlay> CThirdOct2ChView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    const auto& overlays = SorvThirdOct2ChOverlaysGet();
    // k also counts hidden overlays, so hiding one does not recolour the others: overlay 1 keeps
    // pens 2 and 3 whether overlay 0 shows or not.
    for (int k = 0; k < overlays.Count(); ++k)
        if (overlays[k].visible)
            list.push_back({overlays[k].name,
                            ColorRefToWx(Colors().OverlayColor(ThirdOct2ChViewModel::OverlayPen(k, false)))});
    return list;
}

void CThirdOct2ChView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    // The title and axis limits are taken from the model at each paint, so after a model change a
    // refresh is enough.
    DrawBandGraphAxes(dc, *this, l, area, mapper_, wxString::FromUTF8(model.Title()), "dB", model.bottom,
                      model.top);

    // The record's curves of the display mode, then every visible overlay's.
    mapper_.SetClip();
    const auto draw = [this, &dc](const CThirdOct2ChData& r, int which, const wxPen& pen) {
        dc.SetPen(pen);
        Polyline(model.StepCurve(r, which));
    };
    // Overlays are drawn only while a record is attached, and after its curves, so they lie on top
    // of them.
    if (model.record) {
        // Only the right curve uses kPlot2; the left curve and both difference curves use kPlot1.
        for (int which : model.Curves())
            draw(*model.record, which,
                 Pens().Pen(which == ThirdOct2ChViewModel::kRight ? GraphPenSet::kPlot2 : GraphPenSet::kPlot1));
        const auto& overlays = SorvThirdOct2ChOverlaysGet();
        for (int k = 0; k < overlays.Count(); ++k) {
            if (!overlays[k].visible) continue;
            for (int which : model.Curves())
                draw(overlays[k], which,
                     Pens().Overlay(ThirdOct2ChViewModel::OverlayPen(k, which == ThirdOct2ChViewModel::kRight)));
        }
    }
    mapper_.ResetClip();

    // Cursor and its read-out.
    if (BandCount() > 0) {
        // The window's cursor goes to the model, is clamped there and comes back. The index below
        // is then inside the record, and CursorReadout, which reads model.cursor, names the same
        // band. Cursor 29 on a record of 10 bands becomes 9.
        model.cursor = cursor;
        cursor = model.ClampCursor();
        DrawBandCursor(dc, area, model.record->bandFreqs[cursor], model.CursorReadout(), WindowColor(2));
    }
    FinishBandGraph(dc);
}

// ---- CDlgChLevelsPar ----

CDlgChLevelsPar::CDlgChLevelsPar(wxWindow* parent, ChLevelsParams& settings, const ChLevelsParams& defaults,
                                 std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, "1/3 octave level graph"),
      settings_(settings),
      defaults_(defaults),
      apply_(std::move(apply)) {
    // The dialog owns its child controls and the sizer set on it, so nothing made here with new is
    // deleted by hand.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(top_);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(range_);
    fields->Add(new wxStaticText(this, wxID_ANY, "Display"), 0, wxALIGN_CENTER_VERTICAL);
    wxString modes[5];
    for (int i = 0; i < 5; ++i) modes[i] = kChLevelsDisplayModes[i];
    mode_ = new wxComboBox(this, kDisplayMode, "", wxDefaultPosition, wxSize(190, -1), 5, modes, wxCB_READONLY);
    fields->Add(mode_);
    sizer->Add(fields, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, "Default"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, "Update"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(sizer);
    ShowValues(settings_.magnTop, settings_.magnRange, settings_.displayMode);

    // Default stores and applies at once, as Update does, so a later Cancel does not bring the
    // earlier values back.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowValues(defaults_.magnTop, defaults_.magnRange, defaults_.displayMode);
        Store();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A refused number keeps the dialog open for correction.
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

void CDlgChLevelsPar::ShowValues(double top, double range, int mode) {
    // ChangeValue, unlike SetValue, sends no text event.
    top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", top)));
    range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", range)));
    mode_->SetSelection(std::clamp(mode, 0, 4));
}

bool CDlgChLevelsPar::Store() {
    double top = 0, range = 0;
    // Both fields are read into locals before a setting is touched, so a bad range cannot leave a
    // new top stored with the old range. The limit of 400 is the full span from −200 to 200.
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range)) return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    // GetSelection is −1 when nothing is selected; the stored mode is then kept.
    if (mode_->GetSelection() >= 0) settings_.displayMode = mode_->GetSelection();
    if (apply_) apply_();
    return true;
}
