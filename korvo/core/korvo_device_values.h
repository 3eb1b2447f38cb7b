// Korvo's device setup as the shared audio device setup dialog edits it, and
// back, without a window. Korvo keeps no right-input full scale of its own:
// it is made from the left one and LRdiffdB where it is needed.
#pragma once

#include "audio/device_setup.h"
#include "korvo/core/korvo_records.h"

DeviceSetupValues KorvoDeviceValuesFrom(const KorvoDeviceSetup& d);
void KorvoDeviceValuesStore(const DeviceSetupValues& v, KorvoDeviceSetup& d);

// The .cal messages of Korvo's device dialog.
inline constexpr const char* kKorvoCalCantOpenText = "Cant open file";
inline constexpr const char* kKorvoCalNotCalText = "This is not calibration file!";
inline constexpr const char* kKorvoCalNewerText = "Can't read newer version of .cal file!";
