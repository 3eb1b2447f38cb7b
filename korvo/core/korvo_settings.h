// Korvo's settings in its profile: 144 values in the sections "Options",
// "Devices" and "Settings" plus the path of the compensation file, read once
// at start-up and written once at exit through one walk, so both use the same
// keys in the same order. Integers are profile integers, floats 4-byte binary
// values. A missing, mis-sized or non-finite value, or one outside the set or
// range its users rely on, keeps the field's current value.
#pragma once

#include <functional>
#include <string>

#include "shell/ui/settings_walk.h"

namespace plat {
class Profile;
}

// The application-level values kept with the settings.
struct KorvoAppSettings {
    int useMicComp = 0;       // compensation switch ("UseMicComp")
    std::string micCompPath;  // the .mic file of the compensation curve
};

// The services the settings reach: the wave device layer (Tumo's too).
SettingsServices KorvoDefaultServices();

void KorvoLoadSettings(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services);
void KorvoSaveSettings(plat::Profile& profile, const KorvoAppSettings& app, const SettingsServices& services);

// The profile's float read and write: 4-byte binary values; a value of
// another size (or not finite) reads as the default.
float KorvoGetProfileFloat(const plat::Profile& profile, const char* section, const char* key, float def);
void KorvoWriteProfileFloat(plat::Profile& profile, const char* section, const char* key, float value);

inline constexpr const char* kKorvoNotEnoughMemoryText = "Not enough memory to run program";

// Start-up steps that need no window, in order: the buffers (on failure the
// memory message and false), the record defaults with the generator's dither
// on at 1/65534, the settings. `allocate` replaces the buffer allocation (tests).
bool KorvoStartUpState(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services,
                       const std::function<int()>& allocate = {});
