#include "shell/pir_hand_over.h"

#include <algorithm>

#include <wx/app.h>

#include "shell/main_frame.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

void PirHandOverRecording(CPirView& view, const PirParams& block, const float* samples, const float* second,
                          float peakLeft, float peakRight) {
    auto* doc = dynamic_cast<CVamDoc*>(view.GetDocument());
    if (!doc || !samples) return;
    const int cursor = view.nav.cursor;
    const int marker = view.nav.marker;
    const int n = std::clamp(block.sampleCount, 0, static_cast<int>(doc->impulseResponse.size()));
    doc->OnNewDocument();
    doc->SetFilename(wxEmptyString, true);
    doc->SetTitle(wxS("Untitled"));
    doc->params = block;
    std::copy(samples, samples + n, doc->impulseResponse.begin());
    if (second && doc->rightChannel) std::copy(second, second + n, doc->rightChannel);
    doc->Modify(true);  // a new measurement is saved nowhere yet
    if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        frame->ShowInputLevels(peakLeft, peakRight);
    view.LoadFromDocument();
    const int count = view.nav.Count();
    view.nav.cursor = cursor < count ? cursor : 0;
    if (marker < count) view.nav.marker = marker;
    else view.SetFocusClearMarker();
    if (view.Canvas()) view.Canvas()->Refresh(true);
}
