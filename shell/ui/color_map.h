// Colour tables of the sonogram, contour and waterfall plots: 250 colours for
// the maps "Jet", "Grey", "Copper" and "Cool".
#pragma once

#include <array>
#include <cstdint>

#include "shell/ui/graph_colors.h"

inline constexpr int kColorMapSize = 250;
using ColorMapTable = std::array<ColorRef, kColorMapSize>;

enum ColorMapType { kColorMapJet = 0, kColorMapGrey = 1, kColorMapCopper = 2, kColorMapCool = 3 };

// Blue-cyan-yellow-red ramp over 0..1: dark blue at 0, dark red at 1; black
// below 0, white above 1.
ColorRef ColorMapValue(float x);

// Entry i gets the map's colour of step i, or entry 249 - i does when reversed.
// An unknown type leaves the table unchanged.
void ColorMapFill(ColorMapTable& table, int type, bool reversed);

// ColorMapFill, then n colour levels: blocks of 256 / n entries from entry 0
// (the last one shorter) take the colour of their first entry. n is limited to 1 .. 256.
void ColorMapFillStepped(ColorMapTable& table, int type, bool reversed, int n);
