/*
 * Connects the dual-channel response model to the document, the setup record and the
 * cross-correlation command. Blocks go from the document's two channel buffers into the model, and
 * an accepted delay goes from the correlation window to the main frame.
 */
#include "shell/ctf_view.h"

#include <wx/app.h>

#include "audio/wave_device.h"
#include "res/sorv/sorv_ids.h"
#include "shell/cr_corr_dlg.h"
#include "shell/main_frame.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/vam_doc.h"

namespace {

const FrResponseViewMode kDualChannel = {
    SorvFour2ViewParamsGet, SorvFour2ViewParamsDefaultsGet, &theCtfViewOverlay, &AnalyzerSetup::showDifferenceFr2,
    "CtfView", "Dual Ch", "tf2.txt", "tf2.csv", "CSV Files (*.csv)", "Memory allocation failed!", true,
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCtfView, CFrResponseView);

CCtfView::CCtfView() : CFrResponseView(kDualChannel), model(*SorvFour2ViewParamsGet(), &theCtfViewOverlay) {
    model.record = SorvFour2ViewParamsGet();
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EstimateDelay(); }, CommandId(sorv_id::kCrossCorrelation));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!audio::WaveIsInputOpen()); },
         CommandId(sorv_id::kCrossCorrelation));
}

void CCtfView::EstimateDelay() {
    CVamDoc* doc = Doc();
    // Tested again here although the menu item is disabled while the input is open, since this
    // method is public and can be called without the menu.
    if (!doc || audio::WaveIsInputOpen()) return;
    const std::optional<float> delay = RunCrossCorrelation(Canvas(), doc->acquisition);
    if (!delay) return;
    if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        frame->SetDelayMs(*delay);
}

void CCtfView::SetupChanged() {
    // Repaints only when the model reports that the new mode changed something.
    if (model.ApplyChannelMode(SorvTfSetupGet()->channelMode)) InputRepaint();
}

void CCtfView::ProcessBlock() {
    CVamDoc* doc = Doc();
    if (!doc) return;
    // The new-data flag is cleared only after the model accepts the block; otherwise it stays set
    // for a later call.
    if (model.ProcessBlock(*SorvTfSetupGet(), doc->acquisition, doc->generator, doc->leftChannel, doc->rightChannel,
                           doc->newData != 0))
        doc->newData = 0;
}
