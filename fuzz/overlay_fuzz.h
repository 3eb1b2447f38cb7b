// The spectrum overlay's readers (.ovs and .ovf) over a file of any bytes. A
// refusal leaves the overlay as it was and says why; an accepted overlay is
// whole and sane, and saves to a file that loads to the same overlay.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/overlay_record.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

struct OverlayFormat {
    const char* extension;  // ".ovs"
    bool (*load)(CSpectrumOverlay&, const std::filesystem::path&, std::string&);
    bool (*save)(CSpectrumOverlay&, const std::filesystem::path&, std::string&);
    bool storesExtraBinWidth;  // the format carries the extra bin width
};

// Every field and value of an overlay, for comparison.
inline std::vector<std::uint8_t> OverlayImage(const CSpectrumOverlay& o, bool withExtraBinWidth) {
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
    if (withExtraBinWidth) add(&o.extraBinWidth, sizeof o.extraBinWidth);
    const bool hasPower = o.buffer && o.power;
    add(&hasPower, sizeof hasPower);
    if (hasPower) add(o.power, sizeof(float) * static_cast<std::size_t>(o.pointCount / 2));
    return out;
}

inline int FuzzOverlayReader(const std::uint8_t* data, std::size_t size, const OverlayFormat& f) {
    const std::string ext = f.extension;
    const auto& dir = WorkDir();
    const auto path = dir / ("in" + ext), saved = dir / ("saved" + ext);
    WriteInput(path, data, size);
    auto image = [&](const CSpectrumOverlay& o) { return OverlayImage(o, f.storesExtraBinWidth); };

    // An overlay the user already has.
    CSpectrumOverlay overlay;
    const float power[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    overlay.SetFromPower(power, 8, 48000.0f, 1.0f);
    overlay.micUsed = 1;
    overlay.micSensitivity = 0.01f;
    overlay.levelFactor = 1.0f;
    if (f.storesExtraBinWidth) overlay.extraBinWidth = 3.0f;
    const std::vector<std::uint8_t> before = image(overlay);

    std::string message;
    if (!f.load(overlay, path, message)) {
        Require(image(overlay) == before, "a refused " + ext + " file changed the overlay");
        Require(!message.empty(), "a refused " + ext + " file gave no message");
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

    Require(f.save(overlay, saved, message), "an accepted overlay cannot be saved: " + message);
    CSpectrumOverlay again;
    Require(f.load(again, saved, message) && image(again) == image(overlay),
            "the saved overlay does not load to the same overlay");
    return 0;
}

}  // namespace fuzz
