// Sorv's start-up over a hostile settings file: the profile is read from the
// program's file, and the records get their defaults and then the settings,
// as at start-up. Checked:
// - a key the file lacks or whose value is refused leaves its field as it
//   was: every saved value either equals the one saved after a start-up from
//   an empty file, or is the file's own value for that key;
// - what was loaded is taken again unchanged at the next start-up (saving,
//   loading the saved settings and saving again gives the same values);
// - device numbers handed to the wave layer lie below the device counts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/generator.h"
#include "fuzz/fuzz_support.h"
#include "platform/profile.h"
#include "shell/settings.h"
#include "shell/sorv_records.h"

using fuzz::Require;

namespace {

constexpr int kInputs = 2, kOutputs = 3;
const char* const kSections[] = {"Options", "Devices", "Settings"};

// Section, key and value text of every saved key, in the order saved.
struct Saved {
    const char* section;
    std::string key, value;
};
using Dump = std::vector<Saved>;

SettingsServices Services() {
    SettingsServices s;
    s.inputDeviceCount = [] { return kInputs; };
    s.outputDeviceCount = [] { return kOutputs; };
    s.setInputDevice = [](int n) { Require(n >= 0 && n < kInputs, "input device number out of range"); };
    s.setOutputDevice = [](int n) { Require(n >= 0 && n < kOutputs, "output device number out of range"); };
    s.setExtensible = [](int) {};
    s.setDitherType = [](int type) { GenSetDitherType(type); };
    s.setLevelDb = [](float dB) { GenSetLevelDb(dB); };
    return s;
}

// Starts up over `profile` from the records' pre-start-up state, saves the
// settings into `out` and returns what was saved.
Dump StartAndSave(const plat::Profile& profile, plat::Profile& out) {
    SorvRecordsReset();
    AppSettings app;
    const SettingsServices services = Services();
    // Start-up without a window: the desktop's button colours are fixed here.
    Require(SorvBuffersAlloc() != 0, "no memory for the buffers");
    SorvSetRecordDefaults(0xF0F0F0, 0x000000);
    LoadSettings(profile, app, services);
    out.Clear();
    SaveSettings(out, app, services);
    Dump d;
    for (const char* section : kSections)
        for (std::string& key : out.Keys(section)) {
            std::string value = fuzz::ValueText(out, section, key);
            d.push_back({section, std::move(key), std::move(value)});
        }
    return d;
}

// Keys whose saved value follows from other keys rather than from their own.
bool Derived(const std::string& key) {
    return key == "UseWDM";  // forced on by a sample format that needs the extensible header
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::Profile saved("SorvSoftware", "Saved", fuzz::WorkDir()), again("SorvSoftware", "Again", fuzz::WorkDir());
    static const Dump defaults = StartAndSave(plat::Profile("SorvSoftware", "Empty", fuzz::WorkDir()), saved);

    plat::Profile profile("SorvSoftware", "Sorv", fuzz::WorkDir());
    fuzz::WriteInput(profile.FilePath(), data, size);
    profile.Load();
    const Dump loaded = StartAndSave(profile, saved);

    Require(loaded.size() == defaults.size(), "the settings save wrote another set of keys");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const Saved& k = loaded[i];
        Require(k.key == defaults[i].key, "the settings save wrote its keys in another order");
        if (k.value == defaults[i].value || Derived(k.key)) continue;
        Require(fuzz::ValueText(profile, k.section, k.key) == k.value,
                "[" + std::string(k.section) + "] " + k.key + " = " + k.value +
                    " is neither its value before loading nor the file's");
    }

    const Dump next = StartAndSave(saved, again);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        Require(next[i].value == loaded[i].value, "[" + std::string(loaded[i].section) + "] " + loaded[i].key +
                                                      " = " + loaded[i].value +
                                                      " is not taken at the next start-up (" + next[i].value + ")");
    return 0;
}
