// Korvo's start-up over a hostile settings file: buffers, record defaults,
// generator dither and the settings, as the program starts (see settings_check.h).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "platform/profile.h"

namespace {

using Kind = fuzz::KeyRule::Kind;
// What Korvo's loader makes of these keys (korvo/core/korvo_settings.cpp).
constexpr fuzz::KeyRule kRules[] = {
    // A number outside the devices present: the second device.
    {"InpDeviceNum", Kind::Replaced, 0, fuzz::kInputDevices - 1, 1},
    {"OutDeviceNum", Kind::Replaced, 0, fuzz::kOutputDevices - 1, 1},
    // Forced on by a sample format that needs the extensible header.
    {"UseWDM", Kind::Derived},
    // On only with its curve loaded, and no curve loads here.
    {"UseMicComp", Kind::Fixed, 0, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckSettingsLoad(
        data, size, "Korvo",
        [](const plat::Profile& in, plat::Profile& out) {
            KorvoRecordsReset();
            const SettingsServices services = fuzz::CheckedDeviceServices();
            KorvoAppSettings app;
            // The settings never touch the sample buffers: allocating and
            // zeroing them twice a run would only slow the fuzzer down.
            fuzz::Require(KorvoStartUpState(in, app, services, [] { return 1; }), "start-up failed");
            KorvoSaveSettings(out, app, services);
        },
        kRules);
    return 0;
}
