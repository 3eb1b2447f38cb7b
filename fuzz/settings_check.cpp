#include "fuzz/settings_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

namespace fuzz {

namespace {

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

const KeyRule* RuleOf(std::span<const KeyRule> rules, const std::string& key) {
    for (const KeyRule& r : rules)
        if (key == r.key) return &r;
    return nullptr;
}

// The number stored under the key, read with the getter the loader uses for
// a value saved as `saved` ("i:", or "b:" of a float or a double); none when
// the getter refuses it.
std::optional<double> StoredNumber(const plat::Profile& p, const char* section, const std::string& key,
                                   const std::string& saved) {
    if (saved.rfind("i:", 0) == 0) {
        const int v = p.GetInt(section, key, INT_MIN);
        if (v == INT_MIN && p.GetInt(section, key, 0) != INT_MIN) return std::nullopt;
        return v;
    }
    if (saved.size() == 2 + 2 * sizeof(float)) {
        float v = 0;
        if (p.GetFloat(section, key, v) && std::isfinite(v)) return v;
    } else if (saved.size() == 2 + 2 * sizeof(double)) {
        double v = 0;
        if (p.GetDouble(section, key, v) && std::isfinite(v)) return v;
    }
    return std::nullopt;
}

// The value a rule gives for the file's stored number; none: the value before loading.
std::optional<double> RuleValue(const KeyRule& r, std::optional<double> stored) {
    switch (r.kind) {
    case KeyRule::Kind::Fixed: return r.to;
    case KeyRule::Kind::Clamped:
        if (stored) return std::clamp(*stored, r.lo, r.hi);
        return std::nullopt;
    case KeyRule::Kind::Replaced:
        if (stored) return *stored >= r.lo && *stored <= r.hi ? *stored : r.to;
        return std::nullopt;
    case KeyRule::Kind::Derived: break;
    }
    return std::nullopt;
}

// Two numbers of a key saved as `saved`: a float key compares as floats.
bool SameNumber(double a, double b, const std::string& saved) {
    if (saved.size() == 2 + 2 * sizeof(float)) return static_cast<float>(a) == static_cast<float>(b);
    return a == b;
}

}  // namespace

SettingsServices CheckedDeviceServices() {
    SettingsServices s;
    s.inputDeviceCount = [] { return kInputDevices; };
    s.outputDeviceCount = [] { return kOutputDevices; };
    s.setInputDevice = [](int n) { Require(n >= 0 && n < kInputDevices, "input device number out of range"); };
    s.setOutputDevice = [](int n) { Require(n >= 0 && n < kOutputDevices, "output device number out of range"); };
    s.setExtensible = [](int) {};
    return s;
}

void CheckSettingsLoad(const std::uint8_t* data, std::size_t size, const std::string& program,
                       const StartUpAndSave& startUp, std::span<const KeyRule> rules) {
    static plat::Profile saved("SorvSoftware", "Saved", WorkDir()), again("SorvSoftware", "Again", WorkDir());
    static const Dump defaults = [&] {
        Dump d = StartAndDump(startUp, plat::Profile("SorvSoftware", "Empty", WorkDir()), saved);
        for (const KeyRule& r : rules)
            Require(std::any_of(d.begin(), d.end(), [&](const Saved& k) { return k.key == r.key; }),
                    std::string("a rule for a key the settings do not save: ") + r.key);
        return d;
    }();

    plat::Profile profile("SorvSoftware", program, WorkDir());
    WriteInput(profile.FilePath(), data, size);
    profile.Load();
    const Dump loaded = StartAndDump(startUp, profile, saved);

    Require(loaded.size() == defaults.size(), "the settings save wrote another set of keys");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const Saved& k = loaded[i];
        Require(k.key == defaults[i].key, "the settings save wrote its keys in another order");
        const std::string where = "[" + std::string(k.section) + "] " + k.key + " = " + k.value;
        if (const KeyRule* rule = RuleOf(rules, k.key)) {
            if (rule->kind == KeyRule::Kind::Derived) continue;
            const std::optional<double> want = RuleValue(*rule, StoredNumber(profile, k.section, k.key, k.value));
            if (!want) {
                Require(k.value == defaults[i].value, where + " is not its value before loading");
                continue;
            }
            const std::optional<double> got = StoredNumber(saved, k.section, k.key, k.value);
            Require(got && SameNumber(*got, *want, k.value),
                    where + " is not what the loader's rule makes of the file's value");
            continue;
        }
        if (k.value == defaults[i].value) continue;
        Require(ValueText(profile, k.section, k.key) == k.value,
                where + " is neither its value before loading nor the file's");
    }

    const Dump next = StartAndDump(startUp, saved, again);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        Require(next[i].value == loaded[i].value, "[" + std::string(loaded[i].section) + "] " + loaded[i].key +
                                                      " = " + loaded[i].value +
                                                      " is not taken at the next start-up (" + next[i].value + ")");
}

}  // namespace fuzz
