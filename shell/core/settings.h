// Sorv's settings in the profile: three sections ("Options", "Devices",
// "Settings") with the key names existing settings files use. Load and save go
// through the same keys in the same order. Every value read is checked against
// its table or range; a missing, mis-sized, non-finite or out-of-range value
// leaves the field at its current value (or, for the groups loaded from a
// defaults copy, at that copy's value).
#pragma once

#include <string>

#include "shell/ui/settings_walk.h"

// The application-level values kept with the settings.
struct AppSettings {
    int lastPirMeasurementMode = 0;  // page the measurement sheet opens on, 0..3 at load
    int useMicComp = 0;              // compensation switch
    std::string micCompPath;         // the .mic file of the compensation curve
    int use64bitFft = 0;             // used when no FFT service is given
};

void LoadSettings(const plat::Profile& profile, AppSettings& app, const SettingsServices& services);
void SaveSettings(plat::Profile& profile, const AppSettings& app, const SettingsServices& services);
