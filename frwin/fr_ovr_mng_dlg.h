// "FR Overlay Manager" (dialog 226): the overlays of the smoothed
// frequency-response graph's plot type, managed one by one. Add, Replace and
// the cursor adds freeze the graph's current curve.
#pragma once

#include "frwin/fr_overlays.h"
#include "shell/ui/overlay_manager_dlg.h"

class CFrView;

// The array's view, made before the dialog base that keeps a reference to it.
struct FrOverlayListHolder {
    explicit FrOverlayListHolder(int plotType) : overlays(FrOverlaysOf(plotType)) {}
    OverlayVector<CSavedFr> overlays;
};

class CFrOvrMngDlg : private FrOverlayListHolder, public COverlayMngDlg {
public:
    static constexpr int kTemplateId = 226;
    enum Control { kList = 1239, kAdd = 1241, kReplace = 1238, kAddAbove = 1249, kAddBelow = 1251,
                   kDeleteSelection = 1286, kDeleteAll = 1240, kColor = 1242, kCheckAll = 1253 };

    CFrOvrMngDlg(wxWindow* parent, CFrView& graph);

    // Column 0's title by plot type.
    static const char* ColumnTitle(int plotType);

protected:
    void RepaintGraph() override;
    const GraphColors& Palette() const override;
    bool AddOverlay(int command) override;
    bool ReplaceOverlay(int index) override;

private:
    static OverlayManagerLayout LayoutFor(int plotType);

    CFrView& graph_;
};
