// "Linearity Overlay" (dialog 177): the shared overlay manager over the
// linearity overlays (KorvoLinearityCurves), one row each with its name, its
// colour and its shown flag; Add and Replace take the current curve through
// the graph, every change repaints the graph at once.
#pragma once

#include "korvo/measure/linearity_model.h"
#include "korvo/measure/linearity_view.h"
#include "shell/ui/overlay_manager_dlg.h"

// The list's view, made before the dialog base that keeps a reference to it.
struct LinearityOverlayListHolder {
    explicit LinearityOverlayListHolder(std::vector<std::unique_ptr<LinearityKorvoData>>& curves) : overlays(curves) {}
    LinearityOverlayList overlays;
};

class CLinearityOverlay : private LinearityOverlayListHolder, public COverlayMngDlg {
public:
    static constexpr int kTemplateId = 177;
    enum Control { kList = 1268, kAdd = 1271, kReplace = 1267, kDeleteSelection = 1265, kDeleteAll = 1270,
                   kColor = 1272, kCheckAll = 1275 };

    // The graph is the dialog's parent.
    explicit CLinearityOverlay(CLinearityView& graph);

    static OverlayManagerLayout LinearityLayout();

protected:
    void RepaintGraph() override { graph_.Refresh(false); }
    const GraphColors& Palette() const override { return palette_; }
    bool AddOverlay(int) override { return graph_.AddOverlay() != 0; }
    bool ReplaceOverlay(int index) override { return graph_.ReplaceOverlay(index) != 0; }
    int ChooseOverlayColor(int index) override;

private:
    CLinearityView& graph_;
    GraphColors palette_{};
};
