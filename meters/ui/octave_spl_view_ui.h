// The octave meter's graph: the record's ten bands and the visible overlays
// over 16 Hz … 20 kHz, the chosen rating scheme's curves with their labels, a
// band cursor with its read-out; draws OctaveSplViewModel and maps keys and
// mouse onto it. Its setup dialog (top and range) is COctSplViewParams.
#pragma once

#include <filesystem>
#include <functional>

#include <wx/dialog.h>

#include "meters/ui/band_graph_ui.h"
#include "meters/octave_spl_view_model.h"

class wxTextCtrl;

class COctaveSplView : public BandGraphWindow {
public:
    // Rating type and axis from the settings (theOctSplParams in the program).
    explicit COctaveSplView(OctSplParams& settings);

    // Shows the record and redraws.
    void SetData(COctaveSplData* record);
    void Draw(wxDC& dc, const wxRect& area) override;

    int CursorCount() const override;
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.ShiftTop(s); }
    void VerticalZoom(int d) override { model.ZoomRange(d); }
    void FitVertical() override { model.FitRange(); }
    std::vector<FooterOverlay> FooterOverlays() const override;

    // The record and its visible overlays as text or CSV; false after "Can't create the file".
    bool ExportText(const std::filesystem::path& path) const;
    bool ExportCsv(const std::filesystem::path& path) const;

    OctaveSplViewModel model;

private:
    CPlotMapper mapper_;
};

// "Octave Noise Rating Graph Setup": the level axis' top and range.
class COctSplViewParams : public wxDialog {
public:
    enum : int { kTemplateId = 270, kTop = 1045, kRange = 1043, kUpdate = 1204, kDefault = 1111 };

    // apply: what Update, Default and OK do after storing (the graph takes the axis).
    COctSplViewParams(wxWindow* parent, OctSplParams& settings, std::function<void()> apply);

private:
    bool Store();

    OctSplParams& settings_;
    std::function<void()> apply_;
    wxTextCtrl *top_ = nullptr, *range_ = nullptr;
};
