// The settings profile's parser, through Profile::Load of the program's file,
// and the loopback device's settings read from it. Whatever the file holds,
// what the profile keeps must survive its own save: saving, loading the saved
// file and saving again gives the same text. The loopback settings read from
// any profile stay in their ranges.
#include <cmath>
#include <cstdint>
#include <string>

#include "audio/driver_loopback.h"
#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

using fuzz::Require;

namespace {

bool ChannelInRange(const audio::LoopbackChannel& ch) {
    return std::isfinite(ch.gainDb) && ch.gainDb >= -200 && ch.gainDb <= 60 && ch.noiseDb >= -400 && ch.noiseDb <= 0 &&
           ch.delay >= 0 && ch.delay <= audio::kLoopbackMaxLatency && ch.polynomial.size() <= 16 &&
           ch.impulseFile.empty() && ch.fir.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both profiles are made once; each input is a Load(), which starts afresh.
    static plat::Profile profile("SorvSoftware", "Fuzz", fuzz::WorkDir()), again("SorvSoftware", "Fuzz", fuzz::WorkDir());
    fuzz::WriteInput(profile.FilePath(), data, size);
    Require(profile.Load(), "a file that exists and can be read was not read");

    Require(profile.Save(), "saving the loaded profile failed");
    const std::string saved = fuzz::ReadFile(profile.FilePath());
    Require(again.Load(), "the saved profile does not load");
    Require(again.Save(), "saving the reloaded profile failed");
    Require(fuzz::ReadFile(profile.FilePath()) == saved, "the profile did not survive save and load");

    // The device reads the impulse files it names; a path from the fuzzer
    // could name a device file, so those keys go (the impulse reader has its
    // own target).
    profile.Remove("Loopback", "LeftImpulseFile");
    profile.Remove("Loopback", "RightImpulseFile");
    const audio::LoopbackSettings s = audio::LoopbackSettings::FromProfile(profile);
    Require(s.latency >= 0 && s.latency <= audio::kLoopbackMaxLatency, "loopback latency out of range");
    Require(ChannelInRange(s.left) && ChannelInRange(s.right), "loopback channel settings out of range");
    return 0;
}
