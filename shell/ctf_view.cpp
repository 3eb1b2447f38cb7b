#include "shell/ctf_view.h"

#include "shell/sorv_records.h"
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
}

void CCtfView::ProcessBlock() {
    CVamDoc* doc = Doc();
    if (!doc) return;
    if (model.ProcessBlock(*SorvTfSetupGet(), doc->acquisition, doc->generator, doc->leftChannel, doc->rightChannel,
                           doc->newData != 0))
        doc->newData = 0;
}
