// The third-octave meter's graph: the record's 30 band levels as a staircase
// over 16 Hz … 20 kHz, or its specific loudness over 0 … 24 Bark, with the
// visible overlays drawn the same way, a cursor with its read-out; draws
// ThirdOctSplViewModel and maps keys and mouse onto it. Its curves are always
// thick. Its setup dialog is CThirdOctSplViewParams.
#pragma once

#include <filesystem>
#include <functional>

#include <wx/dialog.h>

#include "meters/ui/band_graph_ui.h"
#include "meters/third_oct_spl_view_model.h"

class wxCheckBox;
class wxTextCtrl;

class CThirdOctSplView : public BandGraphWindow {
public:
    // Mode, axis and sone range from the settings (theOct3SplParams).
    explicit CThirdOctSplView(Oct3SplParams& settings);

    // Shows the record and redraws at once.
    void AttachData(CThirdOctSplData* record);
    // The mode, axis and sone range again from the settings; invalidates.
    void ApplyParams();
    void Draw(wxDC& dc, const wxRect& area) override;
    bool ThickLines() const override { return true; }

    int CursorCount() const override { return model.CursorCount(); }
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.StepTop(s); }
    void VerticalZoom(int d) override { model.StepRange(d); }
    void FitVertical() override { model.Fit(); }
    std::vector<FooterOverlay> FooterOverlays() const override;

    // The record and its visible overlays (bands, or the specific loudness in
    // that mode) as text or CSV; false after "Can't create the file".
    bool ExportText(const std::filesystem::path& path) const;
    bool ExportCsv(const std::filesystem::path& path) const;

    ThirdOctSplViewModel model;

protected:
    void CursorMoved() override { model.Cursor() = cursor; }

private:
    void DrawLevels(wxDC& dc, const wxRect& area);
    void DrawSpecificLoudness(wxDC& dc, const wxRect& area);
    void DrawCurves(wxDC& dc);

    CPlotMapper mapper_;
};

// "Third octave / Specific Loudness graph parameters": top, range, sone range
// and the mode. Update and OK store all four and apply them; Default puts the
// default top, range and sone range into the fields.
class CThirdOctSplViewParams : public wxDialog {
public:
    enum : int {
        kTemplateId = 274, kTop = 1045, kRange = 1043, kSoneRange = 1502, kSpecific = 1503, kUpdate = 1204,
        kDefault = 1111,
    };

    // apply: what Update and OK do after storing (the graph takes the settings).
    CThirdOctSplViewParams(wxWindow* parent, Oct3SplParams& settings, const Oct3SplParams& defaults,
                           std::function<void()> apply);

private:
    bool Store();

    Oct3SplParams& settings_;
    std::function<void()> apply_;
    wxTextCtrl *top_ = nullptr, *range_ = nullptr, *sone_ = nullptr;
    wxCheckBox* specific_ = nullptr;
};
