// Korvo's Setup menu: Audio devices (the shared device dialog on
// KorvoDeviceSetup), Calibrate devices (the shared calibration dialog over
// Korvo's play/record layer), FR compensation (the shared compensation dialog
// on theFrComp) and Measurements (CKorvoSetup). Each is enabled while no
// measurement runs.
#pragma once

#include "shell/ui/calibrate_dlg.h"
#include "shell/ui/device_setup_dlg.h"

namespace korvo {
class CMainFrame;
}
class wxWindow;

// The device dialog under Korvo's template number and texts (Sorv's control ids).
const DeviceSetupLayout& KorvoDeviceSetupLayout();
int KorvoAudioDevicesDialog(wxWindow* parent);

// The calibration dialog's values from KorvoDeviceSetup (the preamplifier gain
// from ExtLeftGain), and OK's store: output and input full scales, the
// difference and the sensitivity.
CalibrateValues KorvoCalibrateValues();
void KorvoCalibrateApply(const CalibrateValues& v);
// The 400 Hz test sine on one channel (16-bit, 44,100 Hz) through the looped
// playback, the block recorded into the capture buffers, levels from
// UM_LEVELS_UPDATE, the block's end from UM_RECORD_COMPLETE.
CalibrateEngine KorvoCalibrateEngine();
int KorvoCalibrateDialog(wxWindow* parent);

int KorvoFrCompensationDialog(wxWindow* parent);
// The measurement setup; afterwards, whatever its result, the run bar shows
// the run's setup again.
int KorvoMeasurementSetupDialog(korvo::CMainFrame& frame);

// The four commands and their enable and check rules on the frame.
void KorvoBindSetupCommands(korvo::CMainFrame& frame);
