// The .hsw file of a measured stepped-sine curve: "HSW" and a zero byte, the
// version (260 written), the six point counts, the five settings integers and
// the microphone sensitivity, the arrays of the counts, then the note (length
// and bytes); little-endian int32 and float32 without padding. Versions 256 to
// 259 are read too (256: no THD array, it is rebuilt from D2 and D3; 256 and
// 257: no note; 259: D4 but no D5 or D6); a newer version is read with the
// rules of the older ones after a warning.
#pragma once

#include <string>

#include "korvo/core/korvo_data.h"

inline constexpr int kHswVersion = 260;
inline constexpr const char* kHswNotValid = "This is not valid .hsw file";
inline constexpr const char* kHswDamaged = "This .hsw file is damaged: its counts do not fit its contents";
inline constexpr const char* kHswOutOfRange = "This .hsw file is damaged: it holds values out of range";
inline constexpr const char* kHswNewer = "Can't read this .hsw file\nIt was made with newer KORVO version!";

// The file's bytes (version 260). Counts outside the curve's capacity are
// written clamped to it.
std::string HswEncode(const KorvoData& curve, const std::string& note);

struct HswRead {
    std::string error;   // "" when read
    bool newer = false;  // made by a newer version: the caller warns (kHswNewer)
};

// The whole image into curve, and for a non-null note the file's note (empty
// for versions 256 and 257); a refusal changes neither. Refused: another
// signature or a version below 256 (kHswNotValid), counts outside 0..1023 or
// a harmonic count above the point count, a note length below 0, a file
// shorter than its counts (kHswDamaged); channels other than 1 or 2, a
// resolution below 1, smoothing outside 0..3, a microphone mode outside 0..2,
// a sensitivity that is not positive, frequencies that are not positive and
// rising, any value that is not finite (kHswOutOfRange). A stored cursor is brought onto the
// points. Fields the file does not hold (shown, name, colour, percentages)
// keep the curve's values.
HswRead HswDecode(const std::string& bytes, KorvoData& curve, std::string* note);
