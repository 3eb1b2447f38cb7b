// Float <-> integer sample conversions shared by the WAV writers and the
// audio bridge. Every float -> integer conversion saturates at the format's
// extremes, so a value of exactly +-1.0 (or beyond) never wraps; NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace sample {

// Clamps v to [lo, hi]; NaN becomes 0.
inline double Clamp(double v, double lo, double hi)
{
    if (std::isnan(v)) return 0.0;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Unsigned 8-bit: (x + 1) * 128 truncated, 0 ... 255.
inline std::uint8_t ToU8(float x)
{
    return static_cast<std::uint8_t>(Clamp((static_cast<double>(x) + 1.0) * 128.0, 0.0, 255.0));
}

// 8-bit unsigned sample to float: (v - 128) / 128, the same level as the
// other widths (full-scale negative reads as -1).
inline float FromU8(std::uint8_t v)
{
    return static_cast<float>((static_cast<int>(v) - 128) / 128.0);
}

// 16-bit: x * 32767 rounded half away from zero.
inline std::int16_t ToS16(float x)
{
    return static_cast<std::int16_t>(std::round(Clamp(x * 32767.0, -32768.0, 32767.0)));
}

// 16-bit: x * 32767 truncated towards zero (on-the-fly noise).
inline std::int16_t ToS16Trunc(float x)
{
    return static_cast<std::int16_t>(Clamp(std::trunc(x * 32767.0), -32768.0, 32767.0));
}

// Input samples to float: 16-bit s / 32767; 24- and 32-bit (the 24-bit bytes
// placed in the upper three bytes) s * 2^-31.
inline float FromS16(std::int16_t s)
{
    return static_cast<float>(s / 32767.0);
}

inline float FromS32(std::int32_t s)
{
    return static_cast<float>(s * (1.0 / 2147483648.0));
}

// 32-bit: x * 2^31 truncated towards zero.
inline std::int32_t ToS32Trunc(float x)
{
    return static_cast<std::int32_t>(Clamp(std::trunc(x * 2147483648.0), -2147483648.0, 2147483647.0));
}

// 32-bit: x * 2^31 rounded half away from zero.
inline std::int32_t ToS32Round(float x)
{
    return static_cast<std::int32_t>(Clamp(std::round(x * 2147483648.0), -2147483648.0, 2147483647.0));
}

// 32-bit: x * 2147483392 (0x7FFFFF00) rounded half away from zero, saturating.
// Full scale 1.0 gives 2147483392, whose upper three bytes are the 24-bit
// full scale 0x7FFFFF; beyond it the result stays at the format's extreme.
inline std::int32_t ToS32Near(float x)
{
    return static_cast<std::int32_t>(Clamp(std::round(x * 2147483392.0), -2147483648.0, 2147483647.0));
}

// Integer in [lo, hi]; used where an integer sample is narrowed.
inline std::int32_t ClampInt(std::int64_t v, std::int32_t lo, std::int32_t hi)
{
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// The upper three bytes of a 32-bit value, least significant first (24-bit packed).
inline void Put24(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u >> 8);
    p[1] = static_cast<std::uint8_t>(u >> 16);
    p[2] = static_cast<std::uint8_t>(u >> 24);
}

// Three packed bytes placed in the upper three bytes of a signed 32-bit value.
inline std::int32_t Get24(const std::uint8_t* p)
{
    const std::uint32_t u = (static_cast<std::uint32_t>(p[0]) << 8) | (static_cast<std::uint32_t>(p[1]) << 16) |
                            (static_cast<std::uint32_t>(p[2]) << 24);
    return static_cast<std::int32_t>(u);
}

inline void Put16(std::uint8_t* p, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

inline void Put32(std::uint8_t* p, std::uint32_t u)
{
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}

inline std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace sample
