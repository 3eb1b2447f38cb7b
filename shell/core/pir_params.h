// The parameter block of an impulse response or time record: 15 words of 4
// bytes, held exactly as a .pir file stores them (bytes 20-79).
#pragma once

#include <cstdint>

struct PirParams {
    float sampleRateKhz = 0.0f;      // w0: sample rate in kHz
    std::int32_t sampleRate = 0;     // w1: sample rate in Hz
    std::int32_t sampleCount = 0;    // w2: number of samples, at most 262,144
    std::int32_t micUsed = 0;        // w3: 1 when measured through the microphone
    float micSensVPa = 1.0f;         // w4: microphone sensitivity in V/Pa; 1.0 for a voltage probe
    // w5: 0 recorded signal, 1 impulse response, 2 impulse response measured
    // with the second input as reference.
    std::int32_t contentKind = 0;
    std::int32_t measured = 0;       // w6: 1 when the data came from a measurement or the recorder
    std::int32_t averages = 0;       // w7: number of averages of the measurement
    std::int32_t filterDualIr = 0;   // w8: the sweep page's dual-channel filter option
    // w9: generator kind 0..9, 10 MLS, 11 linear sweep, 12 logarithmic sweep.
    std::int32_t excitation = 0;
    float w10 = 0.0f;                // 0.00001 in a new document, 1.0 after an import
    float w11 = 0.0f;
    std::int32_t w12 = 0, w13 = 0, w14 = 0;  // loaded and saved as they are

    bool operator==(const PirParams&) const = default;
};
static_assert(sizeof(PirParams) == 60, "the parameter block is 15 words");

inline constexpr int kPirMaxSamples = 262144;
// The sample rates a response can have (w1, Hz): what a sound card can run at.
inline constexpr int kPirMinSampleRate = 1000;
inline constexpr int kPirMaxSampleRate = 768000;
