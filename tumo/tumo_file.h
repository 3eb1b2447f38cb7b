// The .tum file: "TUM" and a zero byte, version 257, a reserved word, the
// point count, cursor, FFT length and sample rate, then per point frequency,
// magnitude and phase, then the note (length and bytes); little-endian. The
// older "TUMO" layout has no version, reserved word or note.
#pragma once

#include <string>

#include "tumo/tumo_curve.h"

inline constexpr const char* kTumNotTumFile = "This is not .tum file!";
inline constexpr const char* kTumNotProperFile = "This is not proper tum file!";

// The file's bytes in the current layout.
std::string TumEncode(const TumoCurve& curve, const std::string& note);
// "" when read, else the message; a refusal changes neither curve nor note.
// A null note reads as the overlay load does (no note). Every count and
// length is checked against the file; values must be finite and frequencies
// positive and ascending; the cursor is brought into the curve.
std::string TumDecode(const std::string& bytes, TumoCurve& curve, std::string* note);
