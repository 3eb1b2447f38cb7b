// The smoothed response's .sfo overlay sets, FrOverlaySetLoad, over a file of
// any bytes, read into a window of each plot type (the first byte picks it).
// A refusal leaves the overlay arrays as they were and says why; what is
// accepted is within its ranges and saves to a set that loads to the same
// records.
#include <cmath>
#include <cstdint>
#include <string>

#include "frwin/fr_overlays.h"
#include "fuzz/fuzz_support.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "in.sfo", saved = fuzz::WorkDir() / "saved.sfo";
    if (size < 1) return 0;
    const int plotType = 1 + data[0] % 4;
    fuzz::WriteInput(path, data + 1, size - 1);

    // An overlay the user already has.
    FrOverlayArray& overlays = FrOverlaysOf(plotType);
    for (FrOverlayArray* a : {&theMagOverlays, &thePhaseOverlays, &theGroupDelayOverlays}) a->clear();
    auto first = std::make_unique<CSavedFr>();
    first->plotType = plotType;
    first->count = 2;
    first->freq[0] = 20.0f;
    first->freq[1] = 20000.0f;
    first->name = "existing";
    overlays.push_back(std::move(first));
    const std::string before = FrOverlaySetEncode(overlays, plotType);

    std::string message;
    if (!FrOverlaySetLoad(path, plotType, message)) {
        Require(FrOverlaySetEncode(overlays, plotType) == before, "a refused .sfo file changed the overlays");
        Require(overlays.size() == 1, "a refused .sfo file appended overlays");
        Require(!message.empty(), "a refused .sfo file gave no message");
        return 0;
    }
    for (const auto& o : overlays) {
        Require(o->count >= 1 && o->count <= CSavedFr::kMaxPoints, "an accepted overlay of an impossible size");
        Require(o->colorIndex >= 0 && o->colorIndex <= 14 && (o->visible == 0 || o->visible == 1) &&
                    o->plotType >= 1 && o->plotType <= 4,
                "an accepted overlay out of range");
        for (int i = 0; i < o->count; ++i)
            Require(std::isfinite(o->freq[std::size_t(i)]) && std::isfinite(o->value[std::size_t(i)]) &&
                        std::isfinite(o->phase[std::size_t(i)]),
                    "an accepted value that is not finite");
    }
    Require(FrOverlaySetSave(saved, plotType, message), "an accepted set cannot be saved: " + message);
    const std::string image = FrOverlaySetEncode(overlays, plotType);
    overlays.clear();
    Require(FrOverlaySetLoad(saved, plotType, message) && FrOverlaySetEncode(overlays, plotType) == image,
            "the saved set does not load to the same overlays");
    return 0;
}
