// The checks of a program's settings load over a hostile settings file, shared
// by the programs' settings targets. The program's start-up is given as a
// function; the profile is read from the program's file as at start-up.
// Checked:
// - a key the file lacks or whose value is refused leaves its field as it
//   was: every saved value either equals the one saved after a start-up from
//   an empty file, or is the file's own value for that key; a key the loader
//   changes on purpose (a device number out of range, a clamped level)
//   follows its rule (KeyRule) instead;
// - what was loaded is taken again unchanged at the next start-up (saving,
//   loading the saved settings and saving again gives the same values);
// - device numbers handed to the wave layer lie below the device counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "shell/ui/settings_walk.h"

namespace plat {
class Profile;
}

namespace fuzz {

// Device services of two inputs and three outputs that check the numbers
// they are handed; the other services stay empty (so no compensation curve
// loads and no device is found by its name).
inline constexpr int kInputDevices = 2, kOutputDevices = 3;
SettingsServices CheckedDeviceServices();

// Start-up over `in` from the records' pre-start-up state, then the settings
// saved into `out` (cleared first).
using StartUpAndSave = std::function<void(const plat::Profile& in, plat::Profile& out)>;

// A key whose saved value the loader makes otherwise than by taking the
// file's value or keeping the one it had.
struct KeyRule {
    enum class Kind {
        Derived,  // follows from other keys: not compared
        Clamped,  // a stored number outside lo ... hi is held to the nearer end
        Replaced, // a stored number outside lo ... hi becomes `to`
        Fixed,    // always `to`, whatever is stored
    };
    const char* key;
    Kind kind;
    double lo = 0, hi = 0, to = 0;
};

void CheckSettingsLoad(const std::uint8_t* data, std::size_t size, const std::string& program,
                       const StartUpAndSave& startUp, std::span<const KeyRule> rules);

}  // namespace fuzz
