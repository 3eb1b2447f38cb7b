// Sorv's settings in the profile: three sections ("Options", "Devices",
// "Settings") with the key names existing settings files use. Load and save go
// through the same keys in the same order. Every value read is checked against
// its table or range; a missing, mis-sized, non-finite or out-of-range value
// leaves the field at its current value (or, for the groups loaded from a
// defaults copy, at that copy's value).
#pragma once

#include <functional>
#include <string>

namespace plat {
class Profile;
}

// What the settings reach outside the records: the wave device layer, the
// generator, the compensation curve and the FFT. A service left empty is skipped.
struct SettingsServices {
    // Device counts per direction; an empty function counts as no device.
    std::function<int()> inputDeviceCount, outputDeviceCount;
    std::function<void(int)> setInputDevice, setOutputDevice;
    std::function<void(int)> setExtensible;
    // Dither switch and amount of a "DitherType" (0 none, 1 16-bit, 2 18-bit, 3 20-bit).
    std::function<void(int)> setDitherType;
    std::function<void(float)> setLevelDb;
    // Loads a .mic file quietly into the compensation curve; false on failure.
    std::function<bool(const std::string&)> loadMicComp;
    std::function<void(bool)> setDoublePrecisionFft;
    std::function<bool()> isDoublePrecisionFft;
    // The desktop offers the extensible wave format (always here).
    bool isXpOrLater = true;
};

// The application-level values kept with the settings.
struct AppSettings {
    int lastPirMeasurementMode = 0;  // page the measurement sheet opens on, 0..2 at load
    int useMicComp = 0;              // compensation switch
    std::string micCompPath;         // the .mic file of the compensation curve
    int use64bitFft = 0;             // used when no FFT service is given
};

void LoadSettings(const plat::Profile& profile, AppSettings& app, const SettingsServices& services);
void SaveSettings(plat::Profile& profile, const AppSettings& app, const SettingsServices& services);
