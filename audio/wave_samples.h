// Exact conversions between a device's sample codes and doubles, as a driver
// sees samples: integers scaled by 2^(bits-1), floats as they are. Integer
// results are rounded to nearest and saturated at the format's extremes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace audio {

inline double WaveDecodeSample(int code, const std::uint8_t* p) {
    switch (code) {
    case 2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v / 32768.0;
    }
    case 3: {
        const std::int32_t v = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(p[0]) << 8) | (static_cast<std::uint32_t>(p[1]) << 16) |
            (static_cast<std::uint32_t>(p[2]) << 24));
        return v / 2147483648.0;
    }
    case 4: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v / 2147483648.0;
    }
    case 5: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0.0;
    }
}

inline std::int64_t WaveToInt(double x, int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    double v = std::round(x * scale);
    if (!(v >= -scale)) v = -scale;  // NaN goes to the bottom rail too
    if (v > scale - 1.0) v = scale - 1.0;
    return static_cast<std::int64_t>(v);
}

inline void WaveEncodeSample(int code, double x, std::uint8_t* p) {
    switch (code) {
    case 2: {
        const std::int16_t v = static_cast<std::int16_t>(WaveToInt(x, 16));
        std::memcpy(p, &v, 2);
        break;
    }
    case 3: {
        const std::uint32_t v = static_cast<std::uint32_t>(WaveToInt(x, 24));
        p[0] = v & 0xFF;
        p[1] = (v >> 8) & 0xFF;
        p[2] = (v >> 16) & 0xFF;
        break;
    }
    case 4: {
        const std::int32_t v = static_cast<std::int32_t>(WaveToInt(x, 32));
        std::memcpy(p, &v, 4);
        break;
    }
    case 5: {
        const float v = static_cast<float>(x);
        std::memcpy(p, &v, 4);
        break;
    }
    default: break;
    }
}

}  // namespace audio
