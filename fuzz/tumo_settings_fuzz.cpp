// Tumo's start-up over a hostile settings file: record defaults, wave format
// and the settings, as the program starts (see settings_check.h).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"
#include "platform/profile.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_settings.h"

namespace {

using Kind = fuzz::KeyRule::Kind;
// What Tumo's loader makes of these keys (tumo/tumo_settings.cpp).
constexpr fuzz::KeyRule kRules[] = {
    // A number outside the devices present: the second device.
    {"InpDeviceNum", Kind::Replaced, 0, fuzz::kInputDevices - 1, 1},
    {"OutDeviceNum", Kind::Replaced, 0, fuzz::kOutputDevices - 1, 1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckSettingsLoad(
        data, size, "Tumo",
        [](const plat::Profile& in, plat::Profile& out) {
            TumoRecordsReset();
            const SettingsServices services = fuzz::CheckedDeviceServices();
            // The settings never touch the sample buffers: allocating them
            // twice a run would only slow the fuzzer down.
            fuzz::Require(TumoStartUpState(in, services, [] { return 1; }), "start-up failed");
            TumoSaveSettings(out, services);
        },
        kRules);
    return 0;
}
