// "Frequency Response and Distortions": the window over CFrDistView that the
// impulse-response view runs modally for Analysis > Frequency response and
// distortions. It routes the two exports, the thick pen, the sound-pressure
// units, the smoothing (menu and combo box kept in step) and the graph setup;
// smoothing, unit and thick pen are written to theFrViewParams at once. The
// shared graph-window commands come from GraphDialog.
#pragma once

#include <vector>

#include <wx/string.h>

#include "frwin/fr_dist_view.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class CVamDoc;
class wxChoice;
class wxMenu;

class CFrDistDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 1311;
    // Controls of dialog 1311.
    enum Control {
        kGraph = 1299, kTopLabel = 1211, kRangeLabel = 1210, kSmoothingLabel = 1219, kSmoothingCombo = 1023,
        kLowLabel = 1212, kHighLabel = 1213,
    };
    // Commands of menu 236 (numbers; CommandId gives the toolkit id).
    enum Command {
        kExportAscii = 37544, kExportCsv = 37764, kThickPen = 37689, kSpl20uPa = 37562, kSpl283V = 37563,
        kSpl1Pa = 37564, kTimeBandwidth = 37710, kSmooth1 = 37534, kSmooth2 = 37535, kSmooth3 = 37536,
        kSmooth6 = 37537, kSmooth9 = 37538, kSmooth12 = 37539, kSmooth24 = 37541,
    };

    explicit CFrDistDlg(CPirView& view);

    bool OnInitDialog() override;

    CFrDistView graph;
    // Index of the smoothing combo (0–6 for 1/1 … 1/24).
    int smoothingIndex = 2;

    // The commands as their menu items run them.
    void SetSmoothing(int n);
    void SetUnit(int unit);
    void ToggleThickPen();
    void Export(bool csv);

    // Whether a menu item is enabled and checked, after its update handler.
    bool ItemEnabled(int command);
    bool ItemChecked(int command);

protected:
    void OnSetup() override;

private:
    CVamDoc* Doc() const;
    void Build();
    void BindCommands();
    // The graph's colours and pens again (the thick-pen setting), then a redraw.
    void RenewPens();

    CPirView& view_;
    wxChoice* combo_ = nullptr;
    std::vector<wxMenu*> menus_;
};

// The opener of the view's Analysis > Frequency response and distortions:
// the view's checks and window placement, then the window modally. True when
// the window ran.
bool RunFrDistWindow(CPirView& view, int command);
// Enabled with a document (its checks say what is missing).
bool FrDistWindowEnabled(CPirView& view, int command);
