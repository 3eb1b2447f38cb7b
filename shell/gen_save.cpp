/*
 * Checks a request, builds its signal and streams it into a WAV file. Prepare must succeed before
 * Write: it fixes the gain, the table and its period, which Sample reads for each frame. Table
 * signals repeat one period, while noise and the jitter test are computed as they go.
 */
#include "shell/gen_save.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <system_error>

#include <unistd.h>

#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/noise.h"
#include "audio/wavfile.h"

namespace {

const char* const kCantCreate = "Error Cant create file!";
// Chunk headers before the samples: RIFF, an extensible fmt, fact and data.
constexpr std::uint64_t kHeaderBytes = 12 + 8 + 40 + 12 + 8;

// More than two channels, or integer samples wider than 16 bits, need the extensible header:
// stereo 24-bit gets it with mask 0, while stereo float keeps the plain one.
WavFormatEx FileFormat(const GenSaveRequest& r) {
    const std::uint32_t mask = r.channels == 6 ? kGenSave51Mask : 0;
    const int bytes = GenSaveBytesPerSample(r.sampleCode);
    if (r.sampleCode == 5)
        return r.channels > 2 ? WavMakeExtensibleFloatFormat(r.channels, r.sampleRate, mask)
                              : WavMakeFloatFormat(r.channels, r.sampleRate);
    if (r.channels > 2 || bytes > 2) return WavMakeExtensiblePcmFormat(r.channels, r.sampleRate, bytes, mask);
    return WavMakePcmFormat(r.channels, r.sampleRate, bytes);
}

}  // namespace

std::int64_t GenSaveFrameCount(float durationMin, int sampleRate) {
    // One minute at 44100 Hz is 2646000 frames, or 1291 full blocks and a rest, so 1292 blocks or
    // 2646016 frames are written.
    const auto frames = static_cast<std::int64_t>(static_cast<double>(durationMin) * 60.0 * sampleRate);
    return (frames / kGenSaveBlockFrames + 1) * kGenSaveBlockFrames;
}

int GenSaveBytesPerSample(int sampleCode) { return sampleCode == 3 ? 3 : sampleCode == 2 ? 2 : 4; }

// GenMakeTable gets only a pointer to this table, so its size here is all the room there is.
GenSignalFile::GenSignalFile() : table_(2 * kGenSpectrumOffset, 0.0f) {}

std::string GenSignalFile::Prepare(GenParams& settings, const GenSaveRequest& r) {
    // Cleared first, so that a failed check also makes Write refuse.
    prepared_ = false;
    request_ = r;
    if (r.channels == 1) request_.channelBits = 1;  // mono always uses its one channel
    // Ignores bits above the channel count: stereo with only bit 2 set leaves 0 and is refused.
    const unsigned used = request_.channelBits & ((1u << r.channels) - 1);
    if (used == 0) return "Error:all channels zero value!";
    // Written as a negated comparison so that NaN is refused too.
    if (!(settings.sineFreq < static_cast<float>(r.sampleRate) / 2)) return "Error: frequency > fs/2!";
    gain_ = static_cast<float>(std::pow(10.0, r.levelDb / 20.0));
    // Needs 64 bits: 100 minutes of 96 kHz, six-channel, 4-byte samples come to about 13.8 GB.
    const std::uint64_t data = static_cast<std::uint64_t>(GenSaveFrameCount(r.durationMin, r.sampleRate)) *
                               static_cast<std::uint64_t>(r.channels * GenSaveBytesPerSample(r.sampleCode));
    if (data + kHeaderBytes > 0xFFFFFFFFull)
        return "The file would be larger than 4 GB, which a WAV file cannot hold: shorten the duration or "
               "choose a lower rate, fewer channels or fewer bits.";
    period_ = 0;
    switch (r.type) {
    case kGenExternal: return "Please define type of signal!";
    case kGenWhiteNoise:
    case kGenPinkNoise:
    case kGenJitterTest: break;  // made sample by sample
    default: {
        int length = 0;
        // The table is built with the gain, so Sample doesn't apply it again.
        const int res = GenMakeTable(settings, r.type, r.sampleRate, gain_, r.levelDb, table_.data(), length);
        if (res == kGenTableSineRange) return kGenSineRangeText;
        if (res != kGenTableOk || length <= 0) return "Internal error: unimplemented generator type!";
        period_ = length;
    }
    }
    prepared_ = true;
    return {};
}

float GenSignalFile::Sample(std::int64_t n) {
    float s = 0.0f;
    switch (request_.type) {
    // Noise ignores n and advances the generator, so each call gives a new value.
    case kGenWhiteNoise: s = static_cast<float>(RngGaussian()) * gain_; break;
    case kGenPinkNoise: s = RngPink() * gain_; break;
    case kGenJitterTest: {
        // Two samples low, two high, a period of four. Every 192nd sample is a low one, and the
        // flipped bit turns -16384 into -16383.
        int v = (n & 2) ? 16384 : -16384;
        if (n % 192 == 0) v ^= 1;
        s = static_cast<float>(v) / 32767.0f;
        break;
    }
    default: s = period_ > 0 ? table_[static_cast<std::size_t>(n % period_)] : 0.0f; break;
    }
    return s > 0.9999f ? 0.9999f : s;
}

std::string GenSignalFile::Write(const std::filesystem::path& path) {
    if (!prepared_ || path.empty()) return kCantCreate;
    const GenSaveRequest& r = request_;
    if (r.type < kGenWhiteNoise || r.type > kGenJitterTest) return "Internal error: unimplemented generator type!";
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    // Process id and counter keep simultaneous writes to the same path apart.
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::error_code ec;
    WavMmioWriter writer;
    WavSampleBlock block;
    if (!block.Setup(r.channels, r.sampleRate, r.sampleCode) || writer.Open(tmp, FileFormat(r)) != WavMmioWriter::kOk) {
        std::filesystem::remove(tmp, ec);
        return kCantCreate;
    }
    const std::int64_t blocks = GenSaveFrameCount(r.durationMin, r.sampleRate) / kGenSaveBlockFrames;
    std::int64_t n = 0;
    bool ok = true;
    for (std::int64_t b = 0; b < blocks && ok; ++b) {
        // n runs on across blocks, so a periodic signal has no jump at block edges.
        for (int i = 0; i < kGenSaveBlockFrames; ++i, ++n) {
            const float s = Sample(n);
            for (int c = 0; c < r.channels; ++c) block.Store(i, c, (r.channelBits >> c) & 1 ? s : 0.0f);
        }
        ok = writer.Write(block.Bytes(), block.ByteCount()) == WavMmioWriter::kOk;
    }
    // Close comes first in the expression, so the file is closed after a failed write too, before
    // it is removed.
    ok = writer.Close() == WavMmioWriter::kOk && ok;
    if (ok) {
        std::filesystem::rename(tmp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return kCantCreate;
    }
    return {};
}
