// Tumo's settings in its profile: 45 values in the sections "Options" and
// "Settings", read once at start-up and written once at exit through one walk,
// so both use the same keys in the same order. Integers are profile integers,
// floats 4-byte binary values. A missing, mis-sized or non-finite value, or
// one outside the set or range its users rely on, keeps the field's current
// value.
#pragma once

#include <functional>

#include "shell/ui/settings_walk.h"

namespace plat {
class Profile;
}

void TumoLoadSettings(const plat::Profile& profile, const SettingsServices& services);
void TumoSaveSettings(plat::Profile& profile, const SettingsServices& services);

// Start-up steps that need no window, in order: the buffers (false, silently,
// when they cannot be had), the record defaults, plain (non-extensible) wave
// formats, the settings. `allocate` replaces the buffer allocation (tests).
bool TumoStartUpState(const plat::Profile& profile, const SettingsServices& services,
                      const std::function<int()>& allocate = {});
