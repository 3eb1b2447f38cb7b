// Overlays and target responses of the smoothed frequency-response window:
// the frozen-curve record, the five process-wide arrays (overlays of the
// magnitude, phase and group-delay plots, magnitude and phase targets) and the
// .sfo overlay set. The operations that freeze and combine curves are
// FrModel's (fr_model.h); the arrays outlive every window, so the next window
// of the same run shows them again.
//
// .sfo, little-endian: 'S' 'F' 'O' 0, version (int32, 256; any version from
// 256 up is read), plot type (int32 1…4), record count (int32), then per
// record: plot type, point count P (1…720), visible (0/1), colour index
// (0…14) as int32, time-bandwidth limit (float32), P frequencies, P values,
// P phases (only when the file's plot type is 1 or 3) as float32, the name's
// length L (int32) and L bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/target_fr.h"

struct CSavedFr {
    static constexpr int kMaxPoints = 720;
    std::int32_t plotType = 0, count = 0, visible = 1;
    float timeBandwidthLimit = 0.0f;
    std::int32_t colorIndex = 0;
    std::array<float, kMaxPoints> freq{}, value{}, phase{};  // zeroed
    std::string name;
    bool operator==(const CSavedFr&) const = default;
};

using FrOverlayArray = std::vector<std::unique_ptr<CSavedFr>>;
using FrTargetArray = std::vector<std::unique_ptr<CTargetFr>>;

extern FrOverlayArray theMagOverlays, thePhaseOverlays, theGroupDelayOverlays;
extern FrTargetArray theFrTargetsMag, theFrTargetsPhase;

// 1, 3 magnitude; 2 phase; 4 (and anything else) group delay.
FrOverlayArray& FrOverlaysOf(int plotType);
// 1, 3 magnitude; 2 phase; otherwise none.
FrTargetArray* FrTargetsOf(int plotType);

// The .sfo image of every overlay of `overlays`, saved from a window of plotType.
std::string FrOverlaySetEncode(const FrOverlayArray& overlays, int plotType);
// Reads a whole .sfo image for a window of plotType: "" and the records
// appended to `out`, or the message and `out` untouched.
std::string FrOverlaySetDecode(std::string_view bytes, int plotType, FrOverlayArray& out);

// False with the message; a refused file appends nothing; an empty array:
// "Overlays not defined!". The file is written atomically.
bool FrOverlaySetSave(const std::filesystem::path& path, int plotType, std::string& message);
bool FrOverlaySetLoad(const std::filesystem::path& path, int plotType, std::string& message);

// The file name the save dialog proposes for a plot type.
const char* FrOverlaySetProposedName(int plotType);
