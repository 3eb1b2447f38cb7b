// The .pir impulse-response file: a 20-byte head ("PIR\0", version, note
// length, two zero words), the 60-byte parameter block, the samples as 32-bit
// floats and the note's bytes (no terminator), all little-endian. Version 256
// is written; version 16 (an older block layout, no note) is read and
// converted. Readers decode into a PirFileContent and report the first fault
// as a message; nothing is half-read into a caller's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "shell/core/pir_params.h"

inline constexpr std::int32_t kPirVersion = 256;
inline constexpr std::int32_t kPirOldVersion = 16;
inline constexpr std::size_t kPirHeadBytes = 20;
inline constexpr std::size_t kPirBlockBytes = sizeof(PirParams);

// What a read is for; each has its own messages and rules.
enum class PirReadPurpose {
    kOpen,     // the document's own file: both layouts, the note read
    kSum,      // Load and sum: the current layout only, no note
    kOverlay,  // Load as overlay: both layouts, no note
    // A response of a directivity series: the current layout only, no note
    // (its length is not checked), no comparison with `base`.
    kDirectivity,
};

struct PirFileContent {
    std::int32_t version = 0;
    PirParams params;
    std::vector<float> samples;  // params.sampleCount values
    std::string note;            // empty for an old-layout file and for overlays and sums
};

// Decodes a whole file image. `base` is the block an old-layout file is
// converted onto (its w12-w14 stay); for Load and sum it is the document's
// block, which the file's input, length, rate and sensitivity must match.
// A block out of range (a rate outside kPirMinSampleRate ... kPirMaxSampleRate,
// a rate in kHz (w0) a hertz or more away from w1 / 1000, a sensitivity that
// is not positive, a float that is not finite, a switch or kind outside its
// values) is refused with the block's message, a sample that is not finite
// with the data's. Returns "" on success, else the message.
std::string PirDecode(std::span<const std::uint8_t> bytes, PirReadPurpose purpose, const PirParams& base,
                      PirFileContent& out);

// Reads and decodes a file. Only as many bytes as a valid file can need are
// read, so a huge file is not loaded whole.
std::string PirReadFile(const std::filesystem::path& path, PirReadPurpose purpose, const PirParams& base,
                        PirFileContent& out);

// The file image of a response: head of version 256, the block as held,
// params.sampleCount samples (held to 0 ... 262,144 and to what `samples` holds) and the note.
std::vector<std::uint8_t> PirEncode(const PirParams& params, std::span<const float> samples,
                                    const std::string& note);
