#include "decay/ui/decay_register.h"

#include "decay/ui/burst_decay_dlg.h"
#include "decay/ui/csd_dlg.h"
#include "decay/ui/directivity_plot_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"

void DecayRegisterWindows() {
    SorvRegisterAnalysisWindow(sorv_id::kCsd, RunCsdWindow);
    SorvRegisterAnalysisWindow(sorv_id::kBurstDecay, RunBurstDecayWindow);
    // Tools > Directivity Patterns needs no response: the frame opens it in any mode.
    SorvRegisterFrameWindow(sorv_id::kDirectivity, RunDirectivityWindow);
}
