// The checks of a program's settings load over a hostile settings file, shared
// by the programs' settings targets. The program's start-up is given as a
// function; the profile is read from the program's file as at start-up.
// Checked:
// - a key the file lacks or whose value is refused leaves its field as it
//   was: every saved value either equals the one saved after a start-up from
//   an empty file, or is the file's own value for that key (device numbers,
//   which a program replaces when out of range, and keys whose value follows
//   from other keys excepted);
// - what was loaded is taken again unchanged at the next start-up (saving,
//   loading the saved settings and saving again gives the same values);
// - device numbers handed to the wave layer lie below the device counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/ui/settings_walk.h"

namespace plat {
class Profile;
}

namespace fuzz {

// Device services of two inputs and three outputs that check the numbers
// they are handed; the other services stay empty.
SettingsServices CheckedDeviceServices();

// Start-up over `in` from the records' pre-start-up state, then the settings
// saved into `out` (cleared first).
using StartUpAndSave = std::function<void(const plat::Profile& in, plat::Profile& out)>;

void CheckSettingsLoad(const std::uint8_t* data, std::size_t size, const std::string& program,
                       const StartUpAndSave& startUp, bool (*derived)(const std::string& key));

}  // namespace fuzz
