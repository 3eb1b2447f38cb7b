#include "frwin/frwin_register.h"

#include "shell/analysis_windows.h"

void FrwinRegisterWindows() {
    // Each window adds its command here: SorvRegisterAnalysisWindow(command, opener).
}
