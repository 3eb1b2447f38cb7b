// The compensation curve's dialog and graph: loads a .mic file into a curve,
// switches the compensation on and off, and shows the knots, the spline and
// a cursor on a log-frequency graph. Sorv and Korvo pass their own template,
// control and command numbers and texts.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "audio/fr_comp.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_window.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxToggleButton;

class CFrCompGraph : public GraphWindow {
public:
    explicit CFrCompGraph(CFrCompCurve& curve);

    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    int CursorFromPoint(const wxPoint& p) const override;

    // Black-and-white (true) or colour scheme, pens remade.
    void SetScheme(bool blackWhite);
    void InitColors() { SetScheme(IsBlackWhite()); }
    bool CopyToClipboard(const std::string& caption, int sizeIndex, bool addFileAndDate);

    float levelRange = 20.0f;  // dB, centred on 0
    int levelDivisions = 10;
    bool showInterpolated = false;
    bool plotPointsReady = false;
    // The key step of the cursor: grows by one with each auto-repeat.
    int keyStep = 1;

private:
    void OnKey(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    CFrCompCurve& curve_;
    CPlotMapper mapper_;
};

struct FrCompDlgLayout {
    int templateId = 213;
    std::string title = "Frequency response compensation";
    int graph = 1056, path = 1042, load = 1044, useComp = 1040, range = 1060, interpolated = 1319, copy = 1148;
    std::string interpolatedLabel = "values";
    std::string showLabel = "Show";
    // Accelerator commands: copy the graph, black and white, copy the window.
    int copyCommand = CommandId(57634), blackWhiteCommand = CommandId(37545), windowBitmapCommand = CommandId(37736);
};

class CFrCompDlg : public wxDialog {
public:
    // Edits `curve` (its file and switch); `rangeIndex` is the range kept for
    // the run (graph range = index × 10 + 10 dB), stored at OK.
    CFrCompDlg(wxWindow* parent, CFrCompCurve& curve, int* rangeIndex, const FrCompDlgLayout& layout = {});

    CFrCompGraph* Graph() { return graphOk_ ? &graph_ : nullptr; }

    // Picks the .mic file to load; empty means cancelled. Replaceable for
    // tests; an empty function restores the file dialog.
    using FileChooser = std::function<std::filesystem::path(wxWindow* parent)>;
    static void SetFileChooser(FileChooser chooser);

private:
    void OnLoad(wxCommandEvent&);
    void OnRange(wxCommandEvent&);
    void OnInterpolated(wxCommandEvent&);
    void OnCopy(wxCommandEvent&);
    void OnBlackWhite(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    FrCompDlgLayout layout_;
    CFrCompCurve& curve_;
    int* rangeIndex_;
    CFrCompGraph graph_;
    bool graphOk_ = false;
    wxTextCtrl* path_;
    wxToggleButton* useComp_;
    wxChoice* range_;
    wxCheckBox* interpolated_;
};
