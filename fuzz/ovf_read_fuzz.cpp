// The frequency-response overlay's .ovf reader, CSpectrumOverlay::LoadOvf,
// over a file of any bytes. A refusal leaves the overlay as it was and says
// why; an accepted overlay is whole and sane, and saves to a file that loads
// to the same overlay.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analyzer/overlay_record.h"
#include "fuzz/fuzz_support.h"

using fuzz::Require;

namespace {

// Every field and value of an overlay, for comparison.
std::vector<std::uint8_t> Image(const CSpectrumOverlay& o) {
    std::vector<std::uint8_t> out;
    auto add = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    add(&o.pointCount, sizeof o.pointCount);
    add(&o.sampleRate, sizeof o.sampleRate);
    add(&o.binWidth, sizeof o.binWidth);
    add(&o.micUsed, sizeof o.micUsed);
    add(&o.micSensitivity, sizeof o.micSensitivity);
    add(&o.levelFactor, sizeof o.levelFactor);
    add(&o.kind, sizeof o.kind);
    add(&o.extraBinWidth, sizeof o.extraBinWidth);
    const bool hasPower = o.buffer && o.power;
    add(&hasPower, sizeof hasPower);
    if (hasPower) add(o.power, sizeof(float) * static_cast<std::size_t>(o.pointCount / 2));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "in.ovf", saved = fuzz::WorkDir() / "saved.ovf";
    fuzz::WriteInput(path, data, size);

    // An overlay the user already has.
    CSpectrumOverlay overlay;
    const float power[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    overlay.SetFromPower(power, 8, 48000.0f, 1.0f);
    overlay.micUsed = 1;
    overlay.micSensitivity = 0.01f;
    overlay.levelFactor = 1.0f;
    overlay.extraBinWidth = 3.0f;
    const std::vector<std::uint8_t> before = Image(overlay);

    std::string message;
    if (!overlay.LoadOvf(path, message)) {
        Require(Image(overlay) == before, "a refused .ovf file changed the overlay");
        Require(!message.empty(), "a refused .ovf file gave no message");
        return 0;
    }
    const int n = overlay.pointCount;
    Require(overlay.Exists() && n >= 2 && n <= kOverlayMaxPoints && (n & (n - 1)) == 0,
            "an accepted overlay of an impossible size");
    Require(overlay.power == overlay.buffer.get() + n / 2, "the powers are not the buffer's second half");
    for (int i = 0; i < n / 2; ++i)
        Require(std::isfinite(overlay.power[i]) && overlay.power[i] >= 0.0f, "an accepted power that is not sane");
    Require(std::isfinite(overlay.sampleRate) && overlay.sampleRate > 0 && std::isfinite(overlay.binWidth) &&
                overlay.binWidth > 0,
            "an accepted rate or bin width that is not sane");

    Require(overlay.SaveOvf(saved, message), "an accepted overlay cannot be saved: " + message);
    CSpectrumOverlay again;
    Require(again.LoadOvf(saved, message) && Image(again) == Image(overlay),
            "the saved overlay does not load to the same overlay");
    return 0;
}
