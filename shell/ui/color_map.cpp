/*
 * Computes the 250 colours of a plot colour map, as a smooth ramp or in blocks of one colour.
 * ColorMapFillStepped first calls ColorMapFill and then flattens the finished table, so its blocks
 * follow the order that reversal has already set. Only the Jet map goes through ColorMapValue; the
 * others work out their channels straight from the entry number.
 */
#include "shell/ui/color_map.h"

#include <algorithm>

namespace {

// Each value truncated toward zero; MakeColorRef keeps its low 8 bits.
ColorRef Rgb(double r, double g, double b) {
    return MakeColorRef(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

}  // namespace

ColorRef ColorMapValue(float x) {
    if (x < 0.0f) return Rgb(0, 0, 0);
    // The two end pieces use half a ramp: blue climbs from 127 at x = 0 to 255 at 0.125, where the
    // next piece takes over.
    if (x < 0.125f) {
        const float t = 4.0f * x;
        return Rgb(0, 0, (t + 0.5) * 255);
    }
    if (x < 0.375f) {
        const float t = 4.0f * (x - 0.125f);
        return Rgb(0, t * 255.0, 255);
    }
    if (x < 0.625f) {
        const float t = 4.0f * (x - 0.375f);
        return Rgb(t * 255.0, 255, (1.0 - t) * 255);
    }
    if (x < 0.875f) {
        const float t = 4.0f * (x - 0.625f);
        return Rgb(255, (1.0 - t) * 255, 0);
    }
    if (x <= 1.0f) {
        const float t = 4.0f * (x - 0.875f);
        return Rgb((1.0 - t) * 255, 0, 0);
    }
    return Rgb(255, 255, 255);
}

void ColorMapFill(ColorMapTable& table, int type, bool reversed) {
    if (type < kColorMapJet || type > kColorMapCool) return;
    for (int i = 0; i < kColorMapSize; ++i) {
        ColorRef c = 0;
        switch (type) {
        case kColorMapJet:
            // Dividing by 250 keeps x below 1: entry 249 gives 0.996, a dark red of 131.
            c = ColorMapValue(static_cast<float>(i) / static_cast<float>(kColorMapSize));
            break;
        case kColorMapGrey: {
            const int v = std::min(i * 250 / 255, 255);
            c = Rgb(v, v, v);
            break;
        }
        case kColorMapCopper: {
            const double b = i * 250.0 / 255.0;
            // At entry 249 red would reach 305 and wrap to 49 in its low 8 bits, so it is held at
            // 255, from entry 209 on.
            c = Rgb(std::min(1.25 * b, 255.0), 0.7812 * b, 0.4975 * b);
            break;
        }
        default: {
            const int v = std::min(static_cast<int>(i / 249.0 * 255.0), 255);
            c = Rgb(v, 255 - v, 255);
            break;
        }
        }
        table[static_cast<std::size_t>(reversed ? kColorMapSize - 1 - i : i)] = c;
    }
}

void ColorMapFillStepped(ColorMapTable& table, int type, bool reversed, int n) {
    ColorMapFill(table, type, reversed);
    // The clamp keeps len at 1 or more, so the loop advances for any n. With n = 8 the blocks have
    // 32 entries and the eighth has 26.
    const int len = 256 / std::clamp(n, 1, 256);
    for (int start = 0; start < kColorMapSize; start += len)
        std::fill(table.begin() + start, table.begin() + std::min(start + len, kColorMapSize),
                  table[static_cast<std::size_t>(start)]);
}
