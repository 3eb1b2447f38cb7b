// The two-channel meter's graph: the record's 30 third-octave levels of the
// left input, the right input, both, or their difference either way, with the
// visible overlays, over 16 Hz … 20 kHz; a band cursor with the left level's
// read-out. Draws ThirdOct2ChViewModel and maps keys and mouse onto it. Its
// setup dialog (top, range, display mode) is CDlgChLevelsPar.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "meters/third_oct_2ch_view_model.h"
#include "shell/ui/graph_window.h"

class wxComboBox;
class wxTextCtrl;

class CThirdOct2ChView : public GraphWindow {
public:
    // Axis and display mode from the settings (theChLevelsParams in the program).
    explicit CThirdOct2ChView(ChLevelsParams& settings);

    // Shows the record on the settings' axis and display mode, and redraws.
    void SetData(CThirdOct2ChData* record);
    // The settings' axis and display mode again; redraws.
    void ApplySettings();
    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    bool ThickLines() const override { return true; }

    int CursorCount() const override;
    int CursorFromPoint(const wxPoint& p) const override;
    void StepCursorByKey(int direction) override;
    void VerticalShift(int a) override { model.StepTop(a); }
    void VerticalZoom(int change) override { model.StepRange(change); }
    void FitVertical() override { model.Fit(); }
    void OnSetupRequest() override {}

    // The copy's footer: each visible overlay marked in the colour of its
    // left curve's pen.
    bool UsesOverlayFooter() const override { return true; }
    std::vector<FooterOverlay> FooterOverlays() const override;

    ThirdOct2ChViewModel model;

private:
    void OnKey(wxKeyEvent& e);

    CPlotMapper mapper_;
};

// "1/3 octave level graph": the graph's top, range and display mode. Update,
// Default and OK store them in the settings and call apply; Cancel keeps what
// they applied.
class CDlgChLevelsPar : public wxDialog {
public:
    enum : int { kTemplateId = 281, kTop = 1045, kRange = 1043, kDisplayMode = 1512, kUpdate = 1204, kDefault = 1111 };

    CDlgChLevelsPar(wxWindow* parent, ChLevelsParams& settings, const ChLevelsParams& defaults,
                    std::function<void()> apply);

private:
    void ShowValues(double top, double range, int mode);
    bool Store();

    ChLevelsParams& settings_;
    const ChLevelsParams& defaults_;
    std::function<void()> apply_;
    wxTextCtrl *top_ = nullptr, *range_ = nullptr;
    wxComboBox* mode_ = nullptr;
};

// The display modes' names, as the meter's combo and the setup list them.
extern const char* const kChLevelsDisplayModes[5];
