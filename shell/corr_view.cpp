#include "shell/corr_view.h"

#include "shell/core/sorv_records.h"
#include "shell/vam_doc.h"

namespace {

const FrResponseViewMode kSingleChannel = {
    SorvFour1ViewParamsGet, SorvFour1ViewParamsDefaultsGet, &theCorrViewOverlay, &AnalyzerSetup::showDifferenceFr1,
    "CorrView", "Single Ch", "tf1.txt", "tf1.csv", "CSV Files (*.csv)", "Memory allocation failed !", false,
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCorrView, CFrResponseView);

CCorrView::CCorrView() : CFrResponseView(kSingleChannel), model(*SorvFour1ViewParamsGet(), &theCorrViewOverlay) {
    model.record = SorvFour1ViewParamsGet();
}

void CCorrView::ProcessBlock() {
    CVamDoc* doc = Doc();
    if (!doc) return;
    const AnalyzerSetup& setup = *SorvTfSetupGet();
    const float* input = setup.inputChannel == 1 ? doc->rightChannel : doc->leftChannel;
    // The generator keeps the spectrum of one period of its noise in the
    // signal buffer's second half; it is read, never written.
    const float* reference = SorvSignalBufferHalf2Get();
    if (model.ProcessBlock(setup, doc->acquisition, input, reference, doc->newData != 0)) doc->newData = 0;
}
