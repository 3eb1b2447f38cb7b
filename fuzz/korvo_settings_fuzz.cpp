// Korvo's start-up over a hostile settings file: buffers, record defaults,
// generator dither and the settings, as the program starts (see settings_check.h).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "platform/profile.h"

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
        // Forced on by a sample format that needs the extensible header.
        [](const std::string& key) { return key == "UseWDM"; });
    return 0;
}
