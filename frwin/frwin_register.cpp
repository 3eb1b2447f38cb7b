/*
 * Hands the impulse-response view four command ids, each paired with an opener and an enabling
 * test.
 */
#include "frwin/frwin_register.h"

#include "frwin/dft_fr_dlg.h"
#include "frwin/fr_dist_dlg.h"
#include "frwin/fr_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"

void FrwinRegisterWindows() {
    // Each window adds its command here: SorvRegisterAnalysisWindow(command, opener).
    SorvRegisterAnalysisWindow(sorv_id::kDftResponse, RunDftFrWindow, DftFrWindowEnabled);
    // This command and the next share one opener and one test, so changing either function affects
    // both.
    SorvRegisterAnalysisWindow(sorv_id::kFreqResponse, OpenFrWindow, FrWindowEnabled);
    SorvRegisterAnalysisWindow(sorv_id::kDualGated, OpenFrWindow, FrWindowEnabled);
    SorvRegisterAnalysisWindow(sorv_id::kFrDistortion, RunFrDistWindow, FrDistWindowEnabled);
}
