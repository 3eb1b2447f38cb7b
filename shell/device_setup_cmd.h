// Sorv's audio device setup: the dialog's template, ids and texts, the
// values it edits taken from and stored into Sorv's records, and the
// Setup > Audio devices command.
#pragma once

#include "audio/device_setup.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/calibrate_dlg.h"
#include "shell/ui/device_setup_dlg.h"

class wxFrame;

// Setup > Audio devices, command 32771 (as a toolkit id).
inline constexpr int kIdSetupAudioDevices = CommandId(32771);

const DeviceSetupLayout& SorvDeviceSetupLayout();
// theDeviceSetup as the dialog edits it.
DeviceSetupValues SorvDeviceSetupValues();
// OK: the values into theDeviceSetup, the sample format also into GenParams.
void SorvDeviceSetupApply(const DeviceSetupValues& v);
// Shows the dialog modally; wxID_OK or wxID_CANCEL.
int SorvAudioDevicesDialog(wxWindow* parent);
// Binds Setup > Audio devices (and its toolbar button) on a frame: enabled
// while no device is open, checked while the microphone is used.
void SorvBindAudioDevices(wxFrame& frame);

// Setup > Calibrate devices, command 186.
inline constexpr int kIdSetupCalibrate = 186;
// The current device setup as the calibration dialog shows it (the preamplifier
// gain from "ExtLeftGain").
CalibrateValues SorvCalibrateValues();
// OK of the calibration: output and left input full scale, the difference,
// the right input's full scale made from them, and the sensitivity.
void SorvCalibrateApply(const CalibrateValues& v);
// Sorv's engine: the test sine through the bridge's looped table (two
// channels, 16-bit, 44,100 Hz), the block input into the record buffers.
CalibrateEngine SorvCalibrateEngine();
// Shows the dialog modally; wxID_OK or wxID_CANCEL.
int SorvCalibrateDialog(wxWindow* parent);
// Binds Setup > Calibrate devices on a frame: enabled while no device is open.
void SorvBindCalibrate(wxFrame& frame);
