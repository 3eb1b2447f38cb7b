// "Room Acoustical Parameters": the window over CAcParamsView that shows one
// parameter of an estimate set (the view's ISO 3382 commands). It routes the
// parameter combo, Table (the grid report of the same set), the Top and
// Range spins, Fit, Set (the graph setup), Copy, B/W and the overlay items
// (the set as an overlay, deleting overlays, the overlay manager).
#pragma once

#include <vector>

#include "room/ui/ac_par_view.h"
#include "shell/ui/graph_dialog.h"

class wxChoice;
class wxMenu;

class CAcParmsViewDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 262;
    static constexpr int kMenuId = 264;
    enum Command { kManageOverlays = 37721, kSetAsOverlay = 37542, kDeleteAllOverlays = 37543, kDeleteLastOverlay = 37692 };
    enum Control {
        kGraph = 1474, kParameter = 1149, kTable = 1475, kFit = 1097, kSet = 1257, kOverlays = 1243,
        kParameterLabel = 1150, kTopLabel = 1151, kRangeLabel = 1152
    };

    // The set is shown, never changed; it must outlive the dialog.
    CAcParmsViewDlg(const CRevEstData* set, wxWindow* parent = nullptr);

    bool OnInitDialog() override;

    // The parameter combo's choice: shown, stored in the settings.
    void SetType(int type);
    void ShowTable();
    // Overlay > Manage overlays and the "Overlays" button.
    void ManageOverlays();

    CAcParamsView graph;
    wxMenu* EditMenu() const { return edit_; }
    wxMenu* OverlayMenu() const { return overlay_; }

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return wxS("Can't create graph object...\n"); }

private:
    const CRevEstData* set_;
    wxChoice* parameter_ = nullptr;
    wxMenu* edit_ = nullptr;
    wxMenu* overlay_ = nullptr;
};
