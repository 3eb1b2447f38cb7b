#include "fuzz/settings_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

namespace fuzz {

namespace {

const std::string kSections[] = {"Options", "Devices", "Settings"};

// Section, key and value text of every saved key, in the order saved.
struct Saved {
    const std::string* section;
    std::string key, value;
};
using Dump = std::vector<Saved>;

// Start-up over `in`, the settings saved into `out` and listed in `d`, whose
// entries are refilled in place so their strings are reused from run to run.
void StartAndDump(const StartUpAndSave& startUp, const plat::Profile& in, plat::Profile& out, Dump& d) {
    // A list per section: a list cut to a shorter section would free its strings.
    static std::vector<plat::Profile::KeyText> texts[std::size(kSections)];
    out.Clear();
    startUp(in, out);
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        out.KeyTexts(kSections[i], texts[i]);
        for (plat::Profile::KeyText& t : texts[i]) {
            if (n == d.size()) d.emplace_back();
            Saved& s = d[n++];
            s.section = &kSections[i];
            // Swapped, not copied: both lists keep their strings' storage.
            s.key.swap(t.key);
            s.value.swap(t.text);
        }
    }
    d.resize(n);
}

// The saved key and value, for a failed check's message.
std::string Where(const Saved& k) { return "[" + *k.section + "] " + k.key + " = " + k.value; }

const KeyRule* RuleOf(std::span<const KeyRule> rules, const std::string& key) {
    for (const KeyRule& r : rules)
        if (key == r.key) return &r;
    return nullptr;
}

// The number stored under the key, read with the getter the loader uses for
// a value saved as `saved` ("i:", or "b:" of a float or a double); none when
// the getter refuses it.
std::optional<double> StoredNumber(const plat::Profile& p, const std::string& section, const std::string& key,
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
    // The profiles the settings are saved into and the dumps live from run to
    // run; what an empty file gives is the same for every input and is made once.
    static plat::Profile saved("SorvSoftware", "Saved", WorkDir()), again("SorvSoftware", "Again", WorkDir());
    static Dump loaded, next;
    static std::string fileValue;
    static const Dump defaults = [&] {
        Dump d;
        StartAndDump(startUp, plat::Profile("SorvSoftware", "Empty", WorkDir()), saved, d);
        for (const KeyRule& r : rules)
            Require(std::any_of(d.begin(), d.end(), [&](const Saved& k) { return k.key == r.key; }),
                    std::string("a rule for a key the settings do not save: ") + r.key);
        return d;
    }();
    // The rule of each saved key, by its place (the loaded keys are checked to be the defaults' in order).
    static const std::vector<const KeyRule*> ruleAt = [&] {
        std::vector<const KeyRule*> r;
        for (const Saved& k : defaults) r.push_back(RuleOf(rules, k.key));
        return r;
    }();

    static plat::Profile profile("SorvSoftware", program, WorkDir());
    WriteInput(profile.FilePath(), data, size);
    profile.Load();
    StartAndDump(startUp, profile, saved, loaded);

    // The messages are made only when a check fails.
    Require(loaded.size() == defaults.size(), "the settings save wrote another set of keys");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const Saved& k = loaded[i];
        Require(k.key == defaults[i].key, "the settings save wrote its keys in another order");
        if (const KeyRule* rule = ruleAt[i]) {
            if (rule->kind == KeyRule::Kind::Derived) continue;
            const std::optional<double> want = RuleValue(*rule, StoredNumber(profile, *k.section, k.key, k.value));
            if (!want) {
                if (k.value != defaults[i].value) Require(false, Where(k) + " is not its value before loading");
                continue;
            }
            const std::optional<double> got = StoredNumber(saved, *k.section, k.key, k.value);
            if (!got || !SameNumber(*got, *want, k.value))
                Require(false, Where(k) + " is not what the loader's rule makes of the file's value");
            continue;
        }
        if (k.value == defaults[i].value) continue;
        ValueText(profile, *k.section, k.key, fileValue);
        if (fileValue != k.value) Require(false, Where(k) + " is neither its value before loading nor the file's");
    }

    // The next start-up's save is compared whole; listed only to say where it differs.
    again.Clear();
    startUp(saved, again);
    if (!again.SameContent(saved)) {
        StartAndDump(startUp, saved, again, next);
        Require(next.size() == loaded.size(), "the settings save at the next start-up wrote another set of keys");
        for (std::size_t i = 0; i < loaded.size(); ++i)
            if (next[i].key != loaded[i].key || next[i].value != loaded[i].value)
                Require(false, Where(loaded[i]) + " is not taken at the next start-up ([" + *next[i].section + "] " +
                                   next[i].key + " = " + next[i].value + ")");
        Require(false, "the settings save at the next start-up differs from the one before");
    }
    // What the file held goes with this run: the fuzzer runs an input again
    // (to look for a leak) whenever it leaves more allocated than it found.
    profile.Clear();
}

}  // namespace fuzz
