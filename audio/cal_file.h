// The .cal file: the measuring chain around the sound card (full scales,
// external gains, microphone), read and written by the device setup dialogs
// of Sorv and Korvo. 44 bytes, little-endian: "PCAL", version 256, seven
// floats and two 32-bit integers in the order of CalRecord.
#pragma once

#include <cstdint>
#include <filesystem>

struct CalRecord {
    float lineInFullScaleMv = 1000.0f;   // line input full scale, mV peak (left)
    float lineOutFullScaleMv = 1000.0f;  // line output full scale, mV peak
    float lrDiffDb = 0.0f;               // left/right input difference, dB
    float extLeftGain = 1.0f;            // external left preamplifier gain
    float extRightGain = 1.0f;           // external right preamplifier gain
    float powerAmpGain = 1.0f;
    float micSensMvPa = 5.0f;            // microphone sensitivity, mV/Pa
    std::int32_t useMic = 0;             // 0 / 1
    std::int32_t micChannel = 0;         // 0 left / 1 right
    bool operator==(const CalRecord&) const = default;
};

inline constexpr std::int32_t kCalVersion = 256;
inline constexpr std::size_t kCalFileBytes = 44;

// Results of the codec; the dialogs show their own texts for them.
enum CalResult : int {
    kCalOk = 0,
    kCalCannotOpen = 1,  // cannot open or create the file
    kCalNotCalFile = 2,  // wrong signature, too short, or a value that cannot be
    kCalNewer = 3,       // a version above 256
};

// Writes through plat::WriteFileAtomically, so a failed save never truncates
// an existing file.
int CalFileWrite(const std::filesystem::path& path, const CalRecord& record);
// Reads and checks the whole record; a refused file leaves `record` as it was.
// Refused: shorter than 44 bytes, a non-finite float, useMic or micChannel
// other than 0 / 1.
int CalFileRead(const std::filesystem::path& path, CalRecord& record);
