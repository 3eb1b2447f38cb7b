// The virtual loopback's impulse-file reader, directly and through the
// "Loopback" section of a profile as the device reads it. A refusal leaves the
// caller's taps as they were and says why; an accepted file gives 1 ... 8192
// finite taps, and the settings take exactly those.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/driver_loopback.h"
#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "impulse.wav";
    fuzz::WriteInput(path, data, size);

    const std::vector<double> before = {0.25, -0.5, 0.75};
    std::vector<double> taps = before;
    std::string error, warning;
    const bool ok = audio::LoopbackReadImpulse(path, taps, error, &warning);
    if (!ok) {
        Require(taps == before, "a refused impulse file changed the taps");
        Require(!error.empty(), "a refused impulse file gave no reason");
    } else {
        Require(!taps.empty() && taps.size() <= static_cast<std::size_t>(audio::kLoopbackMaxFirTaps),
                "tap count outside 1 ... 8192");
        for (double t : taps) Require(std::isfinite(t), "a tap that is not finite");
    }

    plat::Profile profile("SorvSoftware", "LoopbackFuzz", fuzz::WorkDir());
    profile.SetString("Loopback", "LeftImpulseFile", path.string());
    std::vector<std::string> problems, notices;
    const audio::LoopbackSettings s = audio::LoopbackSettings::FromProfile(profile, &problems, &notices);
    const audio::LoopbackSettings defaults;
    if (ok) {
        // A truncated file's taps are taken, and the truncation is said as a
        // notice, not as a problem (which would refuse the device's open).
        Require(problems.empty() && notices.size() == (warning.empty() ? 0u : 1u) && s.left.fir == taps &&
                    s.left.impulseFile == path,
                "the settings did not take the taps the reader gave");
    } else {
        Require(problems.size() == 1 && notices.empty() && s.left.fir == defaults.left.fir &&
                    s.left.impulseFile == defaults.left.impulseFile,
                "a refused impulse file changed the settings or was not reported");
    }
    return 0;
}
