/*
 * Carries settings between a profile and the program's fields, using the same walking code for
 * both directions. A walk hands each key and field to a Visitor: Loader overwrites the field from
 * the profile, subject to fallbacks and checks, while Saver writes it out and ignores both. Device
 * numbers need more, since a list can change between runs: saving stores the device's name beside
 * its number, and loading resolves the pair against the present list before telling the wave
 * layer. Messages about devices that were not found collect in one process-wide string, which the
 * next load of device numbers clears.
 */
#include "shell/ui/settings_walk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/profile.h"

namespace settings {

bool IsChannel(double v) { return v == 0 || v == 1; }
bool IsFlag(double v) { return v == 0 || v == 1; }
bool IsSeparator(double v) { return v == ',' || v == '.'; }
bool IsColor(double v) { return v >= 0 && v <= 0xFFFFFF; }

// A negative number adds no digits. The strict comparison keeps a byte for the terminator, so 47
// characters still fit buf_ and 48 go to long_; buf_ then stays unset, and the conversion operator
// relies on long_ being non-empty to avoid it.
Key::Key(std::string_view prefix, std::string_view name, int number) {
    char digits[16];
    const std::string_view num(digits, number < 0 ? 0 : std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    const std::size_t n = prefix.size() + name.size() + num.size();
    if (n < sizeof buf_) {
        char* p = std::copy(prefix.begin(), prefix.end(), buf_);
        p = std::copy(name.begin(), name.end(), p);
        *std::copy(num.begin(), num.end(), p) = '\0';
    } else {
        long_.append(prefix).append(name).append(num);
    }
}

void Visitor::Color(const char* key, ColorRef& field) {
    std::int32_t v = static_cast<std::int32_t>(field);
    Int(key, v, nullptr, IsColor);
    field = static_cast<ColorRef>(v);
}

// The getter's value doubles as the load fallback, so the setter runs on every load, even when the
// stored value was refused.
void Visitor::Scalar(const char* key, int (*get)(), void (*set)(int), Check ok) {
    std::int32_t value = get();
    Int(key, value, nullptr, ok);
    if (Loading()) set(value);
}

// With def given, a missing or refused value resets the field to *def instead of keeping what it
// held.
void Loader::Int(const char* key, std::int32_t& field, const std::int32_t* def, Check ok) {
    const std::int32_t fallback = def ? *def : field;
    const int v = p_.GetInt(section_, key, fallback);
    field = !ok || ok(v) ? v : fallback;
}

void Loader::Float(const char* key, float& field, const float* def, Check ok) {
    float v = 0;
    if (p_.GetFloat(section_, key, v) && std::isfinite(v) && (!ok || ok(v))) field = v;
    else if (def) field = *def;
}

void Loader::Double(const char* key, double& field, Check ok) {
    double v = 0;
    if (p_.GetDouble(section_, key, v) && std::isfinite(v) && (!ok || ok(v))) field = v;
}

// Unlike the numeric readers, this passes an empty default, not the field's current value.
void Loader::String(const char* key, std::string& field) { field = p_.GetString(section_, key, {}); }

void Saver::Int(const char* key, std::int32_t& field, const std::int32_t*, Check) { p_.SetInt(section_, key, field); }
void Saver::Float(const char* key, float& field, const float*, Check) { p_.SetFloat(section_, key, field); }
void Saver::Double(const char* key, double& field, Check) { p_.SetDouble(section_, key, field); }
void Saver::String(const char* key, std::string& field) { p_.SetString(section_, key, field); }

void ClampDevice(std::int32_t& number, const std::function<int()>& count, const std::function<void(int)>& set,
                 int (*replacement)(int)) {
    const int n = count ? count() : 0;
    // The replacement is asked only when n > 0. With three devices, a stored 5 becomes 1 under
    // SecondOrOnlyDevice; with none, the number becomes 0 and the setter is not called.
    if (number < 0 || number >= n) number = n > 0 ? replacement(n) : 0;
    if (n > 0 && set) set(number);
}

namespace {

std::string& Notice() {
    static std::string notice;
    return notice;
}

// The stored number, or the index of the stored name when the list holds it;
// then the number's rule. A name no longer listed is said.
void ResolveDevice(std::int32_t& number, const std::string& name, const char* direction,
                   const std::function<int()>& count, const std::function<std::string(int)>& nameOf,
                   const std::function<void(int)>& set, int (*replacement)(int)) {
    const int n = count ? count() : 0;
    const int found = name.empty() || !nameOf ? -1 : FindDeviceByName(name, n, nameOf);
    if (found >= 0) number = found;
    // Runs after the name lookup so that a device found by name, perhaps at a new index, is the
    // one handed to the setter.
    ClampDevice(number, count, set, replacement);
    if (found >= 0 || name.empty() || !nameOf) return;
    const std::string used = n > 0 ? nameOf(number) : std::string();
    const std::string line = std::string("The ") + direction + " device \"" + name + "\" is not listed; " +
                             (used.empty() ? std::string("no device is used.") : "\"" + used + "\" is used instead.");
    std::fprintf(stderr, "%s\n", line.c_str());
    Notice() += (Notice().empty() ? "" : "\n") + line;
}

}  // namespace

int FindDeviceByName(const std::string& name, int count, const std::function<std::string(int)>& nameOf) {
    if (!nameOf) return -1;
    for (int i = 0; i < count; ++i)
        if (nameOf(i) == name) return i;
    return -1;
}

const std::string& DeviceNotice() { return Notice(); }

void VisitDeviceKeys(Visitor& v, const DeviceKeys& k, const SettingsServices& s, int (*replacement)(int),
                     Check pcmOk) {
    VisitDeviceNumbers(v, k.inDevice, k.outDevice, s, replacement);
    const bool load = v.Loading();
    v.Int("PcmFormat", k.pcmFormat, nullptr, pcmOk);
    v.Int("UseWDM", k.useWdm);
    if (load) {
        // Runs after both keys are read, so a format above 2 overrides a stored "UseWDM" of 0
        // before the setter sees it.
        if (s.isXpOrLater && k.pcmFormat > 2) k.useWdm = 1;
        if (s.setExtensible) s.setExtensible(k.useWdm);
    }
}

void VisitDeviceNumbers(Visitor& v, std::int32_t& inDevice, std::int32_t& outDevice, const SettingsServices& s,
                        int (*replacement)(int)) {
    const bool load = v.Loading();
    v.Int("InpDeviceNum", inDevice);
    v.Int("OutDeviceNum", outDevice);
    std::string inName, outName;
    if (!load) {
        const int nIn = s.inputDeviceCount ? s.inputDeviceCount() : 0;
        const int nOut = s.outputDeviceCount ? s.outputDeviceCount() : 0;
        // An index outside the list saves an empty name, which makes the next load go by the
        // number alone.
        if (s.inputDeviceName && inDevice >= 0 && inDevice < nIn) inName = s.inputDeviceName(inDevice);
        if (s.outputDeviceName && outDevice >= 0 && outDevice < nOut) outName = s.outputDeviceName(outDevice);
    }
    v.String("InpDeviceName", inName);
    v.String("OutDeviceName", outName);
    if (load) {
        // Cleared once ahead of both directions, so an output message joins the input one.
        Notice().clear();
        ResolveDevice(inDevice, inName, "input", s.inputDeviceCount, s.inputDeviceName, s.setInputDevice, replacement);
        ResolveDevice(outDevice, outName, "output", s.outputDeviceCount, s.outputDeviceName, s.setOutputDevice,
                      replacement);
    }
}

int FirstDevice(int) { return 0; }
// Counts 0 and 1 give 0; 2 and above give 1.
int SecondOrOnlyDevice(int count) { return std::clamp(count - 1, 0, 1); }

}  // namespace settings
