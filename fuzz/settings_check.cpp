#include "fuzz/settings_check.h"

#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

namespace fuzz {

namespace {

constexpr int kInputs = 2, kOutputs = 3;
const char* const kSections[] = {"Options", "Devices", "Settings"};

// Section, key and value text of every saved key, in the order saved.
struct Saved {
    const char* section;
    std::string key, value;
};
using Dump = std::vector<Saved>;

Dump StartAndDump(const StartUpAndSave& startUp, const plat::Profile& in, plat::Profile& out) {
    out.Clear();
    startUp(in, out);
    Dump d;
    for (const char* section : kSections)
        for (std::string& key : out.Keys(section)) {
            std::string value = ValueText(out, section, key);
            d.push_back({section, std::move(key), std::move(value)});
        }
    return d;
}

// A device number outside the devices present is replaced by the program's
// choice of device; the services check that every number handed on is present.
bool DeviceNumber(const std::string& key) { return key == "InpDeviceNum" || key == "OutDeviceNum"; }

}  // namespace

SettingsServices CheckedDeviceServices() {
    SettingsServices s;
    s.inputDeviceCount = [] { return kInputs; };
    s.outputDeviceCount = [] { return kOutputs; };
    s.setInputDevice = [](int n) { Require(n >= 0 && n < kInputs, "input device number out of range"); };
    s.setOutputDevice = [](int n) { Require(n >= 0 && n < kOutputs, "output device number out of range"); };
    s.setExtensible = [](int) {};
    return s;
}

void CheckSettingsLoad(const std::uint8_t* data, std::size_t size, const std::string& program,
                       const StartUpAndSave& startUp, bool (*derived)(const std::string& key)) {
    static plat::Profile saved("SorvSoftware", "Saved", WorkDir()), again("SorvSoftware", "Again", WorkDir());
    static const Dump defaults = StartAndDump(startUp, plat::Profile("SorvSoftware", "Empty", WorkDir()), saved);

    plat::Profile profile("SorvSoftware", program, WorkDir());
    WriteInput(profile.FilePath(), data, size);
    profile.Load();
    const Dump loaded = StartAndDump(startUp, profile, saved);

    Require(loaded.size() == defaults.size(), "the settings save wrote another set of keys");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const Saved& k = loaded[i];
        Require(k.key == defaults[i].key, "the settings save wrote its keys in another order");
        if (k.value == defaults[i].value || DeviceNumber(k.key) || (derived && derived(k.key))) continue;
        Require(ValueText(profile, k.section, k.key) == k.value,
                "[" + std::string(k.section) + "] " + k.key + " = " + k.value +
                    " is neither its value before loading nor the file's");
    }

    const Dump next = StartAndDump(startUp, saved, again);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        Require(next[i].value == loaded[i].value, "[" + std::string(loaded[i].section) + "] " + loaded[i].key +
                                                      " = " + loaded[i].value +
                                                      " is not taken at the next start-up (" + next[i].value + ")");
}

}  // namespace fuzz
