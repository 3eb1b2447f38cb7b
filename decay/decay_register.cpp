#include "decay/decay_register.h"

#include "decay/burst_decay_dlg.h"
#include "decay/csd_dlg.h"
#include "decay/directivity_plot_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"

void DecayRegisterWindows() {
    SorvRegisterAnalysisWindow(sorv_id::kCsd, RunCsdWindow);
    SorvRegisterAnalysisWindow(sorv_id::kBurstDecay, RunBurstDecayWindow);
    // Tools > Directivity Patterns needs no response: the frame opens it in any mode.
    SorvRegisterFrameWindow(sorv_id::kDirectivity, RunDirectivityWindow);
}
