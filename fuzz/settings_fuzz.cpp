// Sorv's start-up over a hostile settings file: the records get their
// defaults and then the settings, as at start-up (see settings_check.h).
#include <cstdint>
#include <string>

#include "audio/generator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"
#include "platform/profile.h"
#include "shell/core/settings.h"
#include "shell/core/sorv_records.h"

namespace {

using Kind = fuzz::KeyRule::Kind;
// What Sorv's loader makes of these keys (shell/settings.cpp).
constexpr fuzz::KeyRule kRules[] = {
    // A number outside the devices present: the first device.
    {"InpDeviceNum", Kind::Replaced, 0, fuzz::kInputDevices - 1, 0},
    {"OutDeviceNum", Kind::Replaced, 0, fuzz::kOutputDevices - 1, 0},
    // Forced on by a sample format that needs the extensible header.
    {"UseWDM", Kind::Derived},
    // On only with its curve loaded, and no curve loads here.
    {"UseMicComp", Kind::Fixed, 0, 0, 0},
    // Held to the generator dialog's range.
    {"GenPeakLevel", Kind::Clamped, kGenPeakLevelMinDb, kGenPeakLevelMaxDb},
    // A page the measurement sheet lacks: the first.
    {"LastPirMeasurementMode", Kind::Replaced, 0, 3, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckSettingsLoad(
        data, size, "Sorv",
        [](const plat::Profile& in, plat::Profile& out) {
            SorvRecordsReset();
            SettingsServices services = fuzz::CheckedDeviceServices();
            services.setDitherType = [](int type) { GenSetDitherType(type); };
            services.setLevelDb = [](float dB) { GenSetLevelDb(dB); };
            // Start-up without a window: the desktop's button colours are fixed here.
            fuzz::Require(SorvBuffersAlloc() != 0, "no memory for the buffers");
            SorvSetRecordDefaults(0xF0F0F0, 0x000000);
            AppSettings app;
            LoadSettings(in, app, services);
            SaveSettings(out, app, services);
        },
        kRules);
    return 0;
}
