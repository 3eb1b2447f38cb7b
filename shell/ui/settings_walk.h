// The walk over a program's settings in its profile: one visitor goes through
// every key in order, the loader reading and the saver writing, so load and save
// always agree on keys and order. Each program writes its own walk over its own
// records (Sorv's in shell/settings.cpp, Korvo's in korvo/core/korvo_settings.cpp)
// with these visitors and checks.
//
// Loading: a missing, mis-sized or non-finite value, or one refused by its
// check, leaves the field at its current value (or at the given default).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/ui/graph_colors.h"

namespace plat {
class Profile;
}

namespace settings {

using Check = bool (*)(double);

// Checks shared by the programs' walks.
bool IsChannel(double v);    // 0 or 1
bool IsFlag(double v);       // 0 or 1
bool IsSeparator(double v);  // '.' or ','
bool IsColor(double v);      // 0x00BBGGRR

// A key made of a prefix, a name and, when given, a number ("BW",
// "OverlayColor", 3 gives "BWOverlayColor3"), built in a buffer of its own: a
// walk makes many such keys, and a short one allocates nothing.
class Key {
public:
    Key(std::string_view prefix, std::string_view name, int number = -1);
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    operator const char*() const { return long_.empty() ? buf_ : long_.c_str(); }

private:
    char buf_[48];
    std::string long_;  // a key longer than the buffer
};

// One pass over every key: the loader reads, the saver writes.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual bool Loading() const = 0;
    void Section(const char* name) { section_ = name; }
    // def: the load default (a defaults copy's field), else the current value.
    virtual void Int(const char* key, std::int32_t& field, const std::int32_t* def = nullptr, Check ok = nullptr) = 0;
    virtual void Float(const char* key, float& field, const float* def = nullptr, Check ok = nullptr) = 0;
    // A stored value that is not finite or that ok refuses keeps the field.
    virtual void Double(const char* key, double& field, Check ok = nullptr) = 0;
    virtual void String(const char* key, std::string& field) = 0;
    void Color(const char* key, ColorRef& field);
    // A scalar reached through its getter and setter.
    void Scalar(const char* key, int (*get)(), void (*set)(int), Check ok = nullptr);

protected:
    std::string section_;
};

class Loader : public Visitor {
public:
    explicit Loader(const plat::Profile& p) : p_(p) {}
    bool Loading() const override { return true; }
    void Int(const char* key, std::int32_t& field, const std::int32_t* def, Check ok) override;
    void Float(const char* key, float& field, const float* def, Check ok) override;
    void Double(const char* key, double& field, Check ok) override;
    void String(const char* key, std::string& field) override;

private:
    const plat::Profile& p_;
};

class Saver : public Visitor {
public:
    explicit Saver(plat::Profile& p) : p_(p) {}
    bool Loading() const override { return false; }
    void Int(const char* key, std::int32_t& field, const std::int32_t*, Check) override;
    void Float(const char* key, float& field, const float*, Check) override;
    void Double(const char* key, double& field, Check ok) override;
    void String(const char* key, std::string& field) override;

private:
    plat::Profile& p_;
};

// A stored device number outside 0 ... count - 1 becomes `replacement(count)`
// (0 when there is no device); the wave layer gets the number when devices
// of that direction exist.
void ClampDevice(std::int32_t& number, const std::function<int()>& count, const std::function<void(int)>& set,
                 int (*replacement)(int count));
// Sorv's replacement: the first device.
int FirstDevice(int count);
// Korvo's and Tumo's: the second device when there are two or more, else the first.
int SecondOrOnlyDevice(int count);

}  // namespace settings

// What the settings reach outside the records: the wave device layer, the
// generator, the compensation curve and the FFT. A service left empty is skipped.
struct SettingsServices {
    // Device counts per direction; an empty function counts as no device.
    std::function<int()> inputDeviceCount, outputDeviceCount;
    // A device's name in the list (empty when there is none).
    std::function<std::string(int)> inputDeviceName, outputDeviceName;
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

namespace settings {

// The device keys every program keeps in "Devices", in this order:
// "InpDeviceNum", "OutDeviceNum" (clamped to the devices present, see
// ClampDevice), "InpDeviceName", "OutDeviceName" (the devices' names in the
// list when saved), "PcmFormat" (checked by pcmOk) and "UseWDM" (set when the
// desktop offers it and the format is wider than 16 bits; handed to the wave
// layer). A device list changes when a sound server comes or goes, so on load
// a stored name found in the list wins over the stored number; a name no
// longer listed falls back to the number's rule, and which device is used
// instead is said on stderr and kept for the device setup (DeviceNotice).
struct DeviceKeys {
    std::int32_t& inDevice;
    std::int32_t& outDevice;
    std::int32_t& pcmFormat;
    std::int32_t& useWdm;
};
void VisitDeviceKeys(Visitor& v, const DeviceKeys& keys, const SettingsServices& s, int (*replacement)(int count),
                     Check pcmOk);
// The device numbers and names alone, in that order (the first four keys above):
// for a program that keeps them in a section of its own.
void VisitDeviceNumbers(Visitor& v, std::int32_t& inDevice, std::int32_t& outDevice, const SettingsServices& s,
                        int (*replacement)(int count));
// The index of `name` in a list of `count` names (the first match), else -1.
int FindDeviceByName(const std::string& name, int count, const std::function<std::string(int)>& nameOf);
// What the last load said about devices that were no longer listed (one line
// per direction), empty when both were found; cleared by every load.
const std::string& DeviceNotice();

}  // namespace settings
