/*
 * Connects each meter's Tools command id with the function that runs its window, so the main frame
 * can open a meter without knowing its dialog class.
 */
#include "meters/ui/meters_register.h"

#include "meters/ui/ch_levels_dlg_ui.h"
#include "meters/ui/octave_spl_dlg_ui.h"
#include "meters/ui/spl_meter_dlg_ui.h"
#include "meters/ui/third_oct_spl_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"

void MetersRegisterWindows() {
    // Each meter adds its Tools command here.
    SorvRegisterFrameWindow(sorv_id::kChannelLevels, RunChLevelsMeter);
    SorvRegisterFrameWindow(sorv_id::kSplMeter, RunSplMeter);
    SorvRegisterFrameWindow(sorv_id::kOctaveSpl, RunOctaveSplMeter);
    SorvRegisterFrameWindow(sorv_id::kThirdOctaveSpl, RunThirdOctSplMeter);
}
