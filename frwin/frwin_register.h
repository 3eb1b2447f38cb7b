// Registers the frequency-response analysis windows' openers with the
// impulse-response view (shell/analysis_windows.h). Call once at start-up,
// before the main frame is made.
#pragma once

void FrwinRegisterWindows();
