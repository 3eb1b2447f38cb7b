// Registers the decay analyses' windows with the impulse-response view and
// the directivity window with the main frame (shell/analysis_windows.h). Call
// once at start-up, before the main frame is made.
#pragma once

void DecayRegisterWindows();
