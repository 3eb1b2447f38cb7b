#include "shell/core/pir_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/files.h"

static_assert(std::endian::native == std::endian::little, "the .pir layout is read as held in memory");

namespace {

struct PirMessages {
    const char* cantOpen;
    const char* signature;
    const char* newer;
    const char* oldLayout;  // refusal of the old layout; nullptr when it is read
    const char* oldBlock;
    const char* oldData;
    const char* block;
    const char* data;
};

constexpr PirMessages kOpenMessages{
    "Can't open the file",
    "This is not valid .pir file",
    "Error: this .pir file was made with a newer version of SORV!",
    nullptr,
    "This is not valid .pir file",
    "Bad data read from .pir file",
    "Error: This is not valid .pir file!",
    "Error: Bad data read from .pir file",
};
constexpr PirMessages kSumMessages{
    "Can't open the file",
    "Error:This is not valid .pir file",
    "Error: this .pir file was made with newer version of SORV!",
    "Error: old .pir format\n save file in new format",
    nullptr,
    nullptr,
    "Error: This is not valid .pir file",
    "Error: Bad data read from .pir file",
};
constexpr PirMessages kOverlayMessages{
    "Cant open file",
    "This is not valid .pir file",
    "Error: this .pir file was made with a newer version of SORV!",
    nullptr,
    "This is not valid .pir file",
    "Bad data read from .pir file",
    "Error: This is not valid .pir file!",
    "Error: Bad data read from .pir file",
};
constexpr PirMessages kDirectivityMessages{
    "Can't open the .PIR file",
    "Error:This is not valid .pir file",
    "Error: this .pir file was made with newer version of SORV!",
    "Error: old .pir format\n save file in new format",
    nullptr,
    nullptr,
    "Error: This is not valid .pir file",
    "Error: This is not valid .pir file",
};

const PirMessages& MessagesFor(PirReadPurpose purpose) {
    switch (purpose) {
        case PirReadPurpose::kSum: return kSumMessages;
        case PirReadPurpose::kDirectivity: return kDirectivityMessages;
        case PirReadPurpose::kOverlay: return kOverlayMessages;
        case PirReadPurpose::kOpen: break;
    }
    return kOpenMessages;
}

std::int32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The old block: w5 and w6 dropped, w7 a float (percent of the current w10),
// w8 the excitation, w9-w12 content kind, measured flag, averages and filter
// option; w13 and w14 dropped.
PirParams ConvertOldBlock(const std::uint8_t* raw, const PirParams& base) {
    std::int32_t w[15];
    std::memcpy(w, raw, sizeof w);
    PirParams p = base;
    std::memcpy(&p.sampleRateKhz, &w[0], 4);  // w0-w4 as they are
    p.sampleRate = w[1];
    p.sampleCount = w[2];
    p.micUsed = w[3];
    std::memcpy(&p.micSensVPa, &w[4], 4);
    p.contentKind = w[9];
    p.measured = w[10];
    p.averages = w[11];
    p.filterDualIr = w[12];
    p.excitation = w[8];
    float oldW7;
    std::memcpy(&oldW7, &w[7], 4);
    p.w10 = p.w11 = oldW7 / 100.0f;
    return p;
}

// w0 is w1 in kHz. The imports write both from one sample interval, w1
// truncated or rounded to whole hertz, so they differ by less than one hertz;
// every other writer divides w1 by 1000. A w0 that is 0, negative or far from
// w1 (the dual gate measures with it) is not this file's rate.
bool RateKhzAgrees(const PirParams& p) {
    return std::abs(double(p.sampleRateKhz) * 1000.0 - double(p.sampleRate)) < 1.0;
}

// A block the program can show and measure with: a count within the buffer,
// a rate a sound card can have, given alike in both words, a positive finite
// sensitivity and finite floats.
bool BlockValid(const PirParams& p) {
    const bool finite = std::isfinite(p.sampleRateKhz) && std::isfinite(p.micSensVPa) && std::isfinite(p.w10) &&
                        std::isfinite(p.w11);
    return finite && p.sampleCount >= 1 && p.sampleCount <= kPirMaxSamples && p.sampleRate >= kPirMinSampleRate &&
           p.sampleRate <= kPirMaxSampleRate && RateKhzAgrees(p) && p.micSensVPa > 0.0f &&
           (p.micUsed == 0 || p.micUsed == 1);
}

// The switches and kinds within their values. Judged once the file is known
// to hold its samples, so a short file is said to be short whatever its
// block holds.
bool KindsValid(const PirParams& p) {
    return p.contentKind >= 0 && p.contentKind <= 2 && (p.measured == 0 || p.measured == 1) && p.averages >= 0 &&
           (p.filterDualIr == 0 || p.filterDualIr == 1) && p.excitation >= 0 && p.excitation <= 12;
}

bool AllFinite(std::span<const float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

std::string PirDecode(std::span<const std::uint8_t> bytes, PirReadPurpose purpose, const PirParams& base,
                      PirFileContent& out) {
    const PirMessages& m = MessagesFor(purpose);
    if (bytes.size() < kPirHeadBytes || std::memcmp(bytes.data(), "PIR", 4) != 0) return m.signature;
    const std::int32_t version = WordAt(bytes, 4);
    const std::int32_t noteLength = WordAt(bytes, 8);
    if (version > kPirVersion) return m.newer;
    const bool old = version == kPirOldVersion;
    if (old && m.oldLayout) return m.oldLayout;

    const char* blockMessage = old ? m.oldBlock : m.block;
    const char* dataMessage = old ? m.oldData : m.data;
    if (bytes.size() < kPirHeadBytes + kPirBlockBytes) return blockMessage;
    const std::uint8_t* rawBlock = bytes.data() + kPirHeadBytes;
    PirParams params;
    if (old) {
        params = ConvertOldBlock(rawBlock, base);
    } else {
        std::memcpy(&params, rawBlock, kPirBlockBytes);
    }
    if (!BlockValid(params)) return blockMessage;
    const bool noteUsed = purpose != PirReadPurpose::kDirectivity;
    if (!old && noteUsed && noteLength < 0) return blockMessage;
    if (purpose == PirReadPurpose::kSum) {
        // A response is added only to one measured the same way.
        if (params.micUsed != base.micUsed) return "Error: Loaded PIR measured with different input device!";
        if (params.sampleCount != base.sampleCount) return "Error: Loaded PIR has different length!";
        if (params.sampleRate != base.sampleRate) return "Error: Loaded PIR measured with different sample rate!";
        if (params.micSensVPa != base.micSensVPa)
            return "Error: Loaded PIR measured with different device sensitivity!";
    }

    const std::size_t sampleOffset = kPirHeadBytes + kPirBlockBytes;
    const std::size_t sampleBytes = std::size_t(params.sampleCount) * 4;
    if (bytes.size() - sampleOffset < sampleBytes) return dataMessage;
    const std::size_t noteOffset = sampleOffset + sampleBytes;
    const bool readNote = !old && purpose == PirReadPurpose::kOpen;
    if (!old && noteUsed && bytes.size() - noteOffset < std::size_t(noteLength)) return dataMessage;
    if (!KindsValid(params)) return blockMessage;

    std::vector<float> samples(std::size_t(params.sampleCount));
    std::memcpy(samples.data(), bytes.data() + sampleOffset, sampleBytes);
    if (!AllFinite(samples)) return dataMessage;

    out.version = version;
    out.params = params;
    out.samples = std::move(samples);
    if (readNote) {
        out.note.assign(reinterpret_cast<const char*>(bytes.data() + noteOffset), std::size_t(noteLength));
    } else {
        out.note.clear();
    }
    return {};
}

std::string PirReadFile(const std::filesystem::path& path, PirReadPurpose purpose, const PirParams& base,
                        PirFileContent& out) {
    const PirMessages& m = MessagesFor(purpose);
    if (!plat::IsRegularFile(path)) return m.cantOpen;
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in) return m.cantOpen;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) return m.cantOpen;

    // The largest image a valid file can need: head, block, every sample and
    // the note the head announces (when the file can hold it at all).
    std::uint8_t head[kPirHeadBytes] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    std::int32_t noteLength = 0;
    if (in.gcount() == sizeof head) std::memcpy(&noteLength, head + 8, 4);
    std::uintmax_t limit = kPirHeadBytes + kPirBlockBytes + std::uintmax_t(kPirMaxSamples) * 4;
    if (noteLength > 0 && std::uintmax_t(noteLength) <= fileSize) limit += std::uintmax_t(noteLength);

    std::vector<std::uint8_t> bytes(std::min(fileSize, limit));
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return PirDecode(bytes, purpose, base, out);
}

std::vector<std::uint8_t> PirEncode(const PirParams& params, std::span<const float> samples,
                                    const std::string& note) {
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::clamp(params.sampleCount, 0, kPirMaxSamples)), samples.size());
    std::vector<std::uint8_t> bytes(kPirHeadBytes + kPirBlockBytes + count * 4 + note.size());
    const std::int32_t head[5] = {0, kPirVersion, std::int32_t(note.size()), 0, 0};
    std::memcpy(bytes.data(), head, sizeof head);
    std::memcpy(bytes.data(), "PIR", 4);
    std::memcpy(bytes.data() + kPirHeadBytes, &params, kPirBlockBytes);
    std::memcpy(bytes.data() + kPirHeadBytes + kPirBlockBytes, samples.data(), count * 4);
    std::memcpy(bytes.data() + kPirHeadBytes + kPirBlockBytes + count * 4, note.data(), note.size());
    return bytes;
}
