// What the two decay windows share: the Edit menu button (Copy, B/W), the
// "Mode" and "Palette" lists, the "Colored Waterfall", "Contoured" and "Grid"
// checks and the "Range(dB)" edit with its spin, under a graph that stretches
// with the window. Every display choice goes into the settings record at once
// (the range only into the view). The dialog holds copies of the record's
// display fields from its construction.
#pragma once

#include <string>
#include <vector>

#include "decay/ui/decay_graph.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class CVamDoc;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxTextCtrl;
class wxSizer;

// The setups' row of OK, Cancel and "&Default" (defaultId), right-aligned under `top`.
void AddDecaySetupButtons(wxWindow* dialog, wxSizer* top, int defaultId);

// The record's display fields a decay window writes.
struct DecayDisplayFields {
    int* drawMode;
    int* palette;
    int* coloredWaterfall;
    int* contoured;
    int* grid;
    float dbRange;
};

class DecayDlg : public GraphDialog {
public:
    static constexpr int kMenuId = 149;
    enum Control {
        kMode = 1330, kPalette = 1294, kColored = 1357, kContoured = 1362, kGrid = 1411, kRangeEdit = 1043,
        kRangeSpin = 1312, kModeLabel = 1331, kPaletteLabel = 1293, kRangeLabel = 1042
    };
    static constexpr int kModeCount = 3;

    DecayDlg(unsigned templateId, CPirView& view, DecayGraph& graph, int placeholderId, const wxSize& minTrack,
             const std::vector<const char*>& modes, const DecayDisplayFields& fields);

    // The choices as their controls do them.
    void SetMode(int mode);
    void SetPaletteType(int type);
    void SetColored(bool on);
    void SetContoured(bool on);
    void SetGrid(bool on);
    // The spin's arrow: up (true) or down on the edit's value.
    void StepRange(bool up);

    wxMenu* EditMenu() const { return edit_; }
    // True once the window has finished opening (computed, controls filled).
    bool Ready() const { return ready_; }

protected:
    CVamDoc* Doc() const;
    // The document's path, or its title when it has none.
    std::string DocumentPath() const;
    // Hands the dialog's display values to the graph (after the base's initialisation).
    void InitGraphDisplay();
    // Shows the members in the controls; the window is then ready.
    void FillControls();

    CPirView& pirView_;
    DecayGraph& decayGraph_;
    DecayDisplayFields fields_;
    int drawMode_, paletteType_;
    bool colored_, contoured_, grid_;
    float range_;

private:
    wxMenu* edit_ = nullptr;
    wxChoice *mode_, *palette_;
    wxCheckBox *coloredCheck_, *contouredCheck_, *gridCheck_;
    wxTextCtrl* rangeEdit_;
    bool ready_ = false;
};
