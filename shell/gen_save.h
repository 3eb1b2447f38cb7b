// Writing a generator signal into a WAV file: any generator kind, mono,
// stereo or 5.1, at a chosen rate, sample format, level and duration, so an
// excitation can be played from another device. Window-free: the "Save
// generator signal" dialog reads its controls into a GenSaveRequest, asks
// for the file name between Prepare and Write, and shows the messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/gen_params.h"

inline constexpr int kGenSaveBlockFrames = 2048;
// Channel mask of a 5.1 file: FL, FR, C, LF, BL, BR.
inline constexpr std::uint32_t kGenSave51Mask = 63;

struct GenSaveRequest {
    int sampleRate = 44100;
    int sampleCode = 2;       // 2 16-bit, 3 24-bit, 4 32-bit integer, 5 32-bit float
    int channels = 2;         // 1, 2 or 6
    unsigned channelBits = 3; // bit k: channel k (FL, FR, C, LF, BL, BR) carries the signal
    int type = kGenSine;      // a GeneratorKind
    float levelDb = -3.0f;
    float durationMin = 1.0f;
};

// Frames written for a duration: trunc(min × 60 × rate) rounded up to whole
// blocks of 2048 (one block more when it is already whole).
std::int64_t GenSaveFrameCount(float durationMin, int sampleRate);
// Bytes per sample of a sample code (2, 3, 4, 4).
int GenSaveBytesPerSample(int sampleCode);

class GenSignalFile {
public:
    GenSignalFile();

    // Checks the request and builds the signal's table from the settings
    // (steps before the file is chosen). An empty text on success, else the
    // message to show. `settings` receives the frequencies generated.
    std::string Prepare(GenParams& settings, const GenSaveRequest& request);
    // Writes the prepared signal: into a temporary file beside `path`, renamed
    // over it only when complete, so a failure leaves no half-written file and
    // never truncates one that was there. Empty on success, else the message.
    std::string Write(const std::filesystem::path& path);

    // Sample n of the file (before the per-channel copy), for the prepared request.
    float Sample(std::int64_t n);

private:
    GenSaveRequest request_;
    bool prepared_ = false;
    float gain_ = 1.0f;
    int period_ = 0;
    std::vector<float> table_;
};
