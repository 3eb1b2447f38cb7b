// Impulse responses to and from other programs' files: the text exports
// (time-amplitude ASCII, CSV, normalised ASCII), the sample values of the WAV
// exports, and the readers of .tim files, normalised ASCII and time-amplitude
// ASCII. Readers return what they read and a message for the first fault;
// they never touch a document. No toolkit here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "shell/core/pir_params.h"

// Shortest response an import gives (shorter ones are padded with zeros).
inline constexpr int kImportMinSamples = 2048;

// The result of an import: samples (padded to 2048, at most 262,144), the
// rate, and the texts the file carried.
struct IrImport {
    std::vector<float> samples;
    std::int32_t rateHz = 0;
    float rateKhz = 0.0f;
    std::string text1, text2;  // .tim: its two texts; normalised ASCII: the line after the samples
    bool hasText1 = false;
};

// The parameter block of an imported response: contentKind and excitation
// as the import gives them, every other word as imports set it.
PirParams ImportedParams(const IrImport& imported, std::int32_t contentKind, std::int32_t excitation);

// ---- Exports (text with CR LF line ends; numbers in the C locale) ----------

// Time-amplitude ASCII.
std::string IrExportAscii(const PirParams& params, std::span<const float> samples);
// CSV; each line localised with the separator character (46 '.', 44 ',').
std::string IrExportCsv(const PirParams& params, std::span<const float> samples, int separatorChar);
// Normalised ASCII (samples over the largest absolute sample). False for an
// all-zero response or an empty one ("Bad PIR content").
bool IrExportNormalisedAscii(const PirParams& params, std::span<const float> samples, std::string& text);

// Peak of a WAV export: the largest absolute sample of the response; 0 when
// the response may not be exported (no samples, all zero, not finite, or above
// 1.0 when floatFormat is set: "Bad PIR content").
float IrWavExportPeak(const PirParams& params, std::span<const float> samples, bool floatFormat);
// One 16-bit sample: the integer part of x * 30000 / peak + 0.5 (0 for a
// sample that is not a number).
int IrWav16Value(float x, float peak);

// ---- Imports -------------------------------------------------------------

// .tim (binary). Returns "" or the message.
std::string IrReadTim(std::span<const std::uint8_t> bytes, IrImport& out);
std::string IrReadTimFile(const std::filesystem::path& path, IrImport& out);
// Normalised ASCII: "0", the interval in ms, the count, the samples, and an
// optional line of information.
std::string IrReadNormalisedAscii(std::istream& in, IrImport& out);
// Time-amplitude ASCII: header lines, then "time amplitude" lines.
std::string IrReadAscii(std::istream& in, IrImport& out);

// ---- Lines of numbers, shared with the target-curve reader ---------------

// Reads one line without its line end, whatever its length (characters past
// kMaxLineChars are dropped). False at the end of the stream.
bool ReadWholeLine(std::istream& in, std::string& line);
inline constexpr std::size_t kMaxLineChars = 1 << 20;

// A line of numbers: leading blanks, tabs, carriage returns and commas are
// skipped; a line whose next character is neither a digit nor a point is a
// header (result -1). Otherwise up to maxValues numbers are read, each number
// followed by its characters (digits, + - . e E) and the separators (blank,
// tab, carriage return, comma) being skipped; the result is how many numbers
// were read before one failed or the line ended. Not-a-number and infinite
// values do not count as numbers.
int ScanNumberLine(const std::string& line, double* values, int maxValues);

// A number at the start of text (leading blanks skipped, sign allowed, C
// locale), finite; false otherwise.
bool ParseLeadingNumber(std::string_view text, double& value);
