// WavFile::OpenRead and the sample reads, over a file of any bytes. A refusal
// shows at most one message (the one LastMessage() keeps) and leaves the file
// closed; an accepted file yields exactly the frames it holds, each sample in
// range, and nothing after them.
#include <cmath>
#include <cstdint>

#include "audio/wavfile.h"
#include "fuzz/fuzz_support.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "input.wav";
    static const bool hooked = (fuzz::RecordMessageBoxes(), true);
    (void)hooked;
    fuzz::ClearBoxes();
    fuzz::WriteInput(path, data, size);

    WavFile wav;
    const int rc = wav.OpenRead(path);
    float x = 0, y = 0;
    if (rc != kWavOk) {
        Require(rc == kWavIoError || rc == kWavNoData, "OpenRead returned an unknown code");
        const auto& boxes = fuzz::Boxes();
        Require(boxes.size() <= 1, "a refusal showed more than one message");
        Require(boxes.empty() ? wav.LastMessage().empty() : boxes[0] == wav.LastMessage(),
                "the refusal's message is not the one shown");
        Require(wav.ReadSample(x) != kWavOk, "a refused file still reads samples");
        return 0;
    }
    Require(fuzz::Boxes().empty(), "an accepted file showed a message");
    const int channels = wav.GetChannels(), bits = wav.GetBitsPerSample();
    Require(channels == 1 || channels == 2, "accepted a channel count it does not read");
    Require(bits == 8 || bits == 16 || bits == 24, "accepted a sample width it does not read");
    const std::int64_t frames = wav.GetFrames();
    Require(frames >= 0 && frames * channels * (bits / 8) <= static_cast<std::int64_t>(size),
            "more frames than the file holds");
    // 24-bit full scale is 2^31 - 256, so the most negative code lies a hair below -1.
    const auto inRange = [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.0f + 1e-6f; };
    for (std::int64_t i = 0; i < frames; ++i) {
        if (channels == 2) {
            Require(wav.ReadStereoSample(x, y) == kWavOk, "a stereo frame the file holds did not read");
            Require(inRange(x) && inRange(y), "a sample outside -1 ... 1");
        } else {
            Require(wav.ReadSample(x) == kWavOk, "a sample the file holds did not read");
            Require(inRange(x), "a sample outside -1 ... 1");
        }
    }
    Require(wav.ReadSample(x) != kWavOk, "read past the data chunk");
    Require(wav.Close() == kWavOk, "closing a read file failed");
    return 0;
}
