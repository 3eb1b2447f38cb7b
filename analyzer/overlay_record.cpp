/*
 * Keeps a power spectrum as a reference curve and moves it to and from two little-endian file
 * layouts. Both setters go through Allocate, which empties the overlay first, then fill the upper
 * half of the buffer with powers and divide out the compensation table. The lower half is left for
 * the dB curve that RtOverlayBinCurve computes. The public save and load calls pick a format
 * description and share Save and Load, so the layouts differ only by the data in it.
 */
#include "analyzer/overlay_record.h"

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "dsp/fourier_math.h"
#include "platform/files.h"
#include "audio/fr_comp.h"
#include "shell/core/sorv_records.h"

CSpectrumOverlay theVamViewOverlay;
CSpectrumOverlay theTranSpectrumOverlay;
CSpectrumOverlay theCorrViewOverlay;
CSpectrumOverlay theCtfViewOverlay;

// The two overlay files: one codec, each with its signature, versions and texts.
struct SpectrumOverlayFileFormat {
    char letter;              // 'S' for "OVS", 'F' for "OVF"
    std::int32_t written;     // version written
    std::int32_t newest;      // newest version read
    std::int32_t extraFrom;   // versions from this one carry extraBinWidth at offset 36
    const char* cantCreate;
    const char* noMemory;
};

namespace {

// INT32_MAX keeps the extra word out of this layout: the written version 256 lies below it, and a
// load refuses versions above 256 before the word is considered.
constexpr SpectrumOverlayFileFormat kOvs{'S', 256, 256, INT32_MAX, "Cant create file", "Fail memory allocation!"};
constexpr SpectrumOverlayFileFormat kOvf{'F', 257, 257, 257, "Can't create the file", "Memory allocation failed !"};

constexpr std::size_t kHeaderBytes = 36;
constexpr const char* kNotValid = "This is not valid spectrum overlay file!";
constexpr const char* kNewer = "Can't load newer version overlay file!";
constexpr const char* kUndefined = "Overlay curve is not defined!";

// The bit test passes powers of two: 1024 & 1023 is 0, while 1000 & 999 is 992. Zero would pass it
// as well, hence the lower bound.
bool IsPointCount(std::int64_t n) { return n >= 2 && n <= kOverlayMaxPoints && (n & (n - 1)) == 0; }

// Little-endian 32-bit words, whatever the machine's order.
void PutWord(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetWord(const unsigned char* at) {
    std::uint32_t v = 0;
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a high byte moved
    // by 24 would run into the sign bit.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(at[i]) << (8 * i);
    return v;
}
void PutInt(unsigned char* at, std::int32_t v) { PutWord(at, static_cast<std::uint32_t>(v)); }
void PutFloat(unsigned char* at, float v) { PutWord(at, std::bit_cast<std::uint32_t>(v)); }
std::int32_t GetInt(const unsigned char* at) { return static_cast<std::int32_t>(GetWord(at)); }
float GetFloat(const unsigned char* at) { return std::bit_cast<float>(GetWord(at)); }

bool FinitePositive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

// power points into buffer, so the two are reset together.
void CSpectrumOverlay::Clear() {
    pointCount = 0;
    buffer.reset();
    power = nullptr;
}

// Clearing first means that a refused n or a failed allocation ends with no overlay instead of the
// old one. For n = 1024 power starts at index 512 and covers bins 0 to 511. pointCount comes last,
// so Exists turns true only once the buffer is in place.
bool CSpectrumOverlay::Allocate(int n) {
    Clear();
    if (!IsPointCount(n)) return false;
    buffer.reset(new (std::nothrow) float[std::size_t(n)]());
    if (!buffer) return false;
    power = buffer.get() + n / 2;
    pointCount = n;
    return true;
}

void CSpectrumOverlay::Compensate() {
    const float* c = SorvMicCompTableGet();
    if (!theFrComp.useComp || !c) return;
    // An entry of c dB divides the power by 10^(c/10), so 10 dB leaves a tenth. The table must
    // reach index pointCount/2 - 1; bin 0 is not corrected.
    for (int i = 1; i < pointCount / 2; ++i) power[i] = power[i] / std::pow(10.0f, c[i] / 10.0f);
}

// source must hold n/2 values and must not lie in this overlay's own buffer, which Allocate frees
// before the copy. The gain belongs to the amplitude, so the powers take its square: a gain of 2
// multiplies them by 4, about 6 dB.
void CSpectrumOverlay::SetFromPower(const float* source, int n, float rate, float gain) {
    if (!Allocate(n)) return;
    sampleRate = rate;
    binWidth = rate / float(n);
    const float g = gain * gain;
    for (int i = 0; i < n / 2; ++i) power[i] = g * source[i];
    Compensate();
}

void CSpectrumOverlay::SetFromFft(const float* spectrum, int n, float rate) {
    if (!Allocate(n)) return;
    SpecPower(n, spectrum, power, 1e-20f);
    sampleRate = rate;
    binWidth = rate / float(n);
    Compensate();
}

bool CSpectrumOverlay::Save(const SpectrumOverlayFileFormat& f, const std::filesystem::path& path, std::string& message) const {
    if (!Exists()) {
        message = kUndefined;
        return false;
    }
    const std::size_t half = std::size_t(pointCount) / 2;
    // The header takes 40 bytes with the extra word and 36 without. At 1024 points 512 powers of 4
    // bytes follow, giving files of 2088 and 2084 bytes.
    const std::size_t header = f.written >= f.extraFrom ? kHeaderBytes + 4 : kHeaderBytes;
    std::vector<unsigned char> bytes(header + 4 * half);
    const unsigned char signature[4] = {'O', 'V', static_cast<unsigned char>(f.letter), 0};
    std::memcpy(bytes.data(), signature, 4);
    PutInt(&bytes[4], f.written);
    PutInt(&bytes[8], pointCount);
    PutFloat(&bytes[12], binWidth);
    PutFloat(&bytes[16], sampleRate);
    PutInt(&bytes[20], micUsed);
    PutFloat(&bytes[24], micSensitivity);
    PutFloat(&bytes[28], levelFactor);
    PutInt(&bytes[32], kind);
    if (header > kHeaderBytes) PutFloat(&bytes[kHeaderBytes], extraBinWidth);
    // Only the powers are stored; the dB curve in the lower half can be computed again from them.
    for (std::size_t i = 0; i < half; ++i) PutFloat(&bytes[header + 4 * i], power[i]);

    // A failed write leaves neither a half-written file nor a damaged old one.
    if (!plat::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        message = f.cantCreate;
        return false;
    }
    return true;
}

bool CSpectrumOverlay::Load(const SpectrumOverlayFileFormat& f, const std::filesystem::path& path, std::string& message) {
    std::ifstream in;
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        message = f.cantCreate;
        return false;
    }
    unsigned char head[kHeaderBytes];
    auto read = [&](unsigned char* to, std::size_t n) {
        return bool(in.read(reinterpret_cast<char*>(to), std::streamsize(n)));
    };
    if (!read(head, 4) || head[0] != 'O' || head[1] != 'V' || head[2] != static_cast<unsigned char>(f.letter)) {
        message = kNotValid;
        return false;
    }
    if (!read(head + 4, 4)) {
        message = kNotValid;
        return false;
    }
    const std::int32_t version = GetInt(head + 4);
    // The version is judged before the rest of the header is read, so a newer file gets its own
    // message even if its remaining layout differs.
    if (version > f.newest) {
        message = kNewer;
        return false;
    }
    if (!read(head + 8, kHeaderBytes - 8)) {
        message = kNotValid;
        return false;
    }
    const std::int32_t n = GetInt(head + 8);
    const float width = GetFloat(head + 12), rate = GetFloat(head + 16), sens = GetFloat(head + 24),
                factor = GetFloat(head + 28);
    // A version 257 .ovf file carries one more word before the powers.
    unsigned char extra[4] = {};
    const bool hasExtra = version >= f.extraFrom;
    if (hasExtra && !read(extra, 4)) {
        message = kNotValid;
        return false;
    }
    const std::size_t header = hasExtra ? kHeaderBytes + 4 : kHeaderBytes;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The file must hold the header and n/2 powers of 4 bytes, that is 2n bytes, before n sizes
    // any allocation. IsPointCount stands ahead of the size test, so n is positive when it becomes
    // unsigned. A longer file passes and its surplus is not read.
    if (ec || !IsPointCount(n) || size < header + 2 * std::uintmax_t(n) || !FinitePositive(width) ||
        !FinitePositive(rate) || !FinitePositive(sens) || !FinitePositive(factor)) {
        message = kNotValid;
        return false;
    }
    // The new curve is built aside: a return below frees it and leaves the present overlay
    // untouched.
    std::unique_ptr<float[]> fresh(new (std::nothrow) float[std::size_t(n)]());
    if (!fresh) {
        message = f.noMemory;
        return false;
    }
    const std::size_t half = std::size_t(n) / 2;
    std::vector<unsigned char> body(4 * half);
    if (!read(body.data(), body.size())) {
        message = kNotValid;
        return false;
    }
    float* p = fresh.get() + half;
    for (std::size_t i = 0; i < half; ++i) {
        p[i] = GetFloat(&body[4 * i]);
        // One infinite, NaN or negative power refuses the whole file, as its logarithm could not
        // be drawn. Zero passes, because the dB curve floors the powers at 1e-30.
        if (!std::isfinite(p[i]) || p[i] < 0.0f) {
            message = kNotValid;
            return false;
        }
    }
    // Nothing from here on can fail, so the members change together. The move frees the old array
    // and does not relocate the new one, which keeps p valid.
    buffer = std::move(fresh);
    power = p;
    pointCount = n;
    binWidth = width;
    sampleRate = rate;
    micUsed = GetInt(head + 20);
    micSensitivity = sens;
    levelFactor = factor;
    kind = GetInt(head + 32);
    extraBinWidth = hasExtra ? GetFloat(extra) : width;
    return true;
}

bool CSpectrumOverlay::SaveOvs(const std::filesystem::path& path, std::string& message) const {
    return Save(kOvs, path, message);
}

bool CSpectrumOverlay::LoadOvs(const std::filesystem::path& path, std::string& message) {
    return Load(kOvs, path, message);
}

bool CSpectrumOverlay::SaveOvf(const std::filesystem::path& path, std::string& message) {
    // An extra width that came from a loaded file is replaced here, which is why this save, unlike
    // SaveOvs, is not const.
    if (Exists()) extraBinWidth = binWidth;
    return Save(kOvf, path, message);
}

bool CSpectrumOverlay::LoadOvf(const std::filesystem::path& path, std::string& message, const char* noMemory) {
    // Working on a copy confines the caller's text to this one load.
    SpectrumOverlayFileFormat f = kOvf;
    if (noMemory != nullptr) f.noMemory = noMemory;
    return Load(f, path, message);
}
