// "Polar Overlay Manager" (dialog 237): the modeless list of the frozen polar
// curves the directivity view draws over its polar diagrams. Add and Replace
// take the view's selected band; "Update" takes edited labels and stays open.
// The overlays live in the process-wide list, so they outlive the manager and
// the directivity window. At most one is open: the window's tracker knows it,
// and destroying the tracker destroys the manager.
#pragma once

#include "decay/directivity_overlays.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/overlay_manager_dlg.h"

class CDirectivityView;

// The list's view, made before the dialog base that keeps a reference to it.
struct PolarOverlayRowsHolder {
    PolarOverlayRowsHolder() : overlays(*SorvPolarOverlaysGet()) {}
    PolarOverlayRows overlays;
};

class CPolarOvrMng : private PolarOverlayRowsHolder, public COverlayMngDlg, public ModelessDialogHelper {
public:
    static constexpr int kTemplateId = 237;

    // Registers itself with the tracker; deletes itself once destroyed.
    CPolarOvrMng(ModelessDialogTracker* tracker, CDirectivityView& view, wxWindow* parent);

    // The colour column again with the scheme now in force (the window's B/W).
    void UpdateColors() { RepaintColors(); }

protected:
    void RepaintGraph() override;
    const GraphColors& Palette() const override;
    bool AddOverlay(int command) override;
    bool ReplaceOverlay(int index) override;

private:
    CDirectivityView& view_;
};
