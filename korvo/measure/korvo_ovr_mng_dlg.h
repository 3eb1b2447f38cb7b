// "Overlay manager" (dialog 157) of Korvo's frequency-response view: the
// document's overlays, one row each (name, colour, shown), managed at once on
// the document; Add and Replace take the current curve, colours come from
// Korvo's overlay colour dialog, and names are taken over on OK.
#pragma once

#include "korvo/core/korvo_doc_model.h"
#include "korvo/core/korvo_records.h"
#include "shell/ui/overlay_manager_dlg.h"

class CKorvoView;
class CKorvoDoc;

namespace korvo {

// A Korvo scheme's overlay colours and multi-colour flag as the shared manager's palette.
GraphColors KorvoOverlayPalette(const KorvoColors& c);

// The array's view, made before the dialog base that keeps a reference to it.
struct KorvoOverlayListHolder {
    explicit KorvoOverlayListHolder(std::vector<KorvoData>& overlays) : overlays(overlays) {}
    KorvoOverlayList overlays;
};

class CFrOvrMngDlg : private KorvoOverlayListHolder, public COverlayMngDlg {
public:
    static constexpr int kTemplateId = 157;
    enum Control { kList = 1268, kAdd = 1271, kReplace = 1267, kDeleteSelection = 1265, kDeleteAll = 1270,
                   kColor = 1272, kCheckAll = 1275 };

    // The view must have a document.
    explicit CFrOvrMngDlg(CKorvoView& view);

    static OverlayManagerLayout KorvoLayout();

protected:
    void RepaintGraph() override;
    const GraphColors& Palette() const override { return palette_; }
    bool AddOverlay(int command) override;
    bool ReplaceOverlay(int index) override;
    int ChooseOverlayColor(int index) override;

private:
    CKorvoView& view_;
    CKorvoDoc& doc_;
    GraphColors palette_{};
};

}  // namespace korvo

// The overlay manager of the view modally (Overlay > Manage overlays).
void KorvoRunOverlayManager(CKorvoView& view);
// Registers the windows of this library with Korvo's view.
void KorvoMeasureRegisterWindows();
