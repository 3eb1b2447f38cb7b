// Sorv's start-up over a hostile settings file: the records get their
// defaults and then the settings, as at start-up (see settings_check.h).
#include <cstdint>
#include <string>

#include "audio/generator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"
#include "platform/profile.h"
#include "shell/settings.h"
#include "shell/sorv_records.h"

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
        // Forced on by a sample format that needs the extensible header.
        [](const std::string& key) { return key == "UseWDM"; });
    return 0;
}
