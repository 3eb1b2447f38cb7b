// "Acoustic parameters overlays manager" (dialog 266): the parameter
// graph's overlays, managed one by one. Add and Replace take the graph's
// current set.
#pragma once

#include "room/ac_par_overlays.h"
#include "shell/ui/overlay_manager_dlg.h"

class CAcParamsView;

// The store's view, made before the dialog base that keeps a reference to it.
struct AcParOverlayListHolder {
    AcParOverlayListHolder() : overlays(AcParOverlays()) {}
    OverlayVector<CRevEstData> overlays;
};

class CAcParOvrMngDlg : private AcParOverlayListHolder, public COverlayMngDlg {
public:
    static constexpr int kTemplateId = 266;

    CAcParOvrMngDlg(wxWindow* parent, CAcParamsView& graph);

protected:
    void RepaintGraph() override;
    const GraphColors& Palette() const override;
    bool AddOverlay(int command) override;
    bool ReplaceOverlay(int index) override;

private:
    CAcParamsView& graph_;
};
